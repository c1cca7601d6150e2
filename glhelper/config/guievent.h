// Widget events: reference-counted senders found by style path, fired with an empty event.
#pragma once

#include "utils/autopointers.h"
#include "utils/listnode.h"

namespace gu {

class GUIEvent {
 public:
  virtual ~GUIEvent() {}
};

class GUIEventSender : public EventSender<GUIEvent&>, public RefcountedContainer {
 public:
  // Fires the event with a fresh empty argument. A handler may destroy the widget that fired it,
  // and with it the last other reference to this sender: the send keeps its own.
  void Fire() {
    StrongPtr<GUIEventSender, true> self(this);
    GUIEvent e;
    Send(e);
  }
};

}  // namespace gu
