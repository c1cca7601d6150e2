// The built program with a hostile level that writes images: the scripts' image folder holds at most
// 1 GiB in all (the files already there count), a save past it is refused with its reason, and no
// half-written image stays behind, neither one a killed save left before the start nor one the orderly
// end of a frozen call cuts short.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/shell/program_runner.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_dir.h"

namespace scriptimages_run_test {

using shelltest::ChildProcess;

// Saves a large and a small image of render targets, and renders one, each through pcall, logging what
// each call gave.
const char kSavingLevel[] = R"(
local function Try(name, f, ...)
  local ok, err = pcall(f, ...)
  LogMessage(name .. ': ' .. tostring(ok) .. ' ' .. tostring(err))
end
local large = TextureFramebuffer:new(512, 512, false, 6407, 6407, 5121)
local small = TextureFramebuffer:new(32, 32, false, 6407, 6407, 5121)
Try('large', large.SaveImage, large, 'large.png')
Try('small', small.SaveImage, small, 'small.png')
Try('render', RenderImage, 'render.png', 512, 512, '', '', 0, 0)
LogMessage('images tried')
)";

class ScriptImagesRunTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display.Name().empty());
    shelltest::WriteDisplaySettings(home, false);
    ASSERT_EQ(mkdir(Images().c_str(), 0755), 0);
  }

  std::string Images() const { return home.File(".veltrane/script_images"); }

  // A file of the size that takes no room on the disk.
  void Sparse(const std::string& name, off_t size) {
    const std::string path = home.Write(".veltrane/script_images/" + name, "");
    ASSERT_EQ(truncate(path.c_str(), size), 0);
  }

  std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> env = shelltest::DisplayEnvironment();
    env.insert(env.end(), extra.begin(), extra.end());
    return std::make_unique<ChildProcess>(folder.Program(),
                                          std::vector<std::string>{folder.Program(), "--nosound"},
                                          shelltest::GameEnvironment(home.Path(), env), home.Path());
  }

  // The names in the image folder, the new files of saves among them.
  std::vector<std::string> ImageFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Images()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  testsupport::PrivateDisplay display;
  shelltest::ProgramFolder folder;
  testsupport::TempDir home;
};

TEST_F(ScriptImagesRunTest, TheFolderHoldsOneGibibyteInAllAndNoUnfinishedSave) {
  // What a save killed in an earlier run left, and images filling the folder but for 256 KiB.
  const pid_t ended = fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) _exit(0);
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  Sparse(".fill1.png.saving-" + std::to_string(ended) + "-0", off_t{22} << 20);
  Sparse("old.png", (off_t{1} << 30) - (off_t{256} << 10));
  shelltest::WriteLevel(folder.Data(), "00_Images.txt", "00_images.lua", kSavingLevel);
  std::unique_ptr<ChildProcess> run = Start();
  ASSERT_TRUE(run->WaitForOutput("images tried\n", 120));
  EXPECT_EQ(run->Wait(1), -1);
  const std::string out = run->Out();
  const std::string refused =
      "$$userdata/script_images holds at most 1073741824 bytes, and this image may take ";
  EXPECT_NE(out.find("large: false "), std::string::npos) << out;
  EXPECT_NE(out.find("SaveImage : " + refused), std::string::npos) << out;
  EXPECT_NE(out.find("small: true nil\n"), std::string::npos) << out;
  EXPECT_NE(out.find("render: false "), std::string::npos) << out;
  EXPECT_NE(out.find("RenderImage : " + refused), std::string::npos) << out;
  EXPECT_EQ(ImageFiles(), (std::vector<std::string>{"old.png", "small.png"}));
}

// The orderly end comes while a save is half written: its new file goes with the game.
TEST_F(ScriptImagesRunTest, AnOrderlyEndLeavesNoHalfWrittenImage) {
#if !VELTRANE_TEST_SEAMS
  FAIL() << "the program has no test seams: configure the build with -DVELTRANE_TEST_SEAMS=ON";
#endif
  shelltest::WriteLevel(folder.Data(), "00_Images.txt", "00_images.lua",
                        "LogMessage('saving') endless_call_for_tests('fill1.png')\n");
  std::unique_ptr<ChildProcess> run =
      Start({"VELTRANE_TEST_CALL_SECONDS=1", "VELTRANE_TEST_UNSTOPPABLE_CALL=endless_call_for_tests"});
  ASSERT_EQ(run->Wait(90), 3);
  EXPECT_NE(run->Out().find("could not be stopped"), std::string::npos) << run->Out();
  EXPECT_EQ(ImageFiles(), std::vector<std::string>{});
}

}  // namespace scriptimages_run_test
