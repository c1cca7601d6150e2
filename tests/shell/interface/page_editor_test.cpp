// The Editor and Editing Tips pages as the real constructor builds them: what each widget shows and
// edits, the equation box's mapping onto the coefficients and its cells' wheel, the radio groups, the
// spins' steps and the wheel over the spins and number fields, the file buttons through canned dialog
// answers, and the editor after an arena change.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "glhelper/gu/gu_box.h"
#include "glhelper/gu/gu_grid.h"
#include "glhelper/gu/gu_pager.h"
#include "glhelper/gu/gu_text.h"
#include "glhelper/window/glfw27.h"
#include "glhelper/window/inputstate.h"
#include "scripting/lua/corelua.h"
#include "tests/shell/interface/e2e_targets.h"
#include "tests/shell/interface/interface_fixture.h"
#include "tests/support/png_width.h"
#include "tests/support/scripted_file_picker.h"
#include "tests/ui/clicks.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace page_editor_test {

using Rows = std::vector<std::vector<std::string>>;

// The subtree below node, node first, in pre-order.
static void Collect(gu::UINode* node, std::vector<gu::UINode*>& nodes) {
  nodes.push_back(node);
  gu::UINode* first = node->GetFirstChild();
  for (gu::UINode* child = first; child; child = child->GetNext() == first ? nullptr : child->GetNext())
    Collect(child, nodes);
}

static std::vector<gu::UINode*> Subtree(gu::UINode* node) {
  std::vector<gu::UINode*> nodes;
  Collect(node, nodes);
  return nodes;
}

static gu::UINode* Child(gu::UINode* parent, int index) {
  gu::UINode* child = parent->GetFirstChild();
  for (int i = 0; i < index && child; ++i) child = child->GetNext();
  return child;
}

// The nearest box that holds the node: the first node of an enclosing overlay.
static gu::BoxNode* BoxOf(gu::UINode* node) {
  for (; node; node = node->GetParent())
    if (auto* box = dynamic_cast<gu::BoxNode*>(node->GetFirstChild())) return box;
  return nullptr;
}

// A left click on the box: press, then release over it.
static void Press(gu::BoxNode* box) {
  ASSERT_NE(box, nullptr);
  MouseState up, down;
  down.buttons = 1;
  box->OnMouse({1, 1}, gu::kMouseOver, down, up);
  box->OnMouse({1, 1}, gu::kMouseOver, up, down);
}

// Replaces the field's text as typed keys would.
static void Type(gu::TextNode* field, const std::string& text) {
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(field->editable);
  field->MoveCaret(0, gu::TextNode::kClearSelection);
  field->MoveCaret(static_cast<int>(field->text.Get().size()), gu::TextNode::kExtendSelection);
  field->DeleteSelection();
  for (char c : text) field->OnChar(c);
}

