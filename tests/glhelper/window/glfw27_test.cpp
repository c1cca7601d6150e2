/*
 * Checks the window layer's translation from GLFW 3 to the 2.7 interface without opening a window.
 * The key table tests call the mapping functions directly, first with US places and then with the
 * names other layouts give the keys. The Layer tests feed events into the callback entry points
 * with a null window, then compare both the polled state and the calls passed on, which the
 * recorders append as text to one shared list. Terminate brackets each of those tests, because the
 * layer's state and callbacks are global.
 */
#include "glhelper/window/glfw27.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

namespace glfw27_test {

struct KeyCase {
  int glfw3;
  int glfw27;
};

// 2.7 numbers written out, not taken from the enum, so a slip in either the enum or the table shows.
const std::vector<KeyCase> kKnownKeys = {
    {GLFW_KEY_SPACE, 32},
    {GLFW_KEY_APOSTROPHE, 39},
    {GLFW_KEY_COMMA, 44},
    {GLFW_KEY_0, 48},
    {GLFW_KEY_9, 57},
    {GLFW_KEY_SEMICOLON, 59},
    {GLFW_KEY_EQUAL, 61},
    {GLFW_KEY_A, 65},
    {GLFW_KEY_Z, 90},
    {GLFW_KEY_LEFT_BRACKET, 91},
    {GLFW_KEY_RIGHT_BRACKET, 93},
    {GLFW_KEY_GRAVE_ACCENT, 96},
    {GLFW_KEY_ESCAPE, 257},
    {GLFW_KEY_F1, 258},
    {GLFW_KEY_F10, 267},
    {GLFW_KEY_F25, 282},
    {GLFW_KEY_UP, 283},
    {GLFW_KEY_DOWN, 284},
    {GLFW_KEY_LEFT, 285},
    {GLFW_KEY_RIGHT, 286},
    {GLFW_KEY_LEFT_SHIFT, 287},
    {GLFW_KEY_RIGHT_SHIFT, 288},
    {GLFW_KEY_LEFT_CONTROL, 289},
    {GLFW_KEY_RIGHT_CONTROL, 290},
    {GLFW_KEY_LEFT_ALT, 291},
    {GLFW_KEY_RIGHT_ALT, 292},
    {GLFW_KEY_TAB, 293},
    {GLFW_KEY_ENTER, 294},
    {GLFW_KEY_BACKSPACE, 295},
    {GLFW_KEY_INSERT, 296},
    {GLFW_KEY_DELETE, 297},
    {GLFW_KEY_PAGE_UP, 298},
    {GLFW_KEY_PAGE_DOWN, 299},
    {GLFW_KEY_HOME, 300},
    {GLFW_KEY_END, 301},
    {GLFW_KEY_KP_0, 302},
    {GLFW_KEY_KP_9, 311},
    {GLFW_KEY_KP_DIVIDE, 312},
    {GLFW_KEY_KP_MULTIPLY, 313},
    {GLFW_KEY_KP_SUBTRACT, 314},
    {GLFW_KEY_KP_ADD, 315},
    {GLFW_KEY_KP_DECIMAL, 316},
    {GLFW_KEY_KP_EQUAL, 317},
    {GLFW_KEY_KP_ENTER, 318},
    {GLFW_KEY_NUM_LOCK, 319},
    {GLFW_KEY_CAPS_LOCK, 320},
    {GLFW_KEY_SCROLL_LOCK, 321},
    {GLFW_KEY_PAUSE, 322},
    {GLFW_KEY_LEFT_SUPER, 323},
    {GLFW_KEY_RIGHT_SUPER, 324},
    {GLFW_KEY_MENU, 325},
};

TEST(Glfw27KeyTable, KnownKeysMapBothWays) {
  for (const KeyCase& k : kKnownKeys) {
    EXPECT_EQ(glfw27::KeyFromGlfw3(k.glfw3), k.glfw27) << "GLFW 3 key " << k.glfw3;
    EXPECT_EQ(glfw27::KeyToGlfw3(k.glfw27), k.glfw3) << "2.7 code " << k.glfw27;
  }
}

// Together the two loops prove the table one to one: the first walks the special codes and comes
// back through the key, the second walks the GLFW 3 keys and comes back through the code.
TEST(Glfw27KeyTable, EverySpecialCodeHasOneKeyAndEveryKeyAtMostOneCode) {
  for (int code = glfw27::kKeyEsc; code <= glfw27::kKeyLast; ++code) {
    int key = glfw27::KeyToGlfw3(code);
    ASSERT_NE(key, GLFW_KEY_UNKNOWN) << code;
    EXPECT_EQ(glfw27::KeyFromGlfw3(key), code);
  }
  std::map<int, int> seen;
  for (int key = 0; key <= GLFW_KEY_LAST; ++key) {
    int code = glfw27::KeyFromGlfw3(key);
    // GLFW 3's key numbers have gaps, and some of its keys have no 2.7 code; both give -1.
    if (code < 0) continue;
    // emplace leaves an existing entry alone, so on a duplicate the message names the key that
    // claimed the code first as well as the second one.
    EXPECT_TRUE(seen.emplace(code, key).second)
        << "code " << code << " from keys " << seen[code] << ", " << key;
    EXPECT_EQ(glfw27::KeyToGlfw3(code), key);
  }
  // The 48 are the printable keys: 26 letters, 10 digits, 11 punctuation keys and Space. A key
  // missing from the table lowers the count even if the remaining pairs agree.
  EXPECT_EQ(seen.size(), 48u + static_cast<size_t>(glfw27::kKeyLast - glfw27::kKeyEsc + 1));
}

TEST(Glfw27KeyTable, UnknownOnEitherSide) {
  for (int key :
       {GLFW_KEY_UNKNOWN, GLFW_KEY_PRINT_SCREEN, GLFW_KEY_WORLD_1, GLFW_KEY_WORLD_2, GLFW_KEY_LAST + 1})
    EXPECT_EQ(glfw27::KeyFromGlfw3(key), -1) << key;
  // 33 and 97 are the characters "!" and "a": printable, but no key's code, since letter keys use
  // their capitals. 256 and 326 lie just outside the special codes.
  for (int code : {-1, 0, 5, 33, 97, 256, 326}) EXPECT_EQ(glfw27::KeyToGlfw3(code), GLFW_KEY_UNKNOWN) << code;
}

// The glfw3 value stands for a place on the keyboard, named by its US label, so GLFW_KEY_Q with
// the name "a" is the key right of Tab on a French keyboard.
struct LayoutCase {
  int glfw3;
  const char* name;  // what glfwGetKeyName gives for the key in the layout
  int glfw27;
};

// Keys as French (AZERTY), German (QWERTZ), Dvorak and Russian layouts name them, and names no layout
// gives. 2.7 numbers written out.
const std::vector<LayoutCase> kLayoutKeys = {
    // Letters as the layout places them, upper-case whatever case the name has.
    {GLFW_KEY_Q, "a", 65},
    {GLFW_KEY_W, "z", 90},
    {GLFW_KEY_A, "q", 81},
    {GLFW_KEY_Z, "w", 87},
    {GLFW_KEY_Y, "z", 90},
    {GLFW_KEY_E, "E", 69},
    {GLFW_KEY_SEMICOLON, "m", 77},
    {GLFW_KEY_COMMA, "w", 87},
    // Latin-1 letters as their upper-case Latin-1 code; ß and capitals stay.
    {GLFW_KEY_APOSTROPHE, "\xc3\xa4", 196},
    {GLFW_KEY_SEMICOLON, "\xc3\xb6", 214},
    {GLFW_KEY_LEFT_BRACKET, "\xc3\xbc", 220},
    {GLFW_KEY_APOSTROPHE, "\xc3\xb9", 217},
    {GLFW_KEY_MINUS, "\xc3\x9f", 223},
    {GLFW_KEY_SEMICOLON, "\xc3\x91", 209},
    {GLFW_KEY_SEMICOLON, "\xc3\xa6", 198},
    // A letter's US place without a letter: the character it carries, when 2.7 had a code for it.
    {GLFW_KEY_M, ",", 44},
    {GLFW_KEY_Q, "'", 39},
    {GLFW_KEY_X, "\xc2\xa7", 167},
    {GLFW_KEY_X, "\xc3\xb7", 247},
    {GLFW_KEY_X, "\xc3\xbf", 88},
    {GLFW_KEY_X, "\xe2\x82\xac", 88},
    {GLFW_KEY_X, nullptr, 88},
    // Cyrillic letters had no 2.7 code: the US places stay.
    {GLFW_KEY_Q, "\xd0\xb9", 81},
    {GLFW_KEY_SEMICOLON, "\xd0\xb6", 59},
    // Other characters keep the US code: punctuation, dead keys, the digit row and Space.
    {GLFW_KEY_COMMA, ";", 44},
    {GLFW_KEY_SLASH, "!", 47},
    {GLFW_KEY_SLASH, "-", 47},
    {GLFW_KEY_LEFT_BRACKET, "^", 91},
    {GLFW_KEY_EQUAL, "\xc2\xb4", 61},
    {GLFW_KEY_GRAVE_ACCENT, "\xc2\xb2", 96},
    {GLFW_KEY_1, "&", 49},
    {GLFW_KEY_2, "\xc3\xa9", 50},
    {GLFW_KEY_0, "\xc3\xa0", 48},
    {GLFW_KEY_SPACE, " ", 32},
    {GLFW_KEY_SPACE, "a", 32},
    // Names that are not one character change nothing.
    {GLFW_KEY_A, "", 65},
    {GLFW_KEY_A, "qq", 65},
    {GLFW_KEY_A, "\xc3", 65},
    {GLFW_KEY_APOSTROPHE, nullptr, 39},
    // Keys that do not follow the layout: the keypad, special keys, keys 2.7 did not know.
    {GLFW_KEY_KP_1, "1", 303},
    {GLFW_KEY_KP_1, "a", 303},
    {GLFW_KEY_ESCAPE, "a", 257},
    {GLFW_KEY_WORLD_1, "<", -1},
    {GLFW_KEY_WORLD_2, "a", -1},
    {GLFW_KEY_UNKNOWN, "a", -1},
};

TEST(Glfw27KeyTable, LettersFollowTheLayoutAndOtherKeysKeepTheirCodes) {
  for (const LayoutCase& k : kLayoutKeys)
    EXPECT_EQ(glfw27::KeyFromLayout(k.glfw3, k.name), k.glfw27)
        << "GLFW 3 key " << k.glfw3 << " named " << (k.name ? k.name : "null");
  // With the US names every key gives its US code.
  for (const KeyCase& k : kKnownKeys) {
    // GLFW 3 numbers its printable keys by their ASCII characters, with letters as capitals,
    // whereas key names have small letters: 65 becomes "a", which must come back as 65. From 128
    // on the cast means nothing, and the call below passes null instead.
    const char c = static_cast<char>(k.glfw3 >= 'A' && k.glfw3 <= 'Z' ? k.glfw3 - 'A' + 'a' : k.glfw3);
    const std::string name(1, c);
    EXPECT_EQ(glfw27::KeyFromLayout(k.glfw3, k.glfw3 < 128 ? name.c_str() : nullptr), k.glfw27) << k.glfw3;
  }
}

// The layer's callbacks, recorded as text.
std::vector<std::string> gCalls;

// The action is written as its number, 1 for a press and 0 for a release, so pressing A reads "key
// 65 1".
static void RecordKey(int key, int action) {
  gCalls.push_back("key " + std::to_string(key) + " " + std::to_string(action));
}
static void RecordChar(int c, int action) {
  gCalls.push_back("char " + std::to_string(c) + " " + std::to_string(action));
}
static void RecordButton(int b, int action) {
  gCalls.push_back("button " + std::to_string(b) + " " + std::to_string(action));
}
static void RecordPos(int x, int y) {
  gCalls.push_back("pos " + std::to_string(x) + " " + std::to_string(y));
}
// The number is the wheel's running position, not the step just made.
static void RecordWheel(int p) {
  gCalls.push_back("wheel " + std::to_string(p));
}
static void RecordRefresh() {
  gCalls.push_back("refresh");
}

// No window and no GLFW: the callback entry points and the input state work on their own.
class Layer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the setters, since Terminate also drops the callbacks.
    glfw27::Terminate();
    gCalls.clear();
    glfw27::SetKeyCallback(RecordKey);
    glfw27::SetCharCallback(RecordChar);
    glfw27::SetMouseButtonCallback(RecordButton);
    glfw27::SetMousePosCallback(RecordPos);
    glfw27::SetMouseWheelCallback(RecordWheel);
    glfw27::SetRefreshCallback(RecordRefresh);
  }
  void TearDown() override { glfw27::Terminate(); }
};

