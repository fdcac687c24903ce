// System services: files, environment, processes, registry, data protection,
// threads and time, sockets.
#pragma once
