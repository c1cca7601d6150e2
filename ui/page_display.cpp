// The Display page: windowed or fullscreen, native or custom size, synchronisation, the stereo layout
// with its parameters, and the Defaults button of the display settings.
#include <sstream>
#include <string>

#include "glhelper/config/translation.h"
#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_composites.h"
#include "render/stereotype.h"
#include "ui/desktopmode.h"
#include "ui/interfacehooks.h"
#include "ui/page_widgets.h"
#include "ui/pages.h"

namespace {

// A desktop of 1920 by 1080 gives "Native (1920x1080)" and a line break. The size is read when the
// page is built, so desktop_mode must be filled before, and a later change doesn't reach the
// label.
std::string NativeLabel() {
  std::ostringstream text;
  text << TranslateText("Native") << " (" << desktop_mode.width << "x" << desktop_mode.height << ")\n";
  return text.str();
}

void BuildModeGrid(gu::UIManager& mgr) {
  gu::BeginGrid(mgr, 0, "", "");
  gu::BeginRadioGroup(mgr, "fullscreen");
  AddTranslatedButton(mgr, "Windowed");
  AddTranslatedButton(mgr, "Fullscreen");
  gu::EndRadioGroup(mgr);
  gu::GridNextRow(mgr);
  gu::BeginRadioGroup(mgr, "video_mode");
  // The label arrives already translated and with the size in it, so it goes to the plain button
  // builder.
  gu::AddTextLabelButton(mgr, NativeLabel(), "", "");
  AddCustomSizeButton(mgr, {"video_mode_custom_outer", "video_mode_custom_inner", "video_mode_align",
                            "custom_res_x", "custom_res_y"});
  gu::EndRadioGroup(mgr);
  gu::GridNextRow(mgr);
  // The order carries the meaning: counted from 0, the display's framerate is state 0 and the
  // arbitrary one is 1.
  gu::BeginRadioGroup(mgr, "no_vsync");
  AddTranslatedButton(mgr, "Display's framerate");
  AddTranslatedButton(mgr, "Arbitrary framerate");
  gu::EndRadioGroup(mgr);
  gu::GridNextRow(mgr);
  gu::EndGrid(mgr);
}

// The buttons count from 0 in order, "None" 0 up to "Mirror right" 7, so the labels must keep the
// order of the stereo types. The line break in the middle doesn't end the group, and
// "Side-by-side" goes on with 5.
void BuildStereoGroup(gu::UIManager& mgr) {
  gu::BeginRadioGroup(mgr, "stereo_type");
  for (const char* text : {"None", "Anaglyph", "H stripes", "V stripes", "Checkerboard"})
    AddTranslatedButton(mgr, text);
  gu::FlexBreak(mgr);
  for (const char* text : {"Side-by-side", "Mirror left", "Mirror right"}) AddTranslatedButton(mgr, text);
  // Gives the next button its number explicitly instead of the one counting would yield. It must
  // stand directly before that button, which reads the value as it is built.
  mgr.style.ReplaceValue("state_pressed_value",
                         StrongPtr<gu::DataAbstract, true>(new gu::DataUncached<int>(kStereoPanoramic)));
  AddTranslatedButton(mgr, "Panoramic hack");
  gu::EndRadioGroup(mgr);
}

// Fills three cells, label, field and slider; the caller ends the row.
void AddNumberRow(gu::UIManager& mgr, const char* label, const char* field, const char* slider) {
  AddTranslatedLabel(mgr, label);
  gu::AddTextCtrl(mgr, "", field);
  gu::AddSlider(mgr, "", slider);
}

}  // namespace

void BuildDisplayPage(InterfaceHooks& gui) {
  gu::UIManager& mgr = gui.mUIManager;
  gu::BeginFlex(mgr, false, "", "");
  BuildModeGrid(mgr);
  gu::FlexBreak(mgr);
  AddTranslatedLabel(mgr, "Stereo", "header");
  gu::FlexBreak(mgr);
  BuildStereoGroup(mgr);
  gu::FlexBreak(mgr);
  gu::BeginSection(mgr, "proplist");
  gu::BeginGrid(mgr, 0, "", "");
  AddNumberRow(mgr, "Span ", "stereo_distance", "stereo_distance_slider");
  gu::GridNextRow(mgr);
  AddNumberRow(mgr, "Shift ", "stereo_shift", "stereo_shift_slider");
  gu::GridNextRow(mgr);
  // This setting lies outside "/display/", so MakeDefaultsSetters adds it to the page's Defaults
  // button separately.
  AddNumberRow(mgr, "Desaturate ", "desaturate_text", "desaturate_slider");
  gu::EndGrid(mgr);
  gu::EndSection(mgr);
  gu::FlexBreak(mgr);
  gu::BeginSection(mgr, "togglebutton");
  AddTranslatedButton(mgr, "Swap sides", "stereo_swap_eyes");
  gu::EndSection(mgr);
  gu::FlexBreak(mgr);
  AddTranslatedButton(mgr, "Defaults", "display_defaults_button");
  gu::EndFlex(mgr);
}