TEST_F(Layer, KeysArriveAsCodesWithRepeatAsPressAndUnknownKeysDropped) {
  glfw27::OnKey(nullptr, GLFW_KEY_LEFT_SHIFT, 50, GLFW_PRESS, 0);
  glfw27::OnKey(nullptr, GLFW_KEY_A, 38, GLFW_PRESS, GLFW_MOD_SHIFT);
  // Goes out as a second "key 65 1": a repeat looks like another press to the program. Shift does
  // not change the code either.
  glfw27::OnKey(nullptr, GLFW_KEY_A, 38, GLFW_REPEAT, GLFW_MOD_SHIFT);
  // Neither this key nor the unknown one below has a 2.7 code, so no call is recorded for them.
  glfw27::OnKey(nullptr, GLFW_KEY_PRINT_SCREEN, 107, GLFW_PRESS, 0);
  glfw27::OnKey(nullptr, GLFW_KEY_UNKNOWN, 200, GLFW_PRESS, 0);
  EXPECT_TRUE(glfw27::GetKey(glfw27::kKeyLShift));
  EXPECT_TRUE(glfw27::GetKey('A'));
  EXPECT_FALSE(glfw27::GetKey('B'));
  glfw27::OnKey(nullptr, GLFW_KEY_A, 38, GLFW_RELEASE, GLFW_MOD_SHIFT);
  EXPECT_FALSE(glfw27::GetKey('A'));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"key 287 1", "key 65 1", "key 65 1", "key 65 0"}));
}

