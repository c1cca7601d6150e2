// The text node: style, measuring, drawing of text, selection and caret, focus, caret placement by
// mouse, and the numeric mode.
#include "glhelper/gu/gu_text.h"

#include <cmath>
#include <string>
#include <vector>

#include "glhelper/gu/keyboard.h"
#include "glhelper/window/glfw27.h"
#include "tests/glhelper/gl/textscreen.h"
#include "tests/glhelper/gu/gu_held_keys.h"
#include "tests/glhelper/gu/gu_kind_fixture.h"
#include "tests/glhelper/gu/gu_probe_node.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "utils/pi.h"

namespace {

using testsupport::CaptureStreams;
using testsupport::Held;
using V = math3::Vec2<double>;

// The built-in font's cell.
constexpr int kCharWidth = 8;
constexpr int kLineHeight = 14;

// Tells how often its child asked for a new layout.
class Parent : public testsupport::ProbeNode {
 public:
  Parent() : ProbeNode("parent", nullptr) {}
  // Counts the call and does not hand it on to the base class.
  void OnChildChanged(gu::UINode*) override { ++changes; }
  int changes = 0;
};

// Holds one node at a time in `node`. A test calls Make, then Focus where it needs the caret or a
// selection, and then reads pixels through Draw or feeds events through Send and DispatchMouse.
// The focus belongs to the keyboard manager, which is reached through a global function, so a test
// that focuses in a loop drops the focus at the end of each pass and TearDown drops what is left.
class GuTextTest : public testsupport::KindFixture<TextScreenTest> {
 protected:
  void TearDown() override {
    {
      // Dropping the focus can print a line, which the capture keeps out of the test's output. The
      // focus goes first, then the node, and both before the base class cleans up.
      CaptureStreams cap;
      gu::GetKeyboardManager()->SetFocus(nullptr, 0);
      node = nullptr;
    }
    KindFixture::TearDown();
  }

  gu::TextNode& Make(const std::string& style, const std::string& default_text = "") {
    // The old node is released before NewManager replaces the manager it was built from.
    node = nullptr;
    NewManager(style);
    node = StrongPtr<gu::TextNode>(new gu::TextNode(*mgr, default_text));
    return *node;
  }

  // `how` tells how the focus arrives: 1 puts the caret at the start and 2 at the end, both with
  // the whole text selected; 0 is for tests that need neither.
  void Focus(int how = 0) {
    CaptureStreams cap;
    gu::GetKeyboardManager()->SetFocus(node, how);
  }
  void Unfocus() {
    CaptureStreams cap;
    gu::GetKeyboardManager()->SetFocus(nullptr, 0);
  }

  std::vector<uint8_t> Draw() {
    return Render([&] {
      gu::DrawParams p = Offer({kWidth, kHeight}, 1);
      node->Draw(p);
    });
  }

