/*
 * Tests drawing through cairo. Each test builds a skin from an XML string with CDialogBuilder,
 * attaches it to a CPaintManagerUI and renders it off-screen, then reads single pixels from the
 * returned surface or from a PNG saved from it. Pictures are written as PNG files into a
 * TempFolder. The folder gives each path in a POSIX form for cairo and std::filesystem, and in a
 * Windows form for the framework and GDI+. Tests that set the static resource path set it back to
 * an empty path at their end, so later tests start without it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <cairo.h>
#include <gdiplus.h>

#include "dui/UIlib.h"
#include "TempFolder.h"
#include "test_skin.h"
#include "winapi/paths.h"

using namespace DuiLib;
using testsupport::TempFolder;

namespace {

// Returns one pixel as the 32-bit word cairo stores for ARGB32 and RGB24, 0xAARRGGBB in native
// order, so the low byte is blue. The flush makes drawing still pending on the surface visible
// before its memory is read. Rows are stride bytes apart, and a stride can exceed width times
// four.
uint32_t Pixel(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  return reinterpret_cast<uint32_t*>(row)[x];
}

// A w x h PNG of one opaque colour.
void WritePng(const std::string& path, int w, int h, double r, double g, double b) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  // Channels run from 0 to 1, so (1, 0, 0) reads back through Pixel as 0xFFFF0000.
  cairo_set_source_rgb(cr, r, g, b);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

}  // namespace

TEST(RenderTest, SavedPngShowsBackgroundAndText) {
  TempFolder dir("dui_test_");
  CPaintManagerUI pm;
  CDialogBuilder builder;
  pm.AttachDialog(builder.Create(
      u"<Window size='300,120'><VerticalLayout bkcolor='#FF2060A0'>"
      u"<Label name='text' height='60' bkcolor='#FFFFFFFF' textcolor='#FF000000' align='center'"
      u" text='提示：测试文字 Text'/><Control/></VerticalLayout></Window>",
      nullptr, nullptr, &pm));
  pm.Render(300, 120);
  ASSERT_TRUE(pm.SaveToPng(dir.windows(u"window.png").c_str()));

  cairo_surface_t* png = cairo_image_surface_create_from_png((dir.posix() + "/window.png").c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png), 300);
  EXPECT_EQ(cairo_image_surface_get_height(png), 120);
  // The bare Control below the 60-pixel label fills rows 60 to 120 and has no bkcolor, so y 100
  // shows the layout's colour.
  EXPECT_EQ(Pixel(png, 5, 100), 0xFF2060A0u);  // the layout's background
  EXPECT_EQ(Pixel(png, 2, 2), 0xFFFFFFFFu);    // the label's background
  // The centred text leaves dark pixels in the middle of the label, none at its edges.
  int dark = 0, darkAtEdge = 0;
  // Only the label's rows 0 to 59 are scanned, and only the blue byte is tested. White has 0xFF
  // there and black text has 0, so below 0x80 counts as dark. Columns 61 to 239 are the middle;
  // the 61 columns at the left and the 60 at the right are the edges.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 300; ++x)
      if ((Pixel(png, x, y) & 0xFF) < 0x80) (x > 60 && x < 240 ? dark : darkAtEdge)++;
  EXPECT_GT(dark, 100);
  EXPECT_EQ(darkAtEdge, 0);
  cairo_surface_destroy(png);
}

TEST(RenderTest, PicturesLoadThroughGdiplusAndRegisterByName) {
  TempFolder dir("dui_test_");
  WritePng((dir.posix() + "/red.png"), 24, 16, 1, 0, 0);
  Gdiplus::Bitmap picture(dir.windows(u"red.png").c_str());
  ASSERT_EQ(picture.GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(picture.GetWidth(), 24u);
  EXPECT_EQ(picture.GetHeight(), 16u);
  HBITMAP handle = nullptr;
  // Color(0) is the background used for transparent pixels; the handle is what AddImage registers
  // below.
  ASSERT_EQ(picture.GetHBITMAP(Gdiplus::Color(0), &handle), Gdiplus::Ok);

  // Files are found relative to the skin folder the window was built from.
  CPaintManagerUI::SetResourcePath(dir.windows().c_str());
  CPaintManagerUI pm;
  CDialogBuilder builder;
  pm.AttachDialog(builder.Create(
      u"<Window size='100,50'><HorizontalLayout bkcolor='#FF000000'>"
      u"<Control name='mark' bkimage='waiting'/><Control name='file' bkimage='green.png'/>"
      u"</HorizontalLayout></Window>",
      nullptr, nullptr, &pm));
  // The name matches the 'mark' control's bkimage. It is added after the dialog is attached, and
  // the next render already uses it.
  EXPECT_NE(pm.AddImage(u"waiting", handle, 24, 16, true, false), nullptr);
  EXPECT_EQ(pm.GetImage(u"waiting")->nX, 24);
  cairo_surface_t* frame = pm.Render(100, 50);
  // The two controls share the 100-pixel row: x 25 lies in 'mark' and x 75 in 'file'. The 24 x 16
  // picture is stretched over mark's area.
  EXPECT_EQ(Pixel(frame, 25, 25), 0xFFFF0000u);  // the registered image, stretched

  // A missing file draws nothing until it appears.
  frame = pm.Render(100, 50);
  EXPECT_EQ(Pixel(frame, 75, 25), 0xFF000000u);
  WritePng((dir.posix() + "/green.png"), 8, 8, 0, 1, 0);
  frame = pm.Render(100, 50);
  EXPECT_EQ(Pixel(frame, 75, 25), 0xFF00FF00u);

  // Removing the name leaves the control without its picture.
  EXPECT_TRUE(pm.RemoveImage(u"waiting"));
  // The second removal returns false because the name is already gone.
  EXPECT_FALSE(pm.RemoveImage(u"waiting"));
  EXPECT_EQ(pm.GetImage(u"waiting"), nullptr);
  frame = pm.Render(100, 50);
  // Without its picture, mark shows the layout's black.
  EXPECT_EQ(Pixel(frame, 25, 25), 0xFF000000u);
  CPaintManagerUI::SetResourcePath(u"");
}

TEST(RenderTest, APictureFileThatChangesIsShownAnewByEveryWindow) {
  TempFolder dir("dui_test_");
  const std::string path = dir.posix() + "/cover.png";
  WritePng(path, 8, 8, 1, 0, 0);
  CPaintManagerUI::SetResourcePath(dir.windows().c_str());
  // Builds a 20 x 20 window whose only control draws cover.png. It is called once per manager.
  auto window = [](CPaintManagerUI& pm) {
    CDialogBuilder builder;
    pm.AttachDialog(builder.Create(u"<Window size='20,20'><Control bkimage='cover.png'/></Window>",
                                   nullptr, nullptr, &pm));
  };
  CPaintManagerUI first, second, third;
  window(first);
  window(second);
  EXPECT_EQ(Pixel(first.Render(20, 20), 10, 10), 0xFFFF0000u);
  EXPECT_EQ(Pixel(second.Render(20, 20), 10, 10), 0xFFFF0000u);

  // Rewritten in place with a picture of the same size, a second later.
  const auto written = std::filesystem::last_write_time(path);
  WritePng(path, 8, 8, 0, 0, 1);
  // The new picture keeps the 8 x 8 size. The timestamp is pushed a second ahead so the change
  // shows in the modification time even where its resolution is coarse.
  std::filesystem::last_write_time(path, written + std::chrono::seconds(1));
  window(third);
  EXPECT_EQ(Pixel(third.Render(20, 20), 10, 10), 0xFF0000FFu);
  // first and second were built before the rewrite, yet they also show blue, so neither keeps the
  // picture from its first load.
  EXPECT_EQ(Pixel(first.Render(20, 20), 10, 10), 0xFF0000FFu);
  EXPECT_EQ(Pixel(second.Render(20, 20), 10, 10), 0xFF0000FFu);
  CPaintManagerUI::SetResourcePath(u"");
}

TEST(RenderTest, MissingOrBrokenPicturesReportAStatus) {
  TempFolder dir("dui_test_");
  Gdiplus::Bitmap missing(dir.windows(u"none.png").c_str());
  EXPECT_EQ(missing.GetLastStatus(), Gdiplus::FileNotFound);
  // Preset to a non-null value so the test can see GetHBITMAP set it to nullptr on failure.
  HBITMAP handle = reinterpret_cast<HBITMAP>(1);
  EXPECT_NE(missing.GetHBITMAP(Gdiplus::Color(0), &handle), Gdiplus::Ok);
  EXPECT_EQ(handle, nullptr);
  // Plain text under a .jpg name. The decoder rejects it by its content and reports a width of 0.
  FILE* f = fopen((dir.posix() + "/broken.jpg").c_str(), "w");
  fputs("not a picture", f);
  fclose(f);
  Gdiplus::Bitmap broken(dir.windows(u"broken.jpg").c_str());
  EXPECT_EQ(broken.GetLastStatus(), Gdiplus::UnknownImageFormat);
  EXPECT_EQ(broken.GetWidth(), 0u);
}

TEST(RenderTest, ProgressFillsItsShareOfTheWidth) {
  CPaintManagerUI pm;
  CDialogBuilder builder;
  pm.AttachDialog(builder.Create(
      u"<Window size='200,20'><Progress name='p' bkcolor='#FF000000' forecolor='#FF00FF00'/></Window>",
      nullptr, nullptr, &pm));
  auto* progress = static_cast<CProgressUI*>(pm.FindControl(u"p"));
  // With the range 0 to 100 shown by the clamping below, 25 fills a quarter of 200 pixels, which
  // is 50 columns. So x 40 is green and x 60 is the black background.
  progress->SetValue(25);
  cairo_surface_t* frame = pm.Render(200, 20);
  EXPECT_EQ(Pixel(frame, 40, 10), 0xFF00FF00u);
  EXPECT_EQ(Pixel(frame, 60, 10), 0xFF000000u);
  progress->SetValue(150);
  EXPECT_EQ(progress->GetValue(), 100);
  progress->SetValue(-3);
  EXPECT_EQ(progress->GetValue(), 0);
}

TEST(RenderTest, PasswordEditsDrawDotsNotTheText) {
  // Drawn the same as an edit that holds the dots themselves.
  auto draw = [](const char16_t* text, bool password) {
    CPaintManagerUI pm;
    CDialogBuilder builder;
    pm.AttachDialog(builder.Create(u"<Window size='200,40'><Edit name='e'/></Window>", nullptr, nullptr, &pm));
    auto* edit = static_cast<CEditUI*>(pm.FindControl(u"e"));
    edit->SetPasswordMode(password);
    edit->SetText(text);
    cairo_surface_t* frame = pm.Render(200, 40);
    std::vector<uint32_t> pixels(200 * 40);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 200; ++x) pixels[y * 200 + x] = Pixel(frame, x, y);
    return pixels;
  };
  // "secret" has six characters, so in password mode it matches six U+25CF dots drawn as ordinary
  // text.
  EXPECT_EQ(draw(u"secret", true), draw(u"\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF", false));
  // This guards the first check against passing merely because both drawings are blank.
  EXPECT_NE(draw(u"secret", true), draw(u"secret", false));
}