TEST_F(Layer, CharactersArriveAsPresses) {
  glfw27::OnChar(nullptr, 'a');
  // Characters beyond Latin-1 pass through as their code point: 0x263a is 9786. No release follows
  // a character.
  glfw27::OnChar(nullptr, 0x263a);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"char 97 1", "char 9786 1"}));
}

TEST_F(Layer, MouseButtonsPositionAndWheel) {
  glfw27::OnMouseButton(nullptr, GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0);
  EXPECT_TRUE(glfw27::GetMouseButton(1));
  EXPECT_FALSE(glfw27::GetMouseButton(0));
  // Indices outside the eight buttons, 0 to 7, read as not pressed.
  EXPECT_FALSE(glfw27::GetMouseButton(-1));
  EXPECT_FALSE(glfw27::GetMouseButton(8));
  glfw27::OnMouseButton(nullptr, GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE, 0);
  EXPECT_FALSE(glfw27::GetMouseButton(1));

  // Positions round down, not towards zero: -3.25 becomes -4, where a plain cast would give -3.
  glfw27::OnCursorPos(nullptr, 10.75, -3.25);
  int x = 0, y = 0;
  glfw27::GetMousePos(&x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, -4);
  // Converting a double that does not fit an int is undefined in C++, so such positions must stop
  // at the int limits.
  glfw27::OnCursorPos(nullptr, 1e300, -1e300);
  glfw27::GetMousePos(&x, &y);
  EXPECT_EQ(x, INT_MAX);
  EXPECT_EQ(y, INT_MIN);

  // Whole steps are reported as they are reached; half steps of smooth scrolling add up.
  glfw27::OnScroll(nullptr, 0, 1);
  // Sideways scrolling does not count. The vertical sum runs 1, 1.5, 2, -1, and 1.5 causes no call
  // because the whole step is still 1.
  glfw27::OnScroll(nullptr, 0.5, 0);
  glfw27::OnScroll(nullptr, 0, 0.5);
  glfw27::OnScroll(nullptr, 0, 0.5);
  glfw27::OnScroll(nullptr, 0, -3);
  EXPECT_EQ(glfw27::GetMouseWheel(), -1);
  glfw27::OnRefresh(nullptr);
  EXPECT_EQ(gCalls,
            (std::vector<std::string>{"button 1 1", "button 1 0", "pos 10 -4", "pos 2147483647 -2147483648",
                                      "wheel 1", "wheel 2", "wheel -1", "refresh"}));
}

