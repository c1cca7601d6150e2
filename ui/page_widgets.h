// Labels and buttons of the menu's pages whose texts pass through the translation table once, when
// the page is built.
#pragma once

#include <string>

#include "glhelper/gu/gu_manager.h"

void AddTranslatedLabel(gu::UIManager& mgr, const char* text, const std::string& section = "");
void AddTranslatedButton(gu::UIManager& mgr, const char* text, const std::string& section = "");

// The style sections of a custom-size choice.
struct CustomSizeSections {
  const char* outer;
  const char* inner;
  const char* align;
  const char* width;
  const char* height;
};

// The custom-size choice of a radio group: a box holding the width and height fields; the inner
// section's style keeps the fields' own boxes out of the group.
void AddCustomSizeButton(gu::UIManager& mgr, const CustomSizeSections& sections);
