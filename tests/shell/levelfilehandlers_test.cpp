// The editor's file buttons through the scripted dialog: the names the files get, what they hold read
// back through the level reader and the level loader, failures that keep the old file or level, and
// the script chooser.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "glhelper/config/stylemanager.h"
#include "scriptapi/scriptapi.h"
#include "scripting/lua/corelua.h"
#include "scripting/lua/installedscriptapi.h"
#include "shell/filepicker.h"
#include "tests/shell/handlers_fixture.h"
#include "tests/support/fs_faults.h"
#include "tests/support/png_width.h"
#include "world/levelfile.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

using shelltest::HandlersTest;

// Where the shipped data really lies, every link resolved.
std::string RealDataFolder() {
  // With a null second argument realpath allocates the result, so it is freed here after the copy.
  // It returns null when the path does not resolve; the function then gives an empty string.
  char* real = realpath((std::string(VELTRANE_SOURCE_DIR) + "/data").c_str(), nullptr);
  const std::string path = real ? real : "";
  std::free(real);
  return path;
}

// Holds for a folder as well as for a file, and follows links: a link whose target is gone counts
// as absent.
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A world state that differs from every default, with digits that a short notation would lose.
void MakeDistinctLevel(World& world, const std::string& script) {
  // A reference into the world, so the assignments below change the arena itself.
  GeneratorParams& p = world.arena.params;
  // The 30 values run from -14.5 / 3 at index 0 to 14.5 / 3 at index 29. The half keeps each of
  // them off zero and no two are equal, so a lost, swapped or shifted coefficient shows up in a
  // comparison.
  for (int i = 0; i < 30; ++i) p.coefficients[i] = (i - 14.5) / 3.0;
  p.step_length = 0.1 / 3;
  p.start_point = {0.25, -1.0 / 7, 3};
  p.normalized_steps = 0;
  // The tiny 1e-7 would come back as zero from a notation with a fixed, small number of decimals.
  world.arena.offset = {-105.40198212345678, 1e-7, 274.7};
  world.arena.scale = 18.6235336 / 7;
  world.script_file = script;
  // Orientation first, then position. The four halves make a unit quaternion (4 * 0.25 = 1), so
  // normalizing it changes nothing and the exact comparison in ExpectSameLevel can hold.
  world.player->flight_view.SetPose({0.5, 0.5, -0.5, 0.5}, {1.0 / 3, -2, 1e5});
  // These two live outside the world, so ExpectSameLevel compares a file with their values at the
  // time of its call. Call it before anything else sets them.
  param_abf.Set(29.5);
  param_brightness.Set(6.25);
}

// The reader delivers a level in two parts: the generator's parameters in read, everything else in
// level. Doubles are compared exactly, not within a tolerance, so the file must hold enough digits
// to give back the same bits.
void ExpectSameLevel(const LevelFile& level, const GeneratorParams& read, const World& world) {
  const GeneratorParams& p = world.arena.params;
  for (int i = 0; i < 30; ++i) EXPECT_EQ(read.coefficients[i], p.coefficients[i]) << i;
  EXPECT_EQ(read.step_length, p.step_length);
  EXPECT_EQ(read.start_point.x, p.start_point.x);
  EXPECT_EQ(read.start_point.y, p.start_point.y);
  EXPECT_EQ(read.start_point.z, p.start_point.z);
  EXPECT_EQ(read.normalized_steps, p.normalized_steps);
  // The start pose of a saved level is where the player's flight view stands at the moment of
  // saving.
  const math3::Pose<double>& pose = world.player->flight_view.current;
  EXPECT_EQ(level.start_position.x, pose.position.x);
  EXPECT_EQ(level.start_position.y, pose.position.y);
  EXPECT_EQ(level.start_position.z, pose.position.z);
  EXPECT_EQ(level.start_orientation.w, pose.orientation.w);
  EXPECT_EQ(level.start_orientation.x, pose.orientation.x);
  EXPECT_EQ(level.start_orientation.y, pose.orientation.y);
  EXPECT_EQ(level.start_orientation.z, pose.orientation.z);
  EXPECT_TRUE(level.has_transform);
  EXPECT_EQ(level.offset.x, world.arena.offset.x);
  EXPECT_EQ(level.offset.y, world.arena.offset.y);
  EXPECT_EQ(level.offset.z, world.arena.offset.z);
  EXPECT_EQ(level.scale, world.arena.scale);
  EXPECT_EQ(level.script_file, world.script_file);
  EXPECT_EQ(level.abf, param_abf.Get());
  EXPECT_EQ(level.brightness, param_brightness.Get());
}

