// The paint manager: one per window. It owns the control tree, the fonts and
// images of the window, finds controls, routes window messages to controls
// and controls' notifications to listeners, and paints the window into an
// image. The managers, their windows and the process-wide state behind the
// static members belong to the program's UI thread (the first thread that
// uses the framework); debug builds stop at a use from another thread.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "dui/UIControl.h"

typedef struct _cairo_surface cairo_surface_t;

namespace DuiLib {

struct TFontInfo {
  CDuiString sFontName;
  int iSize = 12;  // pixel height
  bool bBold = false;
  bool bUnderline = false;
  bool bItalic = false;
};

struct TImageInfo {
  HBITMAP hBitmap = nullptr;
  int nX = 0;
  int nY = 0;
  bool bAlpha = false;
  CDuiString sResType;
  DWORD dwMask = 0;
};

class CPaintManagerUI;

// Saves a window of the framework, painted as it stands, as a PNG file.
bool SaveWindowAsPng(HWND hWnd, LPCWSTR path);

class CPaintManagerUI {
 public:
  CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;
  ~CPaintManagerUI();

  void Init(HWND hWnd, LPCTSTR pstrName = nullptr);
  HWND GetPaintWindow() const { return m_hWndPaint; }
  // The manager of a window, or null.
  static CPaintManagerUI* FromWindow(HWND hWnd);

  // The program's module; skins and pictures are found relative to the
  // program folder. Setting it also puts the program's windows on the
  // display (UIPresenter.h).
  static HINSTANCE GetInstance();
  static void SetInstance(HINSTANCE hInst);
  // At the program's end: takes the windows off the display and frees the
  // images shared by every window.
  static void Term();
  // The program folder with a trailing backslash.
  static CDuiString GetInstancePath();
  // Lets a test stand in a program folder of its own.
  static void SetInstancePath(LPCTSTR pStrPath);
  // The skin folder with a trailing backslash; a relative folder is taken
  // relative to the program folder.
  static CDuiString GetResourcePath();
  static void SetResourcePath(LPCTSTR pStrPath);

  SIZE GetInitSize() const { return m_szInitWindowSize; }
  void SetInitSize(int cx, int cy);
  RECT& GetCaptionRect() { return m_rcCaption; }
  void SetCaptionRect(RECT& rcCaption) { m_rcCaption = rcCaption; }
  SIZE GetRoundCorner() const { return m_szRoundCorner; }
  void SetRoundCorner(int cx, int cy) { m_szRoundCorner = SIZE{cx, cy}; }
  // The control that has the keyboard when the window first shows (a box's
  // confirm button, so that Return confirms).
  void SetInitialFocus(LPCTSTR pstrName) { m_sInitialFocus = pstrName; }
  POINT GetMousePos() const { return m_ptLastMousePos; }
  // The client size last laid out.
  SIZE GetClientSize() const { return m_szClient; }

  // Fonts: id -1 (or an unknown id) is the default font.
  void SetDefaultFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic);
  void AddFont(int id, LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic);
  const TFontInfo* GetFontInfo(int id) const;

  // Images by name. Registered bitmaps come first; any other name is loaded
  // from a file (relative to the skin folder unless absolute) and kept.
  // bShared puts the image in the process-wide table that every window sees.
  const TImageInfo* GetImage(LPCTSTR bitmap);
  const TImageInfo* GetImageEx(LPCTSTR bitmap, LPCTSTR type = nullptr, DWORD mask = 0);
  const TImageInfo* AddImage(LPCTSTR bitmap, LPCTSTR type = nullptr, DWORD mask = 0,
                             bool bShared = false);
  // Registers a bitmap handle under a name; the manager owns it from then on.
  const TImageInfo* AddImage(LPCTSTR bitmap, HBITMAP hBitmap, int iWidth, int iHeight,
                             bool bAlpha, bool bShared = false);
  bool RemoveImage(LPCTSTR bitmap, bool bShared = false);
  void RemoveAllImages(bool bShared = false);

  // Attributes every control of a class gets before its own.
  void AddDefaultAttributeList(LPCTSTR pStrControlName, LPCTSTR pStrControlAttrList);
  LPCTSTR GetDefaultAttributeList(LPCTSTR pStrControlName) const;

  // The control tree.
  bool AttachDialog(CControlUI* pControl);
  bool InitControls(CControlUI* pControl, CControlUI* pParent = nullptr);
  void ReapObjects(CControlUI* pControl);
  CControlUI* GetRoot() const { return m_pRoot; }
  CControlUI* FindControl(POINT pt) const;
  CControlUI* FindControl(LPCTSTR pstrName) const;
  CControlUI* FindSubControlByPoint(CControlUI* pParent, POINT pt) const;
  CControlUI* FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const;

