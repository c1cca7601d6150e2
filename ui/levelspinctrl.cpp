/*
 * Builds a chooser inside nested style sections, where one spin controller serves two step
 * buttons, a number and a name label.
 */
#include "ui/levelspinctrl.h"

#include "glhelper/gu/gu_composites.h"
#include "glhelper/gu/gu_controllers.h"

void LevelSpinCtrl(gu::UIManager& mgr, const std::string& name) {
  gu::StyleManager& style = mgr.style;
  if (!name.empty()) style.EnterSection(name);
  style.EnterSection("level_spin_ctrl");
  mgr.AddController(StrongPtr<gu::Controller>(new gu::SpinButtonController(mgr)));
  // With "level_spin" both step buttons get "level_spin.spin"; an empty name stays empty
  // throughout.
  const std::string spin = name.empty() ? "" : name + ".spin";
  gu::AddTextLabelButton(mgr, "", spin, "decrement_button");
  gu::AddTextLabelButton(mgr, "", name.empty() ? "" : name + ".text", "spin_ctrl_text");
  gu::AddTextLabelButton(mgr, "", spin, "increment_button");
  gu::AddTextLabel(mgr, "", name.empty() ? "" : name + ".level_name", "level_name");
  style.LeaveSection();
  if (!name.empty()) style.LeaveSection();
}
