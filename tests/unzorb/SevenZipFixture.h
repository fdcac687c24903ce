// A scratch folder per test, with files to pack, the real 7z program to pack
// them, and a destination folder whose path holds Chinese and blanks.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// size bytes of a repeatable pseudo-random pattern.
std::string RandomBytes(size_t size);

class SevenZipFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs 7z with these arguments in the staging folder; true when it
  // exits with 0.
  bool Run7z(const std::vector<std::string>& arguments);
  // Packs the staging folder's entries (names relative to it) into archive.
  std::filesystem::path Pack(const std::string& archiveName,
                             const std::vector<std::string>& entries,
                             const std::vector<std::string>& extraSwitches = {});
  int Unpack(const std::filesystem::path& archive);  // into destination()

  void WriteFile(const std::filesystem::path& path, const std::string& content);
  std::string ReadFile(const std::filesystem::path& path);
  // Every path below root, relative to it, sorted.
  std::vector<std::string> ListTree(const std::filesystem::path& root);

  std::filesystem::path root;         // holds everything below
  std::filesystem::path staging;      // what gets packed
  std::filesystem::path destination;  // "书 目/第一 册", not made in advance
};
