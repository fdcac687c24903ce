/*
 * Manages one window's controls. It owns the control tree, its images and fonts, and the focus,
 * hover and pressed-control state, and it turns window messages into control events and
 * notifications. State common to all windows lives in one process-wide record that only the UI
 * thread may reach: the instance, the instance and resource paths, shared images, and which
 * manager serves which window. Init binds a manager to a window and AttachDialog installs the
 * tree. Layout runs lazily before painting and before mouse hit tests. Rendering goes into a cairo
 * image surface that is handed to the window bridge. Queued notifications are delivered at the end
 * of every message.
 */
#include "dui/UIManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cairo.h>

#include "Bitmap.h"
#include "Presenter.h"
#include "Render.h"
#include "UiThread.h"
#include "WindowBridge.h"
#include "dui/UIPresenter.h"
#include "winapi/paths.h"

namespace DuiLib {
namespace {

// Process-wide record used by every manager. The managers map links each window to the manager
// that paints it.
struct SharedState {
  HINSTANCE instance = nullptr;
  bool displayWanted = false;
  CDuiString instancePath;
  CDuiString resourcePath;
  std::map<CDuiString, std::unique_ptr<TImageInfo>> sharedImages;
  std::map<HWND, CPaintManagerUI*> managers;
};

// UI thread only (UiThread.h).
SharedState& Shared() {
  CheckUiThread("the paint managers' shared state");
  // Created once on first use and never freed, so references to it stay valid for the rest of the
  // process.
  static SharedState* state = new SharedState;
  return *state;
}

void FreeImage(std::unique_ptr<TImageInfo>& info) {
  // A null entry is allowed: there is no handle to delete and the reset does nothing.
  if (info) bitmap::Delete(info->hBitmap);
  info.reset();
}

bool IsAbsolute(const CDuiString& path) {
  // A path counts as absolute if it has a drive letter ("C:...") or starts with either slash.
  return (path.GetLength() >= 2 && path[1] == u':') || path[0] == u'/' || path[0] == u'\\';
}

// Modification time of a file, 0 when it does not exist.
long long FileStamp(const std::string& posix) {
  struct stat st;
  if (stat(posix.c_str(), &st) != 0) return 0;
  // Nanoseconds since the epoch, e.g. 2 s and 5 ns give 2000000005. It is compared only for
  // equality, to notice a file that was rewritten.
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Walk callback that fills the name table. Several controls may share a name, but the same (name,
// control) pair is stored only once. Unnamed controls are skipped. It returns null so the walk
// visits the whole tree.
CControlUI* CollectName(CControlUI* control, LPVOID data) {
  auto* names = static_cast<std::multimap<CDuiString, CControlUI*>*>(data);
  CDuiString name = control->GetName();
  if (!name.IsEmpty()) {
    auto range = names->equal_range(name);
    bool known = std::any_of(range.first, range.second,
                             [control](const auto& entry) { return entry.second == control; });
    if (!known) names->emplace(name, control);
  }
  return nullptr;
}

// Accepts the first control the walk offers; the flags given to FindControl decide which controls
// are offered.
CControlUI* MatchAny(CControlUI* control, LPVOID) { return control; }

CControlUI* MatchName(CControlUI* control, LPVOID data) {
  // The data is the wide name being searched for.
  return control->GetName() == static_cast<LPCWSTR>(data) ? control : nullptr;
}

// Listener lists hold each listener once.
template <typename T>
bool AddOnce(std::vector<T*>& list, T* item) {
  // Null and already listed items are refused with false.
  if (!item || std::find(list.begin(), list.end(), item) != list.end()) return false;
  list.push_back(item);
  return true;
}

template <typename T>
bool RemoveOnce(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// Offers a message to each filter in turn (over a copy, since a filter may
// remove itself); true, with the result, once one has handled it.
bool RunFilters(const std::vector<IMessageFilterUI*>& filters, UINT uMsg, WPARAM wParam,
                LPARAM lParam, LRESULT& lRes) {
  std::vector<IMessageFilterUI*> snapshot = filters;
  for (IMessageFilterUI* filter : snapshot) {
    // Each filter starts unhandled; the first one that sets the flag supplies lRes, and lRes is
    // left untouched when none does.
    bool handled = false;
    LRESULT result = filter->MessageHandler(uMsg, wParam, lParam, handled);
    if (handled) {
      lRes = result;
      return true;
    }
  }
  return false;
}

// A listener may remove itself (or others) while being told, so the walk
// goes over a copy and skips whoever is no longer listed.
void TellNotifiers(const std::vector<INotifyUI*>& notifiers, TNotifyUI& msg) {
  std::vector<INotifyUI*> snapshot = notifiers;
  for (INotifyUI* notifier : snapshot)
    if (std::find(notifiers.begin(), notifiers.end(), notifier) != notifiers.end())
      notifier->Notify(msg);
}

}  // namespace

CPaintManagerUI::CPaintManagerUI() {
  // The default font serves every font id that was never added (see GetFontInfo).
  m_defaultFont.sFontName = u"WenQuanYi Micro Hei";
  m_defaultFont.iSize = 14;
}

CPaintManagerUI::~CPaintManagerUI() {
  auto& managers = Shared().managers;
  auto it = managers.find(m_hWndPaint);
  // The window entry is dropped only while it still names this manager; another manager may have
  // taken the window through Init.
  if (it != managers.end() && it->second == this) managers.erase(it);
  CControlUI* root = m_pRoot;
  // The root pointer is cleared before the tree is deleted, so anything reached during deletion
  // finds no root.
  m_pRoot = nullptr;
  delete root;
  for (auto& [name, info] : m_images) FreeImage(info);
  if (m_surface) cairo_surface_destroy(m_surface);
}

void CPaintManagerUI::Init(HWND hWnd, LPCTSTR) {
  // Rebinding drops the old window's entry first, so one manager is listed under at most one
  // window it set.
  if (m_hWndPaint) Shared().managers.erase(m_hWndPaint);
  m_hWndPaint = hWnd;
  if (hWnd) Shared().managers[hWnd] = this;
}

CPaintManagerUI* CPaintManagerUI::FromWindow(HWND hWnd) {
  auto& managers = Shared().managers;
  auto it = managers.find(hWnd);
  return it == managers.end() ? nullptr : it->second;
}

HINSTANCE CPaintManagerUI::GetInstance() { return Shared().instance; }

void CPaintManagerUI::SetInstance(HINSTANCE hInst) {
  Shared().instance = hInst;
  // The program's windows go on the display once it makes its first one (a
  // process that makes none, as a browser sub-process, never connects).
  Shared().displayWanted = true;
}

void StartPresenterIfWanted() {
  // Does nothing unless SetInstance has been called.
  if (Shared().displayWanted) StartDisplayPresenter();
}

void CPaintManagerUI::Term() {
  // Only the shared images are freed here; each manager frees its own images in its destructor.
  StopDisplayPresenter();
  auto& shared = Shared().sharedImages;
  for (auto& [name, info] : shared) FreeImage(info);
  shared.clear();
}

CDuiString CPaintManagerUI::GetInstancePath() {
  SharedState& shared = Shared();
  // A path set through SetInstancePath wins. Otherwise the path is worked out again on every call
  // and is not stored.
  if (!shared.instancePath.IsEmpty()) return shared.instancePath;
  char buffer[4096];
  // At most 4095 bytes are read; readlink does not terminate the text, so its length comes from n.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return CDuiString();
  std::string exe(buffer, static_cast<size_t>(n));
  // Keeps the directory part including the last slash; e.g. "/opt/app/bin/app" keeps
  // "/opt/app/bin/". With no slash at all, rfind gives npos and npos + 1 is 0, which leaves an
  // empty directory.
  CDuiString path(winapi::WindowsPath(exe.substr(0, exe.rfind('/') + 1)));
  if (path.IsEmpty() || path[path.GetLength() - 1] != u'\\') path += u'\\';
  return path;
}

void CPaintManagerUI::SetInstancePath(LPCTSTR pStrPath) {
  CDuiString path(pStrPath);
  // Either separator counts as a trailing one. An empty path stays empty, and GetInstancePath then
  // falls back to the executable's folder.
  if (!path.IsEmpty() && path[path.GetLength() - 1] != u'\\' && path[path.GetLength() - 1] != u'/')
    path += u'\\';
  Shared().instancePath = path;
}

CDuiString CPaintManagerUI::GetResourcePath() {
  const CDuiString& path = Shared().resourcePath;
  return path.IsEmpty() ? GetInstancePath() : path;
}

void CPaintManagerUI::SetResourcePath(LPCTSTR pStrPath) {
  CDuiString path(pStrPath);
  // A relative path hangs off the instance path, e.g. "skin" becomes the instance path + "skin\".
  if (!path.IsEmpty() && !IsAbsolute(path)) path = GetInstancePath() + path;
  if (!path.IsEmpty() && path[path.GetLength() - 1] != u'\\' && path[path.GetLength() - 1] != u'/')
    path += u'\\';
  Shared().resourcePath = path;
}

CDuiString CPaintManagerUI::PicturePath() const {
  // The path captured by AttachDialog wins over the current process-wide resource path.
  return m_sResourcePath.IsEmpty() ? GetResourcePath() : m_sResourcePath;
}

void CPaintManagerUI::SetInitSize(int cx, int cy) { m_szInitWindowSize = SIZE{cx, cy}; }

void CPaintManagerUI::SetDefaultFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline,
                                     bool bItalic) {
  m_defaultFont = TFontInfo{pStrFontName, nSize, bBold, bUnderline, bItalic};
  Invalidate();
}

void CPaintManagerUI::AddFont(int id, LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline,
                              bool bItalic) {
  // Adding an id that is already known replaces its font.
  m_fonts[id] = TFontInfo{pStrFontName, nSize, bBold, bUnderline, bItalic};
}

const TFontInfo* CPaintManagerUI::GetFontInfo(int id) const {
  auto it = m_fonts.find(id);
  // An unknown id gives the default font, so the result is never null.
  return it == m_fonts.end() ? &m_defaultFont : &it->second;
}

const TImageInfo* CPaintManagerUI::GetImage(LPCTSTR bitmap) {
  // The window's own table is searched before the shared one, so a window image hides a shared
  // image of the same name.
  auto it = m_images.find(bitmap);
  if (it != m_images.end()) return it->second.get();
  auto& shared = Shared().sharedImages;
  auto jt = shared.find(bitmap);
  return jt == shared.end() ? nullptr : jt->second.get();
}

const TImageInfo* CPaintManagerUI::GetImageEx(LPCTSTR bitmap, LPCTSTR type, DWORD mask) {
  auto stamp = m_fileStamps.find(bitmap);
  // Only images this window loaded from files have stamps, so shared images and images built from
  // handles are never checked again.
  if (stamp != m_fileStamps.end()) {
    // Loaded from a file: read again when the file changed.
    CDuiString path = IsAbsolute(bitmap) ? CDuiString(bitmap) : PicturePath() + bitmap;
    if (FileStamp(winapi::PosixPath(path.str())) != stamp->second) {
      // Dropping the old copy makes GetImage miss, so the load below reads the new file.
      RemoveImage(bitmap);
    }
  }
  if (const TImageInfo* info = GetImage(bitmap)) return info;
  // Asked for by a paint, which draws it now: no need to paint again.
  return LoadImageFile(bitmap, type, mask, false);
}

const TImageInfo* CPaintManagerUI::AddImage(LPCTSTR bitmap, LPCTSTR type, DWORD mask, bool bShared) {
  const TImageInfo* info = LoadImageFile(bitmap, type, mask, bShared);
  // The window is repainted only when a picture actually came in.
  if (info) Invalidate();
  return info;
}

const TImageInfo* CPaintManagerUI::LoadImageFile(LPCTSTR bitmap, LPCTSTR type, DWORD mask,
                                                 bool bShared) {
  CDuiString name(bitmap);
  // An empty name loads nothing.
  if (name.IsEmpty()) return nullptr;
  CDuiString path = IsAbsolute(name) ? name : PicturePath() + name;
  std::string posix = winapi::PosixPath(path.str());
  cairo_surface_t* surface = posix.empty() ? nullptr : bitmap::LoadFile(posix);
  if (!surface) return nullptr;
  // The size is read before the decoded surface is released; the handle made from it keeps the
  // pixels.
  int width = cairo_image_surface_get_width(surface);
  int height = cairo_image_surface_get_height(surface);
  HBITMAP handle = bitmap::FromSurface(surface);
  cairo_surface_destroy(surface);
  // Pictures loaded from files are always stored as having alpha.
  const TImageInfo* info = StoreImage(bitmap, handle, width, height, true, bShared);
  if (info) {
    // Type and mask are filled in after storing because StoreImage does not take them; a null type
    // is kept as empty.
    const_cast<TImageInfo*>(info)->sResType = type ? type : u"";
    const_cast<TImageInfo*>(info)->dwMask = mask;
    // A stamp is recorded only for the window's own images, which is what makes GetImageEx check
    // them for changes.
    if (!bShared) m_fileStamps[name] = FileStamp(posix);
  }
  return info;
}

const TImageInfo* CPaintManagerUI::AddImage(LPCTSTR bitmap, HBITMAP hBitmap, int iWidth, int iHeight,
                                            bool bAlpha, bool bShared) {
  const TImageInfo* info = StoreImage(bitmap, hBitmap, iWidth, iHeight, bAlpha, bShared);
  if (info) Invalidate();
  return info;
}

const TImageInfo* CPaintManagerUI::StoreImage(LPCTSTR bitmap, HBITMAP hBitmap, int iWidth,
                                              int iHeight, bool bAlpha, bool bShared) {
  // Refused without a name or with a handle that has no surface; the handle is then left to the
  // caller.
  if (!bitmap || !*bitmap || !bitmap::Surface(hBitmap)) return nullptr;
  // After a successful store, the table owns the handle and frees it on removal.
  auto& table = bShared ? Shared().sharedImages : m_images;
  if (table.count(bitmap)) {
    // The name is taken: the handle is not kept.
    bitmap::Delete(hBitmap);
    return nullptr;
  }
  auto info = std::make_unique<TImageInfo>();
  info->hBitmap = hBitmap;
  info->nX = iWidth;
  info->nY = iHeight;
  info->bAlpha = bAlpha;
  const TImageInfo* result = info.get();
  table[bitmap] = std::move(info);
  return result;
}

bool CPaintManagerUI::RemoveImage(LPCTSTR bitmap, bool bShared) {
  auto& table = bShared ? Shared().sharedImages : m_images;
  auto it = table.find(bitmap);
  if (it == table.end()) return false;
  FreeImage(it->second);
  table.erase(it);
  // Dropping the stamp keeps stamps and window images paired.
  if (!bShared) m_fileStamps.erase(bitmap);
  return true;
}

void CPaintManagerUI::RemoveAllImages(bool bShared) {
  auto& table = bShared ? Shared().sharedImages : m_images;
  for (auto& [name, info] : table) FreeImage(info);
  table.clear();
  if (!bShared) m_fileStamps.clear();
}

void CPaintManagerUI::AddDefaultAttributeList(LPCTSTR pStrControlName, LPCTSTR pStrControlAttrList) {
  // A later list for the same control name replaces the earlier one.
  m_defaultAttrs[pStrControlName] = pStrControlAttrList;
}

LPCTSTR CPaintManagerUI::GetDefaultAttributeList(LPCTSTR pStrControlName) const {
  auto it = m_defaultAttrs.find(pStrControlName);
  // The pointer refers to the stored text and stays valid until that entry is replaced.
  return it == m_defaultAttrs.end() ? nullptr : it->second.GetData();
}

bool CPaintManagerUI::AttachDialog(CControlUI* pControl) {
  // Focus is cleared while the old tree still exists, so its focused control still gets its
  // kill-focus event and notification.
  SetFocus(nullptr);
  m_pEventHover = m_pEventClick = nullptr;
  if (m_pRoot) {
    CControlUI* old = m_pRoot;
    m_pRoot = nullptr;
    delete old;
  }
  m_nameToControl.clear();
  // Pictures of this window are found in the skin folder it was built from.
  m_sResourcePath = GetResourcePath();
  m_pRoot = pControl;
  // Both flags force a full layout, and the first layout also runs the window-init steps in
  // LayoutIfNeeded.
  m_bUpdateNeeded = true;
  m_bFirstLayout = true;
  return InitControls(pControl);
}

bool CPaintManagerUI::InitControls(CControlUI* pControl, CControlUI* pParent) {
  if (!pControl) return false;
  // Without an explicit parent, the control keeps the parent it already has.
  pControl->SetManager(this, pParent ? pParent : pControl->GetParent(), true);
  // Names are only added here, so controls added later stay unknown to FindControl(name) until
  // they are initialised through this method.
  pControl->FindControl(CollectName, &m_nameToControl, UIFIND_ALL);
  return true;
}

void CPaintManagerUI::ReapObjects(CControlUI* pControl) {
  // The window is going: nothing refers to these controls any more, but the
  // tree stays owned (and is deleted) as before.
  if (!pControl) return;
  std::vector<CControlUI*> controls;
  pControl->FindControl(
      [](CControlUI* c, LPVOID data) -> CControlUI* {
        // Collects each control the walk visits, without stopping it.
        static_cast<std::vector<CControlUI*>*>(data)->push_back(c);
        return nullptr;
      },
      &controls, UIFIND_ALL);
  CControlUI* root = m_pRoot;
  for (CControlUI* control : controls) ForgetControl(control);
  // ForgetControl clears the root when the root is among the collected controls; restoring it
  // keeps the tree reachable for deletion.
  m_pRoot = root;
}

void CPaintManagerUI::ForgetControl(CControlUI* pControl) {
  // Removes every reference the manager holds to the control: focus, hover, pressed control, root,
  // name entries, option group membership and queued notifications sent by it.
  if (m_pFocus == pControl) m_pFocus = nullptr;
  if (m_pEventHover == pControl) m_pEventHover = nullptr;
  if (m_pEventClick == pControl) m_pEventClick = nullptr;
  if (m_pRoot == pControl) m_pRoot = nullptr;
  for (auto it = m_nameToControl.begin(); it != m_nameToControl.end();)
    it = it->second == pControl ? m_nameToControl.erase(it) : std::next(it);
  for (auto& [name, group] : m_optionGroups)
    group.erase(std::remove(group.begin(), group.end(), pControl), group.end());
  for (auto it = m_asyncNotify.begin(); it != m_asyncNotify.end();)
    it = it->pSender == pControl ? m_asyncNotify.erase(it) : std::next(it);
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
  if (!m_pRoot) return nullptr;
  return m_pRoot->FindControl(MatchAny, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindControl(LPCTSTR pstrName) const {
  // A null name is looked up as empty, which CollectName never stores, so it finds nothing.
  auto it = m_nameToControl.find(pstrName ? pstrName : u"");
  return it == m_nameToControl.end() ? nullptr : it->second;
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* pParent, POINT pt) const {
  if (!pParent) pParent = m_pRoot;
  if (!pParent) return nullptr;
  return pParent->FindControl(MatchAny, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const {
  if (!pParent) pParent = m_pRoot;
  if (!pParent || !pstrName) return nullptr;
  // Unlike the name table, this compares the names in the live subtree, so it also finds controls
  // that were never collected.
  return pParent->FindControl(MatchName, const_cast<WCHAR*>(pstrName), UIFIND_ALL);
}

bool CPaintManagerUI::AddOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl) {
  // The group is created on first use; a control already in it is refused.
  auto& group = m_optionGroups[pStrGroupName];
  if (std::find(group.begin(), group.end(), pControl) != group.end()) return false;
  group.push_back(pControl);
  return true;
}

std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(LPCTSTR pStrGroupName) {
  auto it = m_optionGroups.find(pStrGroupName);
  return it == m_optionGroups.end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl) {
  auto it = m_optionGroups.find(pStrGroupName);
  if (it == m_optionGroups.end()) return;
  auto& group = it->second;
  group.erase(std::remove(group.begin(), group.end(), pControl), group.end());
  // The last member's removal also removes the group, so GetOptionGroup returns null afterwards.
  if (group.empty()) m_optionGroups.erase(it);
}

void CPaintManagerUI::SendEvent(CControlUI* pControl, int type, POINT pt, WPARAM wParam, LPARAM lParam,
                                WCHAR chKey) {
  if (!pControl) return;
  TEventUI event;
  event.Type = type;
  event.pSender = pControl;
  event.dwTimestamp = bridge::Now();
  event.ptMouse = pt;
  event.chKey = chKey;
  event.wParam = wParam;
  event.lParam = lParam;
  pControl->Event(event);
}

void CPaintManagerUI::SetFocus(CControlUI* pControl) {
  // Setting the same control again sends no events.
  if (pControl == m_pFocus) return;
  if (CControlUI* old = m_pFocus) {
    // Focus is cleared before the kill-focus event, so its handlers see no focused control.
    m_pFocus = nullptr;
    SendEvent(old, UIEVENT_KILLFOCUS, m_ptLastMousePos);
    SendNotify(old, DUI_MSGTYPE_KILLFOCUS);
  }
  // Only a visible, enabled control of this manager can take focus; any other request leaves focus
  // empty, having already taken it from the old control.
  if (pControl && pControl->GetManager() == this && pControl->IsVisible() && pControl->IsEnabled()) {
    m_pFocus = pControl;
    SendEvent(pControl, UIEVENT_SETFOCUS, m_ptLastMousePos);
    SendNotify(pControl, DUI_MSGTYPE_SETFOCUS);
  }
}

void CPaintManagerUI::SetCapture() {
  bridge::CaptureMouse(m_hWndPaint);
  m_bMouseCapture = true;
}

void CPaintManagerUI::ReleaseCapture() {
  bridge::ReleaseMouse(m_hWndPaint);
  m_bMouseCapture = false;
}

bool CPaintManagerUI::AddNotifier(INotifyUI* pControl) { return AddOnce(m_notifiers, pControl); }

bool CPaintManagerUI::RemoveNotifier(INotifyUI* pControl) { return RemoveOnce(m_notifiers, pControl); }

void CPaintManagerUI::SendNotify(TNotifyUI& Msg, bool bAsync) {
  // Every notification carries the last mouse position and the current time.
  Msg.ptMouse = m_ptLastMousePos;
  Msg.dwTimestamp = bridge::Now();
  if (bAsync) {
    // Queued messages wait until DeliverAsyncNotifications, which runs at the end of each message
    // handled.
    m_asyncNotify.push_back(Msg);
    return;
  }
  TellNotifiers(m_notifiers, Msg);
}

void CPaintManagerUI::SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam,
                                 LPARAM lParam, bool bAsync) {
  TNotifyUI msg;
  msg.sType = pstrMessage;
  msg.pSender = pControl;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, bAsync);
}

void CPaintManagerUI::DeliverAsyncNotifications() {
  while (!m_asyncNotify.empty()) {
    // The message is copied and popped before listeners run, so listeners may queue more, which
    // this same loop then delivers, or may trigger ForgetControl, which erases from the queue.
    TNotifyUI msg = m_asyncNotify.front();
    m_asyncNotify.pop_front();
    TellNotifiers(m_notifiers, msg);
  }
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* pFilter) {
  return AddOnce(m_preMessageFilters, pFilter);
}

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* pFilter) {
  return RemoveOnce(m_preMessageFilters, pFilter);
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* pFilter) {
  return AddOnce(m_messageFilters, pFilter);
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* pFilter) {
  return RemoveOnce(m_messageFilters, pFilter);
}

// A null rectangle asks for the whole client area.
void CPaintManagerUI::Invalidate() { bridge::InvalidateClient(m_hWndPaint, nullptr); }

void CPaintManagerUI::Invalidate(const RECT& rcItem) { bridge::InvalidateClient(m_hWndPaint, &rcItem); }

void CPaintManagerUI::LayoutIfNeeded(int cx, int cy) {
  // A zero or negative size, as for a minimised window, changes nothing.
  if (cx <= 0 || cy <= 0) return;
  // A new size forces layout, e.g. going from 800x600 to 640x480.
  if (m_szClient.cx != cx || m_szClient.cy != cy) m_bUpdateNeeded = true;
  m_szClient = SIZE{cx, cy};
  RECT client{0, 0, cx, cy};
  // Without a root, or when neither the manager nor the root asks for it, the size is still
  // recorded but no layout runs.
  if (!m_pRoot || !(m_bUpdateNeeded || m_pRoot->IsUpdateNeeded())) return;
  m_bUpdateNeeded = false;
  m_pRoot->SetItemPos(client);
  if (m_bFirstLayout) {
    m_bFirstLayout = false;
    if (!m_pFocus && !m_sInitialFocus.IsEmpty()) SetFocus(FindControl(m_sInitialFocus));
    // The initial focus is set before WINDOWINIT goes out, so listeners see it.
    SendNotify(m_pRoot, DUI_MSGTYPE_WINDOWINIT);
    // The listeners of the first layout may change the tree again.
    if (m_pRoot && m_bUpdateNeeded) {
      m_bUpdateNeeded = false;
      m_pRoot->SetItemPos(client);
    }
  }
}

SIZE CPaintManagerUI::CurrentSize() const {
  SIZE size{0, 0};
  // Falls back to the last laid-out size, then to the initial size, when the window reports no
  // usable size.
  if (!bridge::ClientSize(m_hWndPaint, size) || size.cx <= 0 || size.cy <= 0)
    size = m_szClient.cx > 0 ? m_szClient : m_szInitWindowSize;
  return size;
}

cairo_surface_t* CPaintManagerUI::Render(int cx, int cy, RECT* area) {
  // The size is clamped to at least 1x1 so that a surface can always be created.
  cx = std::max(cx, 1);
  cy = std::max(cy, 1);
  const RECT whole{0, 0, cx, cy};
  // A part alone is painted again only over an image of the same size and
  // layout: a control that moved leaves its old place to paint too.
  bool partial = area && m_surface && cairo_image_surface_get_width(m_surface) == cx &&
                 cairo_image_surface_get_height(m_surface) == cy && m_szClient.cx == cx &&
                 m_szClient.cy == cy && !m_bUpdateNeeded && !(m_pRoot && m_pRoot->IsUpdateNeeded());
  RECT paint = whole;
  // An area wholly outside the window paints an empty rectangle, so nothing is drawn; e.g. on
  // 200x100, an area of {10,10,50,50} repaints just that square.
  if (partial && !render::Intersect(paint, *area, whole)) paint = RECT{};
  if (!m_surface || cairo_image_surface_get_width(m_surface) != cx ||
      cairo_image_surface_get_height(m_surface) != cy) {
    if (m_surface) cairo_surface_destroy(m_surface);
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cx, cy);
  }
  LayoutIfNeeded(cx, cy);
  cairo_t* cr = cairo_create(m_surface);
  cairo_rectangle(cr, paint.left, paint.top, paint.right - paint.left, paint.bottom - paint.top);
  cairo_clip(cr);
  // Only the clipped area is cleared to transparent before the tree draws over it.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  if (m_pRoot && paint.right > paint.left && paint.bottom > paint.top) m_pRoot->DoPaint(cr, paint);
  cairo_destroy(cr);
  // The caller learns the rectangle actually painted: the whole surface unless the partial case
  // applied.
  if (area) *area = paint;
  // Flushed so the pixels are complete before the surface leaves this manager.
  cairo_surface_flush(m_surface);
  return m_surface;
}

bool CPaintManagerUI::SaveToPng(LPCTSTR pstrPath) {
  SIZE size = CurrentSize();
  if (size.cx <= 0 || size.cy <= 0) return false;
  // Always renders the whole window before saving.
  Render(size.cx, size.cy);
  std::string posix = winapi::PosixPath(pstrPath ? pstrPath : u"");
  // Fails on an empty path or on any cairo write error.
  return !posix.empty() && cairo_surface_write_to_png(m_surface, posix.c_str()) == CAIRO_STATUS_SUCCESS;
}

void CPaintManagerUI::PaintNow() {
  SIZE size = CurrentSize();
  // The listeners of the first layout may paint the window themselves
  // (UpdateWindow); what they showed is not painted a second time.
  const unsigned long framesBefore = m_framesPainted;
  LayoutIfNeeded(size.cx, size.cy);
  // What changed is painted and shown again, not the whole window: a
  // progress bar's step or a button's hover state is a small part of it.
  RECT area{0, 0, size.cx, size.cy};
  // The repaint is skipped only when the bridge reports nothing pending and a listener already
  // painted during the layout. Otherwise, area as the bridge left it bounds the render.
  if (!bridge::UpdateArea(m_hWndPaint, area) && m_framesPainted != framesBefore) return;
  cairo_surface_t* surface = Render(size.cx, size.cy, &area);
  ++m_framesPainted;
  bridge::PaintDone(m_hWndPaint, surface, area);
}

void CPaintManagerUI::SetHot(CControlUI* pControl, POINT pt) {
  if (pControl == m_pEventHover) return;
  CControlUI* old = m_pEventHover;
  // Hover is updated before the events go out, so their handlers see the new state.
  m_pEventHover = pControl;
  if (old) SendEvent(old, UIEVENT_MOUSELEAVE, pt);
  // MOUSEENTER is sent only if the leave handler did not move the hover elsewhere.
  if (pControl && pControl == m_pEventHover) SendEvent(pControl, UIEVENT_MOUSEENTER, pt);
}

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  return RunFilters(m_preMessageFilters, uMsg, wParam, lParam, lRes);
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  if (RunFilters(m_messageFilters, uMsg, wParam, lParam, lRes)) return true;
  // The position is decoded for every message but is used only by mouse messages.
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  bool taken = false;
  // Hit tests must use the current layout, so any pending layout runs first.
  if (uMsg >= WM_MOUSEFIRST && uMsg <= WM_MOUSELAST) {  // found by position: lay out first
    SIZE size = CurrentSize();
    LayoutIfNeeded(size.cx, size.cy);
  }
  switch (uMsg) {
    case WM_PAINT: {
      PaintNow();
      lRes = 0;
      taken = true;
      // Only WM_PAINT counts as taken; every other message returns false so the window's default
      // handling still runs.
      break;
    }
    case WM_SIZE:
      m_bUpdateNeeded = true;
      Invalidate();
      break;
    case WM_MOUSEMOVE: {
      m_ptLastMousePos = pt;
      CControlUI* hit = FindControl(pt);
      // A hit on a control of another manager is treated as no hit.
      if (hit && hit->GetManager() != this) hit = nullptr;
      SetHot(hit, pt);
      // While a button is held, moves go to the pressed control even outside it; otherwise they go
      // to the control under the mouse.
      if (m_pEventClick)
        SendEvent(m_pEventClick, UIEVENT_MOUSEMOVE, pt, wParam, lParam);
      else if (hit)
        SendEvent(hit, UIEVENT_MOUSEMOVE, pt, wParam, lParam);
      break;
    }
    case WM_MOUSELEAVE:
      SetHot(nullptr, m_ptLastMousePos);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      bridge::FocusWindow(m_hWndPaint);
      m_ptLastMousePos = pt;
      CControlUI* hit = FindControl(pt);
      if (!hit || hit->GetManager() != this) break;
      m_pEventClick = hit;
      hit->SetFocus();
      SetCapture();
      // Focus handlers may forget the pressed control; the press event goes out only if it is
      // still the target.
      if (m_pEventClick == hit)
        SendEvent(hit, uMsg == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN : UIEVENT_DBLCLICK, pt, wParam, lParam);
      break;
    }
    case WM_LBUTTONUP: {
      m_ptLastMousePos = pt;
      if (!m_pEventClick) break;
      ReleaseCapture();
      CControlUI* clicked = m_pEventClick;
      // The pressed control is cleared before BUTTONUP, and the release is sent even outside the
      // control; each control decides whether it counts as a click.
      m_pEventClick = nullptr;
      SendEvent(clicked, UIEVENT_BUTTONUP, pt, wParam, lParam);
      break;
    }
    case WM_CHAR:
      if (m_pFocus) SendEvent(m_pFocus, UIEVENT_CHAR, m_ptLastMousePos, wParam, lParam,
                              static_cast<WCHAR>(wParam));
      break;
    case WM_KEYDOWN:
      // Tab moves focus and is not passed on as a key event.
      if (wParam == VK_TAB) {
        MoveFocus();
        break;
      }
      if (m_pFocus) SendEvent(m_pFocus, UIEVENT_KEYDOWN, m_ptLastMousePos, wParam, lParam,
                              static_cast<WCHAR>(wParam));
      break;
    case WM_CLOSE:
      SetFocus(nullptr);
      break;
    default:
      break;
  }
  // Notifications queued during any message, handled or not, are delivered before returning.
  DeliverAsyncNotifications();
  return taken;
}

