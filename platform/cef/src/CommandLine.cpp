// Command lines in Chromium's form: switches "--name[=value]" (also "-name"
// and "/name" on input), everything after a lone "--" is an argument.
#include "CommandLine.h"

#include <fstream>
#include <iterator>
#include <mutex>

#include "include/cef_command_line.h"
#include "winapi/cmdline.h"

namespace cef_layer {
namespace {

// Every read and write of the parsed state takes mutex_. switches_ maps each name to its value,
// and order_ keeps first-seen order so GetArgv can rebuild the line. The object always reports
// itself as valid and writable.
class CommandLineImpl : public CefCommandLine {
 public:
  bool IsValid() override { return true; }
  bool IsReadOnly() override { return false; }
  // The copy's fields are filled without taking its own mutex, because no other thread can see the
  // copy yet.
  CefRefPtr<CefCommandLine> Copy() override {
    CefRefPtr<CommandLineImpl> copy = new CommandLineImpl;
    std::lock_guard<std::mutex> lock(mutex_);
    copy->program_ = program_;
    copy->switches_ = switches_;
    copy->order_ = order_;
    copy->arguments_ = arguments_;
    return copy.get();
  }
  // argv[0] becomes the program, and the remaining argc - 1 entries are parsed by Init.
  void InitFromArgv(int argc, const char* const* argv) override {
    std::vector<CefString> args;
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    Init(args);
  }
  // The string is split into arguments by winapi::SplitCommandLine and then parsed exactly like
  // argv.
  void InitFromString(const CefString& command_line) override {
    std::vector<CefString> args;
    for (std::u16string& arg : winapi::SplitCommandLine(command_line.ToString16()))
      args.emplace_back(std::move(arg));
    Init(args);
  }
  void Reset() override {
    std::lock_guard<std::mutex> lock(mutex_);
    program_.clear();
    switches_.clear();
    order_.clear();
    arguments_.clear();
  }
  // Rebuilds the line as: the program, then switches in first-seen order, then "--" only when
  // there are arguments, then the arguments. For example, program app, switch a=1 and argument x
  // give [app, --a=1, --, x]. A switch given as -name or /name comes back as --name.
  void GetArgv(std::vector<CefString>& argv) override {
    std::lock_guard<std::mutex> lock(mutex_);
    argv.clear();
    argv.push_back(program_);
    for (const CefString& name : order_) argv.push_back(SwitchText(name));
    if (!arguments_.empty()) argv.emplace_back(u"--");
    for (const CefString& arg : arguments_) argv.push_back(arg);
  }
  // Takes no lock itself, because GetArgv does. Each piece is quoted by winapi::QuoteArgument and
  // the pieces are joined with single spaces.
  CefString GetCommandLineString() override {
    std::vector<CefString> argv;
    GetArgv(argv);
    std::u16string text;
    for (const CefString& arg : argv) {
      if (!text.empty()) text += u' ';
      text += winapi::QuoteArgument(arg.ToString16());
    }
    return text;
  }
  CefString GetProgram() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return program_;
  }
  void SetProgram(const CefString& program) override {
    std::lock_guard<std::mutex> lock(mutex_);
    program_ = program;
  }
  bool HasSwitches() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return !switches_.empty();
  }
  bool HasSwitch(const CefString& name) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return switches_.count(name) != 0;
  }
  CefString GetSwitchValue(const CefString& name) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = switches_.find(name);
    return it == switches_.end() ? CefString() : it->second;
  }
  void GetSwitches(SwitchMap& switches) override {
    std::lock_guard<std::mutex> lock(mutex_);
    switches = switches_;
  }
  void AppendSwitch(const CefString& name) override { AppendSwitchWithValue(name, CefString()); }
  void AppendSwitchWithValue(const CefString& name, const CefString& value) override {
    std::lock_guard<std::mutex> lock(mutex_);
    SetSwitchLocked(name, value);
  }
  bool HasArguments() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return !arguments_.empty();
  }
  void GetArguments(ArgumentList& arguments) override {
    std::lock_guard<std::mutex> lock(mutex_);
    arguments = arguments_;
  }
  void AppendArgument(const CefString& argument) override {
    std::lock_guard<std::mutex> lock(mutex_);
    arguments_.push_back(argument);
  }
  // Switches stay right after the program, so in GetArgv the old program lands after "--". For
  // example, app with --a=1 wrapped by gdb gives [gdb, --a=1, --, app].
  void PrependWrapper(const CefString& wrapper) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // The wrapper becomes the program; the old program its first argument.
    arguments_.insert(arguments_.begin(), program_);
    program_ = wrapper;
  }

 private:
  // Clears all state and then parses. The first element is always the program, even if it looks
  // like a switch. The first lone "--" ends the switches and is dropped; any later "--" is kept as
  // an argument.
  void Init(const std::vector<CefString>& args) {
    std::lock_guard<std::mutex> lock(mutex_);
    program_.clear();
    switches_.clear();
    order_.clear();
    arguments_.clear();
    bool switchesDone = false;
    for (size_t i = 0; i < args.size(); ++i) {
      std::u16string arg = args[i].ToString16();
      if (i == 0) {
        program_ = arg;
        continue;
      }
      if (!switchesDone && arg == u"--") {
        switchesDone = true;
        continue;
      }
      size_t prefix = 0;
      if (!switchesDone) {
        // "--x" has a prefix of 2, and "-x" or "/x" a prefix of 1. A lone "-" or "/" is only one
        // character long, so it stays an argument.
        if (arg.rfind(u"--", 0) == 0)
          prefix = 2;
        else if (arg.size() > 1 && (arg[0] == u'-' || arg[0] == u'/'))
          prefix = 1;
      }
      if (prefix == 0) {
        arguments_.emplace_back(arg);
        continue;
      }
      // The name ends at the first '=' after the prefix, so "--a=b=c" gives name a and value
      // "b=c". Without '=' the switch gets an empty value.
      size_t equals = arg.find(u'=', prefix);
      if (equals == std::u16string::npos)
        SetSwitchLocked(arg.substr(prefix), CefString());
      else
        SetSwitchLocked(arg.substr(prefix, equals - prefix), arg.substr(equals + 1));
    }
  }

  // The caller must hold mutex_. A repeated name keeps its first place in order_ while the last
  // value wins: "--a=1 --b --a=2" gives order a, b with a=2.
  void SetSwitchLocked(const CefString& name, const CefString& value) {
    if (switches_.count(name) == 0) order_.push_back(name);
    switches_[name] = value;
  }

  // Called under the lock from GetArgv. An empty value prints as a bare --name, so "--a=" comes
  // back as "--a".
  CefString SwitchText(const CefString& name) {
    const CefString& value = switches_[name];
    std::u16string text = u"--" + name.ToString16();
    if (!value.empty()) text += u"=" + value.ToString16();
    return text;
  }

  std::mutex mutex_;
  CefString program_;
  SwitchMap switches_;
  std::vector<CefString> order_;  // switches in the order they came
  ArgumentList arguments_;
  IMPLEMENT_REFCOUNTING(CommandLineImpl);
};