class PageEditorTest : public uitest::InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    // Every edit restarts the arena build: a small arena keeps that quick.
    visual_max_scene_stars.Set(2000);
    testsupport::FilePickerAnswers().clear();
    testsupport::FilePickerCalls().clear();
    WriteShippedStyle();
    Build();
    ASSERT_EQ(err.find("style"), std::string::npos) << err;
    for (gu::UINode* node : Subtree(gui->mUIManager.root.get())) {
      auto* pager = dynamic_cast<gu::PagerNode*>(node);
      if (pager && pager->selected.data.get() == gui->mSelectedPage.data.get()) notebook = pager;
    }
    ASSERT_NE(notebook, nullptr);
    editor = Child(notebook, 5);
    tips = Child(notebook, 6);
  }

  void TearDown() override {
    editor_game_mode.Set(0);
    editor_use_custom_res.ResetToDefault();
    editor_custom_res_x.ResetToDefault();
    editor_custom_res_y.ResetToDefault();
    game_arena.ResetToDefault();
    visual_max_scene_stars.ResetToDefault();
    InterfaceTest::TearDown();
  }

  std::vector<gu::TextNode*> Texts(gu::UINode* page) {
    std::vector<gu::TextNode*> texts;
    for (gu::UINode* node : Subtree(page))
      if (auto* text = dynamic_cast<gu::TextNode*>(node)) texts.push_back(text);
    return texts;
  }

  // The first text on the page that shows exactly this.
  gu::TextNode* Find(gu::UINode* page, const std::string& shown) {
    for (gu::TextNode* text : Texts(page))
      if (text->text.Get() == shown) return text;
    ADD_FAILURE() << "no text " << shown;
    return nullptr;
  }

  void Click(const std::string& label) {
    testsupport::CaptureStreams quiet;
    Press(BoxOf(Find(editor, label)));
  }

  // The equation box's cells row by row: labels as their text, fields as "c" and the coefficient bound.
  Rows EquationBox() {
    gu::UINode* grid = Find(editor, "dx");
    while (grid && !dynamic_cast<gu::GridNode*>(grid)) grid = grid->GetParent();
    Rows rows(1);
    if (!grid) return rows;
    std::map<const gu::DataAbstract*, int> coefficients;
    for (int i = 0; i < 30; ++i) coefficients[gui->mCoefficients[i].data.get()] = i;
    gu::UINode* first = grid->GetFirstChild();
    for (gu::UINode* cell = first; cell; cell = cell->GetNext() == first ? nullptr : cell->GetNext()) {
      if (dynamic_cast<gu::GridNextRowNode*>(cell)) {
        rows.emplace_back();
        continue;
      }
      gu::TextNode* text = Texts(cell).at(0);
      auto it = coefficients.find(text->text.data.get());
      rows.back().push_back(it == coefficients.end() ? text->text.Get() : "c" + std::to_string(it->second));
    }
    if (rows.back().empty()) rows.pop_back();
    return rows;
  }

  // The editor's text that shows the shared value.
  gu::TextNode* Bound(const gu::DataAbstract* value) {
    for (gu::TextNode* text : Texts(editor))
      if (text->text.data.get() == value) return text;
    ADD_FAILURE() << "no text shows the value";
    return nullptr;
  }

  gu::TextNode* Field(int coefficient) { return Bound(gui->mCoefficients[coefficient].data.get()); }

  gu::PagerNode* notebook = nullptr;
  gu::UINode* editor = nullptr;
  gu::UINode* tips = nullptr;
};

TEST_F(PageEditorTest, TheFirstRowAndTheControlsColumnShowTheirValues) {
  const std::map<const gu::DataAbstract*, std::string> bound = {
      {gui->mPerfText.data.get(), "=perf"},
      {param_brightness.data.get(), "=param_brightness"},
      {param_abf.data.get(), "=param_abf"},
      {gui->mParamDt.data.get(), "=param_dt"},
      {gui->mParamGentype.data.get(), "=param_gentype"},
      {gui->mParamSeed.data.get(), "=param_seed"},
      {editor_custom_res_x.data.get(), "=editor/custom_res_x"},
      {editor_custom_res_y.data.get(), "=editor/custom_res_y"},
  };
  std::vector<std::string> shown;
  for (gu::TextNode* text : Texts(editor)) {
    auto it = bound.find(text->text.data.get());
    shown.push_back(it == bound.end() ? text->text.Get() : it->second);
    if (shown.back() == "Choose Script") break;
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"=perf",
                                             " Exposure",
                                             "=param_brightness",
                                             " Attractor brightness",
                                             "=param_abf",
                                             "dt",
                                             "=param_dt",
                                             " type",
                                             "=param_gentype",
                                             "Auto resize",
                                             "Prev fractal",
                                             " seed",
                                             "=param_seed",
                                             "Next fractal",
                                             "Run game",
                                             "Pause game",
                                             "Hide game",
                                             "Save level as",
                                             "Load level",
                                             "Save image as",
                                             "Image size:",
                                             "Window",
                                             "Custom ",
                                             "=editor/custom_res_x",
                                             "x",
                                             "=editor/custom_res_y",
                                             "Choose Script"}));

  // The frame-rate text follows the per-frame update.
  gui->Update(0.01);
  EXPECT_EQ(Find(editor, gui->mPerfText.Get())->text.data.get(), gui->mPerfText.data.get());
  EXPECT_EQ(gui->mPerfText.Get().rfind("FPS: ", 0), 0u);

  // Each file and fractal button reaches its handler through the slot of the page's section.
  struct ButtonRow {
    const char* label;
    EventReceiverFuncBase<gu::GUIEvent&>* receiver;
  };
  for (const ButtonRow& row :
       {ButtonRow{"Auto resize", &gui->mOnAutoTransform}, ButtonRow{"Prev fractal", &gui->mOnPrevFractal},
        ButtonRow{"Next fractal", &gui->mOnNextFractal}, ButtonRow{"Save level as", &gui->mOnSaveLevelAs},
        ButtonRow{"Load level", &gui->mOnLoadLevel}, ButtonRow{"Save image as", &gui->mOnSaveImageAs},
        ButtonRow{"Choose Script", &gui->mOnChooseScript}}) {
    gu::BoxNode* box = BoxOf(Find(editor, row.label));
    ASSERT_NE(box, nullptr) << row.label;
    ASSERT_NE(box->on_click, nullptr) << row.label;
    EXPECT_TRUE(InRing(*box->on_click, *row.receiver)) << row.label;
  }
}

