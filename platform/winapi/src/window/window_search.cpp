// Finding top-level windows: this process's first (front to back), then the
// visible ones that the user's other processes registered.
#include <algorithm>

#include "window_class.h"
#include "window_registry.h"
#include "window_table.h"
#include "winapi/errors.h"

namespace winapi::window {
namespace {

struct Candidate {
  HWND hwnd;
  std::u16string className;
  std::u16string title;
};

// Copies class names and titles under the table lock, so callers compare and call back without
// holding it. With a parent it lists that window's children front first, and an unknown parent
// gives none. Message-only windows are left out.
std::vector<Candidate> LocalCandidates(HWND parent) {
  std::vector<Candidate> candidates;
  std::lock_guard<std::mutex> lock(Table().mutex);
  const std::vector<HWND>* list = &Table().topLevel;
  if (parent) {
    Window* window = FindLocked(parent);
    if (!window) return candidates;
    list = &window->children;
  }
  for (HWND hwnd : *list) {
    Window* window = FindLocked(hwnd);
    if (window && !window->messageOnly)
      candidates.push_back(Candidate{hwnd, window->windowClass->name, window->text});
  }
  return candidates;
}

std::vector<Candidate> TopLevelCandidates() {
  // Local windows come first in z-order, then other processes' windows in RemoteWindows'
  // pid-then-serial order.
  std::vector<Candidate> candidates = LocalCandidates(nullptr);
  for (RemoteWindow& remote : RemoteWindows())
    candidates.push_back(Candidate{remote.hwnd, std::move(remote.className), std::move(remote.title)});
  return candidates;
}

}  // namespace
}  // namespace winapi::window

using namespace winapi::window;

BOOL EnumWindows(WNDENUMPROC callback, LPARAM param) {
  if (!callback) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (const Candidate& candidate : TopLevelCandidates()) {
    // A callback returning FALSE stops the walk, and EnumWindows then returns FALSE.
    if (!callback(candidate.hwnd, param)) return FALSE;
  }
  return TRUE;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  return FindWindowExW(nullptr, nullptr, className, windowName);
}

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
  std::u16string wantedClass;
  // An atom is turned into its registered class name, and an unknown atom returns nullptr.
  if (className && IS_INTRESOURCE(className)) {
    std::shared_ptr<WindowClass> windowClass = FindClass(className);
    if (!windowClass) return nullptr;
    wantedClass = windowClass->name;
  } else if (className) {
    wantedClass = className;
  }
  // With a parent, only that window's children in this process are searched.
  std::vector<Candidate> candidates = parent ? LocalCandidates(parent) : TopLevelCandidates();
  auto it = candidates.begin();
  if (childAfter) {
    it = std::find_if(candidates.begin(), candidates.end(),
                      [&](const Candidate& c) { return c.hwnd == childAfter; });
    // A childAfter that is not among the candidates returns nullptr without setting
    // ERROR_FILE_NOT_FOUND.
    if (it == candidates.end()) return nullptr;
    ++it;
  }
  for (; it != candidates.end(); ++it) {
    // A null className or windowName matches any value; comparisons ignore case.
    if (className && !SameTextIgnoringCase(it->className, wantedClass)) continue;
    if (windowName && !SameTextIgnoringCase(it->title, windowName)) continue;
    return it->hwnd;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}
