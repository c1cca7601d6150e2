#include "ui/page_widgets.h"

#include "glhelper/config/translation.h"
#include "glhelper/gu/gu_composites.h"

void AddTranslatedLabel(gu::UIManager& mgr, const char* text, const std::string& section) {
  gu::AddTextLabel(mgr, TranslateText(text), "", section);
}

void AddTranslatedButton(gu::UIManager& mgr, const char* text, const std::string& section) {
  gu::AddTextLabelButton(mgr, TranslateText(text), "", section);
}
