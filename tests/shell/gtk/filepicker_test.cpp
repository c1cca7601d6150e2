// The GTK file dialog end to end under the test display: a handler opens it, xdotool answers it as a
// player would, and the game's events keep running in its loop while no frame is made.
#include "shell/filepicker.h"

#include <GL/glew.h>
// After GLEW.
#include <GLFW/glfw3.h>
#include <glib.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "settings/settings.h"
#include "tests/shell/gutest_fixture.h"
#include "tests/support/dialog_answer.h"
#include "utils/listnode.h"

namespace {

using Files = std::vector<std::string>;

using testsupport::AnswerDialog;
using testsupport::Player;

// Counts the frames the main loop would make: its update and draw events.
struct FrameCounter {
  void OnFrame(ContextWrapper*) { ++frames; }
  int frames = 0;
  EventReceiverFunc<FrameCounter, ContextWrapper*, &FrameCounter::OnFrame> update{this};
  EventReceiverFunc<FrameCounter, ContextWrapper*, &FrameCounter::OnFrame> draw{this};
};

class FilePickerDialogTest : public shelltest::GUTestFixture {
 protected:
  static void SetUpTestSuite() {
    testsupport::StartDialogDesktop();
    GUTestFixture::SetUpTestSuite();
  }

  void SetUp() override {
    GUTestFixture::SetUp();
    ContextWrapper* context = GetContextWrapper();
    context->update_event.Connect(counter.update);
    context->draw_screen_event.Connect(counter.draw);
    watchdog = std::make_unique<testsupport::DialogWatchdog>(90);
  }

  void TearDown() override {
    watchdog.reset();
    GUTestFixture::TearDown();
  }

  // Runs the callback from the dialog's loop after the delay, once.
  static void After(unsigned milliseconds, std::function<void()>* callback) {
    g_timeout_add(
        milliseconds,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return FALSE;
        },
        callback);
  }

  FrameCounter counter;
  std::unique_ptr<testsupport::DialogWatchdog> watchdog;
};

