// One courseware book as the server lists it.
#pragma once

#include <dui/UIString.h>

struct BookInfo {
  DuiLib::CDuiString name;     // server name: edition code + "01" ... "12"
  DuiLib::CDuiString version;
  DuiLib::CDuiString path;     // web address of the book's start page
  bool hasName = false;        // the server's entry carried a name
  bool updateAvailable = false;  // set only in the main window's local slots
};
