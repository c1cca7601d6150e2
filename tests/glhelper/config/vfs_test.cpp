/*
 * Checks how VFS replaces a leading "$$folder" by a real path, and what it logs when it leaves a
 * name unchanged. The table cases compare the result and both output streams exactly; the last
 * test uses the shared instance.
 */
#include "glhelper/config/vfs.h"

#include <gtest/gtest.h>

#include "tests/support/capture.h"

namespace {

struct TranslateCase {
  std::string in;
  std::string result;
  std::string out;
  std::string err;
};

class VfsTranslate : public ::testing::TestWithParam<TranslateCase> {};

TEST_P(VfsTranslate, ResultAndLogLines) {
  const TranslateCase& c = GetParam();
  // A private instance with one folder keeps mappings made by other tests out of the expected
  // results.
  VFS fresh;
  fresh.SetFolder("data", "/opt/game/data");
  testsupport::CaptureStreams cap;
  EXPECT_EQ(fresh.Translate(c.in), c.result);
  EXPECT_EQ(cap.Out(), c.out);
  EXPECT_EQ(cap.Err(), c.err);
}

// An unknown folder writes to both streams, and "$$/x" counts as one with an empty name. "$$"
// alone is left unchanged without a folder lookup, so its error text stays empty.
INSTANTIATE_TEST_SUITE_P(Cases, VfsTranslate,
                         ::testing::Values(TranslateCase{"$$data/levels/", "/opt/game/data/levels/", "", ""},
                                           TranslateCase{"$$data", "/opt/game/data", "", ""},
                                           TranslateCase{"levels/a.txt", "levels/a.txt",
                                                         "VFS translate 'levels/a.txt' unchanged\n", ""},
                                           TranslateCase{"$$", "$$", "VFS translate '$$' unchanged\n", ""},
                                           TranslateCase{"$", "$", "VFS translate '$' unchanged\n", ""},
                                           TranslateCase{"$$/x", "$$/x", "VFS translate '$$/x' unchanged\n",
                                                         "VFS folder '' not found\n"},
                                           TranslateCase{"$$music/a.ogg", "$$music/a.ogg",
                                                         "VFS translate '$$music/a.ogg' unchanged\n",
                                                         "VFS folder 'music' not found\n"}));

TEST(Vfs, SetFolderReplacesPrefixAndGlobalIsShared) {
  VFS* vfs = GetVFS();
  ASSERT_EQ(vfs, GetVFS());
  vfs->SetFolder("userdata", "/a");
  // Setting a known folder again replaces its path, so the lookup below gives "/b".
  vfs->SetFolder("userdata", "/b");
  EXPECT_EQ(vfs->Translate("$$userdata/x.txt"), "/b/x.txt");
}

}  // namespace
