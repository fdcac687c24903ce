#pragma once
// What a progress poll reads from the engine's view of one download: the
// client's book downloads and the updater's package download share one rule.
#include "Fetchor.h"

// Whether aria2 itself reports the package whole. The byte ratio alone is
// not enough: it is a rounded single-precision fraction of counts that
// saturate at 2 GiB, and a paused or failed download can show any ratio.
bool IsDownloadComplete(const DLState& download);

// The progress bar's value, 0 ... 100; 100 only for a complete download.
int ProgressPercent(const DLState& download);
