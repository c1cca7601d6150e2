// The script API's log, settings, translation, timer, virtual path and HUD mode functions.
#include <gtest/gtest.h>

#include <string>

#include "glhelper/config/translation.h"
#include "settings/settings.h"
#include "tests/scriptapi/api_environment.h"
#include "tests/scripting/script_fixture.h"
#include "tests/support/capture.h"

namespace {

using scripttest::ScriptTest;

// Counts the change events of a setting through a pointer, so that a test can read the number from
// its own variable. The tests here call the script functions and compare what the script sees with
// the settings objects the program itself uses. Those objects outlive a test, so whatever a script
// changes has to be put back: the fixture resets game_arena, and the tests on the star limit and
// the HUD mode restore theirs in their own bodies.
struct Counter {
  int* n;
  void OnChange(gu::DataRef<int>&) { ++*n; }
};

class ScriptApiProgramTest : public ScriptTest {
 protected:
  // In the destructor, the reset also happens when an ASSERT leaves the test early.
  ~ScriptApiProgramTest() override { game_arena.ResetToDefault(); }
};

TEST_F(ScriptApiProgramTest, LogMessagePrintsLikePrint) {
  testsupport::CaptureStreams cap;
  ASSERT_EQ(Run("LogMessage(1, 'two', nil, false, 2.5) LogMessage()"), "");
  // A call without arguments still ends its line, hence the second newline.
  EXPECT_EQ(cap.Out(), "1\ttwo\tnil\tfalse\t2.5\n\n");
}

TEST_F(ScriptApiProgramTest, LogMessageNeedsTostringToGiveAString) {
  // LogMessage uses the global tostring as it stands at the time of the call, so a script that
  // replaces it changes the logging.
  ASSERT_EQ(Run("saved_tostring = tostring tostring = function() return nil end"), "");
  testsupport::CaptureStreams cap;
  EXPECT_EQ(Run("LogMessage(1)"), "script:1: 'tostring' must return a string to 'print'");
  ASSERT_EQ(Run("tostring = saved_tostring"), "");
}

TEST_F(ScriptApiProgramTest, GetOptionReadsTheSettingsStores) {
  EXPECT_EQ(Eval("GetOption('game/music_visualizer')"), "3");
  // A count of 0 shows that an unknown name gives no value at all, which is not the same as one
  // nil.
  EXPECT_EQ(Eval("select('#', GetOption('game/no_such_setting'))"), "0");
  EXPECT_EQ(Eval("GetCmdOption('debug')"), "0");
  // The command options are a store of their own: game/arena is a setting, yet it is not found
  // here.
  EXPECT_EQ(Eval("select('#', GetCmdOption('game/arena'))"), "0");
}

TEST_F(ScriptApiProgramTest, SetOptionChangesAnySettingAndAddsNewOnes) {
  ASSERT_EQ(Run("SetOption('game/arena', '4')"), "");
  EXPECT_EQ(game_arena.Get(), 4);
  EXPECT_EQ(Eval("GetOption('game/arena')"), "4");

  ASSERT_EQ(Run("SetOption('scripts/my_level/best', 'fast')"), "");
  EXPECT_EQ(Eval("GetOption('scripts/my_level/best')"), "fast");
  ASSERT_EQ(Run("SetOption('scripts/my_level/best', 'faster')"), "");
  EXPECT_EQ(Eval("GetOption('scripts/my_level/best')"), "faster");

  // Odd keys change nothing the program has and stop nothing.
  for (const char* key : {"'scripts/my_level/best/deeper'", "42"}) {
    SCOPED_TRACE(key);
    // Only the absence of an error is checked; what GetOption gives for such a key is left open.
    EXPECT_EQ(Run(std::string("SetOption(") + key + ", 'x') GetOption(" + key + ")"), "");
  }
  EXPECT_EQ(game_arena.Get(), 4);
}

// A number the program cannot use is logged and held at the nearer end of the setting's range: the
// next start builds the arena it can, and the backstop saves what is held.
TEST_F(ScriptApiProgramTest, SetOptionHoldsNumberSettingsToTheirRanges) {
  testsupport::CaptureStreams cap;
  // The value still fits a 32-bit int, so it is the setting's range that cuts it to 4000000.
  ASSERT_EQ(Run("SetOption('visual/max_scene_stars', '2000000000')"), "");
  EXPECT_EQ(Eval("GetOption('visual/max_scene_stars')"), "4000000");
  ASSERT_EQ(Run("SetOption('visual/max_scene_stars', '500000')"), "");
  EXPECT_EQ(visual_max_scene_stars.Get(), 500000);
  visual_max_scene_stars.ResetToDefault();
  const std::string out = cap.Out();
  EXPECT_NE(
      out.find(") setting visual/max_scene_stars=2000000000 is out of range 1..4000000, 4000000 used\n"),
      std::string::npos)
      << out;
  // The capture covers both calls, so this shows that the value within the range was not reported.
  EXPECT_EQ(out.find("500000 "), std::string::npos) << out;
}

// A name the settings file cannot read back would end its reading there, and the next start would lose
// every setting after it.
TEST_F(ScriptApiProgramTest, SetOptionRefusesNamesTheFileCannotHold) {
  for (const char* key : {"}", "", "/", "scripts//odd", "a b", "game/arena}", "x=1;", "{"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(
        Run(std::string("SetOption('") + key + "', '1')"),
        std::string("script:1: SetOption : the name '") + key + "' cannot be stored in the settings file");
  }
  EXPECT_EQ(Eval("GetOption('}')"), "");
}

TEST_F(ScriptApiProgramTest, TranslateUsesTheLanguageTables) {
  // An entry is the source text, a line with =, the translation and a line with a semicolon.
  Write("lang.txt", "Good luck\n=\nViel Glueck\n;\n\n");
  testsupport::CaptureStreams cap;
  ASSERT_TRUE(LoadLanguageFile(dir.File("lang.txt")));
  EXPECT_EQ(Eval("_T('Good luck')"), "Viel Glueck");
  EXPECT_EQ(Eval("_T('Untranslated words')"), "Untranslated words");
}

TEST_F(ScriptApiProgramTest, TimerAndVirtualPaths) {
  EXPECT_EQ(Eval("type(glfwGetTime())"), "number");
  EXPECT_EQ(Eval("VFSTranslate('$$data/levels/a.txt')"), Data() + "/levels/a.txt");
}

TEST_F(ScriptApiProgramTest, DisableHUDSetsTheHudMode) {
  EXPECT_EQ(Run("DisableHUD()"), "script:1: wrong number of arguments to DisableHUD");
  EXPECT_EQ(Run("DisableHUD(1, 2)"), "script:1: wrong number of arguments to DisableHUD");
  int changes = 0;
  Counter counter{&changes};
  EventReceiverFunc<Counter, gu::DataRef<int>&, &Counter::OnChange> receiver(&counter);
  hud_hide_level.change_event.Connect(receiver);
  // The fraction is dropped, so 2.7 becomes 2. This call and the next one raise one change event
  // each.
  ASSERT_EQ(Run("DisableHUD(2.7)"), "");
  EXPECT_EQ(hud_hide_level.Get(), 2);
  ASSERT_EQ(Run("DisableHUD(0)"), "");
  EXPECT_EQ(hud_hide_level.Get(), 0);
  EXPECT_EQ(changes, 2);

  // Bound to a value of another type: set through its text.
  StrongPtr<gu::DataAbstract, true> saved = hud_hide_level.data;
  StrongPtr<gu::DataAbstract, true> text(new gu::DataUncached<std::string>("0"));
  hud_hide_level.Bind(text);
  ASSERT_EQ(Run("DisableHUD(1)"), "");
  EXPECT_EQ(text->ToString(), "1");
  hud_hide_level.Bind(saved);
}

TEST_F(ScriptApiProgramTest, TestShitFn0PrintsFourIntegers) {
  testsupport::CaptureStreams cap;
  ASSERT_EQ(Run("test_shit_fn0(1, 22, -3, 4.9)"), "");
  // The numbers are printed with nothing between them: 1, 22, -3 and 4, the last cut from 4.9.
  EXPECT_EQ(cap.Out(), "122-34\n");
}

}  // namespace
