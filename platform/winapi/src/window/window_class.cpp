/*
 * Keeps a process-wide list of registered window classes behind one mutex and answers lookups by
 * name or by atom. RegisterClassExW appends an entry carrying the next atom, UnregisterClassW
 * removes it, and FindClass and GetClassInfoExW read it. Each of these holds the table's mutex
 * while FindLocked scans, and FindLocked expects that. Entries are shared pointers, so a class
 * taken out of the table stays alive for anyone already holding it.
 */
#include "window_class.h"

#include <algorithm>
#include <vector>

#include "winapi/errors.h"
#include "winapi/text.h"

#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L

namespace winapi::window {
namespace {

struct ClassTable {
  std::mutex mutex;
  std::vector<std::shared_ptr<WindowClass>> classes;
  ATOM nextAtom = 0xC000;
};

// The table is allocated once and never freed, so it stays usable while other statics are torn
// down.
ClassTable& Classes() {
  static ClassTable* table = new ClassTable;
  return *table;
}

// Only ASCII A to Z is folded; other characters, accented letters included, must match exactly.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

std::shared_ptr<WindowClass> FindLocked(ClassTable& table, LPCWSTR nameOrAtom) {
  for (auto& windowClass : table.classes) {
    // A pointer value small enough to be an integer resource is read as an atom and compared by
    // its low word; anything else is a string compared without regard to ASCII case.
    if (IS_INTRESOURCE(nameOrAtom)) {
      if (windowClass->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(nameOrAtom)))
        return windowClass;
    } else if (SameTextIgnoringCase(windowClass->name, nameOrAtom)) {
      return windowClass;
    }
  }
  return nullptr;
}

}  // namespace

bool SameTextIgnoringCase(std::u16string_view a, std::u16string_view b) {
  // The lengths are checked first, so std::equal never reads past the end of b; "Button" matches
  // "BUTTON".
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return Fold(x) == Fold(y); });
}

std::shared_ptr<WindowClass> FindClass(LPCWSTR nameOrAtom) {
  if (!nameOrAtom) return nullptr;
  ClassTable& table = Classes();
  std::lock_guard<std::mutex> lock(table.mutex);
  return FindLocked(table, nameOrAtom);
}

}  // namespace winapi::window

using namespace winapi::window;

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass) {
  // A class name must be a string, not an atom, and a class needs a window procedure and a
  // non-negative cbWndExtra.
  if (!windowClass || !windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName) ||
      !windowClass->lpfnWndProc || windowClass->cbWndExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ClassTable& table = Classes();
  std::lock_guard<std::mutex> lock(table.mutex);
  // Duplicates are found without regard to case, so registering "edit" after "Edit" fails.
  if (FindLocked(table, windowClass->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto entry = std::make_shared<WindowClass>();
  entry->name = windowClass->lpszClassName;
  // Atoms count up from 0xC000: the first class gets 0xC000, the second 0xC001.
  entry->atom = table.nextAtom++;
  entry->info = *windowClass;
  // The caller's name pointers are not kept in info; the name is held in entry->name.
  entry->info.lpszClassName = nullptr;
  entry->info.lpszMenuName = nullptr;
  table.classes.push_back(entry);
  return entry->atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  ClassTable& table = Classes();
  std::lock_guard<std::mutex> lock(table.mutex);
  std::shared_ptr<WindowClass> found = FindLocked(table, className);
  if (!found) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  table.classes.erase(std::find(table.classes.begin(), table.classes.end(), found));
  return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, LPWNDCLASSEXW windowClass) {
  std::shared_ptr<WindowClass> found = FindClass(className);
  if (!found || !windowClass) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *windowClass = found->info;
  // The caller's own argument is reported as the name, so a lookup by atom gets that atom back;
  // the class atom is the nonzero return value.
  windowClass->lpszClassName = className;
  return found->atom;
}
