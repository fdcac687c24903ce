// Notifications, events and the notify-map machinery of the framework.
#pragma once

#include <windows.h>

#include "dui/UIString.h"

namespace DuiLib {

class CControlUI;

// Notification types sent to INotifyUI listeners.
#define DUI_MSGTYPE_CLICK (u"click")
#define DUI_MSGTYPE_WINDOWINIT (u"windowinit")
#define DUI_MSGTYPE_LINK (u"link")
#define DUI_MSGTYPE_ITEMCLICK (u"itemclick")
#define DUI_MSGTYPE_SELECTCHANGED (u"selectchanged")
#define DUI_MSGTYPE_KILLFOCUS (u"killfocus")
#define DUI_MSGTYPE_SETFOCUS (u"setfocus")
#define DUI_MSGTYPE_RETURN (u"return")
#define DUI_MSGTYPE_TEXTCHANGED (u"textchanged")
#define DUI_MSGTYPE_VALUECHANGED (u"valuechanged")

// Control class names (the skin's element names).
#define DUI_CTR_CONTROL (u"Control")
#define DUI_CTR_CONTAINER (u"Container")
#define DUI_CTR_VERTICALLAYOUT (u"VerticalLayout")
#define DUI_CTR_HORIZONTALLAYOUT (u"HorizontalLayout")
#define DUI_CTR_TILELAYOUT (u"TileLayout")
#define DUI_CTR_LABEL (u"Label")
#define DUI_CTR_TEXT (u"Text")
#define DUI_CTR_BUTTON (u"Button")
#define DUI_CTR_OPTION (u"Option")
#define DUI_CTR_CHECKBOX (u"CheckBox")
#define DUI_CTR_EDIT (u"Edit")
#define DUI_CTR_PROGRESS (u"Progress")
#define DUI_CTR_LISTLABELELEMENT (u"ListLabelElement")

struct TNotifyUI {
  CDuiString sType;
  CDuiString sVirtualWnd;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse{0, 0};
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

class INotifyUI {
 public:
  virtual ~INotifyUI() = default;
  virtual void Notify(TNotifyUI& msg) = 0;
};

// Sees window messages before the paint manager does; returning non-zero
// with bHandled set ends their processing.
class IMessageFilterUI {
 public:
  virtual ~IMessageFilterUI() = default;
  virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;
};

// Events that the paint manager hands to controls.
enum UIEVENT {
  UIEVENT__FIRST = 1,
  UIEVENT_MOUSEMOVE,
  UIEVENT_MOUSELEAVE,
  UIEVENT_MOUSEENTER,
  UIEVENT_BUTTONDOWN,
  UIEVENT_BUTTONUP,
  UIEVENT_DBLCLICK,
  UIEVENT_KEYDOWN,
  UIEVENT_CHAR,
  UIEVENT_SETFOCUS,
  UIEVENT_KILLFOCUS,
  UIEVENT_TIMER,
  UIEVENT__LAST,
};

struct TEventUI {
  int Type = 0;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse{0, 0};
  WCHAR chKey = 0;
  WORD wKeyState = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Notify maps: a class lists which notification types (and optionally which
// control names) go to which of its member functions; lookups fall back to
// the base class's map.
class CNotifyPump;
typedef void (CNotifyPump::*DUI_PMSG)(TNotifyUI& msg);

struct DUI_MSGMAP_ENTRY {
  const WCHAR* sMsgType;
  const WCHAR* sCtrlName;
  DUI_PMSG pfn;
};

struct DUI_MSGMAP {
  const DUI_MSGMAP* (*pfnGetBaseMap)();
  const DUI_MSGMAP_ENTRY* (*pfnGetEntries)();
};

class CNotifyPump {
 public:
  virtual ~CNotifyPump() = default;
  // Routes the notification through the class's map and its bases' maps;
  // false when no entry took it.
  bool LoopDispatch(TNotifyUI& msg);
  void NotifyPump(TNotifyUI& msg) { LoopDispatch(msg); }

 protected:
  static const DUI_MSGMAP messageMap;
  static const DUI_MSGMAP* _GetBaseMessageMap() { return nullptr; }
  static const DUI_MSGMAP_ENTRY* _GetMessageEntries();
  virtual const DUI_MSGMAP* GetMessageMap() const { return &messageMap; }
};

// In the class: DUI_DECLARE_MESSAGE_MAP(). In its source:
//   DUI_BEGIN_MESSAGE_MAP(CMyWnd, WindowImplBase)
//   DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
//   DUI_END_MESSAGE_MAP()
#define DUI_DECLARE_MESSAGE_MAP()                                \
 protected:                                                      \
  static const ::DuiLib::DUI_MSGMAP messageMap;                  \
  static const ::DuiLib::DUI_MSGMAP* _GetBaseMessageMap();       \
  static const ::DuiLib::DUI_MSGMAP_ENTRY* _GetMessageEntries(); \
  const ::DuiLib::DUI_MSGMAP* GetMessageMap() const override;

#define DUI_BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const ::DuiLib::DUI_MSGMAP* theClass::_GetBaseMessageMap() {                          \
    return &baseClass::messageMap;                                                      \
  }                                                                                     \
  const ::DuiLib::DUI_MSGMAP* theClass::GetMessageMap() const {                         \
    return &theClass::messageMap;                                                       \
  }                                                                                     \
  const ::DuiLib::DUI_MSGMAP theClass::messageMap = {&theClass::_GetBaseMessageMap,     \
                                                     &theClass::_GetMessageEntries};    \
  const ::DuiLib::DUI_MSGMAP_ENTRY* theClass::_GetMessageEntries() {                    \
    typedef theClass _DuiThisClass;                                                     \
    static const ::DuiLib::DUI_MSGMAP_ENTRY entries[] = {
#define DUI_ON_MSGTYPE(msgtype, memberFxn) \
  {msgtype, nullptr, static_cast<::DuiLib::DUI_PMSG>(&_DuiThisClass::memberFxn)},
#define DUI_ON_MSGTYPE_CTRNAME(msgtype, ctrname, memberFxn) \
  {msgtype, ctrname, static_cast<::DuiLib::DUI_PMSG>(&_DuiThisClass::memberFxn)},
#define DUI_ON_CLICK_CTRNAME(ctrname, memberFxn) \
  DUI_ON_MSGTYPE_CTRNAME(DUI_MSGTYPE_CLICK, ctrname, memberFxn)
#define DUI_END_MESSAGE_MAP()   \
  {nullptr, nullptr, nullptr}}; \
  return entries;               \
  }

// Colours are 0xAARRGGBB.
inline BYTE ColorAlpha(DWORD c) { return static_cast<BYTE>(c >> 24); }
inline BYTE ColorRed(DWORD c) { return static_cast<BYTE>(c >> 16); }
inline BYTE ColorGreen(DWORD c) { return static_cast<BYTE>(c >> 8); }
inline BYTE ColorBlue(DWORD c) { return static_cast<BYTE>(c); }

}  // namespace DuiLib
