// The updater's own helpers: its client-update query on its update server,
// its JSON lookup (which also reads numbers) and its owner-less confirm box.
#pragma once

#include <dui/UIString.h>

namespace updater {

// The update server's answer for an installed version, decoded from UTF-8;
// empty when nothing arrived (2 s time-out).
DuiLib::CDuiString QueryClientUpdate(const DuiLib::CDuiString& version);

// The reply's top-level member named key (letter case ignored, the first of
// that name): a string's text as code page 936 holds it, a number's integer
// value, else empty.
DuiLib::CDuiString GetJsonValue(const DuiLib::CDuiString& text, const DuiLib::CDuiString& key);

// The confirm box without an owner: 1 confirm, 0 cancel or close.
int ShowMessageBox(LPCWSTR text);

}  // namespace updater
