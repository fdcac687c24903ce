/*
 * Presents the pages and frames of a WebKit web process as CEF browsers, frames and V8 contexts,
 * driven by WebKit signals. StartRenderSide must run first: it creates the one global RenderState,
 * builds the renderer command line and connects the page-created and window-object-cleared
 * handlers. PageCreated records each page and routes its user messages to the render process
 * handler. WindowObjectCleared records each new JavaScript context, keeps it as its frame's
 * current one, runs registered extensions and reports it. Browser and frame objects are made fresh
 * on each call and look up the shared maps by page id, so they stop finding their page once
 * PageGone erases it.
 */
#include "RenderSide.h"

#include <webkit2/webkit-web-extension.h>

#include <map>
#include <thread>

#include "../CommandLine.h"
#include "../UserMessages.h"
#include "RenderThread.h"
#include "V8.h"

namespace cef_layer {
namespace {

// Script kept by RegisterExtension; the name becomes the source URI when the code is evaluated in
// each new context.
struct Extension {
  CefString name;
  std::string code;
};

// What the render side knows of a JavaScript context it saw made. The
// frame is weak: it may go before the context does.
struct ContextRecord {
  // Stays 0 only until WindowObjectCleared fills the record in.
  uint64_t pageId = 0;
  GWeakRef frame;
};

// The single instance lives in g_render; thread is the thread StartRenderSide ran on, which
// OnRenderThread compares against.
struct RenderState {
  CefRefPtr<CefApp> app;
  CefRefPtr<CefRenderProcessHandler> handler;
  std::thread::id thread;
  std::map<uint64_t, WebKitWebPage*> pages;  // weak: removed when a page goes
  // Each page's main frame, as its newest window object came (WebKit has
  // no other way to it that is not deprecated).
  std::map<uint64_t, CefRefPtr<CefFrame>> mainFrames;
  // Every context seen, until its wrapper goes (weak).
  std::map<JSCContext*, ContextRecord> contexts;
  // Each frame's newest context, held so that calls into it find their page
  // (a wrapper made anew would not be known); the one it replaces, the old
  // page's, is let go, so old pages' script heaps do not pile up.
  std::map<uint64_t, JSCContext*> currentByFrame;  // by frame id, strong
  // Lets ForgetPageContexts find which currentByFrame entries belong to a page that went.
  std::map<uint64_t, uint64_t> pageOfFrame;        // frame id -> page id
  std::vector<Extension> extensions;
};

// Null until StartRenderSide; the signal handlers it connects assume it is set, the other entry
// points test for null.
RenderState* g_render = nullptr;

// Holds a strong reference to its WebKit frame. Navigation and document loading are done by
// running script in the frame's context, so they do nothing when the frame has no JavaScript
// context.
class RenderFrameImpl : public CefFrame {
 public:
  RenderFrameImpl(uint64_t pageId, WebKitFrame* frame)
      : pageId_(pageId), frame_(WEBKIT_FRAME(g_object_ref(frame))) {}
  ~RenderFrameImpl() override { g_object_unref(frame_); }

  // Validity follows the page, not the frame: a frame object stays valid while its page is known.
  bool IsValid() override { return g_render && g_render->pages.count(pageId_) != 0; }
  void LoadURL(const CefString& url) override {
    // The URL is embedded as a quoted literal, so a URL with a quote or backslash cannot end the
    // string early.
    std::string script = "window.location.href = " + Quoted(url.ToString()) + ";";
    ExecuteJavaScript(script, CefString(), 1);
  }
  void LoadString(const CefString& string_val, const CefString&) override {
    std::string script =
        "document.open();document.write(" + Quoted(string_val.ToString()) + ");document.close();";
    ExecuteJavaScript(script, CefString(), 1);
  }
  // The result and any exception of the evaluation are dropped.
  void ExecuteJavaScript(const CefString& code, const CefString& script_url,
                         int start_line) override {
    CefRefPtr<CefV8Context> context = GetV8Context();
    CefRefPtr<CefV8Value> result;
    CefString exception;
    if (context) context->Eval(code, script_url, start_line, result, exception);
  }
  bool IsMain() override { return webkit_frame_is_main_frame(frame_); }
  bool IsFocused() override { return IsMain(); }
  CefString GetName() override { return CefString(); }
  int64_t GetIdentifier() override { return static_cast<int64_t>(webkit_frame_get_id(frame_)); }
  CefRefPtr<CefFrame> GetParent() override { return nullptr; }
  CefString GetURL() override {
    const char* uri = webkit_frame_get_uri(frame_);
    return uri ? uri : "";
  }
  CefRefPtr<CefBrowser> GetBrowser() override { return RenderBrowser(pageId_); }
  // A context already seen reuses its recorded page and frame; otherwise a wrapper is made for
  // this frame. The JSC context returned by WebKit is owned here and released once the wrapper
  // holds its own reference.
  CefRefPtr<CefV8Context> GetV8Context() override {
    JSCContext* jsc = webkit_frame_get_js_context(frame_);
    if (!jsc) return nullptr;
    CefRefPtr<CefV8Context> context = ContextOf(jsc);
    if (!context) context = MakeV8Context(jsc, pageId_, frame_);
    g_object_unref(jsc);
    return context;
  }