TEST_F(PageEditorTest, TheRadioGroupsChooseTheGameModeAndTheImageSize) {
  const char* modes[] = {"Run game", "Pause game", "Hide game"};
  for (int mode : {2, 0, 1}) {
    Click(modes[mode]);
    EXPECT_EQ(editor_game_mode.Get(), mode) << modes[mode];
    for (int other = 0; other < 3; ++other)
      EXPECT_EQ(BoxOf(Find(editor, modes[other]))->state.data.get(), editor_game_mode.data.get());
  }

  gu::BoxNode* window = BoxOf(Find(editor, "Window"));
  gu::BoxNode* custom = BoxOf(Find(editor, "Custom "));
  EXPECT_EQ(window->state.data.get(), editor_use_custom_res.data.get());
  EXPECT_EQ(custom->state.data.get(), editor_use_custom_res.data.get());
  Click("Custom ");
  EXPECT_EQ(editor_use_custom_res.Get(), 1);
  Click("Window");
  EXPECT_EQ(editor_use_custom_res.Get(), 0);

  // The size fields inside the custom choice are no radio buttons: pressing one leaves the choice, and
  // typing into it sets the size.
  int fields = 0;
  for (gu::TextNode* text : Texts(custom->GetParent())) {
    if (!text->editable) continue;
    ++fields;
    gu::BoxNode* field = BoxOf(text);
    EXPECT_NE(field->state.data.get(), editor_use_custom_res.data.get());
    EXPECT_EQ(field->button_mode.Get(), 0);
    Press(field);
    EXPECT_EQ(editor_use_custom_res.Get(), 0);
  }
  EXPECT_EQ(fields, 2);
  Type(Find(editor, std::to_string(editor_custom_res_x.Get())), "640");
  EXPECT_EQ(editor_custom_res_x.Get(), 640);
}

TEST_F(PageEditorTest, EveryEquationFieldEditsItsCoefficient) {
  const Rows expected = {
      {"", "dx", "dy", "dz"},     {"xx", "c0", "c10", "c20"}, {"xy", "c1", "c11", "c21"},
      {"xz", "c2", "c12", "c22"}, {"x", "c3", "c13", "c23"},  {"yy", "c4", "c14", "c24"},
      {"yz", "c5", "c15", "c25"}, {"y", "c6", "c16", "c26"},  {"zz", "c7", "c17", "c27"},
      {"z", "c8", "c18", "c28"},  {"1", "c9", "c19", "c29"},
  };
  EXPECT_EQ(EquationBox(), expected);

  // Row "x", column "dy".
  World& world = *GetWorld();
  testsupport::CaptureStreams capture;
  Type(Field(13), "-2.5");
  EXPECT_EQ(gui->mCoefficients[13].Get(), -2.5);
  EXPECT_EQ(world.arena.params.coefficients[13], -2.5);
  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(world.arena.params.coefficients[i], gui->mCoefficients[i].Get()) << i;
  EXPECT_NE(capture.Out().find(":SetAchievement) used_the_editor\n"), std::string::npos);
}

