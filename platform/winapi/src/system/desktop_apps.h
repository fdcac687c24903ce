// What the desktop knows about applications: the user's default web browser
// (as xdg-settings reports it) and the command of an application's desktop
// file, found along $XDG_DATA_HOME and $XDG_DATA_DIRS.
#pragma once

#include <string>
#include <vector>

namespace winapi {

// The desktop file id of the default web browser ("firefox-esr.desktop"),
// or the empty text when there is none or xdg-settings cannot tell.
std::string DefaultBrowserDesktopId();

// The words of the Exec line of the desktop file with this id (quoting
// undone, field codes kept as they are). False when there is no such file
// or it has no Exec line.
bool DesktopFileCommand(const std::string& desktopId, std::vector<std::string>& words);

// Runs a program with an argument vector and returns its standard output;
// false when it cannot start, fails, or runs longer than timeoutMs.
bool RunForOutput(const std::vector<std::string>& args, int timeoutMs, std::string& output);

}  // namespace winapi
