// Ending the running clients before their files are replaced.
#pragma once

// Terminates every process named exactly "Velquin.exe" (case-sensitive) with
// exit code 0; processes that cannot be opened or ended are passed over.
// Does not wait for them to end.
void StopRunningClients();
