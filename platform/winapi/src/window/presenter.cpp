/*
 * Keeps the one installed window presenter together with the thread that installed it, in two
 * atomics. Only that thread uses it: NativeWindowOf and EmbedNativeWindow do nothing on other
 * threads, and PresenterFdFor gives the presenter's descriptor only to that thread's waits.
 * Installing wakes the installing thread so that its next wait watches the descriptor.
 */
#include <atomic>

#include "presenter_hook.h"
#include "thread_queue.h"
#include "winapi/window.h"

namespace winapi {
namespace {
std::atomic<WindowPresenter*> g_presenter{nullptr};
std::atomic<DWORD> g_presenterThread{0};
}  // namespace

void SetWindowPresenter(WindowPresenter* presenter) {
  // The thread is stored before the presenter, so a reader that loads the new presenter also sees
  // its thread.
  g_presenterThread = presenter ? window::CurrentThreadId() : 0;
  g_presenter = presenter;
  // A waiting thread picks up the new descriptor on its next wait.
  if (presenter) window::CurrentQueue().Wake();
}

WindowPresenter* GetWindowPresenter() { return g_presenter.load(); }

unsigned long NativeWindowOf(HWND hwnd) {
  WindowPresenter* presenter = g_presenter.load();
  if (!presenter || g_presenterThread.load() != window::CurrentThreadId()) return 0;
  return presenter->NativeWindowOf(GetAncestor(hwnd, GA_ROOT));
}

void EmbedNativeWindow(HWND child, unsigned long nativeWindow) {
  WindowPresenter* presenter = g_presenter.load();
  if (presenter && g_presenterThread.load() == window::CurrentThreadId())
    presenter->EmbedNativeWindow(child, nativeWindow);
}

namespace window {
int PresenterFdFor(DWORD threadId) {
  WindowPresenter* presenter = g_presenter.load();
  if (!presenter || g_presenterThread.load() != threadId) return -1;
  return presenter->EventFd();
}
}  // namespace window

}  // namespace winapi
