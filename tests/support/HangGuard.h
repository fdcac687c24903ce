// How long a test waits for an event before it gives up: a guard against a
// hang, minutes long, never a claim about how fast something happens (a
// loaded machine may take many times the usual).
#pragma once

#include <chrono>

namespace testsupport {

inline constexpr std::chrono::minutes kHangGuard{3};

}  // namespace testsupport
