// System services: files, environment, processes, registry, data protection,
// threads and time, sockets.
#pragma once

#include "winapi/com.h"
#include "winapi/crt.h"
#include "winapi/crypt.h"
#include "winapi/environment.h"
#include "winapi/files.h"
#include "winapi/locale_text.h"
#include "winapi/registry.h"
#include "winapi/shell.h"
#include "winapi/sync.h"
#include "winapi/timing.h"
#include "winapi/toolhelp.h"
#include "winapi/winsock.h"
#include "winapi/wstring.h"
