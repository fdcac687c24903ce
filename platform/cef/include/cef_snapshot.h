// Pictures of what a browser shows, for tests and tools (this layer's own
// addition to the browser API).
#pragma once

#include "include/cef_browser.h"

// Saves the visible part of the browser's page as a PNG file. Waits for the
// browser's UI thread, so it is not to be called there. False when the
// page could not be drawn or the file not written.
bool CefSaveBrowserSnapshot(CefRefPtr<CefBrowser> browser, const CefString& png_path);
