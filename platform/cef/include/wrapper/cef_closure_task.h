// A task made from a function object.
#pragma once

#include <functional>

#include "include/cef_task.h"

CefRefPtr<CefTask> CefCreateClosureTask(std::function<void()> closure);
