// Keeps two controller bindings of opposite directions on the two halves of one axis.
#pragma once

#include "glhelper/config/keybinding.h"
#include "glhelper/config/option.h"

namespace gu {

class ControlPair {
 public:
  ControlPair(Option<CtrlBinding>& first, Option<CtrlBinding>& second);
  ControlPair(const ControlPair&) = delete;
  ControlPair& operator=(const ControlPair&) = delete;

  void OnC1Changed(DataRef<CtrlBinding>&);
  void OnC2Changed(DataRef<CtrlBinding>&);

  DataRef<CtrlBinding> c1;
  DataRef<CtrlBinding> c2;
  bool busy = false;
  EventReceiverFunc<ControlPair, DataRef<CtrlBinding>&, &ControlPair::OnC1Changed> mOnC1Changed;
  EventReceiverFunc<ControlPair, DataRef<CtrlBinding>&, &ControlPair::OnC2Changed> mOnC2Changed;

 private:
  // Makes `to` the opposite axis of `from`, or clears an axis left on `to` when `from` is none.
  void Follow(DataRef<CtrlBinding>& from, DataRef<CtrlBinding>& to);
};

}  // namespace gu