// g_global is guarded by g_globalMutex. SetGlobalCommandLine replaces it, and GetGlobalCommandLine
// creates it on first use if nothing was set.
std::mutex g_globalMutex;
CefRefPtr<CefCommandLine> g_global;

}  // namespace

// The file holds the arguments separated by NULs. "a\0b\0" gives [a, b], because the loop stops
// once start passes the end, and "a\0\0b\0" keeps the empty middle argument. An unreadable file
// gives an empty vector.
std::vector<std::string> ProcessArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

// Parses before taking the lock. The char pointers point into argv, which outlives the call.
// Anyone holding the previous global command line keeps that old object.
CefRefPtr<CefCommandLine> SetGlobalCommandLine(const std::vector<std::string>& argv) {
  CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
  std::vector<const char*> pointers;
  for (const std::string& arg : argv) pointers.push_back(arg.c_str());
  line->InitFromArgv(static_cast<int>(pointers.size()), pointers.data());
  std::lock_guard<std::mutex> lock(g_globalMutex);
  g_global = line;
  return line;
}

}  // namespace cef_layer

// Each call returns a new, empty command line.
CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() {
  return new cef_layer::CommandLineImpl;
}

// Creates an empty command line on first use when SetGlobalCommandLine has not run.
CefRefPtr<CefCommandLine> CefCommandLine::GetGlobalCommandLine() {
  std::lock_guard<std::mutex> lock(cef_layer::g_globalMutex);
  if (!cef_layer::g_global) cef_layer::g_global = CreateCommandLine();
  return cef_layer::g_global;
}
