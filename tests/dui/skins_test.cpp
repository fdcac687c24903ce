// The installed skins: each builds, holds every control the program looks
// up, and draws; each is saved as a PNG under build/screenshots/headless.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dui/UIlib.h"
#include "winapi/paths.h"

using namespace DuiLib;

namespace {

// Returns prefix1 to prefix12. The digits are ASCII, so copying them char by char into char16_t is
// exact.
std::vector<std::u16string> Numbered(const std::u16string& prefix) {
  std::vector<std::u16string> names;
  for (int n = 1; n <= 12; ++n) {
    std::string digits = std::to_string(n);
    names.push_back(prefix + std::u16string(digits.begin(), digits.end()));
  }
  return names;
}

// Seven fixed names plus twelve for each of seven prefixes, 91 names in all.
std::vector<std::u16string> MainControls() {
  std::vector<std::u16string> names = {u"schoolName", u"logo", u"redDot", u"bookTitle",
                                       u"msg", u"function", u"closebtn"};
  for (const char16_t* prefix : {u"book", u"name", u"levl", u"download", u"waiting", u"progress",
                                 u"downloaded"})
    for (const auto& name : Numbered(prefix)) names.push_back(name);
  return names;
}

// A skin file under the skins folder and the names FindControl must resolve in it. An empty list
// only checks that the skin builds and draws.
struct SkinCase {
  const char* file;
  std::vector<std::u16string> controls;
};

// The four mainui editions must all hold the same set of controls.
std::vector<SkinCase> Cases() {
  return {
      {"mainui_by.xml", MainControls()},
      {"mainui_hm.xml", MainControls()},
      {"mainui_dm.xml", MainControls()},
      {"mainui_bd.xml", MainControls()},
      {"signin.xml", {u"id", u"password", u"savePass", u"directUse", u"tittle", u"sign", u"regist",
                      u"getPasswd", u"closebtn"}},
      {"msg2.xml", {u"MessageTitle", u"MessageText", u"closebtn", u"confirm_btn", u"cancel_btn"}},
      {"msg.xml", {u"MessageTitle", u"MessageText", u"closebtn", u"confirm_btn", u"cancel_btn"}},
      {"notice.xml", {u"MessageText"}},
      {"Menu.xml", {u"help", u"message", u"exit"}},
      {"help.xml", {u"closebtn"}},
      {"info.xml", {u"closebtn"}},
      {"download.xml", {u"show", u"progress"}},
      {"BookBrowser.xml", {}},
      {"cefBrowser.xml", {}},
  };
}

}  // namespace

TEST(InstalledSkinsTest, EverySkinHasItsControlsAndDraws) {
  // DIST_DIR and SCREENSHOT_DIR come from the build as string literals.
  std::string skins = std::string(DIST_DIR) + "/Resources/skins/";
  std::string shots = std::string(SCREENSHOT_DIR) + "/headless/";
  std::filesystem::create_directories(shots);
  // Skins and the pictures they name are resolved against this folder. It is reset at the end so
  // later tests do not inherit it.
  CPaintManagerUI::SetResourcePath(winapi::WindowsPath(skins).c_str());
  for (const SkinCase& c : Cases()) {
    // Each failure inside the loop is tagged with the skin's file name.
    SCOPED_TRACE(c.file);
    CPaintManagerUI pm;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(winapi::WindowsPath(skins + c.file).c_str(), nullptr, nullptr, &pm);
    ASSERT_NE(root, nullptr);
    pm.AttachDialog(root);
    for (const auto& name : c.controls)
      EXPECT_NE(pm.FindControl(name.c_str()), nullptr) << std::string(name.begin(), name.end());
    SIZE size = pm.GetInitSize();
    // A skin without a size would render an empty frame, so a positive width is required first.
    ASSERT_GT(size.cx, 0);
    cairo_surface_t* frame = pm.Render(size.cx, size.cy);
    ASSERT_NE(frame, nullptr);
    // The screenshot takes the file name without its extension, for example signin.xml becomes
    // signin.png.
    std::string png = shots + std::string(c.file).substr(0, std::string(c.file).rfind('.')) + ".png";
    EXPECT_EQ(cairo_surface_write_to_png(frame, png.c_str()), CAIRO_STATUS_SUCCESS);
  }
  CPaintManagerUI::SetResourcePath(u"");
}

TEST(InstalledSkinsTest, EveryPictureTheProgramNamesExists) {
  // Checks the files on disk only; nothing here loads or decodes them.
  std::string pictures = std::string(DIST_DIR) + "/Resources/skins/pictures/";
  std::vector<std::string> names = {"logo.png", "downloading.png", "waiting.png", "waiting1.png",
                                    "download.png"};
  // Each edition code adds three files: for "by", these are by_color.jpg, by_black.jpg and
  // comingsoon_by.jpg. With the five shared names that makes 17.
  for (const char* code : {"by", "hm", "dm", "bd"}) {
    names.push_back(std::string(code) + "_color.jpg");
    names.push_back(std::string(code) + "_black.jpg");
    names.push_back(std::string("comingsoon_") + code + ".jpg");
  }
  for (const std::string& name : names) EXPECT_TRUE(std::filesystem::is_regular_file(pictures + name)) << name;
}

