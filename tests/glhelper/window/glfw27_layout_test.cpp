// The window layer under real keyboard layouts: an X server of the test's own switched to French, German
// and US layouts (setxkbmap), physical keys pressed by their keycodes (xdotool through XTEST), the codes
// the layer sends and holds.
#include <gtest/gtest.h>
// After GoogleTest, whose names Xlib's macros would replace.
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "glhelper/window/glfw27.h"
#include "tests/support/find_window.h"
#include "tests/support/private_display.h"

namespace glfw27_layout_test {

std::vector<std::string> gKeys;

static void RecordKey(int key, int action) {
  gKeys.push_back(std::to_string(key) + (action == glfw27::kPress ? " down" : " up"));
}

static std::string Run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

// The layout the server had: "setxkbmap -query" names it on its line "layout:     us".
static std::string QueryLayout() {
  const std::string query = Run("setxkbmap -query");
  const size_t at = query.find("layout:");
  if (at == std::string::npos) return std::string();
  const size_t start = query.find_first_not_of(' ', at + 7);
  return query.substr(start, query.find('\n', start) - start);
}

class Glfw27Layouts : public ::testing::Test {
 protected:
  // One server for the suite: starting one takes long on a busy machine. A connection of the suite's
  // own stays open, so the server does not reset (refusing clients a while) when a test's window closes.
  // GLFW connects to its display when it starts: a session an earlier suite left on the shared display
  // (with the program's window) ends first, and starts there again after the suite. The windows here
  // take the focus: shown, whatever an earlier suite chose.
  static void SetUpTestSuite() {
    glfw_was_running = glfw27::Initialised();
    glfw27::Terminate();
    glfw27::SetHiddenWindows(false);
    display = std::make_unique<testsupport::PrivateDisplay>();
    keeper = XOpenDisplay(nullptr);
  }
  static void TearDownTestSuite() {
    if (keeper) XCloseDisplay(keeper);
    keeper = nullptr;
    display.reset();
    if (glfw_was_running) {
      EXPECT_TRUE(glfw27::Init());
    }
  }

  void SetUp() override {
    ASSERT_TRUE(display && !display->Name().empty());
    ASSERT_NE(keeper, nullptr);
    // Connected first: Xvfb goes back to its own keyboard map when its last client leaves.
    ASSERT_TRUE(glfw27::Init());
    ASSERT_TRUE(glfw27::OpenWindow(64, 64, 16, false));
    glfw27::SetWindowTitle("layout test");
    glfw27::SetKeyCallback(RecordKey);
    // A key held long on a busy machine would repeat.
    XAutoRepeatOff(glfwGetX11Display());
    original = QueryLayout();
    ASSERT_FALSE(original.empty());
    ASSERT_EQ(std::system(testsupport::FocusWindow("--name '^layout test$'").c_str()), 0);
  }
  void TearDown() override {
    if (!original.empty()) {
      EXPECT_EQ(std::system(("setxkbmap " + original).c_str()), 0);
      EXPECT_EQ(QueryLayout(), original);
    }
    if (glfw27::Initialised()) XAutoRepeatOn(glfwGetX11Display());
    glfw27::Terminate();
    gKeys.clear();
  }

  // Switches the layout and waits until the layer's keyboard map shows it: the key right of L names
  // ";" in the US layout, "m" in the French, "ö" in the German one.
  void Use(const std::string& layout, const char* semicolon) {
    ASSERT_EQ(std::system(("setxkbmap " + layout).c_str()), 0);
    for (int i = 0; i < 1200; ++i) {
      glfw27::WaitEventsTimeout(0.05);
      const char* name = glfwGetKeyName(GLFW_KEY_SEMICOLON, 0);
      if (name && std::string(name) == semicolon) return;
    }
    FAIL() << layout << " did not take effect";
  }

  // Sends xdotool arguments and returns the key events the layer sent for them once the last one named
  // has come, or after a minute.
  std::vector<std::string> Press(const std::string& keys, const std::string& last) {
    gKeys.clear();
    EXPECT_EQ(std::system(("xdotool " + keys).c_str()), 0) << keys;
    for (int i = 0; i < 1200 && std::find(gKeys.begin(), gKeys.end(), last) == gKeys.end(); ++i)
      glfw27::WaitEventsTimeout(0.05);
    return gKeys;
  }

