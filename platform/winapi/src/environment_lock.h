// getenv/setenv and reading the whole environment are not safe against each
// other; every use of the process environment inside the layer takes this lock.
#pragma once

#include <mutex>

namespace winapi {

std::mutex& EnvironmentMutex();

}  // namespace winapi
