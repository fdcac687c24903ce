// Value lists and process messages.
#include <mutex>
#include <variant>
#include <vector>

#include "include/cef_process_message.h"
#include "include/cef_values.h"

namespace {

// Marks an empty slot. It is the variant's first alternative, so slots added by resize hold Null.
struct Null {};
using Value = std::variant<Null, bool, int, double, CefString>;

// An unbounded list whose every access takes the mutex; it reports itself always valid, unowned
// and writable.
class ListValueImpl : public CefListValue {
 public:
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsReadOnly() override { return false; }
  // Locks only the source, then copies every value into a new list that shares nothing with it.
  CefRefPtr<CefListValue> Copy() override {
    CefRefPtr<ListValueImpl> copy = new ListValueImpl;
    std::lock_guard<std::mutex> lock(mutex_);
    copy->values_ = values_;
    return copy.get();
  }
  // Growing fills the new slots with Null; shrinking drops the tail.
  bool SetSize(size_t size) override {
    std::lock_guard<std::mutex> lock(mutex_);
    values_.resize(size);
    return true;
  }
  size_t GetSize() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_.size();
  }
  bool Clear() override {
    std::lock_guard<std::mutex> lock(mutex_);
    values_.clear();
    return true;
  }
  bool Remove(size_t index) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Out of range gives false. Otherwise later items move down one place.
    if (index >= values_.size()) return false;
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
  }
  cef_value_type_t GetType(size_t index) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index >= values_.size()) return VTYPE_INVALID;
    // The order matches the variant's alternatives. For example, a slot holding a double has
    // index() 3, which gives VTYPE_DOUBLE.
    static const cef_value_type_t kTypes[] = {VTYPE_NULL, VTYPE_BOOL, VTYPE_INT, VTYPE_DOUBLE,
                                              VTYPE_STRING};
    return kTypes[values_[index].index()];
  }
  // Getters do no conversion: GetInt on a slot holding a double, or on an index past the end,
  // returns 0.
  bool GetBool(size_t index) override { return Get<bool>(index, false); }
  int GetInt(size_t index) override { return Get<int>(index, 0); }
  double GetDouble(size_t index) override { return Get<double>(index, 0.0); }
  CefString GetString(size_t index) override { return Get<CefString>(index, CefString()); }
  bool SetNull(size_t index) override { return Set(index, Null{}); }
  bool SetBool(size_t index, bool value) override { return Set(index, value); }
  bool SetInt(size_t index, int value) override { return Set(index, value); }
  bool SetDouble(size_t index, double value) override { return Set(index, value); }
  bool SetString(size_t index, const CefString& value) override { return Set(index, value); }

 private:
  template <typename T>
  T Get(size_t index, T empty) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index >= values_.size()) return empty;
    const T* value = std::get_if<T>(&values_[index]);
    return value ? *value : empty;
  }
  bool Set(size_t index, Value value) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Setting past the end grows the list. For example, SetInt(5, 7) on a two-item list makes six
    // items, with slots 2 to 4 Null.
    if (index >= values_.size()) values_.resize(index + 1);
    values_[index] = std::move(value);
    return true;
  }

  std::mutex mutex_;
  std::vector<Value> values_;
  IMPLEMENT_REFCOUNTING(ListValueImpl);
};

// Pairs a name with an argument list held by reference, so changes made through GetArgumentList
// change the message itself.
class ProcessMessageImpl : public CefProcessMessage {
 public:
  ProcessMessageImpl(const CefString& name, CefRefPtr<CefListValue> arguments)
      : name_(name), arguments_(arguments) {}

  bool IsValid() override { return true; }
  bool IsReadOnly() override { return false; }
  CefRefPtr<CefProcessMessage> Copy() override {
    // The arguments are copied, so the new message can be changed without touching this one.
    return new ProcessMessageImpl(name_, arguments_->Copy());
  }
  CefString GetName() override { return name_; }
  CefRefPtr<CefListValue> GetArgumentList() override { return arguments_; }

 private:
  CefString name_;
  CefRefPtr<CefListValue> arguments_;
  IMPLEMENT_REFCOUNTING(ProcessMessageImpl);
};

}  // namespace

CefRefPtr<CefListValue> CefListValue::Create() { return new ListValueImpl; }

CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name) {
  // Each message starts with its own empty list.
  return new ProcessMessageImpl(name, CefListValue::Create());
}
