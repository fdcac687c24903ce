// Context menus: WebKit's menu as the client's model, its hit test as the
// menu's parameters.
#pragma once

#include "include/cef_context_menu_handler.h"

typedef struct _WebKitContextMenu WebKitContextMenu;
typedef struct _WebKitHitTestResult WebKitHitTestResult;

namespace cef_layer {

// True when the menu is not to be shown.
bool RunContextMenuHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefClient> client,
                           WebKitContextMenu* menu, WebKitHitTestResult* hit, int x, int y,
                           const std::string& pageUrl);

}  // namespace cef_layer
