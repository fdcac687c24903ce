// Builds a control tree from skin XML.
#pragma once

#include "dui/UIControl.h"

namespace DuiLib {

class CPaintManagerUI;

// Makes the controls of element names the framework does not know.
class IDialogBuilderCallback {
 public:
  virtual ~IDialogBuilderCallback() = default;
  virtual CControlUI* CreateControl(LPCTSTR pstrClass) = 0;
};

// A skin is a <Window> element (size="w,h", caption="l,t,r,b",
// roundcorner="w,h") holding <Font>, <Image> and <Default> elements and one
// root control; any control element may also stand alone.
class CDialogBuilder {
 public:
  // xml: the XML text itself (starting with "<"), or a skin file, relative to
  // the skin folder or absolute. With a manager the window's fonts, images
  // and size go to it. Returns the root control (owned by the caller, or by
  // the manager once attached), or null when the skin cannot be read.
  CControlUI* Create(LPCTSTR xml, LPCTSTR type = nullptr, IDialogBuilderCallback* pCallback = nullptr,
                     CPaintManagerUI* pManager = nullptr, CControlUI* pParent = nullptr);
  CDuiString GetLastErrorMessage() const { return m_sError; }

 private:
  CDuiString m_sError;
};

}  // namespace DuiLib
