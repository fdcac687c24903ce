// The process environment as the layer's calls see it: the C environment
// (environ, getenv) with the changes SetEnvironmentVariableW made on top, as
// Windows keeps its own block beside the C runtime's. The layer never writes
// the C environment: glibc's setenv is not safe beside a getenv on another
// thread, and the libraries read it whenever they like (libcurl its proxy
// variables at every request).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace winapi {

// Sets the variable, or removes it when the value is none.
void ChangeEnvironment(const std::string& name, std::optional<std::string> value);
// The variable's value; none when it is not set.
std::optional<std::string> EnvironmentValue(const std::string& name);
// Every variable as "name=value": what a started program inherits.
std::vector<std::string> EnvironmentEntries();

}  // namespace winapi
