// The aria2 process that Initbg starts, seen from the engine's requests.
#pragma once

// Holds a request until the aria2 that Initbg started is settled: its
// listener trusted, or found never to come, when aria2 is ended and the
// start's box shows, once. Without such an aria2 it returns at once; the
// request's connection check then lets nothing out.
void AwaitOwnAria2();
