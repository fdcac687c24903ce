// Handlers a client may hand out that this layer never calls (it has no
// audio, dialog, download, drag, find, focus, JavaScript-dialog, keyboard,
// render or request hooks over WebKit). They exist so that a client has
// the full set of getters.
#pragma once

#include "include/cef_base.h"

class CefAudioHandler : public virtual CefBaseRefCounted {};
class CefDialogHandler : public virtual CefBaseRefCounted {};
class CefDownloadHandler : public virtual CefBaseRefCounted {};
class CefDragHandler : public virtual CefBaseRefCounted {};
class CefFindHandler : public virtual CefBaseRefCounted {};
class CefFocusHandler : public virtual CefBaseRefCounted {};
class CefJSDialogHandler : public virtual CefBaseRefCounted {};
class CefKeyboardHandler : public virtual CefBaseRefCounted {};
class CefRenderHandler : public virtual CefBaseRefCounted {};
class CefRequestHandler : public virtual CefBaseRefCounted {};
