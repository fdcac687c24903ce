// System services: files, environment, processes, registry, data protection,
// threads and time, sockets.
#pragma once

#include "winapi/crt.h"
#include "winapi/crypt.h"
#include "winapi/environment.h"
#include "winapi/files.h"
#include "winapi/registry.h"
#include "winapi/timing.h"
