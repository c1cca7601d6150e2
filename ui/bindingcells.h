// The binding editor's cells: a key or controller binding widget that edits the setting itself.
#pragma once

#include <string>

#include "glhelper/config/keybinding.h"
#include "glhelper/config/option.h"
#include "glhelper/config/stylemanager.h"

// Places the option's shared value (an empty binding made first when it has none) at path, where the
// binding widget built later finds it.
void BindKeyBindingCtrl(gu::StyleManager& style, const std::string& path, Option<gu::KeyBinding>& option);
void BindCtrlBindingCtrl(gu::StyleManager& style, const std::string& path, Option<gu::CtrlBinding>& option);
