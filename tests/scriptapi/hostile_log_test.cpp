// Hostile level scripts against the log: through the program's own Lua state with the script API, a
// long message is cut with its length noted, a hook failing every frame is counted past a rate, and no
// level makes the log grow faster than about 1 MB a minute. Short, rare errors keep their lines. The
// rates read a clock of the test's own that moves one frame (1/64 s) at each read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripting/lua/scripthooks.h"
#include "scripting/lua/scriptlog.h"
#include "tests/scriptapi/api_environment.h"
#include "tests/scriptapi/hostile_host.h"
#include "tests/scripting/script_fixture.h"
#include "tests/support/capture.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

constexpr double kFrame = 1.0 / 64;
double frame_clock = 0;

double NextFrame() {
  frame_clock += kFrame;
  return frame_clock;
}

class HostileLogTest : public scripttest::ScriptGlTest {
 protected:
  void SetUp() override {
    ScriptGlTest::SetUp();
    frame_clock = 0;
    SetScriptLogClock(NextFrame);
  }
  void TearDown() override {
    SetScriptLogClock(nullptr);
    ScriptGlTest::TearDown();
  }

  // The log of count frames, each calling on_game_frame once.
  std::string Frames(int count) {
    testsupport::CaptureStreams capture;
    for (int i = 0; i < count; ++i) CallOnGameFrame(*lua, kFrame);
    return luatest::WithoutLineNumbers(capture.Out());
  }

  static std::vector<std::string> Lines(const std::string& log) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < log.size();) {
      const size_t end = log.find('\n', at);
      lines.push_back(log.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }
};

const char kHookError[] = "(N:CallGlobal) Error 2 running lua function 'on_game_frame' : ";

TEST_F(HostileLogTest, AShortRareErrorKeepsItsLine) {
  ASSERT_TRUE(lua->DoString("function on_game_frame() error('boom') end", "level"));
  EXPECT_EQ(Frames(2), std::string(kHookError) + "[string \"level\"]:1: boom\n" + kHookError +
                           "[string \"level\"]:1: boom\n");
  testsupport::CaptureStreams capture;
  ASSERT_TRUE(lua->DoString("LogMessage('score', 12) print('x', nil)", "level"));
  EXPECT_EQ(capture.Out(), "score\t12\nx\tnil\n");
}

// The same error every frame: 20 lines at once, then one a second, each after the count of those not
// written.
TEST_F(HostileLogTest, AHookFailingEveryFrameIsCountedPastARate) {
  ASSERT_TRUE(lua->DoString("function on_game_frame() error('boom', 0) end", "level"));
  const std::string error = std::string(kHookError) + "boom";
  const std::string count = "(N:ScriptLog) %d lines of lua function 'on_game_frame' not written";
  std::vector<std::string> expected(20, error);
  for (int unwritten : {44, 63, 63}) {
    expected.push_back(count.substr(0, count.find('%')) + std::to_string(unwritten) +
                       count.substr(count.find('%') + 2));
    expected.push_back(error);
  }
  EXPECT_EQ(Lines(Frames(256)), expected);
}

// A message of 1 MiB, from a failing hook, LogMessage or print, is cut to its first 4096 bytes with
// its length noted; a minute of long failures at 64 frames a second writes at most about 1 MB.
TEST_F(HostileLogTest, LongMessagesAreCutAndTheLogGrowsAbout1MBAMinute) {
  const std::string kept(4096, 'x');
  const std::string note = " [1048576 bytes, cut to 4096]";
  testsupport::CaptureStreams capture;
  ASSERT_TRUE(
      lua->DoString("big = string.rep('x', 2^20) LogMessage(big) print(big) "
                    "print(string.rep('x', 2^20 - 2), 7)",
                    "level"));
  EXPECT_EQ(capture.Out(), kept + note + "\n" + kept + note + "\n" + kept + note + "\n");

  // The same long error every frame for a minute: 20 lines at once, as the log's bytes allow, then
  // one a second.
  ASSERT_TRUE(
      lua->DoString("big = string.rep('x', 8192) function on_game_frame() error(big, 0) end", "level"));
  const std::string cut = " [8192 bytes, cut to 4096]";
  const std::string log = Frames(60 * 64);
  size_t errors = 0;
  for (const std::string& line : Lines(log)) {
    if (line.rfind("(N:ScriptLog) ", 0) == 0) continue;
    EXPECT_EQ(line, kHookError + kept + cut);
    ++errors;
  }
  EXPECT_GE(errors, 60u + 16);
  EXPECT_LE(errors, 60u + 20);

  // A different message every frame: the log's own rate holds, about 1 MB a minute.
  ASSERT_TRUE(lua->DoString("n = 0 function on_game_frame() n = n + 1 error(n .. big, 0) end", "level"));
  const size_t size = Frames(60 * 64).size();
  EXPECT_LE(size, (size_t{1} << 20) * 105 / 100);
  EXPECT_GE(size, (size_t{1} << 20) * 85 / 100);
  hostile::ExpectHostGoesOn(*lua);
}

// What the program logs about what a script gave it, in any layer, is cut and rated as the script's own
// lines: unknown virtual paths (each logged by the virtual folders), refused shader paths, sound names
// that lead nowhere (the folders' and the sound loader's lines), each call with a new long name, write
// no more than the log's allowance.
TEST_F(HostileLogTest, TheProgramsLinesAboutWhatAScriptGaveKeepTheRate) {
  struct LineAttack {
    const char* name;
    const char* call;    // of the text t
    const char* logged;  // in the lines it makes
  };
  const std::vector<LineAttack> attacks = {
      {"unknown paths", "VFSTranslate(t)", "VFS translate '"},
      {"refused shader paths", "GetShader('/etc/' .. string.rep('./', 1500 + n % 500) .. 'passwd', t)",
       "GetShader : cannot open /etc/"},
      {"sound names that lead nowhere", "NewSound{file = t}", "Loading OGG file at once: "},
  };
  for (const LineAttack& a : attacks) {
    SCOPED_TRACE(a.name);
    frame_clock = 0;
    SetScriptLogClock(NextFrame);
    ASSERT_TRUE(lua->DoString(std::string("long = string.rep('x', 65536) n = 0 "
                                          "function on_game_frame() for i = 1, 4 do n = n + 1 "
                                          "local t = long .. n ") +
                                  a.call + " end end",
                              "level"));
    const std::string log = Frames(30 * 64);
    GetWorld()->objects->Clear();
    EXPECT_NE(log.find(a.logged), std::string::npos);
    const double allowed = kScriptLogBurstBytes + frame_clock * kScriptLogBytesPerSecond;
    EXPECT_LE(static_cast<double>(log.size()), allowed) << frame_clock << " s";
    for (const std::string& line : Lines(log)) EXPECT_LE(line.size(), 4096u + 64) << line.substr(0, 80);
  }
  hostile::ExpectHostGoesOn(*lua);
}

}  // namespace
