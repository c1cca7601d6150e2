// The room of the scripts' image folder: the largest PNG an image can make, and the folder's bound in
// all, the files already there and the unfinished saves of ended processes counted as they should be.
#include "scripting/limits/imagequota.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "glhelper/gl/pngwriter.h"
#include "scripting/limits/filepaths.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"

namespace {

// The PNG writer itself, on pixels no compression shrinks, stays within the bound; the bound is near.
TEST(LargestPngBytes, HoldsWhatThePngWriterMakesOfNoise) {
  testsupport::TempDir dir;
  std::mt19937 random(7);
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{
           {1, 1}, {7, 3}, {64, 64}, {1, 300}, {300, 1}, {333, 211}, {1024, 768}}) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    for (unsigned char& p : pixels) p = static_cast<unsigned char>(random());
    std::vector<unsigned char*> rows(height);
    for (int y = 0; y < height; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * width * 3;
    const std::string path = dir.File("noise.png");
    ASSERT_TRUE(WriteRgbPng(path, width, height, rows.data()));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    const uint64_t largest = LargestPngBytes(width, height);
    EXPECT_LE(static_cast<uint64_t>(st.st_size), largest) << width << "x" << height;
    EXPECT_LE(largest, static_cast<uint64_t>(st.st_size) * 6 / 5 + 128) << width << "x" << height;
  }
  EXPECT_EQ(LargestPngBytes(0, 0), LargestPngBytes(-5, -3));
}

class ImageQuotaTest : public testing::Test {
 protected:
  void SetUp() override {
    GetVFS()->SetFolder("userdata", dir.Path());
    ASSERT_EQ(ScriptImagePath("x.png"), "$$userdata/script_images/x.png");
  }

  // A file of the size that takes no room on the disk.
  std::string Sparse(const std::string& name, off_t size) {
    const std::string path = dir.Write("script_images/" + name, "");
    EXPECT_EQ(truncate(path.c_str(), size), 0);
    return path;
  }

  // The refusal of the save, or empty when it was saved (a file of bytes written).
  std::string Save(const std::string& name, int width, int height, const std::string& bytes = "png") {
    try {
      testsupport::CaptureStreams quiet;
      SaveCountedScriptImage("$$userdata/script_images/" + name, width, height, "SaveImage",
                             [&] { dir.Write("script_images/" + name, bytes); });
    } catch (const std::invalid_argument& refusal) {
      return refusal.what();
    }
    return "";
  }

  static std::string Refusal(uint64_t take, uint64_t left) {
    return "SaveImage : $$userdata/script_images holds at most 1073741824 bytes, and this image may take " +
           std::to_string(take) + " of the " + std::to_string(left) + " left";
  }

  testsupport::TempDir dir;
};

TEST_F(ImageQuotaTest, TheFolderHoldsOneGibibyteInAll) {
  const uint64_t gib = kMaxScriptImageFolderBytes;
  Sparse("old.png", static_cast<off_t>(gib - (1 << 20)));
  // 1 MiB left: a small image fits, a large one is refused before anything is written.
  EXPECT_EQ(Save("small.png", 16, 16), "");
  const uint64_t left = (1 << 20) - 4096;
  const uint64_t large = (LargestPngBytes(1024, 1024) + 4095) / 4096 * 4096;
  EXPECT_EQ(Save("large.png", 1024, 1024), Refusal(large, left));
  struct stat st;
  EXPECT_NE(stat(dir.File("script_images/large.png").c_str(), &st), 0);
  // What a save wrote counts at once; a file it replaces counts no longer.
  EXPECT_EQ(Save("filler.png", 16, 16, std::string(left - 4096, 'f')), "");
  EXPECT_EQ(Save("fits.png", 1, 1), "");
  EXPECT_EQ(Save("more.png", 1, 1), Refusal(4096, 0));
  EXPECT_EQ(Save("filler.png", 16, 16), "");
  EXPECT_EQ(Save("more.png", 1, 1), "");
  // Files the player put there or removed count from the next save on.
  ASSERT_EQ(unlink(dir.File("script_images/old.png").c_str()), 0);
  EXPECT_EQ(Save("large.png", 1024, 1024), "");
  Sparse("huge.png", static_cast<off_t>(8 * gib));
  EXPECT_EQ(Save("small.png", 1, 1), Refusal(4096, 0));
}

// Each file counts at least a block of the disk: tiny files cannot pass the bound by their number.
TEST_F(ImageQuotaTest, EachFileCountsAtLeastABlock) {
  Sparse("old.png", static_cast<off_t>(kMaxScriptImageFolderBytes - 2 * 4096));
  EXPECT_EQ(Save("a.png", 1, 1, "x"), "");
  EXPECT_EQ(Save("b.png", 1, 1, "x"), "");
  EXPECT_EQ(Save("c.png", 1, 1, "x"), Refusal(4096, 0));
}

// The new file a save of an ended process left is removed before the folder is counted; one of a running
// process counts.
TEST_F(ImageQuotaTest, UnfinishedSavesOfEndedProcessesAreRemovedBeforeCounting) {
  const pid_t ended = fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) _exit(0);
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  const std::string stale = Sparse(".fill1.png.saving-" + std::to_string(ended) + "-0", off_t{1} << 30);
  EXPECT_EQ(Save("a.png", 64, 64), "");
  struct stat st;
  EXPECT_NE(stat(stale.c_str(), &st), 0);
  Sparse(".fill2.png.saving-" + std::to_string(getpid()) + "-0", off_t{1} << 30);
  EXPECT_EQ(Save("b.png", 1, 1), Refusal(4096, 0));
}

}  // namespace
