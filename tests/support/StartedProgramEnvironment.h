// The environment that a program started through the layer's CreateProcessW
// gets, as the program itself sees it.
#pragma once

#include <map>
#include <string>

namespace testsupport {

// Its variables by name.
std::map<std::string, std::string> StartedProgramEnvironment();

}  // namespace testsupport
