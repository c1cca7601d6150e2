// The object behind one Defaults button: puts a group of settings back to their defaults.
#pragma once

#include <string>
#include <vector>

#include "glhelper/config/data.h"
#include "glhelper/config/guievent.h"
#include "glhelper/config/stylemanager.h"
#include "glhelper/gu/gu_manager.h"
#include "utils/autopointers.h"
#include "utils/listnode.h"

class DefaultsSetter : public RefcountedContainer {
 public:
  // Each value, in order, back to its default; each fires its change event.
  void OnSetDefaults(gu::GUIEvent& event);

  std::vector<StrongPtr<gu::DataAbstract, true>> values;
  EventReceiverFunc<DefaultsSetter, gu::GUIEvent&, &DefaultsSetter::OnSetDefaults> mOnSetDefaults{this};
};

// A setter for the values of the store under each prefix, in the prefixes' order, connected to the
// button event at event_path.
StrongPtr<DefaultsSetter> MakeDefaultsSetter(gu::UIManager& manager, gu::StyleManager& store,
                                             const std::string& event_path,
                                             const std::vector<std::string>& prefixes);
