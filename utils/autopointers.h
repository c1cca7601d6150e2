// Intrusive reference counting (StrongPtr) and weak pointers that clear when their object goes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "utils/check.h"

// Holds no lock; kept as a member of every counted object.
class Lockable {
 public:
  virtual ~Lockable() {}
};

class RefcountedContainer {
 public:
  RefcountedContainer() = default;
  // A copy is a new object with no references of its own.
  RefcountedContainer(const RefcountedContainer&) : refs_(0) {}
  RefcountedContainer& operator=(const RefcountedContainer&) { return *this; }

  virtual void OnZeroRefs() {}
  virtual ~RefcountedContainer() {}

  void AddRef() { refs_.fetch_add(1); }
  void RemoveRefNoDelete() { refs_.fetch_sub(1); }
  // Drops one reference; the release that takes the count below 1 finishes the object.
  void Release() {
    if (refs_.fetch_sub(1) - 1 < 1) {
      OnZeroRefs();
      delete this;
    }
  }
  int32_t RefCount() const { return refs_.load(); }

 private:
  Lockable lock_;
  std::atomic<int32_t> refs_{0};
};

template <class T, bool B = true>
class StrongPtr {
 public:
  StrongPtr() = default;
  StrongPtr(std::nullptr_t) {}
  StrongPtr(T* p) : p_(p) { Acquire(); }
  StrongPtr(const StrongPtr& o) : p_(o.p_) { Acquire(); }
  template <class U, bool C>
  StrongPtr(const StrongPtr<U, C>& o) : p_(o.get()) {
    Acquire();
  }
  ~StrongPtr() { Release(); }

  StrongPtr& operator=(const StrongPtr& o) {
    if (this == &o) return *this;
    Reset(o.p_);
    return *this;
  }
  StrongPtr& operator=(T* p) {
    Reset(p);
    return *this;
  }
  StrongPtr& operator=(std::nullptr_t) {
    Release();
    return *this;
  }

  // Drops the reference; the pointer reads null afterwards.
  void Release() {
    T* old = p_;
    p_ = nullptr;
    if (old) static_cast<RefcountedContainer*>(old)->Release();
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(std::nullptr_t) const { return p_ == nullptr; }
  bool operator!=(std::nullptr_t) const { return p_ != nullptr; }
  template <class U, bool C>
  bool operator==(const StrongPtr<U, C>& o) const {
    return p_ == o.get();
  }
  template <class U, bool C>
  bool operator!=(const StrongPtr<U, C>& o) const {
    return p_ != o.get();
  }

 private:
  void Acquire() {
    if (p_) static_cast<RefcountedContainer*>(p_)->AddRef();
  }
  // The new object gains its reference before the old one is released.
  void Reset(T* p) {
    if (p) static_cast<RefcountedContainer*>(p)->AddRef();
    T* old = p_;
    p_ = p;
    if (old) static_cast<RefcountedContainer*>(old)->Release();
  }

  T* p_ = nullptr;
};

class WeakStrongContainer;

// One node of the ring of weak pointers aimed at one object.
class WeakPtrBase {
 public:
  WeakPtrBase() : prev(this), next(this), container(nullptr) {}
  virtual ~WeakPtrBase() { Unlink(); }

  // Clears every weak pointer of the ring that starts here; they stay linked to one another.
  void NullifyAll();

  WeakPtrBase* prev;
  WeakPtrBase* next;
  WeakStrongContainer* container;

 protected:
  WeakPtrBase(const WeakPtrBase&) = delete;
  WeakPtrBase& operator=(const WeakPtrBase&) = delete;

  void Link(WeakStrongContainer* c);
  void Unlink();
};

// An object that weak pointers can aim at; they are cleared when its last strong reference goes.
class WeakStrongContainer : public RefcountedContainer {
 public:
  WeakStrongContainer() = default;
  WeakStrongContainer(const WeakStrongContainer& o) : RefcountedContainer(o) {}
  WeakStrongContainer& operator=(const WeakStrongContainer&) { return *this; }

  void OnZeroRefs() override {
    if (firstWeak) firstWeak->NullifyAll();
    firstWeak = nullptr;
  }

  WeakPtrBase* firstWeak = nullptr;
};

template <class T>
class WeakPtr : public WeakPtrBase {
 public:
  WeakPtr() = default;
  WeakPtr(T* p) { Link(p); }
  template <bool B>
  WeakPtr(const StrongPtr<T, B>& p) {
    Link(p.get());
  }
  WeakPtr(const WeakPtr& o) : WeakPtrBase() { Link(o.container); }

  WeakPtr& operator=(T* p) {
    Unlink();
    Link(p);
    return *this;
  }
  WeakPtr& operator=(const WeakPtr& o) {
    if (this == &o) return *this;
    WeakStrongContainer* c = o.container;
    Unlink();
    Link(c);
    return *this;
  }

  StrongPtr<T, true> Get() const { return StrongPtr<T, true>(static_cast<T*>(container)); }
};
