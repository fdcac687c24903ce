// Counted references to browser objects.
#pragma once

#include <cstddef>
#include <utility>

// Holds one reference to a counted object: AddRef when it takes a pointer,
// Release when it lets it go.
template <class T>
class CefRefPtr {
 public:
  typedef T element_type;

  CefRefPtr() : ptr_(nullptr) {}
  CefRefPtr(std::nullptr_t) : ptr_(nullptr) {}
  // Takes a reference of its own; a null pointer leaves nothing to release later.
  CefRefPtr(T* p) : ptr_(p) {
    if (ptr_) ptr_->AddRef();
  }
  // Delegates to the pointer constructor, so the copy adds its own reference.
  CefRefPtr(const CefRefPtr<T>& r) : CefRefPtr(r.ptr_) {}
  template <typename U>
  CefRefPtr(const CefRefPtr<U>& r) : CefRefPtr(r.get()) {}
  // Takes over the source's reference without changing the count, and leaves the source null.
  CefRefPtr(CefRefPtr<T>&& r) noexcept : ptr_(r.ptr_) { r.ptr_ = nullptr; }
  template <typename U>
  CefRefPtr(CefRefPtr<U>&& r) noexcept : ptr_(r.release()) {}
  ~CefRefPtr() {
    if (ptr_) ptr_->Release();
  }

  T* get() const { return ptr_; }
  operator T*() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  T* operator->() const { return ptr_; }

  // Adds the new reference before releasing the old one, so assigning the pointer already held
  // never lets its count reach zero in between.
  CefRefPtr<T>& operator=(T* p) {
    if (p) p->AddRef();
    T* old = ptr_;
    ptr_ = p;
    if (old) old->Release();
    return *this;
  }
  CefRefPtr<T>& operator=(const CefRefPtr<T>& r) { return *this = r.ptr_; }
  template <typename U>
  CefRefPtr<T>& operator=(const CefRefPtr<U>& r) {
    return *this = r.get();
  }
  CefRefPtr<T>& operator=(CefRefPtr<T>&& r) noexcept {
    // The temporary takes r's reference, swaps it in, and releases the old pointer as it goes out
    // of scope.
    CefRefPtr<T>(std::move(r)).swap(*this);
    return *this;
  }
  CefRefPtr<T>& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  void reset() { *this = static_cast<T*>(nullptr); }
  void swap(CefRefPtr<T>& r) noexcept { std::swap(ptr_, r.ptr_); }
  // Hands the reference over to the caller without releasing it.
  T* release() {
    T* p = ptr_;
    ptr_ = nullptr;
    return p;
  }

 private:
  T* ptr_;
};

// Equality compares only the held addresses.
template <class T, class U>
bool operator==(const CefRefPtr<T>& a, const CefRefPtr<U>& b) {
  return a.get() == b.get();
}
template <class T, class U>
bool operator!=(const CefRefPtr<T>& a, const CefRefPtr<U>& b) {
  return a.get() != b.get();
}
template <class T>
bool operator==(const CefRefPtr<T>& a, std::nullptr_t) {
  return a.get() == nullptr;
}
template <class T>
bool operator!=(const CefRefPtr<T>& a, std::nullptr_t) {
  return a.get() != nullptr;
}