TEST_F(FilePickerDialogTest, ATypedPathReachesTheHandlerWhileTheGameWaits) {
  Build();
  GetPlaylistNode()->SetFiles({"/m/a.ogg", "/m/b.ogg"});
  const std::string typed = data.File("typed");
  editor_custom_res_x.Set(16);
  editor_custom_res_y.Set(16);
  const int screenshot_index = misc_screenshot_index.Get();

  // While the dialog is open: F2 reaches the game's key handler and renders nothing, and a second
  // dialog is refused.
  bool open_meanwhile = false;
  std::string second = "not asked";
  std::function<void()> meanwhile = [&] {
    open_meanwhile = file_dialog_open;
    glfw27::OnKey(glfw27::Window(), GLFW_KEY_F2, 0, GLFW_PRESS, 0);
    std::string folder;
    second = FilePickerDialog("second", {}, false, folder);
  };
  After(100, &meanwhile);

  // A name in the folder the dialog opens in: a whole path typed under load can run into the chooser's
  // completion, which takes the Return.
  Player player(AnswerDialog("Save playlist as M3U", "xdotool type --delay 30 typed && xdotool key Return"));
  testsupport::CaptureStreams capture;
  Click("save_playlist_button");
  const std::string out = capture.Out();
  ASSERT_EQ(player.Wait(), 0) << player.Output() << out;

  EXPECT_EQ(Read(typed + ".m3u"), "/m/a.ogg\n/m/b.ogg\n");
  for (const std::string& line : Files{
           ":FilePickerDialog) gtk_file_chooser_dialog_new\n",
           ":FilePickerDialog) directory:" + data.Path() + "\n", ":FilePickerDialog) gtk_widget_destroy\n",
           ":FilePickerDialog) a file dialog is open already\n", ":SetAchievement) saved_custom_playlist\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
  EXPECT_EQ(counter.frames, 0);
  EXPECT_TRUE(open_meanwhile);
  EXPECT_FALSE(file_dialog_open);
  EXPECT_EQ(second, "");
  EXPECT_EQ(misc_screenshot_index.Get(), screenshot_index);
}

// A name that the save extends to an existing file's name: the game's own question follows the file
// dialog. Return takes its default, Cancel, which keeps the file; its Replace button replaces it.
TEST_F(FilePickerDialogTest, TheReplaceQuestionKeepsTheFileUnlessReplaceIsChosen) {
  Build();
  GetPlaylistNode()->SetFiles({"/m/a.ogg"});
  const std::string kept = "/kept.ogg\n";
  const std::string existing = data.Write("typed.m3u", kept);
  const struct {
    std::string keys;
    std::string written;
  } answers[] = {{"xdotool key Return", kept}, {"xdotool key alt+r", "/m/a.ogg\n"}};
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.keys);
    Player player(
        AnswerDialog("Save playlist as M3U", "xdotool type --delay 30 typed && xdotool key Return") + " && " +
        AnswerDialog("Replace file", answer.keys));
    testsupport::CaptureStreams capture;
    Click("save_playlist_button");
    const std::string out = capture.Out();
    ASSERT_EQ(player.Wait(), 0) << player.Output() << out;
    EXPECT_NE(out.find(":ReplaceFileDialog) A file named \"typed.m3u\" already exists in \"" + data.Path() +
                       "\". Do you want to replace it?\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(Read(existing), answer.written);
    EXPECT_FALSE(file_dialog_open);
  }
  EXPECT_EQ(counter.frames, 0);
}

TEST_F(FilePickerDialogTest, EscapeChoosesNothing) {
  Build();
  Player player(AnswerDialog("Add music", "xdotool key Escape"));
  testsupport::CaptureStreams capture;
  Click("add_music_button");
  const std::string out = capture.Out();
  ASSERT_EQ(player.Wait(), 0) << player.Output() << out;
  EXPECT_NE(out.find(":FilePickerDialog) WTF?!\n"), std::string::npos) << out;
  EXPECT_EQ(out.find(":FilePickerDialog) directory:"), std::string::npos) << out;
  EXPECT_EQ(out.find("added_music"), std::string::npos) << out;
  EXPECT_TRUE(Queue().empty());
}

// However the player closes a dialog, it is destroyed once, by the program: GTK complains on the error
// stream when a dialog it destroyed itself is destroyed again.
TEST_F(FilePickerDialogTest, EveryWayOfClosingADialogDestroysItOnce) {
  Build();
  const std::string level = data.Write("level.txt", "level");
  const std::string close_button = std::string("\"") + VELTRANE_CLOSE_WINDOW + "\" \"$id\"";
  const struct {
    std::string dialog, way, keys, answer;
  } cases[] = {
      {"Load level", "Escape", "xdotool key Escape", ""},
      {"Load level", "close button", close_button, ""},
      {"Load level", "Cancel", "xdotool key alt+c", ""},
      {"Load level", "Return", "xdotool type --delay 30 level.txt && xdotool key Return", level},
      {"Replace file", "Escape", "xdotool key Escape", "kept"},
      {"Replace file", "close button", close_button, "kept"},
      {"Replace file", "Cancel", "xdotool key alt+c", "kept"},
      {"Replace file", "Return", "xdotool key Return", "kept"},
      {"Replace file", "Replace", "xdotool key alt+r", "replaced"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog + ", " + c.way);
    Player player(AnswerDialog(c.dialog, c.keys));
    testsupport::CaptureStreams capture;
    std::string folder = data.Path();
    std::string answer;
    if (c.dialog == "Load level")
      answer = FilePickerDialog(c.dialog, {{"Text files (*.txt)", "*.txt"}}, false, folder);
    else
      answer = ReplaceFileDialog("Replace level.txt?") ? "replaced" : "kept";
    const std::string err = capture.Err();
    const std::string out = capture.Out();
    ASSERT_EQ(player.Wait(), 0) << player.Output() << out;
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(err, "") << out;
    EXPECT_FALSE(file_dialog_open);
  }
  EXPECT_EQ(counter.frames, 0);
}

TEST_F(FilePickerDialogTest, ClosingTheGameWindowEndsTheDialog) {
  Build();
  std::function<void()> close = [] { glfwSetWindowShouldClose(glfw27::Window(), GLFW_TRUE); };
  After(300, &close);
  std::string folder = data.Path();
  testsupport::CaptureStreams capture;
  const std::string chosen = FilePickerDialog("Load level", {{"Text files (*.txt)", "*.txt"}}, false, folder);
  const std::string out = capture.Out();
  EXPECT_EQ(chosen, "");
  EXPECT_EQ(folder, data.Path());
  EXPECT_NE(out.find(":FilePickerDialog) WTF?!\n"), std::string::npos) << out;
  EXPECT_NE(out.find(":FilePickerDialog) gtk_widget_destroy\n"), std::string::npos) << out;
}

}  // namespace
