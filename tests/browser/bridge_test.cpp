// The page side of the bridge: what pages find on their global object, what
// the functions return, and what reaches the host and sign-in windows.
#include "Bridge.h"

#include <gtest/gtest.h>

#include "BrowserTestSupport.h"
#include "winapi/text.h"

namespace browsertest {
namespace {

// Fixture with one host, one recording handler and a page from the local server; each test opens a
// single browser.
class BridgeTest : public ::testing::Test {
 protected:
  void Open(const std::string& page) {
    handler_->hostWindow = host_.hwnd();
    CreateBrowserIn(host_, handler_.get(), pages_.Url(page));
    // Waits for a finished load, not only creation, so the first Eval runs in a loaded page.
    ASSERT_TRUE(PumpUntil([&] { return handler_->loadsEnded > 0; }));
    browser_ = handler_->Browser();
  }
  std::u16string Eval(const std::string& expression) {
    static int serial = 0;
    // A fresh tag per call (r1:, r2:, …) keeps an earlier Eval's title from satisfying this wait.
    // E.g. Eval("1+1") as the third call sets the title r3:2 and returns 2.
    std::string tag = "r" + std::to_string(++serial) + ":";
    std::u16string title =
        RunAndReadTitle(host_, browser_, "document.title = '" + tag + "' + (" + expression + ");",
                        winapi::FromUtf8(tag));
    // An expression that throws never sets the title, so the timeout yields "(no answer)".
    if (title.rfind(winapi::FromUtf8(tag), 0) != 0) return u"(no answer)";
    return title.substr(tag.size());
  }

  Pages pages_;
  HostWindow host_;
  CefRefPtr<RecordingHandler> handler_ = new RecordingHandler();
  CefRefPtr<CefBrowser> browser_;
};

TEST_F(BridgeTest, GlobalsAndReturnValuesInMainFrameSubFrameAndLaterPages) {
  // typeof is used where a call returns undefined, which join would turn into an empty field; each
  // probe also calls the three argument-less functions once.
  const std::string kProbe =
      "[test.myfunc, MyValue, closeWindow(), onWebRegFailed(), typeof gotoMainFrm(), "
      "typeof callClientBrowser('c'), typeof callLocalBrowser('a'), typeof "
      "refreshSchoolName('s','p'), "
      "typeof onWebRegSuccess('u','p')].join('|')";
  const std::u16string kExpected =
      u"My Value!|c++ value|func: C++!|func: "
      u"C++!|undefined|undefined|undefined|undefined|undefined";
  Open("frames.html");
  EXPECT_EQ(Eval(kProbe), kExpected);
  // The sub-frame has its own context with the same bindings.
  std::string inChild =
      "document.getElementById('child').contentWindow.eval(\"location.pathname + '|' + " + kProbe +
      "\")";
  // kProbe has only single quotes, so it fits inside the double-quoted eval text; the pathname
  // shows which frame answered.
  EXPECT_EQ(Eval(inChild), u"/child.html|" + kExpected);
  browser_->GetMainFrame()->LoadURL(pages_.Url("blank.html"));
  ASSERT_TRUE(PumpUntil([&] { return handler_->loadsEnded > 1; }));
  // After navigation the new page gets the bindings again.
  EXPECT_EQ(Eval(kProbe), kExpected);
  // Three pages' calls of the functions without page arguments, all posted.
  EXPECT_TRUE(PumpUntil([&] {
    // Three probes, each with three argument-less calls: nine posted messages, six closes and
    // three goto-main messages.
    return host_.Count(WM_BROWSER_CLOSE) == 6 && host_.Count(WM_BROWSER_GOTO_MAIN) == 3;
  }));
}

TEST_F(BridgeTest, EachFunctionReachesItsWindowWithThePagesTexts) {
  HostWindow signIn(u"pSignIn");
  // The sign-in window is reached through this global, which is set before the page calls
  // onWebRegSuccess and cleared at the end.
  g_hSignInWnd = signIn.hwnd();
  Open("blank.html");
  std::string longText(100 * 1024, 'x');
  // The doubled backslashes reach JavaScript as an escaped quote, so the page passes a plain one;
  // the trailing 1 gives Eval a value.
  Eval(
      "callClientBrowser('课程 \"信息\" 1'), callLocalBrowser('http://127.0.0.1/a b?x=\\'1\\''), "
      "refreshSchoolName('第一中学', 'http://127.0.0.1/s.png'), "
      "onWebRegSuccess('用户 name', 'pa\"ss'), callLocalBrowser('" +
      longText + "'), 1");
  ASSERT_TRUE(PumpUntil(
      [&] { return host_.Count(WM_OPEN_SYSTEM_BROWSER) == 2 && signIn.received.size() == 1; }));
  std::vector<Received> got;
  // Mouse moves over the host are recorded too, so they are dropped before order and count are
  // checked.
  for (const Received& item : host_.received)
    if (item.message != WM_MOUSEMOVE) got.push_back(item);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].message, WM_OPEN_AUTOLOGIN_BROWSER);
  EXPECT_EQ(got[0].text0, u"课程 \"信息\" 1");
  // callClientBrowser is given one text, so lParam stays zero.
  EXPECT_EQ(got[0].lParam, 0);
  EXPECT_EQ(got[1].message, WM_OPEN_SYSTEM_BROWSER);
  EXPECT_EQ(got[1].text0, u"http://127.0.0.1/a b?x='1'");
  EXPECT_EQ(got[2].message, WM_BROWSER_SCHOOL_NAME);
  EXPECT_EQ(got[2].text0, u"第一中学");
  EXPECT_EQ(got[2].text1, u"http://127.0.0.1/s.png");
  EXPECT_EQ(got[3].message, WM_OPEN_SYSTEM_BROWSER);
  EXPECT_EQ(got[3].text0, winapi::FromUtf8(longText));
  // A finished registration goes to the sign-in window, whichever window
  // hosts the page.
  EXPECT_EQ(signIn.received[0].message, WM_REGISTER_DONE);
  EXPECT_EQ(signIn.received[0].text0, u"用户 name");
  EXPECT_EQ(signIn.received[0].text1, u"pa\"ss");
  g_hSignInWnd = nullptr;
}