  static inline std::unique_ptr<testsupport::PrivateDisplay> display;
  static inline Display* keeper = nullptr;
  static inline bool glfw_was_running = false;
  std::string original;
};

struct KeyCase {
  const char* key;  // the X keycode of the physical key (xdotool reads one digit as a key name)
  int code;         // the 2.7 code it sends in the layout
};

struct LayoutCase {
  const char* layout;
  const char* semicolon;  // the name of the key right of L, which shows that the layout is in use
  std::vector<KeyCase> keys;
};

// Keycodes of the evdev keyboard, named by the key's US label: 24 Q, 25 W, 26 E, 29 Y, 38 A, 52 Z,
// 58 M, 47 ;, 48 ', 34 [, 20 -, 59 ,, 61 /, 10 1, 11 2, 65 Space; Escape by its name.
const std::vector<LayoutCase> kLayouts = {
    {"fr",
     "m",
     {{"24", 'A'},
      {"25", 'Z'},
      {"26", 'E'},
      {"38", 'Q'},
      {"52", 'W'},
      {"47", 'M'},
      {"58", ','},
      {"48", 217},
      {"59", ','},
      {"61", '/'},
      {"34", '['},
      {"10", '1'},
      {"11", '2'},
      {"65", ' '},
      {"Escape", 257}}},
    {"de",
     "\xc3\xb6",
     {{"24", 'Q'},
      {"29", 'Z'},
      {"52", 'Y'},
      {"47", 214},
      {"48", 196},
      {"34", 220},
      {"20", 223},
      {"61", '/'},
      {"59", ','},
      {"10", '1'}}},
    {"us",
     ";",
     {{"24", 'Q'},
      {"25", 'W'},
      {"38", 'A'},
      {"52", 'Z'},
      {"47", ';'},
      {"48", '\''},
      {"58", 'M'},
      {"20", '-'}}},
};

TEST_F(Glfw27Layouts, EachKeySendsTheLetterItCarriesAndOtherKeysTheirCodes) {
  for (const LayoutCase& l : kLayouts) {
    Use(l.layout, l.semicolon);
    for (const KeyCase& k : l.keys) {
      const std::string code = std::to_string(k.code);
      EXPECT_EQ(Press(std::string("key ") + k.key, code + " up"),
                (std::vector<std::string>{code + " down", code + " up"}))
          << l.layout << " key " << k.key;
    }
  }
}

TEST_F(Glfw27Layouts, ShiftAndCapsLockKeepTheLetter) {
  Use("fr", "m");
  // xdotool lets go of Shift first.
  EXPECT_EQ(Press("key shift+24", "65 up"),
            (std::vector<std::string>{"287 down", "65 down", "287 up", "65 up"}));
  EXPECT_EQ(Press("key Caps_Lock 24 25", "90 up"),
            (std::vector<std::string>{"320 down", "320 up", "65 down", "65 up", "90 down", "90 up"}));
  EXPECT_EQ(Press("key Caps_Lock", "320 up"), (std::vector<std::string>{"320 down", "320 up"}));
}

// A key held while the layout changes is let go under the code it was pressed with; the next press
// follows the new layout.
TEST_F(Glfw27Layouts, AHeldKeyIsReleasedAsItWasPressed) {
  Use("fr", "m");
  EXPECT_EQ(Press("keydown 52", "87 down"), std::vector<std::string>{"87 down"});
  EXPECT_TRUE(glfw27::GetKey('W'));
  Use("de", "\xc3\xb6");
  EXPECT_EQ(Press("keyup 52", "87 up"), std::vector<std::string>{"87 up"});
  EXPECT_FALSE(glfw27::GetKey('W'));
  EXPECT_FALSE(glfw27::GetKey('Y'));
  EXPECT_EQ(Press("keydown 52", "89 down"), std::vector<std::string>{"89 down"});
  EXPECT_TRUE(glfw27::GetKey('Y'));
  EXPECT_EQ(Press("keyup 52", "89 up"), std::vector<std::string>{"89 up"});
  EXPECT_FALSE(glfw27::GetKey('Y'));
}

}  // namespace glfw27_layout_test
