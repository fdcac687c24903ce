// The download bookkeeping of the twelve book items and the list file
// Resources\Config\config.dat that keeps it across runs.
#pragma once

#include <dui/UIString.h>
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

#include "BookInfo.h"
#include "BookSlot.h"
#include "DownloadRecord.h"

// Item name ("download1" ... "download12") → state / record.
using ItemStateMap = std::map<DuiLib::CDuiString, int32_t>;
using DownloadMap = std::map<DuiLib::CDuiString, DownloadRecord>;
using BookSlots = BookInfo[kBookCount];

// The list file's bytes: the records, the states and the slots in fixed-width
// fields. A text longer than its field is cut to the field less its NUL.
std::string EncodeDownloadList(const DownloadMap& downloads, const ItemStateMap& itemStates,
                               const BookSlots& bookSlots);

// Reads the list file's bytes. E_FAIL, with nothing changed, when the record
// count is not 12 or the file is of another length or holds what no save
// writes (an item name that is no item, a state out of range); E_FAIL with
// only the records taken when the state count is not 12; otherwise S_OK.
HRESULT DecodeDownloadList(const std::string& bytes, DownloadMap& downloads,
                           ItemStateMap& itemStates, BookSlots& bookSlots);

// Writes the list file whole (SaveWholeFile): a crash during the save leaves
// the old list or the new one. E_FAIL (after "cannot open file" on standard
// output when it cannot be created) when the list is not saved.
HRESULT SaveDownloadList(const DuiLib::CDuiString& path, const DownloadMap& downloads,
                         const ItemStateMap& itemStates, const BookSlots& bookSlots);
HRESULT LoadDownloadList(const DuiLib::CDuiString& path, DownloadMap& downloads,
                         ItemStateMap& itemStates, BookSlots& bookSlots);

// The item number after "download" (or another prefix of that length):
// 1 ... 12, or 0 when the name carries no such number.
int ItemNumber(const DuiLib::CDuiString& name, int prefixLength);
