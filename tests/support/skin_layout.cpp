// Prints where a skin's named controls stand once the window framework has
// laid the skin out at its own size, so that tests click where the skin puts
// a control rather than at numbers copied from it:
//   skin_layout SKIN-FOLDER SKIN.xml NAME...
// prints "NAME LEFT TOP RIGHT BOTTOM" for each name the skin holds.
#include <cstdio>
#include <string>

#include "dui/UIlib.h"
#include "winapi/paths.h"

using namespace DuiLib;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SKIN-FOLDER SKIN.xml NAME...\n", argv[0]);
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  CPaintManagerUI::SetResourcePath(winapi::WindowsPath(folder).c_str());
  int status = 0;
  {
    CPaintManagerUI manager;
    CDialogBuilder builder;
    CControlUI* root =
        builder.Create(winapi::WindowsPath(folder + argv[2]).c_str(), nullptr, nullptr, &manager);
    if (!root) {
      std::fprintf(stderr, "%s: no such skin\n", argv[2]);
      return 1;
    }
    manager.AttachDialog(root);
    const SIZE size = manager.GetInitSize();
    manager.Render(size.cx, size.cy);
    for (int i = 3; i < argc; ++i) {
      const std::string name = argv[i];
      CControlUI* control = manager.FindControl(std::u16string(name.begin(), name.end()).c_str());
      if (!control) {
        std::fprintf(stderr, "%s: no control named %s\n", argv[2], argv[i]);
        status = 1;
        continue;
      }
      const RECT& pos = control->GetPos();
      std::printf("%s %ld %ld %ld %ld\n", argv[i], static_cast<long>(pos.left),
                  static_cast<long>(pos.top), static_cast<long>(pos.right),
                  static_cast<long>(pos.bottom));
    }
  }
  CPaintManagerUI::SetResourcePath(u"");
  return status;
}
