/*
 * Checks how a texture manager caches image files by name, using a real GL display and a small PNG
 * written for each test. Requests go through the manager to the virtual file system. The tests
 * then compare the captured output with the load lines they expect, so a repeated or skipped load
 * shows up as an extra or absent line. Returned references, sizes and GL names confirm which entry
 * answered.
 */
#include "glhelper/gl/texturemanager.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "glhelper/gl/pngwriter.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "tests/support/temp_dir.h"

namespace texturemanager_test {

using Lines = std::vector<std::string>;

// Standard output's lines, with the "(line:function) " prefix of log lines dropped.
static Lines Unprefixed(const std::string& out) {
  Lines lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    size_t close = line.find(") ");
    // Skips the two characters of ") ", so "(40:Load) x" becomes "x". Only the first match counts,
    // and a line that doesn't start with "(" is kept whole.
    lines.push_back(line[0] == '(' && close != std::string::npos ? line.substr(close + 2) : line);
  }
  return lines;
}

// Image files live in a temporary folder reached as "$$data/".
class TextureManager : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    GetVFS()->SetFolder("data", dir.Path());
    unsigned char pixels[2 * 2 * 3] = {};
    // A row is 2 pixels of 3 bytes, so the second starts at byte 6.
    unsigned char* rows[2] = {pixels, pixels + 6};
    WriteRgbPng(dir.File("image.png"), 2, 2, rows);
  }

  testsupport::TempDir dir;
  GLMTextureManager manager;
};

TEST_F(TextureManager, LoadsEachNameOnceAndFindsItAgain) {
  testsupport::CaptureStreams cap;
  GLMTexture& first = manager.GetTexture("$$data/image.png");
  GLMTexture& again = manager.GetTexture("$$data/image.png");
  GLuint id = manager.GetTextureId("$$data/image.png");
  // A single line for three requests shows that the later two were served from the cache.
  EXPECT_EQ(Unprefixed(cap.Out()), (Lines{"GLMTexture::LoadFromFile($$data/image.png)"}));
  EXPECT_EQ(cap.Err(), "");
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(id, first.id);
  EXPECT_TRUE(glIsTexture(id));
  EXPECT_EQ(first.width, 2);
  EXPECT_EQ(first.height, 2);
}

// Names are keys as given: the virtual and the real path of one file are two textures.
TEST_F(TextureManager, TwoSpellingsOfOneFileAreTwoTextures) {
  testsupport::CaptureStreams cap;
  GLMTexture& virtual_name = manager.GetTexture("$$data/image.png");
  GLMTexture& real_name = manager.GetTexture(dir.File("image.png"));
  EXPECT_EQ(Unprefixed(cap.Out()), (Lines{"GLMTexture::LoadFromFile($$data/image.png)",
                                          "GLMTexture::LoadFromFile(" + dir.File("image.png") + ")",
                                          "VFS translate '" + dir.File("image.png") + "' unchanged"}));
  EXPECT_NE(virtual_name.id, real_name.id);
  EXPECT_EQ(real_name.width, 2);
  EXPECT_EQ(manager.textures.size(), 2u);
}

TEST_F(TextureManager, MissingFileKeepsAnEmptyEntryThatIsNotTriedAgain) {
  {
    testsupport::CaptureStreams cap;
    GLMTexture& missing = manager.GetTexture("$$data/missing.png");
    EXPECT_EQ(Unprefixed(cap.Out()), (Lines{"GLMTexture::LoadFromFile($$data/missing.png)"}));
    EXPECT_EQ(cap.Err(), "File " + dir.File("missing.png") + " could not be opened for reading\n");
    EXPECT_EQ(missing.width, 0);
    EXPECT_EQ(missing.height, 0);
    // A failed load still leaves the entry with a generated GL name; only its size stays zero.
    EXPECT_NE(missing.id, 0u);
  }
  // The file now exists but is empty, so a width of 0 alone would prove little: the silent streams
  // below show that no second load was tried.
  dir.Write("missing.png", "");
  testsupport::CaptureStreams cap;
  EXPECT_EQ(manager.GetTexture("$$data/missing.png").width, 0);
  EXPECT_EQ(cap.Out(), "");
  EXPECT_EQ(cap.Err(), "");
}

TEST_F(TextureManager, DestructionDeletesEveryTexture) {
  // Held by pointer so the test can destroy it while the display is still up and glIsTexture can
  // be asked.
  auto doomed = std::make_unique<GLMTextureManager>();
  GLuint a = doomed->GetTextureId("$$data/image.png");
  GLuint b = doomed->GetTextureId("$$data/other.png");
  testsupport::CaptureStreams cap;
  doomed.reset();
  EXPECT_EQ(Unprefixed(cap.Out()), (Lines{"GLMTextureManager::~GLMTextureManager()"}));
  EXPECT_FALSE(glIsTexture(a));
  EXPECT_FALSE(glIsTexture(b));
}

}  // namespace texturemanager_test
