// Windows on a real X display: input through XTest reaches controls, what
// the display shows is what the framework drew, and every skin is saved as a
// screenshot under build/screenshots/x11. Skipped without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <gdiplus.h>

#include "ChildProcess.h"
#include "ScopedEnv.h"
#include "display_helpers.h"
#include "dui/UIlib.h"
#include "dui/WinImplBase.h"
#include "winapi/paths.h"

using namespace DuiLib;

namespace {

// A window showing one of the installed skins; a hook may fill it in.
class SkinWindow : public WindowImplBase {
 public:
  SkinWindow(std::u16string file, std::function<void(CPaintManagerUI&)> fill = nullptr)
      : file_(std::move(file)), fill_(std::move(fill)) {}
  LPCTSTR GetWindowClassName() const override { return u"DuiSkinWindow"; }
  CDuiString GetSkinFolder() override {
    return CDuiString(winapi::WindowsPath(std::string(DIST_DIR) + "/Resources/skins"));
  }
  CDuiString GetSkinFile() override { return CDuiString(file_); }
  void InitWindow() override {
    if (fill_) fill_(m_PaintManager);
  }
  void OnClick(TNotifyUI& msg) override {
    clicked = msg.pSender->GetName().str();
    if (clicked == u"confirm_btn") Close(5);
  }
  std::u16string clicked;

 private:
  std::u16string file_;
  std::function<void(CPaintManagerUI&)> fill_;
};

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* headless = std::getenv("VELQUIN_HEADLESS");
    if (!std::getenv("DISPLAY") || (headless && std::strcmp(headless, "1") == 0))
      GTEST_SKIP() << "no display";
    if (!client || !StartDisplayPresenter()) GTEST_SKIP() << "display not reachable";
  }

  // Shows the window modally, saves what the display shows and checks it
  // against the framework's own frame (at a few points, or everywhere); a
  // change made once the window is on the screen is in the frame compared.
  void Shoot(SkinWindow& window, const std::string& name, bool everyPixel = false,
             std::function<void(CPaintManagerUI&)> change = nullptr) {
    HWND hwnd = window.Create(nullptr, u"shot", WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW);
    ASSERT_TRUE(hwnd);
    window.CenterWindow();
    std::string dir = std::string(SCREENSHOT_DIR) + "/x11";
    std::filesystem::create_directories(dir);
    std::string path = dir + "/" + name + ".png";
    int ticks = 0;
    bool saved = false;
    dui_test::RepeatInLoop([&] {
      if (!client.Viewable(hwnd) || ++ticks < 2) return false;
      if (change) {
        // Painted again in part, over what the display shows already.
        change(window.GetPaintManager());
        change = nullptr;
        UpdateWindow(hwnd);
        return false;
      }
      saved = client.Screenshot(hwnd, path);
      window.Close(0);
      return true;
    });
    window.ShowModal();
    ASSERT_TRUE(saved) << name;
    cairo_surface_t* shot = cairo_image_surface_create_from_png(path.c_str());
    cairo_surface_t* frame = window.GetPaintManager().GetSurface();
    ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS);
    int w = cairo_image_surface_get_width(frame), h = cairo_image_surface_get_height(frame);
    EXPECT_EQ(cairo_image_surface_get_width(shot), w);
    EXPECT_EQ(cairo_image_surface_get_height(shot), h);
    auto pixel = [](cairo_surface_t* s, int x, int y) {
      return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                         y * cairo_image_surface_get_stride(s))[x];
    };
    // Where the framework drew opaquely, the display shows exactly that.
    for (auto [x, y] : {std::pair{w / 2, 5}, {5, h / 2}, {w / 3, h * 2 / 3}, {w - 3, h - 3}}) {
      if ((pixel(frame, x, y) >> 24) != 0xFF) continue;
      EXPECT_EQ(pixel(shot, x, y) & 0xFFFFFF, pixel(frame, x, y) & 0xFFFFFF)
          << name << " at " << x << "," << y;
    }
    if (everyPixel && cairo_image_surface_get_width(shot) == w &&
        cairo_image_surface_get_height(shot) == h) {
      int differing = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          differing += (pixel(frame, x, y) >> 24) == 0xFF &&
                       (pixel(shot, x, y) & 0xFFFFFF) != (pixel(frame, x, y) & 0xFFFFFF);
      EXPECT_EQ(differing, 0) << name;
    }
    cairo_surface_destroy(shot);
  }

  dui_test::DisplayClient client;
};

