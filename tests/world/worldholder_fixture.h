// Shared by the world holder's tests: the level fixture with the holder stepped once at a time.
#pragma once

#include <cstdint>
#include <string>

#include "glhelper/config/vfs.h"
#include "tests/support/capture.h"
#include "tests/world/level_fixture.h"
#include "world/worldholder.h"

namespace worldtest {

class WorldHolderTest : public LevelListTest {
 protected:
  void SetUp() override {
    LevelListTest::SetUp();
    holder = GlobWorldHolder();
  }

  std::string LevelPath(const std::string& name) const {
    return GetVFS()->Translate("$$data/levels/") + "/" + name;
  }
  std::string Entering(const std::string& name) const {
    return "(N:EnterLevel) entering level " + LevelPath(name) + "\n";
  }
  // One step; returns what went to standard output.
  std::string Step() {
    testsupport::CaptureStreams cap;
    holder->Update(step_clock, kStep);
    err = cap.Err();
    return luatest::WithoutLineNumbers(cap.Out());
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  WorldHolder* holder = nullptr;
  // The step clock handed to each step, as a fresh game view holds it.
  const int64_t step_clock = 0;
  std::string err;
};

}  // namespace worldtest