// Reads a written file as the level loader parses it.
LevelFile ReadBack(const std::string& path, GeneratorParams& params) {
  // params is filled by the call. A file that does not open is recorded as a failure, but the
  // function goes on with the unreadable stream and still returns a level.
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  gu::StyleManager style;
  style.Load(in);
  return ReadLevelFile(style, params);
}

// A name as typed into the dialog, and the name the file must have on disk, both relative to the
// test's folder.
struct NameCase {
  std::string typed;
  std::string written;
};

// The shared fixture under this file's name.
using LevelFileHandlersTest = HandlersTest;

TEST_F(LevelFileHandlersTest, SaveLevelAsAddsTxtOnlyWithoutAnExtension) {
  // A trailing dot already counts as an extension, and a dot in a folder's name does not. A
  // backslash separates like a slash when the extension is looked for, though on this file system
  // "in.dir\lvl" is a single name in the outer folder.
  const std::vector<NameCase> cases = {
      {"plain", "plain.txt"}, {"other.lvl", "other.lvl"},           {"dotted.", "dotted."},
      {"own.txt", "own.txt"}, {"in.dir/level", "in.dir/level.txt"}, {"in.dir\\lvl", "in.dir\\lvl.txt"},
  };
  testsupport::TempDir dir;
  // The case "in.dir/level" needs this folder to exist before the save.
  mkdir(dir.File("in.dir").c_str(), 0700);
  for (const NameCase& c : cases) {
    Answer({dir.File(c.typed)});
    // A new capture for each case, so the achievement line found below must come from this save
    // and not from an earlier one.
    testsupport::CaptureStreams capture;
    gui->OnSaveLevelAs(event);
    const std::string out = capture.Out();
    EXPECT_TRUE(Exists(dir.File(c.written))) << c.typed;
    EXPECT_NE(out.find(":SetAchievement) saved_a_custom_level\n"), std::string::npos) << c.typed;
  }
  const testsupport::FilePickerCall& call = testsupport::FilePickerCalls().back();
  EXPECT_EQ(call.title, "Save level as");
  EXPECT_TRUE(call.save);
  EXPECT_EQ(call.filters, (std::vector<FileFilter>{{"Text files (*.txt)", "*.txt"}, {"All files", "*"}}));
  // The last case was "in.dir\lvl", so the remembered folder is cut at the backslash too; cut at
  // the last slash it would be dir itself.
  EXPECT_EQ(last_file_folder, dir.File("in.dir"));
}

// Until a choice is accepted the level dialogs open in the levels folder and the image dialog where the
// screenshots go, also after a cancelled one; after an accepted choice all three open in its folder.
TEST_F(LevelFileHandlersTest, TheLevelAndImageDialogsOpenWhereTheirFilesBelong) {
  // This global outlives a test: a folder left by an earlier one would replace the defaults
  // expected here. It is cleared again at the end for the same reason.
  last_file_folder.clear();
  const std::string levels = GetVFS()->Translate("$$data/levels");
  const std::string shots = GetVFS()->Translate("$$screenshots");
  testsupport::TempDir dir;
  testsupport::CaptureStreams quiet;
  // No answer is set for these three, so each dialog is cancelled and must leave the remembered
  // folder empty.
  gui->OnSaveLevelAs(event);
  gui->OnLoadLevel(event);
  gui->OnSaveImageAs(event);
  Answer({dir.File("mine")});
  // This dialog still opens in the levels folder, because its choice is accepted only after it
  // opened. The two calls after it, cancelled again, are the first to open in dir.
  gui->OnSaveLevelAs(event);
  gui->OnSaveImageAs(event);
  gui->OnLoadLevel(event);
  std::vector<std::string> opened;
  for (const testsupport::FilePickerCall& call : testsupport::FilePickerCalls())
    opened.push_back(call.folder);
  EXPECT_EQ(opened, (std::vector<std::string>{levels, levels, shots, levels, dir.Path(), dir.Path()}));
  last_file_folder.clear();
}

