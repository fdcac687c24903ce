// A small skin and helpers shared by the framework's tests.
#pragma once

#include <string>
#include <vector>

#include "dui/UIlib.h"

namespace dui_test {

// 400 x 300: a title row with three controls, then a body with an edit, a
// check box, a text with a link and a container holding a floating button.
inline const char16_t* kSkin = uR"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,300" caption="0,0,0,30">
  <Font id="0" name="WenQuanYi Micro Hei" size="14" default="true"/>
  <Font id="1" name="WenQuanYi Micro Hei" size="20" bold="true"/>
  <Default name="Button" value="textcolor=&quot;#FF112233&quot; bkcolor=&quot;#FFEEEEEE&quot;"/>
  <VerticalLayout name="root" bkcolor="#FF336699">
    <HorizontalLayout name="top" height="40">
      <Label name="title" text="标题" width="100" font="1" textcolor="#FFFFFFFF"/>
      <Button name="ok" text="OK" width="80"/>
      <Button name="cancel" text="Cancel"/>
    </HorizontalLayout>
    <VerticalLayout name="body" inset="10,10,10,10">
      <Edit name="edit" height="30"/>
      <CheckBox name="check" text="记住密码" height="24"/>
      <Text name="info" height="40" showhtml="true" text="{a http://127.0.0.1/help}帮助{/a} 其余文字"/>
      <Container name="box">
        <Button name="floater" float="true" pos="20,30,74,52"/>
      </Container>
    </VerticalLayout>
  </VerticalLayout>
</Window>)";

// Records every notification.
class Recorder : public DuiLib::INotifyUI {
 public:
  struct Entry {
    std::u16string type;
    std::u16string sender;
    WPARAM wParam;
  };
  void Notify(DuiLib::TNotifyUI& msg) override {
    entries.push_back({msg.sType.str(), msg.pSender ? msg.pSender->GetName().str() : u"",
                       msg.wParam});
  }
  // How many notifications of the type came from the control.
  int Count(const std::u16string& type, const std::u16string& sender) const {
    int n = 0;
    for (const Entry& e : entries) n += e.type == type && e.sender == sender;
    return n;
  }
  std::vector<Entry> entries;
};

// Clicks at a client point through the manager's message handling.
inline void Click(DuiLib::CPaintManagerUI& pm, int x, int y) {
  LRESULT res = 0;
  pm.MessageHandler(0x0201, 1, MAKELPARAM(x, y), res);
  pm.MessageHandler(0x0202, 0, MAKELPARAM(x, y), res);
}

inline POINT Centre(DuiLib::CControlUI* control) {
  const RECT& rc = control->GetPos();
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

}  // namespace dui_test