TEST(InstalledSkinsTest, GridButtonsLandInTheirOwnCells) {
  // The client places download buttons at fixed x positions relative to
  // their parent (35 + 164 * ((k - 1) % 6), y 7, 54 x 22); each must stand
  // inside the cell of its own cover.
  std::string skins = std::string(DIST_DIR) + "/Resources/skins/";
  CPaintManagerUI::SetResourcePath(winapi::WindowsPath(skins).c_str());
  CPaintManagerUI pm;
  CDialogBuilder builder;
  // A bare file name, resolved against the resource path set above.
  pm.AttachDialog(builder.Create(u"mainui_by.xml", nullptr, nullptr, &pm));
  // Rendering gives the covers their positions before the buttons are compared with them.
  pm.Render(1180, 680);
  for (int k = 1; k <= 12; ++k) {
    std::string n = std::to_string(k);
    std::u16string digits(n.begin(), n.end());
    CControlUI* button = pm.FindControl((u"download" + digits).c_str());
    CControlUI* cover = pm.FindControl((u"book" + digits).c_str());
    // Six covers per row, so the x depends on the column alone. k = 1 and k = 7 both give 35, and
    // k = 6 gives 35 + 820 = 855.
    int busy = 35 + 164 * ((k - 1) % 6);
    for (int x : {busy, busy + 40}) {
      // Made floating before SetPos so the rectangle is taken relative to the parent, as the
      // client does.
      button->SetFloat(true);
      button->SetPos(RECT{x, 7, x + 54, 29});
      const RECT& b = button->GetPos();
      const RECT& c = cover->GetPos();
      EXPECT_GE(b.left, c.left) << k;
      EXPECT_LE(b.right, c.right) << k;
      // The button must lie inside its cover's width, start no more than 3 pixels above the
      // cover's bottom edge, and end less than 40 below it.
      EXPECT_GT(b.top, c.bottom - 4) << k;
      EXPECT_LT(b.bottom, c.bottom + 40) << k;
      // The button is shown before the hit test, which must return the button at its centre, not a
      // control beneath it.
      button->SetVisible(true);
      POINT mid{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
      EXPECT_EQ(pm.FindControl(mid), button) << k;
    }
  }
  CPaintManagerUI::SetResourcePath(u"");
}

TEST(InstalledSkinsTest, TheUnreadMarkStandsOutOnEveryEditionsHeader) {
  // Each edition's header is saved with the mark under
  // build/screenshots/headers; a good part of the mark must differ clearly
  // from the header's colour around it.
  std::string skins = std::string(DIST_DIR) + "/Resources/skins/";
  std::string shots = std::string(SCREENSHOT_DIR) + "/headers/";
  std::filesystem::create_directories(shots);
  CPaintManagerUI::SetResourcePath(winapi::WindowsPath(skins).c_str());
  for (const char* code : {"by", "hm", "dm", "bd"}) {
    SCOPED_TRACE(code);
    std::string file = std::string("mainui_") + code + ".xml";
    CPaintManagerUI pm;
    CDialogBuilder builder;
    pm.AttachDialog(
        builder.Create(winapi::WindowsPath(skins + file).c_str(), nullptr, nullptr, &pm));
    CControlUI* mark = pm.FindControl(u"redDot");
    CControlUI* header = pm.FindControl(u"header");
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(header, nullptr);
    mark->SetVisible(true);
    cairo_surface_t* frame = pm.Render(1180, 680);
    const RECT& area = header->GetPos();
    // The header's rectangle is copied out of the frame. Drawing the frame offset by minus its
    // top-left corner puts the header at the strip's origin.
    cairo_surface_t* strip = cairo_image_surface_create(CAIRO_FORMAT_RGB24, area.right - area.left,
                                                        area.bottom - area.top);
    cairo_t* cr = cairo_create(strip);
    cairo_set_source_surface(cr, frame, -area.left, -area.top);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string png = shots + "mainui_" + code + "_header.png";
    EXPECT_EQ(cairo_surface_write_to_png(strip, png.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(strip);

    auto pixel = [&](int x, int y) {
      return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(frame) +
                                         y * cairo_image_surface_get_stride(frame))[x];
    };
    // Sum of the absolute differences in the blue, green and red bytes, from 0 to 765; alpha is
    // ignored.
    auto distance = [](uint32_t a, uint32_t b) {
      int sum = 0;
      for (int shift : {0, 8, 16})
        sum += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
      return sum;
    };
    // The header's colour is sampled 4 pixels inside its left edge at mid height, a point away
    // from the mark.
    uint32_t background = pixel(area.left + 4, (area.top + area.bottom) / 2);
    const RECT& rc = mark->GetPos();
    int total = 0, clear = 0;
    for (int y = rc.top; y < rc.bottom; ++y) {
      for (int x = rc.left; x < rc.right; ++x) {
        ++total;
        clear += distance(pixel(x, y), background) > 150;
      }
    }
    ASSERT_GT(total, 0);
    // At least a fifth of the mark must stand out: a 10 x 10 mark needs 20 pixels more than 150
    // apart from the background.
    EXPECT_GE(clear * 5, total) << clear << " of " << total << " pixels stand out";
  }
  CPaintManagerUI::SetResourcePath(u"");
}
