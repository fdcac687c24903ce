// The browser's UI thread: a thread of the layer that runs the GTK main
// loop. Every GTK and WebKit call of the browser process happens there.
#pragma once

#include <functional>

#include "Waiting.h"

namespace cef_layer {

// Starts the thread, initialises GTK there and runs setUp on it before
// returning. False when GTK finds no display.
bool StartUiThread(std::function<void()> setUp);
// Runs tearDown on the thread, ends its loop and joins it.
void StopUiThread(std::function<void()> tearDown);
bool UiThreadRunning();
bool OnUiThread();

// Queues work for the UI thread (after delayMs). Dropped when the thread is
// not running.
bool PostToUi(std::function<void()> work, unsigned delayMs = 0);

// Runs work on the UI thread and waits for it (at once when called there).
void RunOnUi(std::function<void()> work);

}  // namespace cef_layer
