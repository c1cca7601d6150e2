// The Editor page as a player uses it: clicks reach the page, a coefficient is typed and a spin stepped,
// the level is saved through the GTK dialog answered with xdotool; after a fresh start the same dialog
// loads it back and the page shows the same values.
#include <GL/glew.h>
// After GLEW.
#include <GLFW/glfw3.h>
#include <glib.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "glhelper/gu/gu_box.h"
#include "glhelper/gu/gu_text.h"
#include "glhelper/window/glfw27.h"
#include "shell/filepicker.h"
#include "tests/shell/interface/interface_fixture.h"
#include "tests/support/dialog_answer.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/clicks.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace page_editor_gtk_test {

using testsupport::Player;

// Types the name into the dialog of that title and accepts it.
static std::string TypeName(const std::string& title, const std::string& name) {
  return testsupport::AnswerDialog(title, "xdotool type --delay 30 '" + name + "' && xdotool key Return");
}

// The text of the editor that shows the shared value.
static gu::TextNode* ShowingValue(gu::UIManager& manager, const gu::DataAbstract* value) {
  gu::UINode* root = manager.root.get();
  gu::UINode* node = root;
  do {
    auto* text = dynamic_cast<gu::TextNode*>(node);
    if (text && text->text.data.get() == value) return text;
    node = node->NextPreOrder();
  } while (node && node != root);
  return nullptr;
}

class PageEditorGtkTest : public uitest::InterfaceTest {
 protected:
  static void SetUpTestSuite() {
    testsupport::StartDialogDesktop();
    InterfaceTest::SetUpTestSuite();
  }

  void SetUp() override {
    InterfaceTest::SetUp();
    WriteShippedStyle();
    watchdog = std::make_unique<testsupport::DialogWatchdog>(120);
  }

  void TearDown() override {
    watchdog.reset();
    InterfaceTest::TearDown();
  }

  // A start of the interface on the level of the first arena, with the menu's Editor page shown.
  void StartOnTheEditorPage() {
    GlobWorldHolder()->ForceReenterLevel();
    Build();
    testsupport::CaptureStreams quiet;
    ASSERT_TRUE(uitest::ClickLabel(gui->mUIManager, "Editor"));
    ASSERT_EQ(gui->mSelectedPage.Get(), 5);
  }

  // Clicks the node's centre; false when the node does not receive the mouse.
  bool ClickNode(gu::UINode* node) {
    math3::Vec2<int> centre;
    if (!node || !uitest::LocateNode(gui->mUIManager, node, &centre)) return false;
    uitest::ClickAt(centre);
    return true;
  }

  // Opens the file dialog with the button and answers it with a file name in the folder where the
  // dialog opens, as a player would; a short name leaves the chooser's completion of folders no time
  // to interfere on a loaded machine.
  void AnswerDialog(const std::string& button, const std::string& title, const std::string& name) {
    Player player(TypeName(title, name));
    testsupport::CaptureStreams capture;
    ASSERT_TRUE(uitest::ClickLabel(gui->mUIManager, button));
    const std::string log = capture.Out();
    ASSERT_EQ(player.Wait(), 0) << player.Output() << log;
    ASSERT_NE(log.find(":FilePickerDialog) directory:" + last_file_folder + "\n"), std::string::npos) << log;
  }

  std::unique_ptr<testsupport::DialogWatchdog> watchdog;
};

TEST_F(PageEditorGtkTest, ALevelEditedAndSavedLoadsBackAfterAFreshStart) {
  StartOnTheEditorPage();
  gu::UIManager& manager = gui->mUIManager;
  World& world = *GetWorld();
  testsupport::TempDir dir;

  // Coefficient 4: row "yy", column "dx". The click puts the caret in the field.
  const double original = world.arena.params.coefficients[4];
  gu::TextNode* field = ShowingValue(manager, gui->mCoefficients[4].data.get());
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(field->text.Get(), gu::ToString<double>(original));
  ASSERT_TRUE(ClickNode(field));
  ASSERT_TRUE(field->IsFocused());
  {
    testsupport::CaptureStreams quiet;
    uitest::PressKey(glfw27::kKeyEnd);
    for (size_t i = field->text.Get().size(); i > 0; --i) uitest::PressKey(glfw27::kKeyBackspace);
    uitest::TypeText("-2.75");
  }
  EXPECT_EQ(world.arena.params.coefficients[4], -2.75);

  // The dt spin's increment box: beside the number, above the decrement box.
  const double dt = world.arena.params.step_length;
  gu::UINode* spin_text = ShowingValue(manager, gui->mParamDt.data.get());
  ASSERT_NE(spin_text, nullptr);
  gu::UINode* column = spin_text->GetParent()->GetParent()->GetParent()->GetNext()->GetNext();
  {
    testsupport::CaptureStreams quiet;
    ASSERT_TRUE(ClickNode(column->GetFirstChild()));
  }
  EXPECT_NE(world.arena.params.step_length, dt);
  const GeneratorParams saved = world.arena.params;
  const std::string script = world.script_file;

  last_file_folder = dir.Path();
  AnswerDialog("Save level as", "Save level as", "edited");
  ASSERT_TRUE(Read(dir.File("edited.txt")).find("generator_params=") != std::string::npos);

  // A fresh start enters the first arena from its file again, then loads the saved level.
  {
    testsupport::CaptureStreams quiet;
    gui.reset();
  }
  StartOnTheEditorPage();
  ASSERT_EQ(world.arena.params.coefficients[4], original);
  AnswerDialog("Load level", "Load level", "edited.txt");
  EXPECT_EQ(last_file_folder, dir.Path());
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(world.arena.params.coefficients[i], saved.coefficients[i]) << i;
    EXPECT_EQ(ShowingValue(gui->mUIManager, gui->mCoefficients[i].data.get())->text.Get(),
              gu::ToString<double>(saved.coefficients[i]))
        << i;
  }
  EXPECT_EQ(world.arena.params.step_length, saved.step_length);
  EXPECT_EQ(ShowingValue(gui->mUIManager, gui->mParamDt.data.get())->text.Get(),
            gu::ToString<double>(saved.step_length));
  EXPECT_EQ(ShowingValue(gui->mUIManager, gui->mCoefficients[4].data.get())->text.Get(), "-2.75");
  EXPECT_EQ(world.script_file, script);
}

}  // namespace page_editor_gtk_test