TEST_F(LevelFileHandlersTest, ASavedLevelReadsBackAndLoadsTheSameArena) {
  // The level's script calls the script API, which the program installs before any state is built.
  struct ScriptApi {
    // Tied to a scope so that the API is taken out again however the test ends. Declared first, it
    // is destroyed last.
    ScriptApi() { InstallScriptApi(); }
    ~ScriptApi() { SetScriptApi(nullptr); }
  } api;
  testsupport::TempDir dir;
  // Level scripts run only from inside the data folder.
  const std::string script = DataFolder() + "/levels/02_ember_field.lua";
  World& world = *GetWorld();
  MakeDistinctLevel(world, script);
  Answer({dir.File("mine")});
  {
    testsupport::CaptureStreams quiet;
    gui->OnSaveLevelAs(event);
  }
  GeneratorParams read;
  // The order in which the arguments are evaluated does not matter: read is passed by reference,
  // so the comparison sees what ReadBack put into it.
  ExpectSameLevel(ReadBack(dir.File("mine.txt"), read), read, world);

  // Wipes what was saved, so that the checks after the load can pass only with values that came
  // from the file.
  world.arena.params.SetDefaults();
  world.script_file.clear();
  Answer({dir.File("mine.txt")});
  {
    testsupport::CaptureStreams quiet;
    gui->OnLoadLevel(event);
  }
  EXPECT_EQ(testsupport::FilePickerCalls().back().title, "Load level");
  EXPECT_FALSE(testsupport::FilePickerCalls().back().save);
  EXPECT_EQ(world.script_file, script);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(world.arena.params.coefficients[i], (i - 14.5) / 3.0) << i;
    // The editor's own fields must follow the loaded arena as well, not just the world.
    EXPECT_EQ(gui->mCoefficients[i].Get(), (i - 14.5) / 3.0) << i;
  }
  EXPECT_EQ(gui->mParamDt.Get(), 0.1 / 3);
  // Only the saved level's script makes its chaser-death sound say it played (data/init.lua's plays
  // nothing and returns nothing).
  GetCoreLua()->DoString("function probe() return tostring(sound_on_chaser_death(0, 0, 0, 0, 0, 0)) end",
                         "probe");
  std::string played;
  // The probe turns the result into text, so a function that returns nothing would arrive as "nil"
  // and differ from "true".
  GetCoreLua()->CallGlobal("probe") >> played;
  EXPECT_EQ(played, "true");
}

TEST_F(LevelFileHandlersTest, LoadLevelKeepsTheLevelWhenTheFileCannotBeRead) {
  testsupport::TempDir dir;
  World& world = *GetWorld();
  MakeDistinctLevel(world, "kept.lua");
  // Two ways to fail: a path that does not exist, and a folder, which exists but cannot be read as
  // a file.
  for (const std::string& path : {dir.File("missing.txt"), dir.Path()}) {
    Answer({path});
    testsupport::CaptureStreams capture;
    gui->OnLoadLevel(event);
    const std::string out = capture.Out(), err = capture.Err();
    EXPECT_EQ(err, "error loading level '" + path + "'\n");
    // A load that goes ahead logs this text, so its absence shows that the file was turned down
    // before the level was touched.
    EXPECT_EQ(out.find("World::LoadLevel"), std::string::npos);
    EXPECT_EQ(world.script_file, "kept.lua");
    EXPECT_EQ(world.arena.params.coefficients[0], -14.5 / 3.0);
  }
}

