// Windows, message queues, timers, hooks and input.
#pragma once