TEST_F(BridgeTest, MissingAndOddArgumentsSendTextsAndNeverCrash) {
  Open("blank.html");
  Eval(
      "callLocalBrowser(), refreshSchoolName('only one'), callClientBrowser(42), "
      "callLocalBrowser(null), callLocalBrowser({toString: function(){ throw new Error('no'); }}), "
      "callLocalBrowser(Symbol('s')), callClientBrowser([1,2], 'extra', 'more'), 1");
  ASSERT_TRUE(PumpUntil([&] { return host_.received.size() >= 7; }));
  const std::vector<Received>& got = host_.received;
  // Null, a throwing toString and a Symbol each yield an empty text; numbers and arrays arrive in
  // their string form.
  EXPECT_EQ(got[0].text0, u"");
  EXPECT_EQ(got[1].text0, u"only one");
  EXPECT_EQ(got[1].text1, u"");
  EXPECT_EQ(got[2].text0, u"42");
  EXPECT_EQ(got[3].text0, u"");
  EXPECT_EQ(got[4].text0, u"");
  EXPECT_EQ(got[5].text0, u"");
  EXPECT_EQ(got[6].text0, u"1,2");
  // The page goes on working.
  EXPECT_EQ(Eval("closeWindow()"), u"func: C++!");
}

TEST_F(BridgeTest, AThousandCallsInALoopAllArriveInOrder) {
  Open("blank.html");
  Eval("(function(){for (var i = 0; i < 1000; ++i) callLocalBrowser('n' + i); return 1;})()");
  ASSERT_TRUE(PumpUntil([&] { return host_.Count(WM_OPEN_SYSTEM_BROWSER) == 1000; }));
  int expected = 0;
  for (const Received& item : host_.received) {
    if (item.message != WM_OPEN_SYSTEM_BROWSER) continue;
    // ASSERT stops at the first out-of-order text instead of reporting up to a thousand failures.
    ASSERT_EQ(item.text0, u"n" + winapi::FromUtf8(std::to_string(expected)));
    ++expected;
  }
}

TEST_F(BridgeTest, PagesCanOverwriteTheFunctions) {
  Open("blank.html");
  // The comma expression assigns, then calls; the binding is replaced like any page property.
  EXPECT_EQ(Eval("(closeWindow = function(){ return 'mine'; }, closeWindow())"), u"mine");
  EXPECT_EQ(Eval("(delete window.MyValue, typeof MyValue)"), u"undefined");
}

}  // namespace
}  // namespace browsertest