// The help text promises it: a turn of the mouse wheel over an equation cell changes its number, one
// notch up raising it, one notch down lowering it again.
TEST_F(PageEditorTest, TheWheelOverAnEquationCellChangesItsNumber) {
  uitest::E2eScreen screen(1000, 600);
  gui->mSelectedPage.Set(5);
  uitest::RunFrames(1);
  for (int coefficient : {0, 13, 29}) {
    SCOPED_TRACE(coefficient);
    gui->mCoefficients[coefficient].Set(2.0);
    uitest::RunFrames(1);
    math3::Vec2<int> at;
    ASSERT_TRUE(uitest::LocateNode(gui->mUIManager, Field(coefficient), &at));
    glfw27::OnCursorPos(glfw27::Window(), at.x, at.y);
    uitest::RunFrames(1);
    glfw27::OnScroll(glfw27::Window(), 0, 1);
    uitest::RunFrames(1);
    const double raised = gui->mCoefficients[coefficient].Get();
    EXPECT_GT(raised, 2.0);
    EXPECT_EQ(GetWorld()->arena.params.coefficients[coefficient], raised);
    glfw27::OnScroll(glfw27::Window(), 0, -1);
    uitest::RunFrames(1);
    EXPECT_LT(gui->mCoefficients[coefficient].Get(), raised);
  }
}

// The increment box of the spin showing the value: the spin's number is followed by a spacer and the
// column of its increment and decrement boxes.
static gu::BoxNode* IncrementBox(gu::TextNode* spin_text) {
  gu::UINode* column = BoxOf(spin_text)->GetParent()->GetParent()->GetNext()->GetNext();
  return dynamic_cast<gu::BoxNode*>(column->GetFirstChild()->GetFirstChild()->GetFirstChild());
}

TEST_F(PageEditorTest, TheSpinsStepAsTheStyleSays) {
  gu::StyleManager& style = gui->mUIManager.style;
  World& world = *GetWorld();
  struct SpinRow {
    const char* section;
    gu::DataAbstract* value;
    std::function<double()> world_value;
  };
  testsupport::CaptureStreams quiet;
  gui->mParamDt.Set(0.5);
  gui->mParamGentype.Set(1);
  const SpinRow rows[] = {
      {"param_dt", gui->mParamDt.data.get(), [&] { return world.arena.params.step_length; }},
      {"param_gentype", gui->mParamGentype.data.get(),
       [&] { return static_cast<double>(world.arena.params.normalized_steps); }},
      {"param_abf", param_abf.data.get(), [] { return param_abf.Get(); }},
      {"param_brightness", param_brightness.data.get(), [] { return param_brightness.Get(); }},
  };
  for (const SpinRow& row : rows) {
    const std::string path = std::string(row.section) + "/spin_ctrl/";
    const double increment = std::stod(style.GetValueAtPath(path + "increment")->ToString());
    const double multiplier = std::stod(style.GetValueAtPath(path + "multiplier")->ToString());
    const double before = row.world_value();
    Press(IncrementBox(Bound(row.value)));
    EXPECT_NEAR(row.world_value(), (before + increment) * multiplier, 1e-9) << row.section;
    EXPECT_NE(row.world_value(), before) << row.section;
  }
  EXPECT_EQ(world.arena.params.normalized_steps, 2);
}

