/*
 * Resets the stored values front to back, ignoring the event's content.
 */
#include "ui/defaultssetter.h"

void DefaultsSetter::OnSetDefaults(gu::GUIEvent&) {
  for (const auto& value : values) value->ResetToDefault();
}
