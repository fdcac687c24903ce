// Test windows whose procedure is a lambda.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

namespace test {

// Returns a result to answer the message, or nothing to leave it to DefWindowProcW.
using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

HWND MakeWindow(Handler handler, DWORD style = WS_POPUP, HWND parentOrOwner = nullptr,
                LPCWSTR title = u"", DWORD exStyle = 0);

// Pumps the calling thread's queue until the predicate holds; false after
// the hang guard (HangGuard.h), so that a fault fails the test instead of
// hanging it.
bool PumpUntil(const std::function<bool()>& done);

}  // namespace test
