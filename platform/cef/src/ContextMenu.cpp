/*
 * Lets a client's context-menu handler see and edit WebKit's context menu. RunContextMenuHandler
 * turns the hit test into a params object and wraps the WebKitContextMenu in a menu model. The
 * handler may change the menu in OnBeforeContextMenu before the model goes to RunContextMenu. Each
 * item the client adds is a GAction named with kCommandPrefix and its id. Activating it calls
 * OnContextMenuCommand with the browser, handler and params captured when the item was added.
 * Command ids are read back by parsing that name, or from WebKit's stock action for WebKit's own
 * items.
 */
#include "ContextMenu.h"

#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>

#include "include/cef_client.h"

namespace cef_layer {
namespace {

// Command id 26500 becomes the action "cef-command-26500". GetCommandIdAt strips the prefix to
// recover the id.
const char kCommandPrefix[] = "cef-command-";

class ContextMenuParamsImpl : public CefContextMenuParams {
 public:
  // The page flag is always set. A link adds the link flag and its URL. An image or media hit adds
  // the media flag, with the source taken from the image URI and otherwise the media URI.
  // Selection text is never filled in.
  ContextMenuParamsImpl(WebKitHitTestResult* hit, int x, int y, const std::string& pageUrl)
      : x_(x), y_(y), pageUrl_(pageUrl) {
    unsigned context = webkit_hit_test_result_get_context(hit);
    int flags = CM_TYPEFLAG_PAGE;
    if (context & WEBKIT_HIT_TEST_RESULT_CONTEXT_LINK) {
      flags |= CM_TYPEFLAG_LINK;
      linkUrl_ = webkit_hit_test_result_get_link_uri(hit);
    }
    if (context & (WEBKIT_HIT_TEST_RESULT_CONTEXT_IMAGE | WEBKIT_HIT_TEST_RESULT_CONTEXT_MEDIA)) {
      flags |= CM_TYPEFLAG_MEDIA;
      const char* source = webkit_hit_test_result_get_image_uri(hit);
      if (!source) source = webkit_hit_test_result_get_media_uri(hit);
      if (source) sourceUrl_ = source;
    }
    if (context & WEBKIT_HIT_TEST_RESULT_CONTEXT_SELECTION) flags |= CM_TYPEFLAG_SELECTION;
    if (context & WEBKIT_HIT_TEST_RESULT_CONTEXT_EDITABLE) flags |= CM_TYPEFLAG_EDITABLE;
    flags_ = static_cast<TypeFlags>(flags);
  }

  int GetXCoord() override { return x_; }
  int GetYCoord() override { return y_; }
  TypeFlags GetTypeFlags() override { return flags_; }
  CefString GetLinkUrl() override { return linkUrl_; }
  CefString GetSourceUrl() override { return sourceUrl_; }
  CefString GetPageUrl() override { return pageUrl_; }
  CefString GetSelectionText() override { return CefString(); }
  bool IsEditable() override { return (flags_ & CM_TYPEFLAG_EDITABLE) != 0; }

 private:
  int x_, y_;
  TypeFlags flags_ = CM_TYPEFLAG_NONE;
  std::string pageUrl_, linkUrl_, sourceUrl_;
  IMPLEMENT_REFCOUNTING(ContextMenuParamsImpl);
};

// A command the client added: choosing it reaches OnContextMenuCommand.
struct Command {
  CefRefPtr<CefBrowser> browser;
  CefRefPtr<CefContextMenuHandler> handler;
  CefRefPtr<CefContextMenuParams> params;
  int id;
};

// The data is the Command attached to this signal connection. Its browser, handler and params are
// the ones captured when the item was added.
void CommandActivated(GSimpleAction*, GVariant*, gpointer data) {
  auto* command = static_cast<Command*>(data);
  command->handler->OnContextMenuCommand(command->browser, command->browser->GetMainFrame(),
                                         command->params, command->id, EVENTFLAG_NONE);
}

class MenuModelImpl : public CefMenuModel {
 public:
  MenuModelImpl(WebKitContextMenu* menu, CefRefPtr<CefBrowser> browser,
                CefRefPtr<CefContextMenuHandler> handler, CefRefPtr<CefContextMenuParams> params)
      : menu_(menu), browser_(browser), handler_(handler), params_(params) {}

