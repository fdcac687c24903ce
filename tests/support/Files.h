// Whole files for tests: reading one back, writing test data.
#pragma once

#include <set>
#include <string>

namespace testsupport {

// The file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// Writes `size` bytes of a repeatable pseudo-random pattern to `path`.
void WritePatternFile(const std::string& path, long long size);
// The names in a folder, without "." and "..".
std::set<std::string> FolderNames(const std::string& folder);

}  // namespace testsupport
