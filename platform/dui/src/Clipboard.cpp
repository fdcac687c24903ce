/*
 * Copies go both to a program-wide string and to the display clipboard; pastes prefer the
 * display's text and fall back to the program's string when the display gives none.
 */
#include "Clipboard.h"

#include "Presenter.h"
#include "UiThread.h"

namespace DuiLib::clipboard {
namespace {

// UI thread only (UiThread.h).
std::u16string& ProgramClipboard() {
  CheckUiThread("the clipboard");
  static std::u16string* text = new std::u16string;
  return *text;
}

}  // namespace

void PutText(const std::u16string& text) {
  ProgramClipboard() = text;
  PutOnDisplayClipboard(text);
}

std::u16string Text() {
  std::u16string text;
  if (TakeFromDisplayClipboard(text)) return text;
  return ProgramClipboard();
}

}  // namespace DuiLib::clipboard