 private:
  // Wraps text in double quotes, escaping quote and backslash and turning newline and carriage
  // return into \n and \r; e.g. say "hi" becomes "say \"hi\"". Other characters pass through as
  // they are.
  static std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
      if (ch == '"' || ch == '\\') out += '\\';
      if (ch == '\n') {
        out += "\\n";
        continue;
      }
      if (ch == '\r') {
        out += "\\r";
        continue;
      }
      out += ch;
    }
    return out + "\"";
  }

  uint64_t pageId_;
  WebKitFrame* frame_;
  IMPLEMENT_REFCOUNTING(RenderFrameImpl);
};

// Holds only the page id; every call looks the page up in g_render, so an object kept after its
// page went reports no document and no main frame. Navigation runs script in the main frame.
class RenderBrowserImpl : public CefBrowser {
 public:
  explicit RenderBrowserImpl(uint64_t pageId) : pageId_(pageId) {}

  CefRefPtr<CefBrowserHost> GetHost() override { return nullptr; }
  bool CanGoBack() override { return false; }
  void GoBack() override { Script("history.back();"); }
  bool CanGoForward() override { return false; }
  void GoForward() override { Script("history.forward();"); }
  bool IsLoading() override { return false; }
  void Reload() override { Script("location.reload();"); }
  void ReloadIgnoreCache() override { Reload(); }
  void StopLoad() override { Script("window.stop();"); }
  // Narrowed to int; IsSame compares these narrowed ids.
  int GetIdentifier() override { return static_cast<int>(pageId_); }
  bool IsSame(CefRefPtr<CefBrowser> that) override {
    return that && that->GetIdentifier() == GetIdentifier();
  }
  bool IsPopup() override { return false; }
  bool HasDocument() override { return Page() != nullptr; }
  CefRefPtr<CefFrame> GetMainFrame() override {
    if (!g_render || !Page()) return nullptr;
    auto it = g_render->mainFrames.find(pageId_);
    return it == g_render->mainFrames.end() ? nullptr : it->second;
  }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return GetMainFrame(); }
  // Only messages to the browser process are sent, and only while the page is still known.
  bool SendProcessMessage(CefProcessId target_process,
                          CefRefPtr<CefProcessMessage> message) override {
    WebKitWebPage* page = Page();
    if (target_process != PID_BROWSER || !message || !page) return false;
    // Queued in order; the browser process hears them on its UI thread.
    webkit_web_page_send_message_to_view(page, ToUserMessage(message), nullptr, nullptr, nullptr);
    return true;
  }

 private:
  WebKitWebPage* Page() const {
    if (!g_render) return nullptr;
    auto it = g_render->pages.find(pageId_);
    return it == g_render->pages.end() ? nullptr : it->second;
  }
  void Script(const char* code) {
    if (CefRefPtr<CefFrame> frame = GetMainFrame()) frame->ExecuteJavaScript(code, CefString(), 1);
  }

  uint64_t pageId_;
  IMPLEMENT_REFCOUNTING(RenderBrowserImpl);
};

// Weak-reference notify run when a recorded JSC context is finalized; the frame weak ref must be
// cleared before its record is erased.
void ForgetContext(gpointer, GObject* gone) {
  if (!g_render) return;
  auto it = g_render->contexts.find(reinterpret_cast<JSCContext*>(gone));
  if (it == g_render->contexts.end()) return;
  g_weak_ref_clear(&it->second.frame);
  g_render->contexts.erase(it);
}

