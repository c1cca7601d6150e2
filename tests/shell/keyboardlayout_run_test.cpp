// The built program under French, German and US keyboard layouts: physical keys pressed by their
// keycodes (xdotool through XTEST) reach a level script's on_key as the letter printed on them, other
// keys as their usual codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/shell/program_runner.h"
#include "tests/support/find_window.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_dir.h"

namespace keyboardlayout_run_test {

using shelltest::ChildProcess;

// Logs each press the level's script sees.
const char kKeyScript[] =
    "function on_key(key, action)\n"
    "  if action == 1 then print('on_key ' .. key) end\n"
    "end\n"
    "print('key script loaded')\n";

static int Shell(const std::string& command) {
  return std::system(command.c_str());
}

// The codes of the whole "on_key N" lines the program printed from the byte given on. A key the server
// repeats (a busy machine may hold it long) counts once: no two keys pressed in a row give one code.
static std::vector<int> KeyCodes(const std::string& out, size_t from) {
  std::vector<int> codes;
  for (size_t at = out.find("on_key ", from); at != std::string::npos; at = out.find("on_key ", at + 1)) {
    const size_t end = out.find('\n', at);
    if (end == std::string::npos) break;
    const int code = std::atoi(out.c_str() + at + 7);
    if (codes.empty() || codes.back() != code) codes.push_back(code);
  }
  return codes;
}

// Presses keys and returns the codes the script saw for them, once it has seen as many as asked; fewer
// after a minute (a frame of the arena takes seconds on a busy machine under the sanitizers).
static std::vector<int> Press(const ChildProcess& run, const std::string& keys, size_t count) {
  const size_t from = run.Out().size();
  EXPECT_EQ(Shell("xdotool key " + keys), 0) << keys;
  std::vector<int> codes;
  for (int i = 0; i < 1200 && codes.size() < count; ++i) {
    usleep(50000);
    codes = KeyCodes(run.Out(), from);
  }
  return codes;
}

struct LayoutCase {
  const char* layout;
  int semicolon;  // the code of the key right of L (keycode 47), which shows the layout is in use
  // Keycodes of the evdev keyboard (the key's US label: 24 Q, 25 W, 38 A, 52 Z, 29 Y, 47 ;, 58 M,
  // 48 ', 10 1, 59 ,) and the code each reaches on_key with.
  std::vector<std::pair<int, int>> keys;
};

// The last is the server's own layout: the test ends where it began.
const std::vector<LayoutCase> kLayouts = {
    {"fr", 'M', {{24, 'A'}, {25, 'Z'}, {38, 'Q'}, {52, 'W'}, {58, ','}, {48, 217}, {10, '1'}, {59, ','}}},
    {"de", 214, {{24, 'Q'}, {29, 'Z'}, {52, 'Y'}, {48, 196}, {10, '1'}}},
    {"us", ';', {{24, 'Q'}, {25, 'W'}, {38, 'A'}, {52, 'Z'}, {48, '\''}}},
};

TEST(KeyboardLayoutRunTest, LetterKeysReachTheScriptAsTheLayoutPrintsThem) {
  testsupport::PrivateDisplay display;
  ASSERT_FALSE(display.Name().empty());
  shelltest::ProgramFolder folder;
  testsupport::TempDir home;
  shelltest::WriteDisplaySettings(home, false);
  // The shipped first arena alone, with the script above.
  shelltest::WriteLevel(folder.Data(), "01_Test.txt", "keys.lua", kKeyScript, true);

  ChildProcess run(folder.Program(), {folder.Program(), "--nosound"},
                   shelltest::GameEnvironment(home.Path(), shelltest::DisplayEnvironment()), home.Path());
  ASSERT_TRUE(run.WaitForOutput("key script loaded", 60));
  const std::string pid = std::to_string(run.Pid());
  ASSERT_EQ(Shell(testsupport::FocusWindow("--pid " + pid)), 0);
  for (const LayoutCase& l : kLayouts) {
    // Set while the program is connected: Xvfb goes back to its own keyboard map when its last client
    // leaves. The program takes the new map in a little later: the key right of L shows when it has.
    ASSERT_EQ(Shell("setxkbmap " + std::string(l.layout)), 0) << l.layout;
    bool in_use = false;
    for (int i = 0; i < 20 && !in_use; ++i) {
      const std::vector<int> codes = Press(run, "47", 1);
      ASSERT_FALSE(codes.empty()) << l.layout << ": the key right of L did not arrive";
      in_use = codes == std::vector<int>{l.semicolon};
    }
    ASSERT_TRUE(in_use) << l.layout << "\n" << run.Out();
    std::string keys;
    std::vector<int> codes;
    for (const auto& [keycode, code] : l.keys) {
      keys += " " + std::to_string(keycode);
      codes.push_back(code);
    }
    EXPECT_EQ(Press(run, keys, codes.size()), codes) << l.layout;
  }
  // Shift+Escape: Left_Shift, then Escape.
  EXPECT_EQ(Press(run, "shift+Escape", 2), (std::vector<int>{287, 257}));
  EXPECT_EQ(run.Wait(30), 0);
}

}  // namespace keyboardlayout_run_test