// The help text says numbers adjust with the wheel: over a spin's number a notch steps it as its
// buttons do, over the seed and the image size a notch adds or takes one.
TEST_F(PageEditorTest, TheWheelStepsTheSpinsAndTheNumberFields) {
  uitest::E2eScreen screen(1000, 600);
  gu::StyleManager& style = gui->mUIManager.style;
  gui->mSelectedPage.Set(5);
  editor_use_custom_res.Set(1);
  {
    testsupport::CaptureStreams quiet;
    gui->mParamDt.Set(0.5);
    gui->mParamGentype.Set(1);
    gui->mParamSeed.Set(7);
    uitest::RunFrames(1);
  }
  struct Field {
    const char* section;  // the spin's; none for a text field
    gu::DataAbstract* value;
  };
  const Field fields[] = {
      {"param_dt", gui->mParamDt.data.get()},    {"param_gentype", gui->mParamGentype.data.get()},
      {"param_abf", param_abf.data.get()},       {"param_brightness", param_brightness.data.get()},
      {nullptr, gui->mParamSeed.data.get()},     {nullptr, editor_custom_res_x.data.get()},
      {nullptr, editor_custom_res_y.data.get()},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.section ? f.section : f.value->ToString());
    double increment = 1, multiplier = 1;
    if (f.section) {
      const std::string path = std::string(f.section) + "/spin_ctrl/";
      increment = std::stod(style.GetValueAtPath(path + "increment")->ToString());
      multiplier = std::stod(style.GetValueAtPath(path + "multiplier")->ToString());
    }
    const double before = std::stod(f.value->ToString());
    math3::Vec2<int> at;
    ASSERT_TRUE(uitest::LocateNode(gui->mUIManager, Bound(f.value), &at));
    double up = 0, down = 0;
    {
      testsupport::CaptureStreams quiet;
      uitest::WheelAt(at, 1);
      up = std::stod(f.value->ToString());
      uitest::WheelAt(at, -1);
      down = std::stod(f.value->ToString());
    }
    EXPECT_NEAR(up, (before + increment) * multiplier, 1e-6);
    EXPECT_NEAR(down, before, 1e-6);
  }
}

TEST_F(PageEditorTest, TheTipsPageShowsTheLinesWithTheLevelsFolder) {
  std::vector<std::string> shown;
  for (gu::TextNode* text : Texts(tips)) shown.push_back(text->text.Get());
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "Editing tips",
                       "* Check 'Hide game' to hide all game objects",
                       "* Enter a number into 'seed' then press 'next' or 'prev'",
                       "     it'll try 'seeds' until it finds one that grows into something",
                       "* Save level to bin/data/levels/ folder to add it to game",
                       "* Save image saves both view and settings (as .veltrane.txt file)",
                       "* You can tweak table parameters and dt to change appearance",
                       "* Don't panic! I can't tweak it other than by trial-and-error either :-)",
                       "* To tweak, use scrollwheel or right-click and drag in circles around",
                       "* Each text box has individual undo store",
                       "     Select a text box, then press ctrl-z or ctrl-y",
                       "     (sorry, no global undo and redo yet)",
                       "* You can disable background in Visuals",
                       "     (and also tweak gamma correction etc)",
                   }));
  const std::vector<gu::TextNode*> editor_texts = Texts(editor);
  EXPECT_EQ(editor_texts.back()->text.Get(), "For more information, see tutorial video.");
}

// Chosen paths are the canned answers of the test programs' file dialog.
static void Answer(const std::vector<std::string>& paths) {
  testsupport::FilePickerAnswers().push_back({paths});
}

using testsupport::PngWidth;

// What the level's script set, if it ran.
static std::string SavedScript() {
  testsupport::CaptureStreams quiet;
  GetCoreLua()->DoString("function probe() return saved_script end", "probe");
  std::string ran;
  GetCoreLua()->CallGlobal("probe") >> ran;
  return ran;
}