// Holds jsc as its frame's current context, letting the previous one go.
void MakeCurrent(uint64_t pageId, WebKitFrame* frame, JSCContext* jsc) {
  // Recorded for every frame with a current context, so the page's teardown can find it.
  uint64_t frameId = webkit_frame_get_id(frame);
  g_render->pageOfFrame[frameId] = pageId;
  // A reference into the map: the first sight of a frame adds a null entry that is filled below.
  JSCContext*& current = g_render->currentByFrame[frameId];
  // The same context cleared again keeps its single reference instead of taking another.
  if (current == jsc) return;
  JSCContext* previous = current;
  // The new context is referenced before the old is released, so the slot never holds a freed
  // pointer.
  current = JSC_CONTEXT(g_object_ref(jsc));
  if (previous) g_object_unref(previous);
}

// A page that went lets its frames' contexts go.
void ForgetPageContexts(uint64_t pageId) {
  // Walks every frame; erase returns the next entry, so removal during the loop is sound.
  for (auto it = g_render->pageOfFrame.begin(); it != g_render->pageOfFrame.end();) {
    if (it->second != pageId) {
      ++it;
      continue;
    }
    auto current = g_render->currentByFrame.find(it->first);
    if (current != g_render->currentByFrame.end()) {
      JSCContext* jsc = current->second;
      g_render->currentByFrame.erase(current);
      g_object_unref(jsc);
    }
    it = g_render->pageOfFrame.erase(it);
  }
}

// A frame's window object was made anew: a new JavaScript context.
void WindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                         gpointer) {
  // The returned context is owned here and released at the end, after every use.
  JSCContext* jsc = webkit_frame_get_js_context_for_script_world(frame, world);
  if (!jsc) return;
  uint64_t pageId = webkit_web_page_get_id(page);
  // The wrapper holds its own reference, so it outlives the release at the end of this function.
  CefRefPtr<CefV8Context> context = MakeV8Context(jsc, pageId, frame);
  auto known = g_render->contexts.find(jsc);
  // A context seen for the first time gets one weak notify and a frame weak ref; a context seen
  // again only has its frame moved.
  if (known == g_render->contexts.end()) {
    g_object_weak_ref(G_OBJECT(jsc), ForgetContext, nullptr);
    known = g_render->contexts.emplace(jsc, ContextRecord{}).first;
    g_weak_ref_init(&known->second.frame, frame);
  } else {
    g_weak_ref_set(&known->second.frame, frame);
  }
  known->second.pageId = pageId;
  MakeCurrent(pageId, frame, jsc);
  // Only main frames update mainFrames, so GetMainFrame gives the newest main frame of the page.
  if (webkit_frame_is_main_frame(frame)) g_render->mainFrames[pageId] = RenderFrame(pageId, frame);
  {
    // The scope makes this context current, so CurrentV8Context and CreateV8Object inside
    // extensions and OnContextCreated find it; it is popped before the context is released.
    ContextScope scope(context);
    RunRegisteredExtensions(jsc);
    if (g_render->handler)
      g_render->handler->OnContextCreated(RenderBrowser(pageId), RenderFrame(pageId, frame),
                                          context);
  }
  g_object_unref(jsc);
}

// The handler's answer tells WebKit whether the message was handled; without a handler it is
// reported unhandled.
gboolean PageMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (!g_render->handler) return FALSE;
  return g_render->handler->OnProcessMessageReceived(RenderBrowser(webkit_web_page_get_id(page)),
                                                     PID_BROWSER, FromUserMessage(message));
}

// The page id travels in the notify's user data. The browser is made before erasing because
// RenderBrowser returns null for an unknown page; erasing first means the browser handed to
// OnBrowserDestroyed already reports no document.
void PageGone(gpointer data, GObject*) {
  auto pageId = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data));
  if (!g_render) return;
  CefRefPtr<CefBrowser> browser = RenderBrowser(pageId);
  g_render->pages.erase(pageId);
  g_render->mainFrames.erase(pageId);
  ForgetPageContexts(pageId);
  if (g_render->handler) g_render->handler->OnBrowserDestroyed(browser);
}

// Records the page before OnBrowserCreated so the browser given to the handler can find it.
void PageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  uint64_t pageId = webkit_web_page_get_id(page);
  g_render->pages[pageId] = page;
  g_object_weak_ref(G_OBJECT(page), PageGone,
                    reinterpret_cast<gpointer>(static_cast<uintptr_t>(pageId)));
  g_signal_connect(page, "user-message-received", G_CALLBACK(PageMessage), nullptr);
  if (g_render->handler) g_render->handler->OnBrowserCreated(RenderBrowser(pageId));
}

