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
  // Fires the event with a fresh empty argument.
  void Fire() {
    GUIEvent e;
    Send(e);
  }
};

}  // namespace gu