TEST_F(PageEditorTest, TheFileButtonsSaveALevelThatLoadsBackAndAnImageWithItsSettings) {
  testsupport::TempDir dir;
  const std::string script = dir.Write("mine.lua", "saved_script = 'mine'\n");
  World& world = *GetWorld();
  Answer({script});
  Click("Choose Script");
  EXPECT_EQ(world.script_file, script);
  EXPECT_EQ(SavedScript(), "mine");
  {
    testsupport::CaptureStreams quiet;
    Type(Field(13), "-2.5");
    Type(Field(29), "0.125");
    Press(IncrementBox(Bound(gui->mParamDt.data.get())));
  }
  const GeneratorParams saved = world.arena.params;
  ASSERT_EQ(saved.coefficients[13], -2.5);

  Answer({dir.File("mine")});
  Click("Save level as");
  ASSERT_TRUE(std::filesystem::exists(dir.File("mine.txt")));

  world.arena.params.SetDefaults();
  world.script_file.clear();
  {
    testsupport::CaptureStreams quiet;
    gui->UpdateParamsView();
    GetCoreLua()->DoString("saved_script = nil", "reset");
  }
  Answer({dir.File("mine.txt")});
  Click("Load level");
  EXPECT_EQ(world.script_file, script);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(world.arena.params.coefficients[i], saved.coefficients[i]) << i;
    EXPECT_EQ(gui->mCoefficients[i].Get(), saved.coefficients[i]) << i;
  }
  EXPECT_EQ(world.arena.params.step_length, saved.step_length);
  EXPECT_EQ(gui->mParamDt.Get(), saved.step_length);
  EXPECT_EQ(world.arena.params.normalized_steps, saved.normalized_steps);
  // The saved level names the script outside the data folder, as a shared level could: it stays unrun
  // until the player chooses it again.
  EXPECT_EQ(SavedScript(), "");

  // A small custom size, typed into the fields of the custom choice.
  Click("Custom ");
  Type(Bound(editor_custom_res_x.data.get()), "32");
  Type(Bound(editor_custom_res_y.data.get()), "24");
  Answer({dir.File("shot")});
  Click("Save image as");
  EXPECT_EQ(PngWidth(dir.File("shot.png")), 32u);
  EXPECT_TRUE(std::filesystem::exists(dir.File("shot.png.veltrane.txt")));

  const std::vector<std::string> titles = {"Choose script", "Save level as", "Load level",
                                           "Save PNG image as"};
  std::vector<std::string> asked;
  for (const testsupport::FilePickerCall& call : testsupport::FilePickerCalls()) asked.push_back(call.title);
  EXPECT_EQ(asked, titles);
}

TEST_F(PageEditorTest, AChosenScriptIsNamedInTheDataFolderOnlyWhenItLiesThere) {
  testsupport::TempDir root;
  const std::string data_folder = root.File("data");
  struct Case {
    std::string folder;  // the data folder as registered
    std::string chosen;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {data_folder, data_folder + "/levels/a.lua", "$$data/levels/a.lua"},
      {data_folder, root.File("data2/a.lua"), root.File("data2/a.lua")},
      {data_folder, root.File("dat"), root.File("dat")},
      {data_folder, data_folder + "//levels/./b.lua", "$$data/levels/b.lua"},
      {data_folder, data_folder + "/../data2/a.lua", data_folder + "/../data2/a.lua"},
      {data_folder + "/", data_folder + "/c.lua", "$$data/c.lua"},
      {data_folder, "levels/a.lua", "levels/a.lua"},
  };
  World& world = *GetWorld();
  for (const Case& c : cases) {
    GetVFS()->SetFolder("data", c.folder);
    Answer({c.chosen});
    Click("Choose Script");
    EXPECT_EQ(world.script_file, c.stored) << c.chosen;
  }
  GetVFS()->SetFolder("data", data.Path());
}

// The level chooser refreshes the editor as soon as the arena changes, while the world still holds the
// old level; entering the new level must refresh it again, or the next edit would write the old level's
// coefficients into the new one.
TEST_F(PageEditorTest, AfterAnArenaChangeTheEditorShowsTheEnteredLevel) {
  testsupport::CaptureStreams quiet;
  WorldHolder* holder = GlobWorldHolder();
  World& world = *GetWorld();
  holder->ForceReenterLevel();
  holder->ApplyLevelChange();
  const GeneratorParams first = world.arena.params;
  game_arena.Set(1);
  holder->ApplyLevelChange();
  const GeneratorParams second = world.arena.params;
  ASSERT_NE(second.coefficients[0], first.coefficients[0]);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(gui->mCoefficients[i].Get(), second.coefficients[i]) << i;
  EXPECT_EQ(gui->mParamDt.Get(), second.step_length);

  // An edit changes that one coefficient of the entered level.
  Type(Field(13), "-2.5");
  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(world.arena.params.coefficients[i], i == 13 ? -2.5 : second.coefficients[i]) << i;
}

}  // namespace page_editor_test
