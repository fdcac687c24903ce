// The yardstick: the same page in a bare WebKitWebView with a WebKit
// context of its own, on the browser layer's UI thread (GTK's thread).
#pragma once

#include <string>

// Milliseconds from the start of the view's creation to the page's first
// painted frame (the page then sets its title to "painted"); -1 on failure.
// Called from outside the UI thread; waits.
double BareViewFirstFrameMs(const std::string& url, const std::string& dataFolder);