void CPaintManagerUI::MoveFocus() {
  if (!m_pRoot) return;
  // Collects visible, enabled tab stops in walk order.
  std::vector<CControlUI*> stops;
  m_pRoot->FindControl(
      [](CControlUI* c, LPVOID data) -> CControlUI* {
        if ((c->GetControlFlags() & UIFLAG_TABSTOP) && c->IsEnabled())
          static_cast<std::vector<CControlUI*>*>(data)->push_back(c);
        return nullptr;
      },
      &stops, UIFIND_VISIBLE);
  if (stops.empty()) return;
  auto it = std::find(stops.begin(), stops.end(), m_pFocus);
  // Focus moves to the next stop, wrapping to the first, e.g. with stops A, B, C and focus on C it
  // moves to A. A focus that is not among the stops also moves to the first.
  SetFocus(it == stops.end() || ++it == stops.end() ? stops.front() : *it);
}

bool CPaintManagerUI::TranslateMessage(const LPMSG pMsg) {
  if (!pMsg) return false;
  // A child window's message goes to the filters of the framework window
  // that holds it.
  for (HWND hwnd = pMsg->hwnd; hwnd; hwnd = GetParent(hwnd)) {
    if (CPaintManagerUI* manager = FromWindow(hwnd)) {
      LRESULT result = 0;
      return manager->PreMessageHandler(pMsg->message, pMsg->wParam, pMsg->lParam, result);
    }
    if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) break;
  }
  return false;
}

void CPaintManagerUI::MessageLoop() {
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    // A message taken by the pre-filters is neither translated nor dispatched.
    if (!TranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

bool SaveWindowAsPng(HWND hWnd, LPCWSTR path) {
  CPaintManagerUI* manager = CPaintManagerUI::FromWindow(hWnd);
  // A window without a manager gives false.
  return manager && manager->SaveToPng(path);
}

}  // namespace DuiLib
