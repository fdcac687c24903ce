// The two conversions around every server call: replies arrive as UTF-8,
// the sign-in user name leaves as UTF-8 made from the ANSI code page.
#pragma once

#include <string>

#include <dui/UIString.h>

DuiLib::CDuiString Utf8ToWide(const std::string& text);
std::string AnsiToUtf8(const std::string& text);
