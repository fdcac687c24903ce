/*
 * Builds a control tree from skin XML given either inline or as a file. Create loads the bytes,
 * parses them with pugixml and hands the root to a Builder. A Window root first passes its
 * attributes and its Font, Image and Default children to the paint manager, and then its other
 * children become controls. For each element, Controls creates the control from the built-in table
 * or through the callback and recurses into containers. It applies the manager's defaults for the
 * tag, then the element's own attributes, and attaches the control to the parent. Failures are
 * stored in m_sError and sent to the debugger output.
 */
#include "dui/UIDlgBuilder.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include <pugixml.hpp>

#include "Attributes.h"
#include "dui/UIButton.h"
#include "dui/UIContainer.h"
#include "dui/UIEdit.h"
#include "dui/UIList.h"
#include "dui/UIManager.h"
#include "dui/UIProgress.h"
#include "winapi/debug.h"
#include "winapi/paths.h"
#include "winapi/text.h"

namespace DuiLib {
namespace {

// Returns nullptr for tags not in the table, so the caller can ask the callback; the static table
// is built on the first call.
CControlUI* CreateKnownControl(const std::u16string& tag) {
  static const std::map<std::u16string, std::function<CControlUI*()>> factories = {
      {DUI_CTR_CONTROL, [] { return new CControlUI; }},
      {DUI_CTR_CONTAINER, [] { return new CContainerUI; }},
      {DUI_CTR_VERTICALLAYOUT, [] { return new CVerticalLayoutUI; }},
      {DUI_CTR_HORIZONTALLAYOUT, [] { return new CHorizontalLayoutUI; }},
      {DUI_CTR_TILELAYOUT, [] { return new CTileLayoutUI; }},
      {DUI_CTR_LABEL, [] { return new CLabelUI; }},
      {DUI_CTR_TEXT, [] { return new CTextUI; }},
      {DUI_CTR_BUTTON, [] { return new CButtonUI; }},
      {DUI_CTR_OPTION, [] { return new COptionUI; }},
      {DUI_CTR_CHECKBOX, [] { return new CCheckBoxUI; }},
      {DUI_CTR_EDIT, [] { return new CEditUI; }},
      {DUI_CTR_PROGRESS, [] { return new CProgressUI; }},
      {DUI_CTR_LISTLABELELEMENT, [] { return new CListLabelElementUI; }},
  };
  auto it = factories.find(tag);
  return it == factories.end() ? nullptr : it->second();
}

// A null pointer is converted as an empty string.
std::u16string Wide(const char* utf8) { return winapi::FromUtf8(utf8 ? utf8 : ""); }

class Builder {
 public:
  Builder(IDialogBuilderCallback* callback, CPaintManagerUI* manager)
      : callback_(callback), manager_(manager) {}

  // Builds the controls among an element's children into parent (or returns
  // the first one when there is no parent).
  CControlUI* Controls(const pugi::xml_node& node, CContainerUI* parent) {
    CControlUI* first = nullptr;
    for (pugi::xml_node child : node.children()) {
      // Text, comment and other non-element nodes are skipped.
      if (child.type() != pugi::node_element) continue;
      std::u16string tag = Wide(child.name());
      // These are resource entries handled by WindowSettings, not controls.
      if (tag == u"Font" || tag == u"Image" || tag == u"Default") continue;
      CControlUI* control = CreateKnownControl(tag);
      if (!control && callback_) control = callback_->CreateControl(tag.c_str());
      if (!control) {
        OutputDebugStringW((u"skin: unknown control " + tag + u"\n").c_str());
        continue;
      }
      // Children are built and added before this control's defaults and attributes are applied.
      if (auto* container = static_cast<CContainerUI*>(control->GetInterface(DUI_CTR_CONTAINER)))
        Controls(child, container);
      if (manager_) {
        // Tag defaults are applied first, so the element's own attributes override them.
        if (LPCTSTR defaults = manager_->GetDefaultAttributeList(tag.c_str()))
          control->ApplyAttributeList(defaults);
      }
      for (pugi::xml_attribute attr : child.attributes())
        control->SetAttribute(Wide(attr.name()).c_str(), Wide(attr.value()).c_str());
      if (!first) first = control;
      // With a parent, every control is added to it. Without one, only the first control is kept
      // and returned, and later top-level siblings are deleted.
      if (parent)
        parent->Add(control);
      else if (control != first)
        delete control;  // a skin has one root
    }
    return first;
  }

