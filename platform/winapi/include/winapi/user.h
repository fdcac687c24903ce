// Windows, message queues, timers, hooks and input.
#pragma once

#include "winapi/showcmd.h"
#include "winapi/window.h"
#include "winapi/message.h"
#include "winapi/timer.h"
#include "winapi/hook.h"
#include "winapi/input.h"
#include "winapi/gdi.h"
#include "winapi/screen.h"
#include "winapi/presenter.h"
