// The Visuals page: object limits, view and colour numbers, the effect and background switches, and the
// Defaults button of the visual settings.
#include <initializer_list>

#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_composites.h"
#include "ui/interfacehooks.h"
#include "ui/page_widgets.h"
#include "ui/pages.h"

namespace {

// A label, then a text field and a slider over one setting.
struct VisualsNumberRow {
  const char* label;
  const char* field;
  const char* slider;
};

// A toggle button in its own section.
struct Switch {
  const char* text;
  const char* section;
};

// Rows in a line of the page, with a row break between them.
void AddNumberRows(gu::UIManager& mgr, std::initializer_list<VisualsNumberRow> rows) {
  bool first = true;
  for (const VisualsNumberRow& row : rows) {
    if (!first) gu::GridNextRow(mgr);
    first = false;
    AddTranslatedLabel(mgr, row.label);
    gu::AddTextCtrl(mgr, "", row.field);
    gu::AddSlider(mgr, "", row.slider);
  }
}

void AddSwitches(gu::UIManager& mgr, std::initializer_list<Switch> switches) {
  gu::BeginSection(mgr, "togglebutton");
  for (const Switch& s : switches) AddTranslatedButton(mgr, s.text, s.section);
  gu::EndSection(mgr);
}

}  // namespace

void BuildVisualsPage(InterfaceHooks& gui) {
  gu::UIManager& mgr = gui.mUIManager;
  gu::BeginFlex(mgr, false, "", "");
  AddTranslatedLabel(mgr, "Hint: sliders are not the limits!", "header");
  gu::FlexBreak(mgr);
  gu::BeginSection(mgr, "proplist");
  AddNumberRows(mgr, {
                         {"Max. objects", "max_game_objects", "max_game_objects_slider"},
                         {"Max. HUD items ", "max_HUD_objects", "max_HUD_objects_slider"},
                         {"Field of view", "horizontal_FOV_text", "horizontal_FOV_slider"},
                         {"Gamma", "gamma_text", "gamma_slider"},
                         {"Exposure", "global_brightness_text", "global_brightness_slider"},
                         {"Desaturate", "desaturate_text", "desaturate_slider"},
                     });
  gu::EndSection(mgr);
  gu::FlexBreak(mgr);
  AddSwitches(mgr, {{"Softer tonemapping", "tonemap_method"},
                    {"Workaround for Radeon 1950", "force_radeon_1950_workaround"}});
  gu::FlexBreak(mgr);
  // The same in every language.
  gu::AddTextLabel(mgr, "Effects", "", "header");
  gu::FlexBreak(mgr);
  AddSwitches(mgr, {{"Fancy explosions", "fancy_explosions"},
                    {"Fancy death effects", "fancy_death_effects"},
                    {"Voxels", "draw_grid"},
                    {"Geometry shader", "geometry_shader_enabled"}});
  gu::FlexBreak(mgr);
  AddTranslatedLabel(mgr, "Backgrounds", "header");
  gu::FlexBreak(mgr);
  AddSwitches(
      mgr, {{"Static Nebula", "draw_nebulabrot_background"}, {"Dynamic Reactor", "draw_acid1_background"}});
  gu::FlexBreak(mgr);
  AddNumberRows(mgr,
                {
                    {"Background brightness", "background_brightness_text", "background_brightness_slider"},
                    {"Dynamic Reactor delay", "acid_frameskip_text", "acid_frameskip_slider"},
                });
  gu::FlexBreak(mgr);
  AddTranslatedButton(mgr, "Defaults", "visual_defaults_button");
  gu::EndFlex(mgr);
}
