/*
 * Maintains the ring of weak pointers aimed at one object; the container's firstWeak is the way
 * in.
 */
#include "utils/autopointers.h"

void WeakPtrBase::Link(WeakStrongContainer* c) {
  // The node must be lone here, so assignments call Unlink first.
  if (!c) return;
  container = c;
  if (!c->firstWeak) {
    c->firstWeak = this;
    return;
  }
  // In front of the first one, i.e. at the end of the ring.
  WeakPtrBase* first = c->firstWeak;
  prev = first->prev;
  next = first;
  first->prev->next = this;
  first->prev = this;
}

void WeakPtrBase::Unlink() {
  // Runs before the rewiring, while next == this still tells that no other weak pointer remains.
  if (container && container->firstWeak == this) container->firstWeak = (next == this) ? nullptr : next;
  prev->next = next;
  next->prev = prev;
  prev = this;
  next = this;
  container = nullptr;
}

void WeakPtrBase::NullifyAll() {
  WeakPtrBase* cur = this;
  do {
    // Read before cur is changed, to continue the walk.
    WeakPtrBase* tmp = cur->next;
    VCHECK(tmp->prev == cur, "tmp->prev==cur");
    if (cur->container && cur->container->firstWeak == cur)
      cur->container->firstWeak = (tmp == cur) ? nullptr : tmp;
    cur->container = nullptr;
    cur = tmp;
  } while (cur != this);
}