  bool Clear() override {
    webkit_context_menu_remove_all(menu_);
    return true;
  }
  int GetCount() override { return static_cast<int>(webkit_context_menu_get_n_items(menu_)); }
  bool AddSeparator() override {
    webkit_context_menu_append(menu_, webkit_context_menu_item_new_separator());
    return true;
  }
  bool AddItem(int command_id, const CefString& label) override {
    std::string name = kCommandPrefix + std::to_string(command_id);
    GSimpleAction* action = g_simple_action_new(name.c_str(), nullptr);
    // The Command is heap-allocated per item and deleted by the destroy notify when the closure
    // goes.
    g_signal_connect_data(
        action, "activate", G_CALLBACK(CommandActivated),
        new Command{browser_, handler_, params_, command_id},
        [](gpointer data, GClosure*) { delete static_cast<Command*>(data); }, GConnectFlags(0));
    WebKitContextMenuItem* item = webkit_context_menu_item_new_from_gaction(
        G_ACTION(action), label.ToString().c_str(), nullptr);
    g_object_unref(action);
    webkit_context_menu_append(menu_, item);
    return true;
  }
  // Removes the first item whose id matches. It returns false when no item has that id.
  bool Remove(int command_id) override {
    int index = IndexOf(command_id);
    return index >= 0 && RemoveAt(index);
  }
  bool RemoveAt(int index) override {
    WebKitContextMenuItem* item =
        webkit_context_menu_get_item_at_position(menu_, static_cast<guint>(index));
    if (!item) return false;
    webkit_context_menu_remove(menu_, item);
    return true;
  }
  // Gives the client's id for items made by AddItem, WebKit's stock action value for other items,
  // and -1 when no item sits at the index. A negative index wraps to a large guint.
  int GetCommandIdAt(int index) override {
    WebKitContextMenuItem* item =
        webkit_context_menu_get_item_at_position(menu_, static_cast<guint>(index));
    if (!item) return -1;
    GAction* action = webkit_context_menu_item_get_gaction(item);
    const char* name = action ? g_action_get_name(action) : nullptr;
    if (name && g_str_has_prefix(name, kCommandPrefix))
      return std::atoi(name + strlen(kCommandPrefix));
    return static_cast<int>(webkit_context_menu_item_get_stock_action(item));
  }
  // Returns the item's action name, which is the prefix plus id for the client's items, not the
  // visible text. It returns empty when there is no item or no action.
  CefString GetLabelAt(int index) override {
    WebKitContextMenuItem* item =
        webkit_context_menu_get_item_at_position(menu_, static_cast<guint>(index));
    GAction* action = item ? webkit_context_menu_item_get_gaction(item) : nullptr;
    return action ? CefString(g_action_get_name(action)) : CefString();
  }

 private:
  // GetCount is read again on each pass, so the search scans items one by one until a match or the
  // end.
  int IndexOf(int command_id) {
    for (int i = 0; i < GetCount(); ++i)
      if (GetCommandIdAt(i) == command_id) return i;
    return -1;
  }

  WebKitContextMenu* menu_;
  CefRefPtr<CefBrowser> browser_;
  CefRefPtr<CefContextMenuHandler> handler_;
  CefRefPtr<CefContextMenuParams> params_;
  IMPLEMENT_REFCOUNTING(MenuModelImpl);
};

}  // namespace

// Returns false when there is no handler, so WebKit shows its menu. If the handler empties the
// menu, it returns true and nothing is shown. Otherwise RunContextMenu's answer decides.
bool RunContextMenuHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefClient> client,
                           WebKitContextMenu* menu, WebKitHitTestResult* hit, int x, int y,
                           const std::string& pageUrl) {
  CefRefPtr<CefContextMenuHandler> handler = client ? client->GetContextMenuHandler() : nullptr;
  if (!handler) return false;
  CefRefPtr<CefContextMenuParams> params = new ContextMenuParamsImpl(hit, x, y, pageUrl);
  CefRefPtr<CefMenuModel> model = new MenuModelImpl(menu, browser, handler, params);
  CefRefPtr<CefFrame> frame = browser->GetMainFrame();
  handler->OnBeforeContextMenu(browser, frame, params, model);
  if (model->GetCount() == 0) return true;
  // A client that shows its own menu takes it over; the layer has no
  // callback to run it with, so WebKit's is not shown either.
  return handler->RunContextMenu(browser, frame, params, model, nullptr);
}

}  // namespace cef_layer
