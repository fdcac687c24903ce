// The start-up yardstick: the sign-in window's skin shown by a program made
// of the window framework alone (no engine, browser or client code), created,
// centred and shown as the client shows its windows. Runs until it is ended.
// Usage: bare_sign_in PROGRAM_FOLDER
#include <cstdio>
#include <string>

#include "dui/UIlib.h"
#include "dui/WinImplBase.h"
#include "winapi/paths.h"

namespace {

class BareSignIn : public DuiLib::WindowImplBase {
 public:
  explicit BareSignIn(std::string programFolder) : programFolder_(std::move(programFolder)) {}
  LPCTSTR GetWindowClassName() const override { return u"BareSignIn"; }
  DuiLib::CDuiString GetSkinFolder() override {
    return DuiLib::CDuiString(winapi::WindowsPath(programFolder_ + "/Resources/skins"));
  }
  DuiLib::CDuiString GetSkinFile() override { return u"signin.xml"; }

 private:
  std::string programFolder_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bare_sign_in PROGRAM_FOLDER\n");
    return 2;
  }
  DuiLib::CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  BareSignIn window(argv[1]);
  // The client's modal window style.
  window.Create(nullptr, u"pBareSignIn", 0x96C80000, WS_EX_WINDOWEDGE, CW_USEDEFAULT, CW_USEDEFAULT,
                CW_USEDEFAULT, CW_USEDEFAULT);
  window.CenterWindow();
  window.ShowModal();
  return 0;
}
