// Turns aria2's status replies (one status object, or an array of them)
// into DLState records.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "Fetchor.h"

// The records of a tellStatus or list reply, in the reply's order, at most
// maxRecords of them. Never fails: whatever cannot be read gives fewer
// records or none.
std::vector<DLState> ParseStateList(const std::string& reply,
                                    size_t maxRecords = std::numeric_limits<size_t>::max());
