// The builder of the level and visualizer choosers: a spin control with the chosen entry's name.
#pragma once

#include <string>

#include "glhelper/gu/gu_manager.h"

// Decrement button, number, increment button and name label, in the style sections name (when not
// empty) and "level_spin_ctrl"; the value is the style's "value".
void LevelSpinCtrl(gu::UIManager& mgr, const std::string& name);