TEST_F(LevelFileHandlersTest, AFailedSaveKeepsTheOldFileAndReportsNoLevel) {
  testsupport::TempDir dir;
  const std::string old_text = "scene{\n  start_pos=1 2 3 1 0 0 0;\n}\n";
  const std::string path = dir.Write("old.txt", old_text);
  MakeDistinctLevel(*GetWorld(), "");
  // The answer is the existing file, so the save has to replace it.
  Answer({path});
  testsupport::CaptureStreams capture;
  {
    // The level does not fit; the captured log lines do.
    testsupport::FileSizeLimit limit(400);
    // The limit ends with this block, before the output and the file are read back.
    gui->OnSaveLevelAs(event);
  }
  const std::string out = capture.Out(), err = capture.Err();
  // The old text must survive byte for byte, so a save may not empty the target before the new
  // text is completely written.
  EXPECT_EQ(Read(path), old_text);
  EXPECT_NE(err, "");
  EXPECT_EQ(out.find("saved_a_custom_level"), std::string::npos);
}

TEST_F(LevelFileHandlersTest, SaveLevelAsRescansTheLevelsEvenWhenCancelled) {
  testsupport::TempDir other;
  mkdir(other.File("levels").c_str(), 0700);
  // An empty file will do, as only the names are compared.
  other.Write("levels/07_New_One.txt", "");
  GetVFS()->SetFolder("data", other.Path());
  testsupport::CaptureStreams quiet;
  // With no answer set the dialog is cancelled, yet the list must already show the new data
  // folder.
  gui->OnSaveLevelAs(event);
  EXPECT_EQ(GlobLevels()->names, std::vector<std::string>{"07_New_One.txt"});
}

using testsupport::PngWidth;

TEST_F(LevelFileHandlersTest, SaveImageAsNamesThePictureAndTheLevelBesideIt) {
  struct Case {
    std::string typed;
    std::string written;
    int custom_res;  // editor/use_custom_res: rendered at 32 x 24, else the window's frame
  };
  // The extension is recognized in either case, a foreign one is kept with .png added after it,
  // and "a" is a name shorter than the extension itself.
  const std::vector<Case> cases = {
      {"shot", "shot.png", 1}, {"shot.PNG", "shot.PNG", 1}, {"shot.jpg", "shot.jpg.png", 1},
      {"a", "a.png", 1},       {"own.png", "own.png", 1},   {"window", "window.png", 0},
  };
  editor_custom_res_x.Set(32);
  editor_custom_res_y.Set(24);
  testsupport::TempDir dir;
  MakeDistinctLevel(*GetWorld(), "$$data/levels/x.lua");
  for (const Case& c : cases) {
    editor_use_custom_res.Set(c.custom_res);
    Answer({dir.File(c.typed)});
    testsupport::CaptureStreams capture;
    gui->OnSaveImageAs(event);
    const std::string out = capture.Out();
    const unsigned width = PngWidth(dir.File(c.written));
    if (c.custom_res)
      EXPECT_EQ(width, 32u) << c.typed;
    else
      EXPECT_GT(width, 32u) << c.typed;
    GeneratorParams read;
    // The level's name is built on the picture's final name: "shot" gives shot.png and
    // shot.png.veltrane.txt.
    ExpectSameLevel(ReadBack(dir.File(c.written + ".veltrane.txt"), read), read, *GetWorld());
    EXPECT_NE(out.find(":SetAchievement) rendered_image\n"), std::string::npos);
  }
  const testsupport::FilePickerCall& call = testsupport::FilePickerCalls().back();
  EXPECT_EQ(call.title, "Save PNG image as");
  EXPECT_TRUE(call.save);
  EXPECT_EQ(call.filters, (std::vector<FileFilter>{{"PNG images (*.png)", "*.png"}}));
  // The options are globals, so they are put back for the tests that follow.
  editor_use_custom_res.ResetToDefault();
  editor_custom_res_x.ResetToDefault();
  editor_custom_res_y.ResetToDefault();
}