TEST_F(Layer, NothingOpensOrReadsWithoutGlfw) {
  EXPECT_FALSE(glfw27::Initialised());
  EXPECT_FALSE(glfw27::OpenWindow(64, 64, 16, false));
  EXPECT_FALSE(glfw27::WindowOpened());
  EXPECT_EQ(glfw27::Window(), nullptr);
  // Starting at -1 shows that the call really writes zeros and does not merely leave the variables
  // alone.
  int w = -1, h = -1;
  glfw27::GetDesktopMode(&w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_FALSE(glfw27::JoystickPresent());
  float axes[16];
  unsigned char buttons[64];
  EXPECT_EQ(glfw27::GetJoystickPos(axes, 16), 0);
  EXPECT_EQ(glfw27::GetJoystickButtons(buttons, 64), 0);
}

TEST_F(Layer, TerminateClearsStateAndCallbacks) {
  // Leaves a key down, the wheel at 2 and the window iconified, with no event to undo any of it,
  // so only Terminate can clear them.
  glfw27::OnKey(nullptr, GLFW_KEY_ESCAPE, 9, GLFW_PRESS, 0);
  glfw27::OnScroll(nullptr, 0, 2);
  glfw27::OnIconify(nullptr, 1);
  EXPECT_TRUE(glfw27::WindowIconified());
  glfw27::Terminate();
  // Drops the key and wheel calls recorded above, so that anything found at the end comes from the
  // two events sent after Terminate.
  gCalls.clear();
  EXPECT_FALSE(glfw27::GetKey(glfw27::kKeyEsc));
  EXPECT_EQ(glfw27::GetMouseWheel(), 0);
  EXPECT_FALSE(glfw27::WindowIconified());
  // With its callback gone the event must be dropped quietly; a call through an empty callback
  // would crash here.
  glfw27::OnKey(nullptr, GLFW_KEY_ESCAPE, 9, GLFW_RELEASE, 0);
  glfw27::OnRefresh(nullptr);
  EXPECT_TRUE(gCalls.empty());
}

}  // namespace glfw27_test