void SetText(CPaintManagerUI& pm, LPCWSTR name, LPCWSTR text) {
  if (CControlUI* control = pm.FindControl(name)) control->SetText(text);
}

void Show(CPaintManagerUI& pm, LPCWSTR name, bool visible = true) {
  if (CControlUI* control = pm.FindControl(name)) control->SetVisible(visible);
}

// The main window as the client shows it: pictures registered by name and
// books in each state.
std::function<void(CPaintManagerUI&)> MainWindowIn(const std::string& code, const char16_t* title) {
  return [code, title](CPaintManagerUI& pm) {
    std::string pictures = std::string(DIST_DIR) + "/Resources/skins/pictures/";
    auto add = [&](LPCWSTR name, const std::string& file) {
      Gdiplus::Bitmap bitmap(winapi::WindowsPath(pictures + file).c_str());
      HBITMAP handle = nullptr;
      if (bitmap.GetHBITMAP(Gdiplus::Color(0), &handle) == Gdiplus::Ok)
        pm.AddImage(name, handle, bitmap.GetWidth(), bitmap.GetHeight(), true, false);
    };
    add(u"downloading", "downloading.png");
    add(u"waiting", "waiting.png");
    add(u"waiting1", "waiting1.png");
    add(u"yuwen", code + "_color.jpg");
    add(u"download", "download.png");
    add(u"blackyuwen", code + "_black.jpg");
    add(u"qidai", "comingsoon_" + code + ".jpg");
    SetText(pm, u"bookTitle", title);
    SetText(pm, u"schoolName", u"实验小学");
    Show(pm, u"redDot");
    for (int n = 1; n <= 8; ++n) {
      std::string d = std::to_string(n);
      pm.FindControl((u"book" + std::u16string(d.begin(), d.end())).c_str())->SetBkImage(u"yuwen");
    }
    // Book 2 downloading at 40 %, book 3 paused, book 4 downloaded.
    auto* button = pm.FindControl(u"download2");
    button->SetBkImage(u"downloading");
    button->SetPos(RECT{199, 7, 253, 29});
    button->SetVisible(true);
    Show(pm, u"progress2");
    static_cast<CProgressUI*>(pm.FindControl(u"progress2"))->SetValue(40);
    Show(pm, u"waiting3");
    pm.FindControl(u"waiting3")->SetBkImage(u"waiting");
    Show(pm, u"downloaded4");
  };
}

}  // namespace

TEST_F(DisplayTest, ClicksAndKeysFromTheDisplayReachControls) {
  SkinWindow window(u"signin.xml");
  HWND hwnd = window.Create(nullptr, u"pSignIn", WS_POPUP | WS_CLIPCHILDREN, 0);
  window.CenterWindow();
  int step = 0;
  dui_test::RepeatInLoop([&] {
    if (!client.Viewable(hwnd)) return false;
    switch (step++) {
      case 0: client.ClickControl(hwnd, u"id"); return false;
      case 1:  // a letter, a digit and a key that only brings its character
        client.TypeKey(hwnd, XK_a);
        client.TypeKey(hwnd, XK_1);
        client.TypeKey(hwnd, XK_minus);
        return false;
      case 2: client.ClickControl(hwnd, u"savePass"); return false;
      case 3: client.ClickControl(hwnd, u"sign"); return false;
      default: client.TypeKey(hwnd, XK_Escape); return true;
    }
  });
  CControlUI* id = window.GetPaintManager().FindControl(u"id");
  auto* savePass = static_cast<CCheckBoxUI*>(window.GetPaintManager().FindControl(u"savePass"));
  window.ShowModal();
  EXPECT_EQ(id->GetText(), CDuiString(u"a1-"));
  EXPECT_TRUE(savePass->GetCheck());
  EXPECT_EQ(window.clicked, u"sign");
}

