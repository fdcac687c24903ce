// Process messages as WebKit user messages: the message's name is the user
// message's name, its arguments an array of variants ("av"); a null is an
// empty maybe.
#pragma once

typedef struct _WebKitUserMessage WebKitUserMessage;

#include "include/cef_process_message.h"

namespace cef_layer {

// A floating user message, for webkit_web_view_send_message_to_page and
// webkit_web_page_send_message_to_view.
WebKitUserMessage* ToUserMessage(CefRefPtr<CefProcessMessage> message);
CefRefPtr<CefProcessMessage> FromUserMessage(WebKitUserMessage* message);

}  // namespace cef_layer
