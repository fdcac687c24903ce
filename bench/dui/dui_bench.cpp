// Figures of the window framework with the main window skin:
//  - time from Create to the first painted frame (skin read, controls built,
//    laid out, drawn and, with a display, shown);
//  - frames per second of a full repaint at 1920 x 1080.
// Usage: dui_bench [--display]   (--display shows the windows on $DISPLAY)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dui/UIPresenter.h"
#include "dui/UIlib.h"
#include "dui/WinImplBase.h"
#include "winapi/paths.h"

using namespace DuiLib;
using Clock = std::chrono::steady_clock;

namespace {

// Loads mainui_by.xml from the distribution's skins folder and stamps the first WM_PAINT. The
// stamp is taken after the base class has handled the message, so the drawing is included.
class MainSkinWindow : public WindowImplBase {
 public:
  LPCTSTR GetWindowClassName() const override { return u"DuiBenchWindow"; }
  CDuiString GetSkinFolder() override {
    return CDuiString(winapi::WindowsPath(std::string(VELQUIN_DIST_DIR) + "/Resources/skins"));
  }
  CDuiString GetSkinFile() override { return u"mainui_by.xml"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = WindowImplBase::HandleMessage(uMsg, wParam, lParam);
    if (uMsg == WM_PAINT && !painted) {
      painted = true;
      firstFrame = Clock::now();
    }
    return result;
  }
  bool painted = false;
  Clock::time_point firstFrame;
};

// Returns the upper middle value: 25 runs give index 12.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void CreateToFirstFrame(int rounds) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    MainSkinWindow window;
    Clock::time_point start = Clock::now();
    // The clock started just before Create, so reading the skin and building the controls are
    // counted.
    HWND hwnd = window.Create(nullptr, u"pMainUi", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0);
    MSG msg;
    while (!window.painted && GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    times.push_back(Ms(window.firstFrame - start));
    DestroyWindow(hwnd);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  std::printf("Create to first painted frame (1180 x 680 main window): median %.2f ms, best %.2f ms over %d runs\n",
              Median(times), *std::min_element(times.begin(), times.end()), rounds);
}

void FullRepaint(int frames) {
  MainSkinWindow window;
  HWND hwnd = window.Create(nullptr, u"pMainUi", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0);
  SetWindowPos(hwnd, nullptr, 0, 0, 1920, 1080, SWP_NOZORDER | SWP_NOACTIVATE);
  // Covers as the client shows them once books are listed.
  for (int n = 1; n <= 12; ++n) {
    std::string d = std::to_string(n);
    // Looks up controls named book1 to book12 and skips any that the skin lacks.
    if (CControlUI* cover = window.GetPaintManager().FindControl((u"book" + std::u16string(d.begin(), d.end())).c_str()))
      cover->SetBkImage(u"pictures/by_color.jpg");
  }
  // One paint happens before the clock starts, so the timed frames exclude the first draw.
  UpdateWindow(hwnd);
  Clock::time_point start = Clock::now();
  for (int i = 0; i < frames; ++i) {
    // FALSE skips erasing the background. UpdateWindow paints at once, so each iteration is one
    // whole frame.
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
  }
  double seconds = Ms(Clock::now() - start) / 1000.0;
  // For example, 120 frames in 2 s give 60.0 frames per second and 16.67 ms each.
  std::printf("Full repaint at 1920 x 1080: %.1f frames per second (%d frames, %.2f ms each)\n",
              frames / seconds, frames, seconds * 1000.0 / frames);
  DestroyWindow(hwnd);
}

}  // namespace

int main(int argc, char** argv) {
  // Only the first argument is checked, and anything else runs without a display.
  bool display = argc > 1 && std::strcmp(argv[1], "--display") == 0;
  if (display && !StartDisplayPresenter()) {
    std::fprintf(stderr, "no display to show the windows on\n");
    return 1;
  }
  std::printf("%s\n", display ? "Shown on the X display" : "Drawn into images only (no display)");
  CreateToFirstFrame(25);
  FullRepaint(120);
  StopDisplayPresenter();
  return 0;
}