TEST_F(LevelFileHandlersTest, ChooseScriptRunsTheScriptAndKeepsTheArena) {
  testsupport::TempDir dir;
  // The player's own choice runs also from outside the data folder.
  const std::string outside = dir.Write("mine.lua", "chosen = 'outside'\n");
  struct Case {
    std::string chosen;
    std::string stored;
  };
  // A script inside the data folder is stored relative to $$data, one outside it by its full path.
  const std::vector<Case> cases = {
      {DataFolder() + "/levels/01_coral_reef.lua", "$$data/levels/01_coral_reef.lua"},
      {outside, outside},
  };
  World& world = *GetWorld();
  MakeDistinctLevel(world, "");
  for (const Case& c : cases) {
    Answer({c.chosen});
    testsupport::CaptureStreams capture;
    gui->OnChooseScript(event);
    const std::string out = capture.Out();
    EXPECT_EQ(world.script_file, c.stored);
    EXPECT_EQ(out.find("loading lua file"), std::string::npos) << out;
    EXPECT_NE(out.find(":SetAchievement) messed_with_lua\n"), std::string::npos);
    EXPECT_EQ(out.find("WARNING: loading old level file!"), std::string::npos);
    // Index 29 holds (29 - 14.5) / 3. This and the scale below are still those of
    // MakeDistinctLevel, so running a script replaced no part of them.
    EXPECT_EQ(world.arena.params.coefficients[29], 14.5 / 3.0);
    EXPECT_EQ(world.arena.scale, 18.6235336 / 7);
  }
  GetCoreLua()->DoString("function probe() return chosen end", "probe");
  std::string chosen;
  // The outside script was the last case, so its global must be visible in the Lua state that is
  // current now.
  GetCoreLua()->CallGlobal("probe") >> chosen;
  EXPECT_EQ(chosen, "outside");

  const testsupport::FilePickerCall& call = testsupport::FilePickerCalls().back();
  EXPECT_EQ(call.title, "Choose script");
  EXPECT_FALSE(call.save);
  EXPECT_EQ(call.filters, (std::vector<FileFilter>{{"Lua files (*.lua)", "*.lua"}, {"All files", "*"}}));
  EXPECT_EQ(call.folder, DataFolder() + "/levels");  // the folder of the last accepted choice
}

// Only the dialog's choice lets a script run from outside the data folder: a level file naming the same
// file, as a shared level could, is refused, and choosing the file again runs it again.
TEST_F(LevelFileHandlersTest, ALevelFileNamingTheChosenScriptDoesNotRunIt) {
  testsupport::TempDir dir;
  const std::string script = dir.Write("mine.lua", "runs = (runs or 0) + 1\n");
  const std::string level =
      dir.Write("shared.txt", "scene{\n transform=0 0 0 1;\n}\nscript{\n file=" + script + ";\n}\n");
  const std::string refusal = "Error 6 loading lua file '" + script + "' : cannot open " + script +
                              ": not inside " + RealDataFolder() + "\n";
  struct Step {
    std::string answer;
    // A pointer to the handler, so that one loop can drive both buttons.
    void (GUTest::*handler)(gu::GUIEvent&);
    bool runs;
  };
  // The script counts its runs in a global, yet the third step expects 1 and not 2, and the
  // refused load expects 0: each step must start from a fresh Lua state.
  const std::vector<Step> steps = {
      {script, &GUTest::OnChooseScript, true},
      {level, &GUTest::OnLoadLevel, false},
      {script, &GUTest::OnChooseScript, true},
  };
  World& world = *GetWorld();
  MakeDistinctLevel(world, "");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.answer);
    Answer({step.answer});
    testsupport::CaptureStreams capture;
    (gui.get()->*step.handler)(event);
    const std::string out = capture.Out();
    // The name is kept even when the script is refused; only running it is denied.
    EXPECT_EQ(world.script_file, script);
    // True on both sides when the script runs and no refusal is logged, false on both when it is
    // refused.
    EXPECT_EQ(out.find(refusal) == std::string::npos, step.runs) << out;
    GetCoreLua()->DoString("function probe() return runs end", "probe");
    int runs = 0;
    GetCoreLua()->CallGlobal("probe") >> runs;
    EXPECT_EQ(runs, step.runs ? 1 : 0);
  }
}

}  // namespace
