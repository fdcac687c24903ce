// MessageBoxW as a modal window of the framework: the caption, the text and
// the buttons the box type asks for.
#include "Presenter.h"
#include "dui/UILabel.h"
#include "dui/WinImplBase.h"

namespace DuiLib {
namespace {

// Shows a modal message box built from the inline skin below. ShowSystemMessageBox creates a
// SystemBox owned by the given window, fills the caption, text and button labels, centres it, pins
// it topmost, then waits in ShowModal. Button clicks and Escape close the box with an IDOK,
// IDCANCEL, IDYES or IDNO code, and ShowModal hands that code back. The box object deletes itself
// in OnFinalMessage once its window is destroyed.
const char16_t* kSkin = uR"(<Window size="420,200" caption="0,0,0,40">
  <Font id="0" name="WenQuanYi Micro Hei" size="14" default="true"/>
  <Font id="1" name="WenQuanYi Micro Hei" size="15" bold="true"/>
  <Default name="Button" value="width=&quot;92&quot; padding=&quot;10,0,0,0&quot; borderround=&quot;4,4&quot;"/>
  <VerticalLayout bkcolor="#FFFFFFFF" bordercolor="#FFB8C4D0" bordersize="1">
    <Label name="caption" height="40" bkcolor="#FF2E86DE" textpadding="16,0,16,0" font="1" textcolor="#FFFFFFFF"/>
    <Text name="text" padding="24,16,24,8" textcolor="#FF2B3A4A" align="vcenter"/>
    <HorizontalLayout height="56" inset="0,8,16,16" childalign="right">
      <Button name="first" bkcolor="#FF2E86DE" hotbkcolor="#FF1B6FC2" textcolor="#FFFFFFFF"/>
      <Button name="second" bkcolor="#FFF1F3F5" hotbkcolor="#FFE1E5EA" textcolor="#FF333333" bordercolor="#FFC9D3DD" bordersize="1"/>
    </HorizontalLayout>
  </VerticalLayout>
</Window>)";

class SystemBox : public WindowImplBase {
 public:
  // Masking with 0x0F keeps only the button-set part of the type, so a value such as
  // MB_ICONWARNING | MB_YESNO still compares equal to MB_YESNO.
  SystemBox(UINT type) : type_(type & 0x0F) {}
  LPCTSTR GetWindowClassName() const override { return u"DuiSystemBox"; }
  CDuiString GetSkinFolder() override { return CDuiString(); }
  CDuiString GetSkinFile() override { return kSkin; }

  void Fill(LPCWSTR text, LPCWSTR caption) {
    SetText(u"caption", caption ? caption : u"");
    SetText(u"text", text ? text : u"");
    // Only OK/Cancel and Yes/No show the second button; any other type leaves a single first
    // button that answers OK.
    bool pair = type_ == MB_OKCANCEL || type_ == MB_YESNO;
    SetText(u"first", type_ == MB_YESNO ? u"是" : u"确定");
    SetText(u"second", type_ == MB_YESNO ? u"否" : u"取消");
    // FindControl returns null when the skin has no such name, so the check keeps a renamed
    // control from crashing this call.
    if (CControlUI* second = m_PaintManager.FindControl(u"second")) second->SetVisible(pair);
  }

  void OnClick(TNotifyUI& msg) override {
    // A notification without a sender gives an empty name, which matches neither button, so the
    // box stays open.
    CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (name == u"first") Close(type_ == MB_YESNO ? IDYES : IDOK);
    if (name == u"second") Close(type_ == MB_YESNO ? IDNO : IDCANCEL);
  }

  // Escape answers as the second button would (or OK when there is one button).
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override {
    if (wParam == VK_ESCAPE) {
      Close(type_ == MB_YESNO ? IDNO : type_ == MB_OKCANCEL ? IDCANCEL : IDOK);
      return TRUE;
    }
    // Keys other than Escape return FALSE and are not handled here.
    return FALSE;
  }

  void OnFinalMessage(HWND hWnd) override {
    WindowImplBase::OnFinalMessage(hWnd);
    // The box was allocated with new in ShowSystemMessageBox and is freed here after the base
    // class has finished with the window; nothing may touch the object after this line.
    delete this;
  }

 private:
  void SetText(LPCWSTR name, LPCWSTR text) {
    if (CControlUI* control = m_PaintManager.FindControl(name)) control->SetText(text);
  }
  UINT type_;
};

}  // namespace

int ShowSystemMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  auto* box = new SystemBox(type);
  // When creation fails no window exists and no final message will come, so the box is deleted
  // directly and the call reports IDOK.
  if (!box->Create(owner, caption, WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW | WS_EX_TOPMOST)) {
    delete box;
    return IDOK;
  }
  box->Fill(text, caption);
  box->CenterWindow();
  // HWND_TOPMOST with SWP_NOMOVE and SWP_NOSIZE only raises the box in z-order, keeping the
  // position CenterWindow chose.
  SetWindowPos(box->GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // ShowModal returns the wParam of the WM_CLOSE that Close posted, or 0 when the window ended
  // without one.
  int result = static_cast<int>(box->ShowModal());
  // A box closed another way than by its buttons answers as Escape would.
  if (result == 0) result = (type & 0x0F) == MB_YESNO ? IDNO : (type & 0x0F) == MB_OKCANCEL ? IDCANCEL : IDOK;
  return result;
}

}  // namespace DuiLib
