/*
 * Mirrors a change of either binding into the other. Each handle shares its option's value, so any
 * write to that value reaches Follow through the matching handler: "Axis 2" in one option puts
 * "-Axis 2" in the other.
 */
#include "glhelper/config/controlpair.h"

namespace gu {

ControlPair::ControlPair(Option<CtrlBinding>& first, Option<CtrlBinding>& second)
    : mOnC1Changed(this), mOnC2Changed(this) {
  c1.Bind(first.GetData());
  c2.Bind(second.GetData());
  c1.change_event.Connect(mOnC1Changed);
  c2.change_event.Connect(mOnC2Changed);
}

void ControlPair::OnC1Changed(DataRef<CtrlBinding>&) {
  Follow(c1, c2);
}

void ControlPair::OnC2Changed(DataRef<CtrlBinding>&) {
  Follow(c2, c1);
}

void ControlPair::Follow(DataRef<CtrlBinding>& from, DataRef<CtrlBinding>& to) {
  if (busy) return;
  // The write below comes back through the other handler; busy stops it there.
  struct Busy {
    bool& flag;
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
  } guard(busy);
  // A button or an empty binding clears only an axis on the other side; a button there stays.
  CtrlBinding binding = from.Get();
  if (binding.IsAxis())
    to.Set(binding.Opposite());
  else if (to.Get().IsAxis())
    to.Set(CtrlBinding(std::string()));
}

}  // namespace gu
