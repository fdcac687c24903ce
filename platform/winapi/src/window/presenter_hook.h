// Tells the installed presenter, if any, about window changes.
#pragma once

#include "winapi/presenter.h"

namespace winapi::window {

template <typename Notify>
void TellPresenter(Notify notify) {
  if (WindowPresenter* presenter = GetWindowPresenter()) notify(*presenter);
}

// The presenter's descriptor when threadId's message wait is to watch it, else -1.
int PresenterFdFor(DWORD threadId);

}  // namespace winapi::window
