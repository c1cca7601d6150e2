/*
 * Gathers the settings one Defaults button governs when the setter is built, then resets that same
 * list on each press.
 */
#include "shell/defaultssetter.h"

void DefaultsSetter::OnSetDefaults(gu::GUIEvent&) {
  for (const auto& value : values) value->ResetToDefault();
}

StrongPtr<DefaultsSetter> MakeDefaultsSetter(gu::UIManager& manager, gu::StyleManager& store,
                                             const std::string& event_path,
                                             const std::vector<std::string>& prefixes) {
  StrongPtr<DefaultsSetter> setter(new DefaultsSetter());
  for (const std::string& prefix : prefixes) store.CollectValues(prefix, setter->values);
  // Connected last, so the event finds the list already filled.
  manager.ConnectEvent(setter->mOnSetDefaults, event_path);
  return setter;
}