  bool AddOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl);
  std::vector<CControlUI*>* GetOptionGroup(LPCTSTR pStrGroupName);
  void RemoveOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl);

  CControlUI* GetFocus() const { return m_pFocus; }
  // Sends "killfocus" to the control losing the focus and "setfocus" to the
  // one getting it.
  void SetFocus(CControlUI* pControl);
  void SetCapture();
  void ReleaseCapture();
  bool IsCaptured() const { return m_bMouseCapture; }

  bool AddNotifier(INotifyUI* pControl);
  bool RemoveNotifier(INotifyUI* pControl);
  void SendNotify(TNotifyUI& Msg, bool bAsync = false);
  void SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam = 0, LPARAM lParam = 0,
                  bool bAsync = false);

  bool AddPreMessageFilter(IMessageFilterUI* pFilter);
  bool RemovePreMessageFilter(IMessageFilterUI* pFilter);
  bool AddMessageFilter(IMessageFilterUI* pFilter);
  bool RemoveMessageFilter(IMessageFilterUI* pFilter);

  // A control is about to go away: forget every reference to it.
  void ForgetControl(CControlUI* pControl);
  void NeedUpdate() { m_bUpdateNeeded = true; }
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
  void Invalidate();
  void Invalidate(const RECT& rcItem);

  // Lays the tree out at the client size (when it changed or a control asked
  // for it) and paints it into the window's image, which it returns. The
  // first layout sends "windowinit". With `area`, only that part is painted
  // again when the image and the layout allow it; *area then tells what was
  // painted (all of the image otherwise).
  cairo_surface_t* Render(int cx, int cy, RECT* area = nullptr);
  cairo_surface_t* GetSurface() const { return m_surface; }
  // Saves the window's image, painted at the current client size.
  bool SaveToPng(LPCTSTR pstrPath);

  // Window messages: mouse, keyboard, focus, size and paint. Returns true when
  // the message was taken (lRes then holds the result).
  bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  // The pre-filters, run by the message loop before a message is dispatched.
  bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  // Runs the pre-filters of the window a message is for (or of the window
  // owning that child window); true when one of them took the message.
  static bool TranslateMessage(const LPMSG pMsg);
  // A message loop until the quit request.
  static void MessageLoop();

 private:
  void DeliverAsyncNotifications();
  void SendEvent(CControlUI* pControl, int type, POINT pt, WPARAM wParam = 0, LPARAM lParam = 0,
                 WCHAR chKey = 0);
  void SetHot(CControlUI* pControl, POINT pt);
  void PaintNow();
  // The folder that relative picture names are found in.
  CDuiString PicturePath() const;
  // Reads a picture file into the table; nothing is painted again for it
  // (AddImage does that).
  const TImageInfo* LoadImageFile(LPCTSTR bitmap, LPCTSTR type, DWORD mask, bool bShared);
  const TImageInfo* StoreImage(LPCTSTR bitmap, HBITMAP hBitmap, int iWidth, int iHeight,
                               bool bAlpha, bool bShared);
  // Lays the tree out at the size when something changed; the first layout
  // sends "windowinit".
  void LayoutIfNeeded(int cx, int cy);
  // The client size of the window, or the last painted or initial size.
  SIZE CurrentSize() const;
  // Tab: the focus goes to the next control that takes it.
  void MoveFocus();

  HWND m_hWndPaint = nullptr;
  CControlUI* m_pRoot = nullptr;
  CControlUI* m_pFocus = nullptr;
  CControlUI* m_pEventHover = nullptr;
  CControlUI* m_pEventClick = nullptr;
  bool m_bMouseCapture = false;
  bool m_bUpdateNeeded = true;
  bool m_bFirstLayout = true;
  unsigned long m_framesPainted = 0;
  SIZE m_szInitWindowSize{0, 0};
  SIZE m_szClient{0, 0};
  SIZE m_szRoundCorner{0, 0};
  RECT m_rcCaption{0, 0, 0, 0};
  CDuiString m_sInitialFocus;
  POINT m_ptLastMousePos{-1, -1};
  cairo_surface_t* m_surface = nullptr;
  CDuiString m_sResourcePath;

  TFontInfo m_defaultFont;
  std::map<int, TFontInfo> m_fonts;
  std::map<CDuiString, std::unique_ptr<TImageInfo>> m_images;
  // Pictures read from files keep the file's stamp, so that a picture
  // written again on disk (a school logo fetched again) is read again.
  std::map<CDuiString, long long> m_fileStamps;
  std::map<CDuiString, CDuiString> m_defaultAttrs;
  std::multimap<CDuiString, CControlUI*> m_nameToControl;
  std::map<CDuiString, std::vector<CControlUI*>> m_optionGroups;
  std::vector<INotifyUI*> m_notifiers;
  std::vector<IMessageFilterUI*> m_preMessageFilters;
  std::vector<IMessageFilterUI*> m_messageFilters;
  std::deque<TNotifyUI> m_asyncNotify;
};

}  // namespace DuiLib