// Boxes the posted function so it can travel as GLib user data.
struct Work {
  std::function<void()> run;
};

}  // namespace

// The command line comes from userData when it is an array of strings, otherwise from
// ProcessArguments, and --type=renderer is always appended.
void StartRenderSide(WebKitWebExtension* extension, GVariant* userData, CefRefPtr<CefApp> app) {
  g_render = new RenderState;
  g_render->app = app;
  g_render->thread = std::this_thread::get_id();
  std::vector<std::string> argv;
  if (userData && g_variant_is_of_type(userData, G_VARIANT_TYPE("as"))) {
    GVariantIter iter;
    const char* arg = nullptr;
    g_variant_iter_init(&iter, userData);
    while (g_variant_iter_next(&iter, "&s", &arg)) argv.emplace_back(arg);
  }
  if (argv.empty()) argv = ProcessArguments();
  argv.push_back("--type=renderer");
  CefRefPtr<CefCommandLine> line = SetGlobalCommandLine(argv);
  if (app) {
    app->OnBeforeCommandLineProcessing("renderer", line);
    g_render->handler = app->GetRenderProcessHandler();
  }
  g_signal_connect(extension, "page-created", G_CALLBACK(PageCreated), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(WindowObjectCleared), nullptr);
  // OnRenderThreadCreated gets an empty list, then OnWebKitInitialized follows.
  if (g_render->handler) {
    g_render->handler->OnRenderThreadCreated(CefListValue::Create());
    g_render->handler->OnWebKitInitialized();
  }
}

// A new object each call; compare browsers with IsSame.
CefRefPtr<CefBrowser> RenderBrowser(uint64_t pageId) {
  if (!g_render || g_render->pages.count(pageId) == 0) return nullptr;
  return new RenderBrowserImpl(pageId);
}

CefRefPtr<CefFrame> RenderFrame(uint64_t pageId, WebKitFrame* frame) {
  return frame ? new RenderFrameImpl(pageId, frame) : nullptr;
}

// Null for a context never seen in WindowObjectCleared or already finalized; a frame that has gone
// yields a context without a frame.
CefRefPtr<CefV8Context> ContextOf(JSCContext* context) {
  if (!g_render) return nullptr;
  auto it = g_render->contexts.find(context);
  if (it == g_render->contexts.end()) return nullptr;
  auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&it->second.frame));
  CefRefPtr<CefV8Context> found = MakeV8Context(context, it->second.pageId, frame);
  if (frame) g_object_unref(frame);
  return found;
}

// Each extension's exception is cleared, so one failing script neither stops the next nor leaves
// an exception for the caller.
void RunRegisteredExtensions(JSCContext* context) {
  for (const Extension& extension : g_render->extensions) {
    std::string source = extension.name.ToString();
    JSCValue* result = jsc_context_evaluate_with_source_uri(
        context, extension.code.c_str(), static_cast<gssize>(extension.code.size()), source.c_str(),
        1);
    if (result) g_object_unref(result);
    jsc_context_clear_exception(context);
  }
}

bool OnRenderThread() { return g_render && std::this_thread::get_id() == g_render->thread; }

// A zero delay queues an idle source, any other a timeout of that many milliseconds, both on
// GLib's default main context. The work runs once; drop frees it when GLib destroys the source.
bool PostToRenderThread(std::function<void()> work, unsigned delayMs) {
  if (!g_render) return false;
  auto* item = new Work{std::move(work)};
  auto run = [](gpointer data) -> gboolean {
    static_cast<Work*>(data)->run();
    return G_SOURCE_REMOVE;
  };
  auto drop = [](gpointer data) { delete static_cast<Work*>(data); };
  if (delayMs == 0)
    g_idle_add_full(G_PRIORITY_DEFAULT, run, item, drop);
  else
    g_timeout_add_full(G_PRIORITY_DEFAULT, delayMs, run, item, drop);
  return true;
}

}  // namespace cef_layer

// The extension's code is kept and run in every new context; a handler for
// native functions declared in it is not supported (JavaScriptCore has no
// such declarations), so the code must not need one.
bool cef_layer::RegisterExtension(const CefString& extension_name,
                                  const CefString& javascript_code) {
  // Fails before StartRenderSide; registering a name twice keeps both, and both run in order.
  if (!g_render) return false;
  g_render->extensions.push_back({extension_name, javascript_code.ToString()});
  return true;
}
