// Intrusive cyclic doubly linked list nodes and the typed events built on them.
#pragma once

#include "utils/check.h"
#include "utils/log.h"

// A node of an intrusive cyclic list; a lone node points to itself both ways.
class ListNodeBare {
 public:
  ListNodeBare() : prev(this), next(this) {}
  ListNodeBare(const ListNodeBare&) = delete;
  ListNodeBare& operator=(const ListNodeBare&) = delete;

  void Disconnect() {
    if (prev == this) {
      VCHECK(next == this, "next==this");
      return;
    }
    VCHECK(prev != nullptr, "prev!=__null");
    VCHECK(next != nullptr, "next!=__null");
    VCHECK(next != this, "next!=this");
    prev->next = next;
    next->prev = prev;
    prev = this;
    next = this;
  }

  void SanityCheck() const {
    VCHECK(prev != nullptr, "prev!=__null");
    VCHECK(next != nullptr, "next!=__null");
    VCHECK(prev->next == this, "prev->next==this");
    VCHECK(next->prev == this, "next->prev==this");
  }

  void InsertBefore(ListNodeBare& position) {
    Disconnect();
    prev = position.prev;
    next = &position;
    position.prev->next = this;
    position.prev = this;
  }

  bool IsLone() const { return next == this; }

  ListNodeBare* prev;
  ListNodeBare* next;
};

template <class T>
class EventSender;

// A receiver of events carrying a T. The base's Call does nothing: it is the class of a send's cursor.
template <class T>
class EventReceiverFuncBase : public ListNodeBare {
 public:
  EventReceiverFuncBase() = default;
  virtual ~EventReceiverFuncBase() { Disconnect(); }

  virtual void Call(T) {}

  void ConnectTo(EventSender<T>* sender) {
    if (sender) sender->Connect(*this);
  }
};

// Forwards events to the member function M of its owner; a null owner makes it inert.
template <class C, class T, void (C::*M)(T)>
class EventReceiverFunc : public EventReceiverFuncBase<T> {
 public:
  explicit EventReceiverFunc(C* object = nullptr, EventSender<T>* sender = nullptr) : object_(object) {
    this->ConnectTo(sender);
  }

  void Call(T arg) override {
    if (object_) (object_->*M)(arg);
  }

  void SetObject(C* object) { object_ = object; }

 private:
  C* object_;
};

// The head of a ring of receivers.
template <class T>
class EventSender : public EventReceiverFuncBase<T> {
 public:
  // Reached only when another sender's walk meets this head.
  void Call(T) override { utils::ErrLine("Multiple EventSender instances are sharing same cyclic list."); }

  void Connect(EventReceiverFuncBase<T>& receiver) { receiver.InsertBefore(*this); }

  // Calls every receiver in connection order. A cursor node walks the ring so receivers may
  // connect, disconnect or die while the event runs.
  void Send(T arg) {
    EventReceiverFuncBase<T> cursor;
    cursor.InsertBefore(*this->next);
    while (cursor.next != this) {
      cursor.SanityCheck();
      ListNodeBare* current = cursor.next;
      static_cast<EventReceiverFuncBase<T>*>(current)->Call(arg);
      // A receiver that left the ring during its call is never touched again: the cursor then
      // already stands in front of the one that followed it.
      if (cursor.next == current) cursor.InsertBefore(*current->next);
    }
  }
};