  // The red, green and blue bytes of a pixel, counted from the top left.
  static std::vector<int> Pixel(const std::vector<uint8_t>& px, int x, int y) {
    // Rows are stored from the bottom up with four bytes per pixel, so y is flipped: the top left
    // pixel (0, 0) starts at byte (kHeight - 1) * kWidth * 4.
    const size_t at = (static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4;
    return {px[at], px[at + 1], px[at + 2]};
  }

  // Judges by the red byte alone, so white counts as lit but a pure blue such as 0 0 255 does not.
  static bool Lit(const std::vector<uint8_t>& px, int x, int y) { return Pixel(px, x, y)[0] > 0; }

  bool AnyLitInColumn(const std::vector<uint8_t>& px, int x) {
    // Scans the height of one line of text from the top, rows 0 to 13.
    for (int y = 0; y < kLineHeight; ++y) {
      if (Lit(px, x, y)) return true;
    }
    return false;
  }

  // A wheel step or a drag event as the node receives it.
  bool Send(MouseState now, MouseState before) { return node->OnMouse({0, 0}, 0, now, before); }
  // Drags sent through Send are followed by the x and y set here, since Send passes the fixed
  // position {0, 0}. Tests that call DispatchMouse give the position as an argument instead.
  static MouseState At(int x, int y, int buttons) {
    MouseState m = Mouse(buttons);
    m.x = x;
    m.y = y;
    return m;
  }

  StrongPtr<gu::TextNode> node;
};

TEST_F(GuTextTest, UnstyledNodeIsAWhiteLabelExactlyAsLargeAsItsText) {
  gu::TextNode& t = Make("", "abc");
  EXPECT_EQ(t.min_size, V(3 * kCharWidth, kLineHeight));
  EXPECT_EQ(t.max_size, t.min_size);
  // With the minimum and maximum both at 24 x 14, neither a larger nor a smaller offer changes the
  // size.
  EXPECT_EQ(Measure(t, {500, 500}), V(3 * kCharWidth, kLineHeight));
  EXPECT_EQ(Measure(t, {1, 1}), V(3 * kCharWidth, kLineHeight));
  EXPECT_EQ(t.text.Get(), "abc");
  EXPECT_EQ(t.text.cache_state, 2);
  EXPECT_FALSE(t.editable);
  EXPECT_EQ(t.undo_length, 0);
  EXPECT_TRUE(t.caret);
  EXPECT_TRUE(t.has_select);
  EXPECT_TRUE(t.traversable);
  EXPECT_EQ(t.font_size, 14);
  EXPECT_EQ(t.on_enter, nullptr);
  EXPECT_EQ(t.focus_state.Get(), 0);
  EXPECT_FALSE(t.focus_state.data->in_scene) << "its own, shown by the interface alone";
  EXPECT_EQ(t.text_color.Get(), math3::Color<float>(1, 1, 1));

  // Column 24 is the first one right of the three 8-pixel cells, so a lit pixel there comes from
  // the caret and not from a glyph.
  const std::vector<uint8_t> label = Draw();
  EXPECT_FALSE(AnyLitInColumn(label, 3 * kCharWidth)) << "no caret before the focus";
  EXPECT_EQ(t.shown_text, "abc");
  // There is one position per boundary, so three characters give four: 0, 8, 16 and 24.
  EXPECT_EQ(t.char_positions.size(), 4u);

  Focus();
  EXPECT_EQ(t.focus_state.Get(), 1);
  t.MoveCaret(-1, 0);
  EXPECT_TRUE(AnyLitInColumn(Draw(), 3 * kCharWidth)) << "caret at the end once focused";
  // Opened only now, so that it holds nothing but the line printed when the focus is lost.
  CaptureStreams cap;
  gu::GetKeyboardManager()->SetFocus(nullptr, 0);
  EXPECT_EQ(cap.Out(), "TextNode::OnLostFocus\n");
  EXPECT_EQ(t.focus_state.Get(), 0);
  // Losing the focus leaves the empty range 0 to 0, not the pair -1, -1 that a plain click leaves.
  EXPECT_EQ(t.cursor_state.selection_begin, 0);
  EXPECT_EQ(t.cursor_state.selection_end, 0);
}

TEST_F(GuTextTest, StyleKeysSetTheSwitchesAndBindSharedValues) {
  NewManager(
      "_text{editable=1;traversable=0;caret=0;numeric=1;numeric_spin=0;numeric_scroll_delta_abs=0.5;"
      "numeric_scroll_delta_rel=2;undo_length=7;font_size=20;}");
  // The shared values and the event are put in place before the node is built, because it binds to
  // them in its constructor. The bound text then wins over the default text "unused".
  auto shared = Shared<std::string>("bound", "_text/text");
  auto focus = Shared<int>(5, "_text/focus_state");
  mgr->style.InsertEvent("_text/on_enter");
  node = StrongPtr<gu::TextNode>(new gu::TextNode(*mgr, "unused"));
  gu::TextNode& t = *node;
  EXPECT_TRUE(t.editable);
  EXPECT_FALSE(t.traversable);
  EXPECT_FALSE(t.IsTraversable());
  EXPECT_FALSE(t.caret);
  EXPECT_FALSE(t.has_select) << "follows caret when not given";
  EXPECT_TRUE(t.numeric);
  EXPECT_FALSE(t.numeric_spin);
  EXPECT_EQ(t.numeric_scroll_delta_abs, 0.5);
  EXPECT_EQ(t.numeric_scroll_delta_rel, 2);
  EXPECT_EQ(t.undo_length, 7);
  EXPECT_EQ(t.font_size, 20);
  EXPECT_NE(t.on_enter, nullptr);
  EXPECT_EQ(t.text.Get(), "bound");
  Focus();
  EXPECT_EQ(focus->value, 1) << "the bound focus state follows the focus";
}

TEST_F(GuTextTest, UndoLogIsOffWhenNotEditable) {
  gu::TextNode& t = Make("_text{undo_length=7;}");
  EXPECT_EQ(t.undo_length, 0);
}

TEST_F(GuTextTest, AWriteElsewhereRemeasuresAndAsksForALayout) {
  NewManager();
  auto shared = Shared<std::string>("ab", "_text/text");
  node = StrongPtr<gu::TextNode>(new gu::TextNode(*mgr, ""));
  StrongPtr<Parent> parent(new Parent());
  parent->InsertChildren(node.get(), nullptr);
  // Two more characters widen the text from 16 to 32 pixels, so the parent is told once. The next
  // write also has four characters, so the size and the count stay as they are.
  Write<std::string>(shared, "abcd");
  EXPECT_EQ(node->min_size, V(4 * kCharWidth, kLineHeight));
  EXPECT_EQ(parent->changes, 1);
  Write<std::string>(shared, "wxyz");
  EXPECT_EQ(parent->changes, 1) << "same size, no new layout";
  EXPECT_EQ(node->text.Get(), "wxyz");
  // The parent dies with this scope while the fixture keeps the node, so the two are parted first.
  node->Disconnect();
}

TEST_F(GuTextTest, TraversalPlacesTheCaretAndSelectsEverything) {
  struct Case {
    int how;
    int position;
    int anchor;
  };
  // Position -1 stands for the end of the text, whatever its length.
  const std::vector<Case> cases = {{1, 0, 0}, {2, -1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    gu::TextNode& t = Make("", "hello");
    Focus(c.how);
    EXPECT_EQ(t.cursor_state.position, c.position);
    EXPECT_EQ(t.cursor_state.anchor, c.anchor);
    EXPECT_EQ(t.cursor_state.selection_begin, 0);
    // A lower bound, since the end may lie past the text until drawing clamps it.
    EXPECT_GE(t.cursor_state.selection_end, 5);
    Unfocus();
  }
}

// A text longer than any fixed bound is still selected whole when the focus arrives.
TEST_F(GuTextTest, FocusSelectsALongTextWhole) {
  const std::string text(5000, 'x');
  gu::TextNode& t = Make("_text{editable=1;}", text);
  Focus(1);
  EXPECT_EQ(t.GetSelectedText(), text);
}

TEST_F(GuTextTest, NearestCharIndexPicksTheNearerBoundary) {
  gu::TextNode& t = Make("", "abc");
  struct Case {
    double x;
    int index;
  };
  // Boundaries at 0, 8, 16 and 24.
  const std::vector<Case> cases = {{-5, 0}, {3, 0}, {4, 1}, {5, 1}, {20, 3}, {23.9, 3}, {24, 4}, {90, 4}};
  // A tie goes to the later boundary, so 4 gives index 1 and 20 gives index 3. At 23.9 the nearest
  // is still index 3, while 24 and beyond give 4, one past the last boundary; a click there puts
  // the caret at position -1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(t.NearestCharIndex({c.x, 3}), c.index);
  }
}

TEST_F(GuTextTest, ClicksPlaceTheCaretAndShiftClicksAndDragsSelect) {
  gu::TextNode& t = Make("_text{editable=1;}", "abcdef");
  Focus();
  struct Case {
    double x;
    int buttons_before;
    bool shift;
    int position;
    int selection_begin;
    int selection_end;
  };
  // The cases build on each other: the plain click at 9 sets the anchor at 1, the drag to 25
  // selects 1 to 3 from it, and the Shift click at 41 keeps that anchor and selects 1 to 5. A
  // selection of -1, -1 means none.
  const std::vector<Case> cases = {
      {-3, 0, false, 0, -1, -1},    // left of the first character
      {17, 0, false, 2, -1, -1},    // nearer the boundary at 16
      {36, 0, false, 5, -1, -1},    // a tie goes to the later boundary
      {100, 0, false, -1, -1, -1},  // past the last boundary: the end
      {9, 0, false, 1, -1, -1},
      {25, 1, false, 3, 1, 3},  // dragging with the button down extends from the anchor
      {41, 0, true, 5, 1, 5},   // so does a click with Shift
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Held shift(c.shift ? std::vector<int>{GLFW_KEY_LEFT_SHIFT} : std::vector<int>{});
    // The button is down in the new state each time; the state before tells a fresh press (0) from
    // a drag (1).
    MouseState before = Mouse(c.buttons_before);
    EXPECT_TRUE(t.DispatchMouse({c.x, 5}, 0, Mouse(1), before));
    EXPECT_EQ(t.cursor_state.position, c.position);
    EXPECT_EQ(t.cursor_state.selection_begin, c.selection_begin);
    EXPECT_EQ(t.cursor_state.selection_end, c.selection_end);
  }
  EXPECT_TRUE(t.IsHovered());
}

// Caret and selection indices are byte offsets between whole UTF-8 characters; positions are per
// character.
TEST_F(GuTextTest, ClicksOnMultiByteTextLandBetweenCharacters) {
  const std::string text =
      "\xc3\xa9\xe2\x82\xac"
      "a";  // e-acute, euro sign, a: 2 + 3 + 1 bytes
  gu::TextNode& t = Make("_text{editable=1;}", text);
  EXPECT_EQ(t.min_size, V(3 * kCharWidth, kLineHeight));
  Focus();
  struct Case {
    double x;
    int position;
  };
  // Each character fills one 8-pixel cell whatever its byte length. The boundary at 8 is therefore
  // byte 2, the one at 16 is byte 2 + 3 = 5, and 24 is the end, -1.
  const std::vector<Case> cases = {{1, 0}, {8, 2}, {16, 5}, {24, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    t.DispatchMouse({c.x, 5}, 0, Mouse(1), Mouse(0));
    EXPECT_EQ(t.cursor_state.position, c.position);
  }
  // The press sets the anchor at byte 2 and the drag moves the caret to byte 5, which selects
  // exactly the three bytes of the euro sign.
  t.DispatchMouse({8, 5}, 0, Mouse(1), Mouse(0));
  t.DispatchMouse({16, 5}, 0, Mouse(1), Mouse(1));
  EXPECT_EQ(t.GetSelectedText(), "\xe2\x82\xac");
  // Byte 5 is the boundary after two characters, so the caret belongs near x = 16. Taken as a
  // character count, 5 would lie beyond the three characters there are.
  t.MoveCaret(5, 0);
  // The glyph cells leave their top row empty; the caret fills it.
  const std::vector<uint8_t> px = Draw();
  EXPECT_TRUE(Lit(px, 2 * kCharWidth - 1, 0)) << "caret after the second character";
  EXPECT_FALSE(Lit(px, 3 * kCharWidth - 1, 0));
}

TEST_F(GuTextTest, ShowCaretAsksTheParentForTheCaretsRectangle) {
  gu::TextNode& t = Make("_text{editable=1;}", "abc");
  StrongPtr<Parent> parent(new Parent());
  parent->InsertChildren(node.get(), nullptr);
  t.MoveCaret(2, 0);
  // The rectangle is left, top, right, bottom. It starts one pixel before the boundary and is four
  // wide: 2 * 8 - 1 = 15 to 19 here, and 3 * 8 - 1 = 23 to 27 at the end.
  EXPECT_EQ(parent->shown, std::vector<double>({15, 0, 19, kLineHeight}));
  t.MoveCaret(-1, 0);
  EXPECT_EQ(parent->shown, std::vector<double>({23, 0, 27, kLineHeight}));
  node->Disconnect();
}

TEST_F(GuTextTest, SelectionIsDrawnUnderTheTextInTheDerivedColour) {
  struct Case {
    std::string style;
    std::vector<int> rgb;
  };
  // Without a select_color each channel is the text colour's moved by a half and wrapped into 0 to
  // 1: 1 becomes 0.5 (128), 0.2 becomes 0.7 (179), 0.7 becomes 0.2 (51) and 0.25 becomes 0.75
  // (191). A given select_color is used as it stands.
  const std::vector<Case> cases = {
      {"text_color=1 0.2 0.7;", {128, 179, 51}},
      {"text_color=0.25 0.25 0.25;", {191, 191, 191}},
      {"select_color=0 0 1;", {0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // Four blanks, so that no glyph covers the sampled pixel (12, 7) in the second cell. The text
    // ends at 4 * 8 = 32, which leaves x = 40 outside it.
    gu::TextNode& t = Make("_text{" + c.style + "}", "    ");
    Focus(1);
    const std::vector<uint8_t> px = Draw();
    const std::vector<int> got = Pixel(px, 12, 7);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.rgb[i], 1);
    EXPECT_EQ(t.cursor_state.selection_end, 4) << "drawing clamps the selection to the text";
    EXPECT_FALSE(Lit(px, 40, 7)) << "nothing past the text";
    Unfocus();
  }
}

TEST_F(GuTextTest, DrawingAnInvertedSelectionStops) {
  gu::TextNode& t = Make("", "abc");
  Focus(1);
  t.cursor_state.selection_begin = 2;
  t.cursor_state.selection_end = 1;
  // The draw runs in a child process that must die with the text of the failed check on its error
  // output.
  EXPECT_DEATH(Draw(), "cursor_state.selection_end>=cursor_state.selection_begin");
}

TEST_F(GuTextTest, WheelChangesTheNumberByTheModifiersStep) {
  struct Case {
    std::string text;
    std::vector<int> keys;
    int steps;
    std::string result;
  };
  // The plain step is 0.01; Alt makes it ten times larger, Shift ten times smaller, and both
  // together make it 1. Control works by one percent and still moves up for negative numbers: -2 /
  // 1.01 = -1.9802 upwards, -2 * 1.01 = -2.02 downwards, while 0 stays 0. Text after the number is
  // dropped, and text without a number counts as 0. Results show six significant digits, so
  // 1000000.1 becomes 1e+06.
  const std::vector<Case> cases = {
      {"1", {}, 1, "1.01"},
      {"1", {GLFW_KEY_LEFT_ALT}, 1, "1.1"},
      {"1", {GLFW_KEY_RIGHT_SHIFT}, 1, "1.001"},
      {"1", {GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_ALT}, 1, "2"},
      {"1", {GLFW_KEY_LEFT_CONTROL}, 1, "1.01"},
      {"-2", {GLFW_KEY_RIGHT_CONTROL}, 1, "-1.9802"},
      {"-2", {GLFW_KEY_LEFT_CONTROL}, -1, "-2.02"},
      {"0", {GLFW_KEY_LEFT_CONTROL}, 1, "0"},
      {"12 apples", {}, -2, "11.98"},
      {"apples", {}, 1, "0.01"},
      {"1e6", {GLFW_KEY_LEFT_ALT}, 1, "1e+06"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.steps));
    gu::TextNode& t = Make("_text{editable=1;numeric=1;}", c.text);
    Held keys(c.keys);
    // The number of steps is the difference between the wheel values of the two states.
    EXPECT_TRUE(Send(Mouse(0, c.steps), Mouse(0, 0)));
    EXPECT_EQ(t.text.Get(), c.result);
    ASSERT_EQ(t.undo_log.size(), 1u) << "the change is logged";
    EXPECT_EQ(t.undo_log[0].text, c.result);
  }
}

// A field of an integer value (a setting such as the HUD's item count) shows the whole number the value
// holds after every step: a Shift step is a tenth and rounds back, and large numbers keep their digits.
TEST_F(GuTextTest, WheelOnAnIntegerValueShowsTheNumberItHolds) {
  struct Case {
    int value;
    std::vector<int> keys;
    int steps;
    int result;
    std::string shown;
  };
  // The step is 1 here, so Shift gives 0.1: one step makes 101.1, which is held as 101, six make
  // 101.6, held as 102, and five down from -3 make -3.5, held as -4. Alt takes off 10, and Control
  // turns 5 into 5.05, held as 5.
  const std::vector<Case> cases = {
      {101, {GLFW_KEY_LEFT_SHIFT}, 1, 101, "101"}, {101, {GLFW_KEY_RIGHT_SHIFT}, -1, 101, "101"},
      {101, {GLFW_KEY_LEFT_SHIFT}, 6, 102, "102"}, {0, {GLFW_KEY_LEFT_SHIFT}, -1, 0, "0"},
      {-3, {GLFW_KEY_LEFT_SHIFT}, -5, -4, "-4"},   {101, {}, 1, 102, "102"},
      {101, {GLFW_KEY_LEFT_ALT}, -1, 91, "91"},    {5, {GLFW_KEY_LEFT_CONTROL}, 1, 5, "5"},
      {1234567, {}, 1, 1234568, "1234568"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.steps));
    NewManager("_text{editable=1;numeric=1;numeric_scroll_delta_abs=1;}");
    auto held = Shared<int>(c.value, "_text/text");
    node = StrongPtr<gu::TextNode>(new gu::TextNode(*mgr, ""));
    gu::TextNode& t = *node;
    ASSERT_EQ(t.text.Get(), std::to_string(c.value));
    Held keys(c.keys);
    EXPECT_TRUE(Send(Mouse(0, c.steps), Mouse(0, 0)));
    EXPECT_EQ(held->value, c.result);
    EXPECT_EQ(t.text.Get(), c.shown);
    ASSERT_EQ(t.undo_log.size(), 1u);
    EXPECT_EQ(t.undo_log[0].text, c.shown);
  }
}

TEST_F(GuTextTest, WheelLeavesTextsThatAreNotNumericOrNotEditable) {
  // Each style sets one of the two switches, and the wheel needs both.
  for (const char* style : {"_text{editable=1;}", "_text{numeric=1;}"}) {
    SCOPED_TRACE(style);
    gu::TextNode& t = Make(style, "1");
    Send(Mouse(0, 3), Mouse(0, 0));
    EXPECT_EQ(t.text.Get(), "1");
  }
}

TEST_F(GuTextTest, SpinTurnsAroundThePressPoint) {
  gu::TextNode& t = Make("_text{editable=1;}", "0");
  Focus();
  // The press makes (100, 100) the centre of the turn. The field is not styled numeric; a drag
  // with button state 2 turns it all the same.
  Send(At(100, 100, 2), At(100, 100, 0));
  Send(At(130, 100, 2), At(100, 100, 2));
  EXPECT_EQ(t.text.Get(), "0") << "the start point itself turns nothing";
  // This point is about 14 pixels from the centre, under the limit of 20, so it neither turns the
  // number nor replaces the start angle taken at (130, 100).
  Send(At(110, 110, 2), At(130, 100, 2));
  EXPECT_EQ(t.text.Get(), "0") << "within 20 pixels nothing turns";
  // A quarter turn clockwise on the screen, 30 pixels out.
  Send(At(100, 130, 2), At(130, 100, 2));
  // One radian is worth 20 steps of 0.01, so a quarter turn adds 20 * 1.5708 * 0.01 = 0.314159.
  EXPECT_NEAR(std::stod(t.text.Get()), 20 * kPi / 2 * 0.01, 1e-5);
  Send(At(130, 100, 2), At(100, 130, 2));
  EXPECT_NEAR(std::stod(t.text.Get()), 0, 1e-5) << "turning back undoes it";
}

TEST_F(GuTextTest, VerticalDragHidesThePointerAndPutsItBack) {
  gu::TextNode& t = Make("_text{editable=1;numeric_spin=0;}", "1");
  Focus();
  // Gives the window module a known pointer position, which the press below remembers and the
  // release has to bring back.
  glfw27::OnCursorPos(nullptr, 7, 9);
  Send(At(7, 9, 2), At(7, 9, 0));
  EXPECT_TRUE(t.mouse_grabbed);
  EXPECT_EQ(t.text.Get(), "1");
  // With numeric_spin off the vertical distance counts: y falls from 9 to 4, so five steps of 0.01
  // are added to 1.
  Send(At(7, 4, 2), At(7, 9, 2));
  EXPECT_EQ(t.text.Get(), "1.05") << "five pixels up";
  // Moves the pointer away before the release; without this the check for 7, 9 would hold even if
  // nothing were put back.
  glfw27::OnCursorPos(nullptr, 50, 60);
  Send(At(50, 60, 0), At(7, 4, 2));
  EXPECT_FALSE(t.mouse_grabbed);
  int x = 0, y = 0;
  glfw27::GetMousePos(&x, &y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 9);
}

}  // namespace
