// The Controls page: how mouse and game controller steer, the bindings editor of the 17 actions, and the
// page's Defaults button.
#include <initializer_list>
#include <string>
#include <utility>

#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_composites.h"
#include "ui/interfacehooks.h"
#include "ui/page_widgets.h"
#include "ui/pages.h"

namespace {

// One line of the bindings grid: the action's label and its word in the section names.
struct BindingRow {
  const char* label;
  const char* action;
};

// Row order of the grid; the sections are the action followed by "_key" and "_ctrl".
constexpr BindingRow kBindingRows[] = {
    {"Turn left", "turn_left"},
    {"Turn right", "turn_right"},
    {"Turn up", "turn_up"},
    {"Turn down", "turn_down"},
    {"Roll left", "roll_left"},
    {"Roll right", "roll_right"},
    {"Throttle up", "accelerate"},
    {"Throttle down", "decelerate"},
    {"Shoot", "shoot"},
    {"Zoom", "zoom"},
    {"Hide HUD", "hide_HUD"},
    {"Hide radar", "hide_radar"},
    {"Prev song", "prev_song"},
    {"Next song", "next_song"},
    {"Restart song", "restart_song"},
    {"Pause music", "pause_music"},
    {"Pause", "pause"},
};

// A number shown twice: a text field and a slider on one setting.
void ControlsNumberRow(gu::UIManager& mgr, const char* label, const std::string& name) {
  AddTranslatedLabel(mgr, label);
  gu::AddTextCtrl(mgr, "", name + "_text");
  gu::AddSlider(mgr, "", name + "_slider");
}

void Toggles(gu::UIManager& mgr, std::initializer_list<std::pair<const char*, const char*>> buttons) {
  gu::BeginSection(mgr, "togglebutton");
  for (const auto& [text, section] : buttons) AddTranslatedButton(mgr, text, section);
  gu::EndSection(mgr);
}

void BindingsGrid(gu::UIManager& mgr) {
  gu::BeginScrollBox(mgr, "controls_binding_scroll_box");
  gu::BeginGrid(mgr, 3, "", "");
  AddTranslatedLabel(mgr, "Action");
  AddTranslatedLabel(mgr, "Keyboard");
  AddTranslatedLabel(mgr, "Game controller");
  for (const BindingRow& row : kBindingRows) {
    AddTranslatedLabel(mgr, row.label);
    gu::AddKeyBindingCtrl(mgr, "", std::string(row.action) + "_key");
    gu::AddGameControllerBindingCtrl(mgr, "", std::string(row.action) + "_ctrl");
  }
  gu::EndGrid(mgr);
  gu::EndScrollBox(mgr);
}

}  // namespace

void BuildControlsPage(InterfaceHooks& gui) {
  gu::UIManager& mgr = gui.mUIManager;
  gu::BeginFlex(mgr, false, "", "");
  AddTranslatedLabel(mgr, "Mouse, Joystick, Gamepad", "header");
  gu::FlexBreak(mgr);

  AddTranslatedLabel(mgr, "Mode ");
  gu::BeginRadioGroup(mgr, "mouse_mode");
  AddTranslatedButton(mgr, "Flight simulator", "");
  AddTranslatedButton(mgr, "Traditional shooter", "");
  gu::EndRadioGroup(mgr);
  gu::FlexBreak(mgr);

  ControlsNumberRow(mgr, "Turn speed ", "mouse_speed");
  gu::GridNextRow(mgr);
  ControlsNumberRow(mgr, "Roll speed ", "roll_speed");
  gu::GridNextRow(mgr);
  ControlsNumberRow(mgr, "Dead zone (stick) ", "dead_zone");
  gu::FlexBreak(mgr);

  Toggles(mgr, {{"Reverse X", "mouse_reverse_x"},
                {"Reverse Y", "mouse_reverse_y"},
                {"Incremental throttle", "controller_accelerate_relative"}});
  gu::FlexBreak(mgr);

  AddTranslatedLabel(mgr, "Bindings editor", "header");
  gu::FlexBreak(mgr);
  BindingsGrid(mgr);
  gu::FlexBreak(mgr);

  Toggles(mgr, {{"Pause on alt tab", "pause_on_alt_tab"}});
  gu::FlexBreak(mgr);

  AddTranslatedButton(mgr, "Defaults", "input_defaults_button");
  gu::EndFlex(mgr);
}
