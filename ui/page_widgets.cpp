/*
 * Adds translated widgets to whichever container the manager has open. Captions go through
 * TranslateText at the call, so the widget receives finished text and the section name passes
 * through unchanged.
 */
#include "ui/page_widgets.h"

#include "glhelper/config/translation.h"
#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_composites.h"

void AddTranslatedLabel(gu::UIManager& mgr, const char* text, const std::string& section) {
  gu::AddTextLabel(mgr, TranslateText(text), "", section);
}

void AddTranslatedButton(gu::UIManager& mgr, const char* text, const std::string& section) {
  gu::AddTextLabelButton(mgr, TranslateText(text), "", section);
}

// Each Begin call is matched by its End in reverse order, so the caller's container is current
// again on return.
void AddCustomSizeButton(gu::UIManager& mgr, const CustomSizeSections& sections) {
  gu::BeginSection(mgr, sections.outer);
  gu::BeginBox(mgr, "", "");
  gu::BeginSection(mgr, sections.inner);
  gu::BeginAlign(mgr, "", sections.align);
  gu::BeginGrid(mgr, 0, "", "");
  AddTranslatedLabel(mgr, "Custom ");
  gu::AddTextCtrl(mgr, "", sections.width);
  // Goes in without a table lookup, unlike the caption before it.
  gu::AddTextLabel(mgr, "x", "", "");
  gu::AddTextCtrl(mgr, "", sections.height);
  gu::EndGrid(mgr);
  gu::EndAlign(mgr);
  gu::EndSection(mgr);
  gu::EndBox(mgr);
  gu::EndSection(mgr);
}
