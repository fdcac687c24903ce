/*
 * Wraps a std::function in a reference-counted CefTask whose Execute runs it. CefCreateClosureTask
 * returns a new task on each call.
 */
#include "include/wrapper/cef_closure_task.h"

namespace {

class ClosureTask : public CefTask {
 public:
  explicit ClosureTask(std::function<void()> closure) : closure_(std::move(closure)) {}
  void Execute() override { closure_(); }

 private:
  std::function<void()> closure_;
  IMPLEMENT_REFCOUNTING(ClosureTask);
};

}  // namespace

CefRefPtr<CefTask> CefCreateClosureTask(std::function<void()> closure) {
  return new ClosureTask(std::move(closure));
}
