// One book position's download: its state and its bookkeeping record.
#pragma once

#include <cstdint>
#include <string>

// The state of an item, kept as a 32-bit number (it is stored in config.dat).
struct ItemState {
  enum : int32_t {
    NotDownloaded = 0,
    Downloading = 1,
    Paused = 2,
    Downloaded = 3,
    Unpacked = 4,
    Opened = 5,
  };
};

constexpr int kPackageUrlSize = 260;

// The first six fields are the engine's DLState, in the same order.
struct DownloadRecord {
  std::string path;
  std::string gid = "error";
  std::string status;
  std::string uri;
  int32_t totalLength = 0;
  float progress = 0.0f;
  char url[kPackageUrlSize] = {};  // the book's package address, NUL-terminated
};

// The record of an item whose download list could not be loaded.
DownloadRecord MakeDefaultDownloadRecord();