TEST_F(DisplayTest, AProgramsFirstWindowGoesOnTheDisplay) {
  StopDisplayPresenter();
  CPaintManagerUI::SetInstance(nullptr);
  EXPECT_FALSE(IsDisplayPresenterRunning());
  SkinWindow window(u"Menu.xml");
  HWND hwnd = window.Create(nullptr, u"pMenu", WS_POPUP, 0);
  EXPECT_TRUE(IsDisplayPresenterRunning());
  EXPECT_NE(DisplayWindowOf(hwnd), 0u);
  DestroyWindow(hwnd);
  EXPECT_EQ(DisplayWindowOf(hwnd), 0u);
}

TEST_F(DisplayTest, AShownWindowReachesTheScreenWithItsFirstFrame) {
  // Shown and gone again before it drew anything (a program that quits on
  // its way in): nothing blank ever appears.
  SkinWindow gone(u"Menu.xml");
  HWND first = gone.Create(nullptr, u"pMenu", WS_POPUP, 0);
  ::ShowWindow(first, SW_SHOWNORMAL);
  EXPECT_FALSE(client.Mapped(first));
  DestroyWindow(first);

  SkinWindow window(u"Menu.xml");
  HWND hwnd = window.Create(nullptr, u"pMenu", WS_POPUP, 0);
  bool shown = false;
  dui_test::RepeatInLoop([&] {
    if (!client.Viewable(hwnd)) return false;
    shown = true;
    window.Close(0);
    return true;
  });
  window.ShowModal();
  EXPECT_TRUE(shown);
}

TEST_F(DisplayTest, DraggingTheCaptionBandMovesTheWindow) {
  SkinWindow window(u"signin.xml");
  HWND hwnd = window.Create(nullptr, u"pSignIn", WS_POPUP | WS_CLIPCHILDREN, 0);
  window.CenterWindow();
  RECT before{}, after{};
  int step = 0;
  dui_test::RepeatInLoop([&] {
    if (!client.Viewable(hwnd)) return false;
    if (step++ == 0) {
      GetWindowRect(hwnd, &before);
      // The banner is the caption band; its title label takes no clicks.
      client.DragFrom(POINT{before.left + 200, before.top + 110},
                      POINT{before.left + 260, before.top + 150});
      return false;
    }
    // The drag's events come in over several ticks: the step ends once the
    // window stands where the drag left it (or the hang guard gives up).
    GetWindowRect(hwnd, &after);
    if (after.left - before.left != 60 || after.top - before.top != 40) return false;
    window.Close(0);
    return true;
  });
  window.ShowModal();
  EXPECT_EQ(after.left - before.left, 60);
  EXPECT_EQ(after.top - before.top, 40);
  EXPECT_TRUE(window.clicked.empty());
}

TEST_F(DisplayTest, MessageBoxWIsARealModalBox) {
  HWND box = nullptr;
  dui_test::RepeatInLoop([&] {
    box = FindWindowW(u"DuiSystemBox", u"标题");
    if (!box || !client.Viewable(box)) return false;
    return client.ClickControl(box, u"second");
  });
  EXPECT_EQ(MessageBoxW(nullptr, u"要继续吗？", u"标题", MB_OKCANCEL), IDCANCEL);
  EXPECT_FALSE(IsWindow(box));
}

namespace {

// Changes that repaint parts of the main window: a label, a progress bar
// and a picture going.
void ChangeSomeControls(CPaintManagerUI& pm) {
  SetText(pm, u"schoolName", u"第二实验小学");
  static_cast<CProgressUI*>(pm.FindControl(u"progress2"))->SetValue(75);
  Show(pm, u"redDot", false);
}

}  // namespace

TEST_F(DisplayTest, WholeAndPartialFramesReachTheScreenUnchanged) {
  SkinWindow main(u"mainui_by.xml", MainWindowIn("by", u"Lumio-语文"));
  Shoot(main, "partial_mainui_by", true, ChangeSomeControls);
  SkinWindow signIn(u"signin.xml", [](CPaintManagerUI& pm) { SetText(pm, u"id", u"teacher01"); });
  Shoot(signIn, "whole_signin", true);
}

