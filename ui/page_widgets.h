// Labels and buttons of the menu's pages whose texts pass through the translation table once, when
// the page is built.
#pragma once

#include <string>

#include "glhelper/gu/gu_manager.h"

void AddTranslatedLabel(gu::UIManager& mgr, const char* text, const std::string& section = "");
void AddTranslatedButton(gu::UIManager& mgr, const char* text, const std::string& section = "");
