// 7z archives written entry by entry with libarchive, so a test can hold
// what no packing of a real folder gives: links in any order and to any
// target, a file below a link's name, a name that does not convert.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct CraftedEntry {
  enum Kind { kFolder, kFile, kLink };
  Kind kind;
  std::string name;
  std::string content;  // a file's bytes, a link's target
};

inline CraftedEntry Folder(std::string name) {
  return {CraftedEntry::kFolder, std::move(name), {}};
}
inline CraftedEntry File(std::string name, std::string content = "x") {
  return {CraftedEntry::kFile, std::move(name), std::move(content)};
}
inline CraftedEntry Link(std::string name, std::string target) {
  return {CraftedEntry::kLink, std::move(name), std::move(target)};
}

// Writes the entries, in this order, as a 7z archive; false on failure.
bool WriteCraftedArchive(const std::filesystem::path& archive,
                         const std::vector<CraftedEntry>& entries);

// Replaces, in an archive whose header is stored uncompressed (7z -mhc=off),
// the first stored name character `placeholder` by the UTF-16 unit `unit`
// (for instance a lone surrogate) and mends the header's checksums.
bool ReplaceNameUnit(const std::filesystem::path& archive, char placeholder, char16_t unit);