  void WindowSettings(const pugi::xml_node& window) {
    if (!manager_) return;
    for (pugi::xml_attribute attr : window.attributes()) {
      std::string name = attr.name();
      std::u16string value = Wide(attr.value());
      if (name == "size") {
        SIZE size = ParseSize(value);
        manager_->SetInitSize(size.cx, size.cy);
      } else if (name == "caption") {
        RECT rc = ParseRect(value);
        manager_->SetCaptionRect(rc);
      } else if (name == "roundcorner") {
        SIZE size = ParseSize(value);
        manager_->SetRoundCorner(size.cx, size.cy);
      } else if (name == "initialfocus") {
        manager_->SetInitialFocus(value.c_str());
      }
    }
    for (pugi::xml_node child : window.children()) {
      std::string tag = child.name();
      if (tag == "Font") {
        std::u16string face = Wide(child.attribute("name").value());
        // Size defaults to 12. A font can be made the default, registered under an id, or both.
        int size = child.attribute("size").as_int(12);
        bool bold = child.attribute("bold").as_bool();
        bool underline = child.attribute("underline").as_bool();
        bool italic = child.attribute("italic").as_bool();
        if (child.attribute("default").as_bool())
          manager_->SetDefaultFont(face.c_str(), size, bold, underline, italic);
        if (child.attribute("id"))
          manager_->AddFont(child.attribute("id").as_int(), face.c_str(), size, bold, underline, italic);
      } else if (tag == "Image") {
        std::u16string name = Wide(child.attribute("name").value());
        std::u16string type = Wide(child.attribute("restype").value());
        DWORD mask = ParseColor(Wide(child.attribute("mask").value()));
        manager_->AddImage(name.c_str(), type.c_str(), mask, child.attribute("shared").as_bool());
      } else if (tag == "Default") {
        std::u16string name = Wide(child.attribute("name").value());
        std::u16string value = Wide(child.attribute("value").value());
        manager_->AddDefaultAttributeList(name.c_str(), value.c_str());
      }
    }
  }

 private:
  IDialogBuilderCallback* callback_;
  CPaintManagerUI* manager_;
};

}  // namespace

CControlUI* CDialogBuilder::Create(LPCTSTR xml, LPCTSTR, IDialogBuilderCallback* pCallback,
                                   CPaintManagerUI* pManager, CControlUI* pParent) {
  m_sError.Empty();
  CDuiString source(xml);
  std::string bytes;
  // Text beginning with '<' is treated as XML; anything else is a file name.
  if (!source.IsEmpty() && source[0] == u'<') {
    bytes = winapi::ToUtf8(source.str());
  } else {
    // A colon in the second position or a leading '/' marks an absolute path used as is. Otherwise
    // the name is appended to the resource path, so "main.xml" becomes the resource path followed
    // by "main.xml".
    bool absolute = source.GetLength() >= 2 && (source[1] == u':' || source[0] == u'/');
    CDuiString path = absolute ? source : CPaintManagerUI::GetResourcePath() + source;
    std::ifstream file(winapi::PosixPath(path.str()), std::ios::binary);
    if (!file) {
      m_sError = u"cannot open skin " + path;
      OutputDebugStringW((m_sError + u"\n").GetData());
      return nullptr;
    }
    // The whole file is read in binary, so pugixml receives the bytes unchanged.
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
  if (!parsed) {
    m_sError = u"skin XML error: " + Wide(parsed.description());
    OutputDebugStringW((m_sError + u"\n").GetData());
    return nullptr;
  }
  pugi::xml_node root = doc.document_element();
  Builder builder(pCallback, pManager);
  // A pParent that is not a container gives parent nullptr, so the built control is returned
  // instead of being added.
  auto* parent = pParent ? static_cast<CContainerUI*>(pParent->GetInterface(DUI_CTR_CONTAINER)) : nullptr;
  // Window settings are applied first, so fonts, images and tag defaults are registered before any
  // control is built.
  if (std::string(root.name()) == "Window") {
    builder.WindowSettings(root);
    return builder.Controls(root, parent);
  }
  // A lone control: build the document's element itself.
  return builder.Controls(doc, parent);
}

}  // namespace DuiLib
