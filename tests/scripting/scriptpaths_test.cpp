// Where scripts may write images.
#include "scripting/scriptpaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ScriptImagePath, OnlyScreenshotsAndUserData) {
  struct Case {
    // A std::string and not a char pointer, because the last row holds a NUL byte: its 14 bytes go
    // on after "shot.png", where a plain literal would end at 8.
    std::string file;
    bool allowed;
    // Read only when allowed is true: a bare name gains the $$screenshots/ prefix, and a name that
    // already has an accepted prefix comes back unchanged.
    std::string path;
  } cases[] = {
      {"shot.png", true, "$$screenshots/shot.png"},
      {"$$screenshots/shot.png", true, "$$screenshots/shot.png"},
      {"$$userdata/level/shot.png", true, "$$userdata/level/shot.png"},
      {"", false, ""},
      {"/tmp/shot.png", false, ""},
      {"../shot.png", false, ""},
      {"..", false, ""},
      {".", false, ""},
      {"pictures/shot.png", false, ""},
      {"$$data/shot.png", false, ""},
      {"$$screenshots", false, ""},
      {"$$screenshots/", false, ""},
      {"$$screenshots/../shot.png", false, ""},
      {"$$userdata/a/../../shot.png", false, ""},
      {"$$userdata/a//shot.png", false, ""},
      {"$$userdata/a/", false, ""},
      {"$$userdatax/shot.png", false, ""},
      {std::string("shot.png\0/../x", 14), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(IsScriptImagePath(c.file), c.allowed);
    // A refused name is never handed to ScriptImagePath here.
    if (c.allowed) {
      EXPECT_EQ(ScriptImagePath(c.file), c.path);
    }
  }
}

}  // namespace
