/*
 * Checks the font manager, which builds a font on the first request for a name, size and variant
 * and hands out the same object afterwards. A font that fails to load is replaced by the default
 * font, and the failure is remembered under its key. Other tests cover releasing fonts, the
 * current font and the file data freed with them. They share the process-wide manager, which the
 * fixture empties after each test.
 */
#include "glhelper/gl/fontmanager.h"

#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "glhelper/gl/fontfiles.h"
#include "glhelper/gl/textdraw.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "tests/support/temp_dir.h"

namespace fontmanager_test {

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The second line ends in a blank because the default font's name is empty.
const std::string kFailure = "Font load failed (Cannot open file)\nSubstituted default font \n";

struct KeyCase {
  std::string name;
  int size;
  int variant;
  std::string key;
};

TEST(FontKey, NameZeroWholeSizeThenVariantBytes) {
  using std::string;
  // The key is the name, a zero byte, the size as four bytes with the lowest first, then the
  // variant's bytes in the same order without its high zero bytes. Size 270 is 0x010E and gives 0E
  // 01 00 00; variant 0x010000 gives 00 00 01, and variant 0 adds nothing. Lengths are passed
  // because the keys contain zero bytes.
  const std::vector<KeyCase> cases = {
      {"a", 14, 0, string("a\0\x0e\0\0\0", 6)},
      {"a", 270, 0, string("a\0\x0e\x01\0\0", 6)},
      {"a", -1, 0, string("a\0\xff\xff\xff\xff", 6)},
      {"a", 14, 1, string("a\0\x0e\0\0\0\x01", 7)},
      {"a", 14, 0x0201, string("a\0\x0e\0\0\0\x01\x02", 8)},
      {"a", 14, 0x010000, string("a\0\x0e\0\0\0\0\0\x01", 9)},
      {"a", 14, -1, string("a\0\x0e\0\0\0\xff\xff\xff\xff", 10)},
      {"", 0, 0, string("\0\0\0\0\0", 5)},
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(FontKey(c.name, c.size, c.variant), c.key) << c.size << " " << c.variant;
}

class FontManager : public testsupport::DisplayTest {
 protected:
  void TearDown() override {
    GetTTFontManager()->fonts.clear();
    // current would otherwise keep pointing at a font that the line above has deleted.
    GetTTFontManager()->current = nullptr;
  }
  TTFontManager* manager = GetTTFontManager();
};

TEST_F(FontManager, EmptyNameGivesTheDefaultFontWithoutAnEntry) {
  EXPECT_EQ(manager->GetFont("", 14, 0), GetDefaultFont());
  EXPECT_TRUE(manager->fonts.empty());
  EXPECT_TRUE(GetDefaultFont()->name.empty());
}

TEST_F(FontManager, FontsAreBuiltOnceLoadedAndKeptPerKey) {
  testsupport::CaptureStreams cap;
  GLMTextureFont* small = manager->GetFont(kSans, 14, 0);
  // 270 is 256 + 14, so its low byte equals that of size 14; a key holding only one byte of the
  // size would mix up the two fonts.
  GLMTextureFont* large = manager->GetFont(kSans, 270, 0);
  GLMTextureFont* other = manager->GetFont(kSans, 14, 1);
  EXPECT_EQ(manager->GetFont(kSans, 14, 0), small);
  EXPECT_NE(small, large);
  EXPECT_NE(small, other);
  EXPECT_NE(small, GetDefaultFont());
  EXPECT_TRUE(small->loaded);
  EXPECT_EQ(static_cast<GLMTextureTTFont*>(small)->nominal_size, 14);
  EXPECT_EQ(static_cast<GLMTextureTTFont*>(large)->nominal_size, 270);
  EXPECT_EQ(manager->fonts.size(), 3u);
  EXPECT_EQ(cap.Err(), "");
}

// A missing file is reported once per key; releasing the key lets the next request try again.
TEST_F(FontManager, FailedFontsFallBackToTheDefaultAndAreReportedOnce) {
  testsupport::TempDir dir;
  const std::string missing = dir.File("missing.ttf");
  struct Request {
    int size;
    bool release_first;
    std::string err;
  };
  // The second request is silent because the failure is remembered. Size 270 has its own key and
  // reports again, and so does size 14 once it has been released.
  const std::vector<Request> requests = {
      {14, false, kFailure}, {14, false, ""}, {270, false, kFailure}, {14, true, kFailure}, {14, false, ""},
  };
  for (const Request& r : requests) {
    if (r.release_first) manager->ReleaseFont(missing, r.size, 0);
    testsupport::CaptureStreams cap;
    EXPECT_EQ(manager->GetFont(missing, r.size, 0), GetDefaultFont());
    EXPECT_EQ(cap.Err(), r.err) << r.size;
  }
  // Failed requests keep entries too, one for each of the two sizes.
  EXPECT_EQ(manager->fonts.size(), 2u);
}

TEST_F(FontManager, BeginTextOfAMissingFontSelectsTheDefault) {
  testsupport::CaptureStreams cap;
  BeginText("/nonexistent/font.ttf", 12, 0);
  EndText();
  // The font chosen by BeginText stays current after EndText.
  EXPECT_EQ(manager->current, GetDefaultFont());
  EXPECT_EQ(cap.Err(), kFailure);
}

TEST_F(FontManager, ReleasingTheCurrentFontFallsBackToTheDefault) {
  testsupport::CaptureStreams cap;
  BeginText(kSans, 12, 0);
  EndText();
  GLMTextureFont* font = manager->current;
  ASSERT_NE(font, GetDefaultFont());
  EXPECT_EQ(GetCurrentFont(), font);
  // Variant 1 was not requested, so this release finds no entry and must leave the current font
  // alone.
  manager->ReleaseFont(kSans, 12, 1);
  EXPECT_EQ(manager->current, font);
  manager->ReleaseFont(kSans, 12, 0);
  // A null current means that no font is chosen; GetCurrentFont then answers with the default
  // font.
  EXPECT_EQ(manager->current, nullptr);
  EXPECT_EQ(GetCurrentFont(), GetDefaultFont());
  EXPECT_TRUE(manager->fonts.empty());
  EXPECT_EQ(FontFileUseCount(kSans), 0);
}

TEST_F(FontManager, DestroyingAManagerDeletesItsFonts) {
  testsupport::CaptureStreams cap;
  {
    TTFontManager local;
    local.GetFont(kSans, 12, 0);
    local.GetFont(kSans, 13, 0);
    // This request finds the existing font of size 12, so the use count below is 2 and not 3.
    local.current = local.GetFont(kSans, 12, 0);
    EXPECT_EQ(FontFileUseCount(kSans), 2);
  }
  EXPECT_EQ(FontFileUseCount(kSans), 0);
}

TEST_F(FontManager, TheHudFontListLoadsItsFaces) {
  // The macro must be a string literal, as it is joined with "/data" at compile time.
  GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
  testsupport::CaptureStreams cap;
  auto* font = dynamic_cast<GLMTextureTTFont*>(manager->GetFont("$$data/sans.ftli", 14, 0));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->faces.size(), 2u);
  EXPECT_EQ(cap.Err(), "");
}

}  // namespace fontmanager_test
