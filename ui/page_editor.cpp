// The Editor page (the arena editor: exposure, generator step, type, seed, the 30 coefficients, the game
// mode, level and image files, the level script) and the Editing Tips page.
#include <string>

#include "glhelper/config/translation.h"
#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_composites.h"
#include "ui/editing_tips.h"
#include "ui/interface.h"
#include "ui/interfacehooks.h"
#include "ui/page_widgets.h"
#include "ui/pages.h"

namespace {

using GUIEventReceiver = EventReceiverFuncBase<gu::GUIEvent&>;

// The joined text goes to TranslateText as one string, so a changed word here needs the same
// change in the translations.
const char* const kEditorHint =
    "Enter any number into 'seed' field and press 'Next fractal' several times to make a fractal.\n"
    "Adjust dt and numbers in table to modify the fractal (tune by feel).\n"
    "You can adjust numbers with scroll wheel or by right-mouse-button dragging circularly.\n"
    "Hold alt for coarse tuning, shift for fine tuning, ctrl for proportional.\n"
    "Use 'hide game' button to hide all game objects.\n"
    "Note the save and load buttons. Set image size and use 'save image as'\n"
    "For more information, see tutorial video.";

// The letters of the equation box's row labels and column headers.
const char kLetters[] = "xyz1";

// Shows the text as given, for symbols such as "dt" and the monomials.
void EditorLabel(gu::UIManager& mgr, const std::string& text, const std::string& section = "") {
  gu::AddTextLabel(mgr, text, "", section);
}

// The button's event is connected first, so the button finds its slot when it is built.
void EditorButton(gu::UIManager& mgr, GUIEventReceiver& receiver, const std::string& section,
                  const char* text) {
  // The path starts at the section current now, which must therefore be the one the button is
  // built in.
  ConnectWidgetEvent(mgr, receiver, section + "/on_click");
  AddTranslatedButton(mgr, text, section);
}

void BuildFirstRow(gu::UIManager& mgr) {
  gu::BeginAlign(mgr, "", "perf_align");
  // The text is left empty because a text bound in "perf" takes its place.
  EditorLabel(mgr, "", "perf");
  gu::EndAlign(mgr);
  AddTranslatedLabel(mgr, " Exposure");
  gu::AddSpinCtrl(mgr, "", "param_brightness");
  AddTranslatedLabel(mgr, " Attractor brightness");
  gu::AddSpinCtrl(mgr, "", "param_abf");
}

// One cell of the page's grid. The flex inside it lets the lines break without ending the grid's
// row.
void BuildControlsColumn(InterfaceHooks& gui) {
  gu::UIManager& mgr = gui.mUIManager;
  gu::BeginFlex(mgr, false, "", "");
  EditorLabel(mgr, "dt");
  gu::AddSpinCtrl(mgr, "", "param_dt");
  EditorLabel(mgr, " type");
  gu::AddSpinCtrl(mgr, "", "param_gentype");
  EditorButton(mgr, gui.mOnAutoTransform, "auto_transform_button", "Auto resize");

  gu::FlexBreak(mgr);
  EditorButton(mgr, gui.mOnPrevFractal, "prev_fractal_button", "Prev fractal");
  EditorLabel(mgr, " seed");
  gu::AddTextCtrl(mgr, "", "param_seed");
  EditorButton(mgr, gui.mOnNextFractal, "next_fractal_button", "Next fractal");

  gu::FlexBreak(mgr);
  gu::BeginRadioGroup(mgr, "editor_game_mode");
  for (const char* text : {"Run game", "Pause game", "Hide game"}) AddTranslatedButton(mgr, text);
  gu::EndRadioGroup(mgr);

  gu::FlexBreak(mgr);
  EditorButton(mgr, gui.mOnSaveLevelAs, "save_level_as_button", "Save level as");
  EditorButton(mgr, gui.mOnLoadLevel, "load_level_button", "Load level");
  EditorButton(mgr, gui.mOnSaveImageAs, "save_image_as_button", "Save image as");

  gu::FlexBreak(mgr);
  AddTranslatedLabel(mgr, "Image size:");
  gu::BeginRadioGroup(mgr, "save_image_as_custom_res");
  AddTranslatedButton(mgr, "Window");
  // The second choice of the group: its two fields hold the width and height, while "Window"
  // before it needs none.
  AddCustomSizeButton(mgr, {"image_size_custom_outer", "image_size_custom_inner", "image_size_custom_align",
                            "save_image_as_custom_res_x", "save_image_as_custom_res_y"});
  gu::EndRadioGroup(mgr);

  gu::FlexBreak(mgr);
  EditorButton(mgr, gui.mOnChooseScript, "choose_script_button", "Choose Script");
  gu::EndFlex(mgr);
}

// Rows of monomials of degree up to two in x, y and z ("xx" ... "1"), columns "dx", "dy", "dz"; the field
// in row n and column c edits coefficient 10 c + n.
void BuildEquationBox(InterfaceHooks& gui) {
  gu::UIManager& mgr = gui.mUIManager;
  gu::BeginSection(mgr, "equation_box");
  gu::BeginGrid(mgr, 0, "", "");
  // An empty corner cell above the row labels, so that "dx", "dy" and "dz" stand over their
  // fields.
  EditorLabel(mgr, "");
  for (int c = 0; c < 3; ++c) EditorLabel(mgr, std::string("d") + kLetters[c], "top_row");
  gu::GridNextRow(mgr);
  // Counts rows through both loops and isn't reset when a moves on.
  size_t n = 0;
  for (int a = 0; a < 4; ++a) {
    // Starting b at a takes each pair of letters once, so "xy" appears and "yx" doesn't. That
    // gives 4 + 3 + 2 + 1 = 10 rows: xx, xy, xz, x, yy, yz, y, zz, z, 1. With three columns they
    // cover the 30 coefficients exactly.
    for (int b = a; b < 4; ++b, ++n) {
      std::string row(1, kLetters[a]);
      // The "1" is dropped as a second factor, so a = 0 with b = 3 reads "x". The last row, with
      // both at 3, keeps its first letter and reads "1".
      if (b != 3) row += kLetters[b];
      EditorLabel(mgr, row);
      for (size_t c = 0; c < 3; ++c) {
        // The field has no section of its own, so its value is put into the current section just
        // before it is built. In row "yz" n is 5, and the "dy" column, c = 1, edits coefficient
        // 15.
        mgr.style.InsertValue("value", gui.mCoefficients[10 * c + n].GetData());
        gu::AddTextCtrl(mgr, "", "");
      }
      gu::GridNextRow(mgr);
    }
  }
  gu::EndGrid(mgr);
  gu::EndSection(mgr);
}

void BuildEditorPage(InterfaceHooks& gui) {
  gu::UIManager& mgr = gui.mUIManager;
  gu::BeginAlign(mgr, "", "controls_box_inner_align");
  gu::BeginSection(mgr, "old_controls");
  gu::BeginFlex(mgr, false, "", "");
  BuildFirstRow(mgr);
  gu::FlexBreak(mgr);
  // One row of three cells, the controls, a spacer and the equation box, so no row break is
  // needed.
  gu::BeginGrid(mgr, 0, "", "");
  BuildControlsColumn(gui);
  gu::AddSpacer(mgr, "", "equation_box_right_spacer");
  BuildEquationBox(gui);
  gu::EndGrid(mgr);
  gu::FlexBreak(mgr);
  gu::AddSpacer(mgr, "", "vexpand_spacer");
  gu::FlexBreak(mgr);
  gu::AddFlowingText(mgr, TranslateText(kEditorHint), "", "");
  gu::EndFlex(mgr);
  gu::EndSection(mgr);
  gu::EndAlign(mgr);
}

// Second of the two pages added here; it needs no receivers, only the manager.
void BuildEditingTipsPage(gu::UIManager& mgr) {
  gu::BeginFlex(mgr, false, "", "");
  AddTranslatedLabel(mgr, "Editing tips", "header");
  gu::FlexBreak(mgr);
  // The path is filled in after translation, so the text is looked up with its placeholder still
  // in it.
  gu::AddFlowingText(mgr, ExpandPlaceholders(TranslateText(kEditingTips), {"bin/data/levels/"}), "", "");
  gu::EndFlex(mgr);
}

}  // namespace

// Must be called while the notebook's pager is open. It adds two pages, the editor first, as the
// button column lists them.
void BuildEditorPages(InterfaceHooks& gui) {
  BuildEditorPage(gui);
  BuildEditingTipsPage(gui.mUIManager);
}
