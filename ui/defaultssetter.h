// The object behind one Defaults button: puts a group of settings back to their defaults.
#pragma once

#include <vector>

#include "glhelper/config/data.h"
#include "glhelper/config/guievent.h"
#include "utils/autopointers.h"
#include "utils/listnode.h"

class DefaultsSetter : public RefcountedContainer {
 public:
  // Each value, in order, back to its default; each fires its change event.
  void OnSetDefaults(gu::GUIEvent& event);

  std::vector<StrongPtr<gu::DataAbstract, true>> values;
  EventReceiverFunc<DefaultsSetter, gu::GUIEvent&, &DefaultsSetter::OnSetDefaults> mOnSetDefaults{this};
};
