// Settings records of the browser API. Each starts with its size field and
// is otherwise zero (or empty) until the caller fills it in.
#pragma once

#include "include/internal/cef_string.h"
#include "include/internal/cef_types.h"

// Process-wide settings of CefInitialize.
struct CefSettings {
  size_t size = sizeof(CefSettings);
  int no_sandbox = 0;
  CefString browser_subprocess_path;
  // The layer always runs the browser's UI thread itself; with 0,
  // CefRunMessageLoop waits for CefQuitMessageLoop.
  int multi_threaded_message_loop = 0;
  int external_message_pump = 0;
  int windowless_rendering_enabled = 0;
  int command_line_args_disabled = 0;
  // The global request context keeps its data here; empty: in memory only.
  CefString cache_path;
  CefString user_data_path;
  int persist_session_cookies = 0;
  int persist_user_preferences = 0;
  CefString user_agent;
  CefString product_version;
  CefString locale;
  CefString log_file;
  cef_log_severity_t log_severity = LOGSEVERITY_DEFAULT;
  CefString javascript_flags;
  CefString resources_dir_path;
  CefString locales_dir_path;
  int pack_loading_disabled = 0;
  int remote_debugging_port = 0;
  int uncaught_exception_stack_size = 0;
  int ignore_certificate_errors = 0;
  int enable_net_security_expiration = 0;
  cef_color_t background_color = 0;
  CefString accept_language_list;
};

// Per-browser settings; STATE_DEFAULT leaves WebKit's default.
struct CefBrowserSettings {
  size_t size = sizeof(CefBrowserSettings);
  int windowless_frame_rate = 0;
  CefString standard_font_family;
  CefString fixed_font_family;
  CefString serif_font_family;
  CefString sans_serif_font_family;
  int default_font_size = 0;
  int default_fixed_font_size = 0;
  int minimum_font_size = 0;
  CefString default_encoding;
  cef_state_t remote_fonts = STATE_DEFAULT;
  cef_state_t javascript = STATE_DEFAULT;
  cef_state_t javascript_close_windows = STATE_DEFAULT;
  cef_state_t javascript_access_clipboard = STATE_DEFAULT;
  cef_state_t plugins = STATE_DEFAULT;
  cef_state_t image_loading = STATE_DEFAULT;
  cef_state_t local_storage = STATE_DEFAULT;
  cef_state_t databases = STATE_DEFAULT;
  cef_state_t webgl = STATE_DEFAULT;
  cef_color_t background_color = 0;
  CefString accept_language_list;
};

// Settings of a request context: where it keeps cache, storage and cookies.
struct CefRequestContextSettings {
  size_t size = sizeof(CefRequestContextSettings);
  // Empty: the context keeps everything in memory.
  CefString cache_path;
  int persist_session_cookies = 0;
  int persist_user_preferences = 0;
  int ignore_certificate_errors = 0;
  int enable_net_security_expiration = 0;
  CefString accept_language_list;
};

// What a page asked for when it opened a window.
struct CefPopupFeatures {
  int x = 0;
  int xSet = 0;
  int y = 0;
  int ySet = 0;
  int width = 0;
  int widthSet = 0;
  int height = 0;
  int heightSet = 0;
  int menuBarVisible = 1;
  int statusBarVisible = 1;
  int toolBarVisible = 1;
  int scrollbarsVisible = 1;
};

// One cookie. expires is in seconds since the Unix epoch and only counts
// when has_expires is set; a cookie without it is a session cookie.
struct CefCookie {
  CefString name;
  CefString value;
  CefString domain;
  CefString path;
  int secure = 0;
  int httponly = 0;
  int has_expires = 0;
  int64_t expires = 0;
};

struct CefSize {
  int width = 0;
  int height = 0;
};

struct CefRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
