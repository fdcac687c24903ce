// The Windows API subset that the system's code is written against.
#pragma once

#include "winapi/types.h"
#include "winapi/errors.h"
#include "winapi/text.h"
#include "winapi/wformat.h"
#include "winapi/paths.h"
#include "winapi/cmdline.h"
#include "winapi/process.h"
#include "winapi/debug.h"
#include "winapi/msgbox.h"
#include "winapi/kernel.h"
#include "winapi/user.h"
