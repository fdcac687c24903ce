// One of the twelve book positions of the main window's grid and every name
// it goes by: the item "downloadN" (state, controls, download record), the
// book "bookN" (cover, book-name maps, cache folder MyCaChe\bookN), the
// server's name of the book (the edition code and two digits), its local
// book slot N-1, and the archive its package is downloaded to.
#pragma once

#include <dui/UIString.h>

#include <array>
#include <optional>
#include <string>

// The number of book positions, items and local book slots.
constexpr int kBookCount = 12;

class BookSlot {
 public:
  // The position of a number as the names write it: "1" ... "12", decimal,
  // no sign, no leading zero. None for any other text.
  static std::optional<BookSlot> FromNumberText(const DuiLib::CDuiString& text);
  // The position that prefix + number names ("download7", "book7",
  // "waiting7"); none for any other name.
  static std::optional<BookSlot> FromName(const DuiLib::CDuiString& name, LPCWSTR prefix);
  static std::optional<BookSlot> FromItem(const DuiLib::CDuiString& item);
  static std::optional<BookSlot> FromBook(const DuiLib::CDuiString& book);
  // The twelve positions, 1 first.
  static std::array<BookSlot, kBookCount> All();

  int Number() const { return number_; }
  // Its local book slot (bookSlots[Index()], the list file's slot order).
  int Index() const { return number_ - 1; }

  // prefix followed by the number: the names of its controls.
  DuiLib::CDuiString Name(LPCWSTR prefix) const;
  DuiLib::CDuiString ItemName() const { return Name(u"download"); }
  DuiLib::CDuiString BookName() const { return Name(u"book"); }
  // The server's name of the book in an edition: "by01" ... "by12".
  DuiLib::CDuiString ServerName(const DuiLib::CDuiString& editionCode) const;
  // programFolder (with its trailing backslash) + "MyCaChe\bookN".
  DuiLib::CDuiString CacheFolder(const DuiLib::CDuiString& programFolder) const;
  // The package that the engine downloaded for the book at enginePath
  // (DownloadedPackagePath): empty when its name is no plain file name.
  DuiLib::CDuiString ArchivePath(const DuiLib::CDuiString& programFolder,
                                 const std::string& enginePath) const;

  bool operator==(const BookSlot& other) const { return number_ == other.number_; }

 private:
  explicit BookSlot(int number) : number_(number) {}
  int number_;
};

// programFolder (with its trailing backslash) + "MyCaChe": the folder that
// holds every book's cache folder.
DuiLib::CDuiString CacheRootFolder(const DuiLib::CDuiString& programFolder);
