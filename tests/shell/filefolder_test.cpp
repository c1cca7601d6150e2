// The question before a save replaces a file that only the name with the appended extension names: the
// level, image and playlist saves through the scripted dialog, with both answers, and the saves that
// need no question.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/filepicker.h"
#include "tests/shell/handlers_fixture.h"
#include "tests/support/scripted_file_picker.h"
#include "tests/support/temp_dir.h"

namespace {

using Names = std::vector<std::string>;
using testsupport::ReplaceAnswers;
using testsupport::ReplaceQuestions;

// The names in a folder, sorted, without "." and "..".
Names FolderNames(const std::string& folder) {
  Names names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct SaveCase {
  void (GUTest::*handler)(gu::GUIEvent&);
  std::string typed;    // the name the dialog confirms
  std::string written;  // the name the save writes
  std::string achievement;
};

// The three saves, each named as the player types the name of a shipped file.
const std::vector<SaveCase>& Saves() {
  static const std::vector<SaveCase> saves = {
      {&GUTest::OnSaveLevelAs, "01_Coral_Reef", "01_Coral_Reef.txt", "saved_a_custom_level"},
      {&GUTest::OnSaveImageAs, "shot", "shot.png", "rendered_image"},
      {&GUTest::OnSavePlaylist, "default_playlist", "default_playlist.m3u", "saved_custom_playlist"},
  };
  return saves;
}

class FileFolderTest : public shelltest::HandlersTest {
 protected:
  void SetUp() override {
    HandlersTest::SetUp();
    ReplaceAnswers().clear();
    ReplaceQuestions().clear();
    editor_use_custom_res.Set(1);
    editor_custom_res_x.Set(32);
    editor_custom_res_y.Set(24);
    GetPlaylistNode()->SetFiles({"/m/a.ogg"});
  }

  void TearDown() override {
    ReplaceAnswers().clear();
    editor_use_custom_res.ResetToDefault();
    editor_custom_res_x.ResetToDefault();
    editor_custom_res_y.ResetToDefault();
    HandlersTest::TearDown();
  }

  // Runs the save with the dialog confirming the path; returns the standard output.
  std::string Save(const SaveCase& save, const std::string& path) {
    Answer({path});
    testsupport::CaptureStreams capture;
    ((*gui).*save.handler)(event);
    return capture.Out();
  }

  static constexpr char kOld[] = "kept as it was\n";
};

TEST_F(FileFolderTest, AnAppendedExtensionAsksBeforeItReplacesAFile) {
  for (const SaveCase& save : Saves()) {
    SCOPED_TRACE(save.typed);
    testsupport::TempDir dir;
    const std::string path = dir.Write(save.written, kOld);
    const std::string question = "A file named \"" + save.written + "\" already exists in \"" + dir.Path() +
                                 "\". Do you want to replace it?";

    ReplaceAnswers().push_back(false);
    std::string out = Save(save, dir.File(save.typed));
    EXPECT_EQ(ReplaceQuestions(), Names{question});
    // Cancel writes nothing at all: also no level beside an image.
    EXPECT_EQ(Read(path), kOld);
    EXPECT_EQ(FolderNames(dir.Path()), Names{save.written});
    EXPECT_NE(out.find(":MayWriteChosenFile) not replaced: " + path + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find(save.achievement), std::string::npos) << out;

    ReplaceAnswers().push_back(true);
    out = Save(save, dir.File(save.typed));
    EXPECT_EQ(ReplaceQuestions(), (Names{question, question}));
    EXPECT_NE(Read(path), kOld);
    EXPECT_NE(out.find(":SetAchievement) " + save.achievement + "\n"), std::string::npos) << out;
    ReplaceQuestions().clear();
  }
}

// The dialog itself asks about the name it confirms; a name that names no file replaces nothing.
TEST_F(FileFolderTest, NoQuestionWhenTheDialogAskedOrNoFileIsReplaced) {
  for (const SaveCase& save : Saves()) {
    SCOPED_TRACE(save.typed);
    testsupport::TempDir dir;
    Save(save, dir.File(save.typed));
    EXPECT_NE(Read(dir.File(save.written)), "");
    const std::string path = dir.Write(save.written, kOld);
    const std::string out = Save(save, path);
    EXPECT_NE(Read(path), kOld);
    EXPECT_NE(out.find(":SetAchievement) " + save.achievement + "\n"), std::string::npos) << out;
  }
  EXPECT_EQ(ReplaceQuestions(), Names{});
}

}  // namespace