namespace {

// A display of its own that lacks the shared-memory extension, as a display
// across the network does, for the tests of one fixture. It is set up before
// the fixture's own connection opens, with the screen of the usual test
// display (scripts/xvfb-run.sh), whose size the window layer may have read
// already; it ends when its last client goes.
class DisplayWithoutSharedMemory {
 protected:
  DisplayWithoutSharedMemory()
      : server_({"Xvfb", "-displayfd", "1", "-extension", "MIT-SHM", "-nolisten", "tcp",
                 "-terminate", "-screen", "0", "1920x1080x24"},
                testsupport::ChildOptions{{}, true, false}) {
    std::string number = server_.ReadOutputUntil("\n", testsupport::kHangGuard);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (!std::getenv("DISPLAY") || number.empty()) return;
    StopDisplayPresenter();
    env_.Set("DISPLAY", (":" + number).c_str());
    ready_ = true;
  }
  ~DisplayWithoutSharedMemory() { StopDisplayPresenter(); }

  bool ready_ = false;

 private:
  testsupport::ChildProcess server_;
  ScopedEnv env_;
};

class NoSharedMemoryTest : public DisplayWithoutSharedMemory, public DisplayTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ready_ || !std::getenv("DISPLAY")) << "no display without shared memory";
    DisplayTest::SetUp();
  }
};

}  // namespace

TEST_F(NoSharedMemoryTest, FramesStillReachTheScreen) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_TRUE(display);
  int opcode = 0, event = 0, error = 0;
  EXPECT_FALSE(XQueryExtension(display, "MIT-SHM", &opcode, &event, &error));
  XCloseDisplay(display);
  SkinWindow main(u"mainui_by.xml", MainWindowIn("by", u"Lumio-语文"));
  Shoot(main, "noshm_mainui_by", true, ChangeSomeControls);
  SkinWindow signIn(u"signin.xml", [](CPaintManagerUI& pm) { SetText(pm, u"id", u"teacher01"); });
  Shoot(signIn, "noshm_signin", true);
}

TEST_F(DisplayTest, ScreenshotsOfEverySkin) {
  struct Shot {
    const char* name;
    const char16_t* file;
    std::function<void(CPaintManagerUI&)> fill;
  } shots[] = {
      {"mainui_by", u"mainui_by.xml", MainWindowIn("by", u"Lumio-语文")},
      {"mainui_hm", u"mainui_hm.xml", MainWindowIn("hm", u"Lumio-数学")},
      {"mainui_dm", u"mainui_dm.xml", MainWindowIn("dm", u"Lumio-数学")},
      {"mainui_bd", u"mainui_bd.xml", MainWindowIn("bd", u"Lumio-道德与法治")},
      {"signin", u"signin.xml", [](CPaintManagerUI& pm) {
         SetText(pm, u"tittle", u"Lumio-语文");
         SetText(pm, u"id", u"teacher01");
         SetText(pm, u"password", u"secret");
         static_cast<CCheckBoxUI*>(pm.FindControl(u"savePass"))->SetCheck(true, false);
       }},
      {"msg2", u"msg2.xml", [](CPaintManagerUI& pm) {
         SetText(pm, u"MessageText", u"请确认是否退出当前账号，并重新登录。");
       }},
      {"msg", u"msg.xml", [](CPaintManagerUI& pm) {
         SetText(pm, u"MessageTitle", u"消息");
         SetText(pm, u"MessageText",
                 u"亲爱的老师：{n}{n}    您好，欢迎使用多媒体教学软件。{n}{n}    详情请见"
                 u"{a http://127.0.0.1:18080/}课件中心{/a}。");
       }},
      {"notice", u"notice.xml", [](CPaintManagerUI& pm) {
         SetText(pm, u"MessageText", u"网络连接不可用，请稍后再试");
       }},
      {"Menu", u"Menu.xml", nullptr},
      {"help", u"help.xml", nullptr},
      {"info", u"info.xml", nullptr},
      {"download", u"download.xml", [](CPaintManagerUI& pm) {
         SetText(pm, u"show", u"正在更新");
         static_cast<CProgressUI*>(pm.FindControl(u"progress"))->SetValue(60);
       }},
  };
  for (const Shot& shot : shots) {
    SkinWindow window(shot.file, shot.fill);
    Shoot(window, shot.name);
  }
}
