// Editing in the text node: keys and characters as the window delivers them, the editing operations,
// copy and paste through the desktop clipboard, and undo.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "glhelper/gu/gu_text.h"
#include "glhelper/gu/keyboard.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/clipboard.h"
#include "glhelper/window/glfw27.h"
#include "tests/glhelper/gu/gu_kind_fixture.h"
#include "tests/glhelper/gu/gu_probe_node.h"
#include "tests/glhelper/window/clipboard_peer.h"
#include "tests/support/capture.h"
// For the GL headers and the leak-check setting of GL test programs; the context opens its own window,
// whose callbacks carry the injected keys.
#include "tests/support/display_harness.h"

namespace {

using testsupport::CaptureStreams;
using Texts = std::vector<std::string>;

// Counts the change events of the value it is connected to. The receiver is bound to this object's
// address, so the counter must stay where it was made.
struct ChangeCounter {
  void OnChange(StrongPtr<gu::DataAbstract, true>) { ++count; }
  int count = 0;
  EventReceiverFunc<ChangeCounter, StrongPtr<gu::DataAbstract, true>, &ChangeCounter::OnChange> receiver{
      this};
};

struct EnterCounter {
  void OnEnter(gu::GUIEvent&) { ++count; }
  int count = 0;
  EventReceiverFunc<EnterCounter, gu::GUIEvent&, &EnterCounter::OnEnter> receiver{this};
};

// Drives text fields through the window's key and character callbacks, which pass the input to
// whichever node holds the focus. A test makes fields with Make or Add, focuses one and then
// injects keys. Nothing is drawn here; the tests look at the text, the cursor state, the undo log
// and the clipboard.
class GuTextEditTest : public testsupport::KindFixture<> {
 protected:
  // Set before the first window is opened, so that the suite's window comes up hidden.
  static void SetUpTestSuite() { glfw27::SetHiddenWindows(true); }

  void SetUp() override {
    ContextWrapper* ctx = GetContextWrapper();
    ASSERT_NE(ctx, nullptr);
    CaptureStreams cap;
    // A window left open by an earlier test is used again; one is opened only when there is none.
    if (!glfw27::Window()) {
      ASSERT_TRUE(ctx->OpenWindow()) << "no window: tests need an X server";
    }
    gu::GetKeyboardManager();
  }

  void TearDown() override {
    {
      // The focus is dropped before the fields are released, and both happen before the base class
      // cleans up. The capture takes the line that losing the focus prints.
      CaptureStreams cap;
      gu::GetKeyboardManager()->SetFocus(nullptr, 0);
      nodes.clear();
    }
    KindFixture::TearDown();
  }

  // A field in a fresh manager; more fields of the same style join it as siblings under one parent.
  gu::TextNode& Make(const std::string& style, const std::string& default_text = "") {
    // Fields from earlier calls stay in `nodes` until TearDown, so a loop that calls this
    // repeatedly keeps its old fields, and references to them remain valid.
    NewManager(style);
    return Add(default_text);
  }
  gu::TextNode& Add(const std::string& default_text) {
    nodes.emplace_back(new gu::TextNode(*mgr, default_text));
    return *nodes.back();
  }

  static void Focus(gu::TextNode& t, int how = 0) {
    CaptureStreams cap;
    // The node is already owned by `nodes`. Making a second StrongPtr from its plain address works
    // because the owners share the count kept with the object.
    gu::GetKeyboardManager()->SetFocus(StrongPtr<gu::UINode>(&t), how);
  }

  // Presses and releases a key with modifiers held, through the window's callbacks.
  static void Key(int key, const std::vector<int>& held = {}) {
    // The modifiers go down first and come up last, so the key is seen while they are held. The
    // callback's own modifier argument is 0 throughout, which leaves these key events as the sole
    // source of the modifier state.
    GLFWwindow* w = glfw27::Window();
    for (int k : held) glfw27::OnKey(w, k, 0, GLFW_PRESS, 0);
    glfw27::OnKey(w, key, 0, GLFW_PRESS, 0);
    glfw27::OnKey(w, key, 0, GLFW_RELEASE, 0);
    for (int k : held) glfw27::OnKey(w, k, 0, GLFW_RELEASE, 0);
  }
  static void Ctrl(int key) { Key(key, {GLFW_KEY_LEFT_CONTROL}); }

  // Types code points, with modifiers held, through the window's callbacks.
  static void Type(const std::vector<unsigned>& codes, const std::vector<int>& held = {}) {
    GLFWwindow* w = glfw27::Window();
    for (int k : held) glfw27::OnKey(w, k, 0, GLFW_PRESS, 0);
    for (unsigned c : codes) glfw27::OnChar(w, c);
    for (int k : held) glfw27::OnKey(w, k, 0, GLFW_RELEASE, 0);
  }
  // For ASCII only: each byte becomes one code point, so a multi-byte character would arrive as
  // several wrong ones.
  static void Type(const std::string& ascii) { Type(std::vector<unsigned>(ascii.begin(), ascii.end())); }

  static Texts LogTexts(const gu::TextNode& t) {
    Texts texts;
    for (const auto& e : t.undo_log) texts.push_back(e.text);
    return texts;
  }

  std::vector<StrongPtr<gu::TextNode>> nodes;
};

constexpr char kEditable[] = "_text{editable=1;}";

TEST_F(GuTextEditTest, UndoAndRedoAClickTypedTextAndNoFurther) {
  gu::TextNode& t = Make(kEditable);
  // The click gives the focus and also logs the empty text. That entry is what the undo goes back
  // to: Ctrl+Z first logs "abc" and then steps back to "".
  t.DispatchMouse({0, 0}, 0, Mouse(1), Mouse(0));
  EXPECT_TRUE(t.IsFocused());
  Type("abc");
  CaptureStreams cap;
  Ctrl(GLFW_KEY_Z);
  EXPECT_EQ(t.text.Get(), "");
  Ctrl(GLFW_KEY_Y);
  EXPECT_EQ(t.text.Get(), "abc");
  // There is nothing further to redo, so the text stays, but the key still prints its line.
  Ctrl(GLFW_KEY_Y);
  EXPECT_EQ(t.text.Get(), "abc");
  EXPECT_EQ(cap.Out(), "Undo\nRedo\nRedo\n");
}

TEST_F(GuTextEditTest, FirstUndoWithoutEarlierLoggingOnlyLogs) {
  gu::TextNode& t = Make(kEditable);
  Focus(t);
  Type("abc");
  CaptureStreams cap;
  // Setting the focus and typing log nothing, unlike a click, so the undo finds an empty log. It
  // adds "abc" and has no earlier entry to go back to.
  Ctrl(GLFW_KEY_Z);
  EXPECT_EQ(t.text.Get(), "abc");
  EXPECT_EQ(LogTexts(t), Texts({"abc"}));
}

TEST_F(GuTextEditTest, UndoLogKeepsOneEntryLessThanItsLength) {
  struct Case {
    int undo_length;
    Texts log;
    std::string after_undo;
  };
  const std::vector<Case> cases = {
      {3, {"d", "e"}, "d"},
      {2, {"e"}, "e"},
      // A length of one works as two: the log stays consistent and nothing stops.
      {1, {"e"}, "e"},
      {0, {}, "e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.undo_length);
    gu::TextNode& t = Make("_text{editable=1;undo_length=" + std::to_string(c.undo_length) + ";}");
    Focus(t);
    // Home serves to log the text just set without changing it. With a length of 3 the log holds
    // two entries and drops the oldest: a, then a b, b c, c d and at last d e, so an undo reaches
    // "d" and no further.
    for (const char* s : {"a", "b", "c", "d", "e"}) {
      t.text.Set(s);
      Key(GLFW_KEY_HOME);
    }
    EXPECT_EQ(LogTexts(t), c.log);
    CaptureStreams cap;
    Ctrl(GLFW_KEY_Z);
    EXPECT_EQ(t.text.Get(), c.after_undo);
    Ctrl(GLFW_KEY_Z);
    EXPECT_EQ(t.text.Get(), c.after_undo) << "a second undo changes nothing";
  }
}

TEST_F(GuTextEditTest, EditingAfterUndoDropsTheRedoHistory) {
  gu::TextNode& t = Make(kEditable);
  Focus(t);
  // Logs the empty text, and the loop then adds a, ab and abc, which makes four entries.
  Key(GLFW_KEY_END);
  for (const char* s : {"a", "ab", "abc"}) {
    t.text.Set(s);
    Key(GLFW_KEY_END);
  }
  CaptureStreams cap;
  Ctrl(GLFW_KEY_Z);
  Ctrl(GLFW_KEY_Z);
  EXPECT_EQ(t.text.Get(), "a");
  // The two undos stand at "a", with ab and abc still ahead in the log. Typing makes "ax", and the
  // End key that follows logs it in place of both, so the redo below finds nothing.
  Type("x");
  Key(GLFW_KEY_END);
  EXPECT_EQ(LogTexts(t), Texts({"", "a", "ax"}));
  Ctrl(GLFW_KEY_Y);
  EXPECT_EQ(t.text.Get(), "ax");
}

TEST_F(GuTextEditTest, FieldThatIsNotEditableMovesSelectsAndCopiesOnly) {
  gu::TextNode& t = Make("", "abc");
  // Arriving this way selects everything with the caret at the start.
  Focus(t, 1);
  {
    CaptureStreams cap;
    Ctrl(GLFW_KEY_Z);
    Ctrl(GLFW_KEY_Y);
    EXPECT_EQ(cap.Out(), "");
  }
  CaptureStreams cap;
  Type("x");
  Key(GLFW_KEY_BACKSPACE);
  Key(GLFW_KEY_DELETE);
  // The caret still stands at the start after the ignored keys, so one step to the right with
  // Shift narrows the selection from the whole text to "a".
  Key(GLFW_KEY_RIGHT, {GLFW_KEY_LEFT_SHIFT});
  EXPECT_EQ(t.GetSelectedText(), "a");
  Ctrl(GLFW_KEY_C);
  Ctrl(GLFW_KEY_V);
  Ctrl(GLFW_KEY_X);
  EXPECT_EQ(t.text.Get(), "abc");
  EXPECT_EQ(GetX11Clipboard().Get(), "a");
  EXPECT_TRUE(t.undo_log.empty());
}

TEST_F(GuTextEditTest, SelectAllThenTypingReplacesTheWholeText) {
  for (const std::string& text : {std::string("abc"), std::string(5000, 'y')}) {
    SCOPED_TRACE(text.size());
    gu::TextNode& t = Make(kEditable, text);
    Focus(t);
    Ctrl(GLFW_KEY_A);
    EXPECT_EQ(t.GetSelectedText(), text);
    Type("x");
    EXPECT_EQ(t.text.Get(), "x");
  }
}

TEST_F(GuTextEditTest, TypingAfterTheFocusArrivesReplacesEverything) {
  for (int how : {1, 2}) {
    SCOPED_TRACE(how);
    gu::TextNode& t = Make(kEditable, "old");
    Focus(t, how);
    // The first character replaces the selected "old"; the others follow it at the caret.
    Type("new");
    EXPECT_EQ(t.text.Get(), "new");
  }
}

TEST_F(GuTextEditTest, CaretKeysMoveAndShiftSelects) {
  gu::TextNode& t = Make(kEditable, "abcd");
  Focus(t);
  struct Step {
    int key;
    bool shift;
    int position;
    int selection_begin;
    int selection_end;
  };
  // Each step starts from the state the last one left. Shift+Right from 1 selects 1 to 2, and
  // Shift+End stretches that to 4, the real length, although the position reads -1. A plain Left
  // then drops the selection and goes to 3. Shift+Left at the start changes nothing, and keypad
  // Enter and Tab leave the caret alone.
  const std::vector<Step> steps = {
      {GLFW_KEY_HOME, false, 0, -1, -1},     {GLFW_KEY_RIGHT, false, 1, -1, -1},
      {GLFW_KEY_RIGHT, true, 2, 1, 2},       {GLFW_KEY_END, true, -1, 1, 4},
      {GLFW_KEY_LEFT, false, 3, -1, -1},     {GLFW_KEY_LEFT, true, 2, 2, 3},
      {GLFW_KEY_HOME, true, 0, 0, 3},        {GLFW_KEY_LEFT, true, 0, 0, 3},
      {GLFW_KEY_END, false, -1, -1, -1},     {GLFW_KEY_LEFT, false, 3, -1, -1},
      {GLFW_KEY_KP_ENTER, false, 3, -1, -1}, {GLFW_KEY_TAB, false, 3, -1, -1},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    const Step& s = steps[i];
    Key(s.key, s.shift ? std::vector<int>{GLFW_KEY_RIGHT_SHIFT} : std::vector<int>{});
    EXPECT_EQ(t.cursor_state.position, s.position);
    EXPECT_EQ(t.cursor_state.selection_begin, s.selection_begin);
    EXPECT_EQ(t.cursor_state.selection_end, s.selection_end);
  }
  EXPECT_TRUE(t.IsFocused());
}

TEST_F(GuTextEditTest, LeftAtTheStartAndRightAtTheEndMoveTheFocus) {
  NewManager(kEditable);
  StrongPtr<testsupport::ProbeNode> parent(new testsupport::ProbeNode("parent", nullptr));
  gu::TextNode& a = Add("aa");
  gu::TextNode& b = Add("bb");
  gu::TextNode& c = Add("cc");
  // The order of insertion is the order in which the focus moves: a, b, c.
  for (auto& n : nodes) parent->InsertChildren(n.get(), nullptr);
  Focus(b, 1);
  Key(GLFW_KEY_LEFT, {GLFW_KEY_LEFT_SHIFT});
  EXPECT_TRUE(b.IsFocused()) << "with Shift the caret only stays at the start";
  Key(GLFW_KEY_LEFT);
  EXPECT_TRUE(a.IsFocused());
  EXPECT_EQ(a.cursor_state.position, -1) << "reached backwards: caret at the end";
  Key(GLFW_KEY_RIGHT);
  EXPECT_TRUE(b.IsFocused());
  EXPECT_EQ(b.cursor_state.position, 0) << "reached forwards: caret at the start";
  Key(GLFW_KEY_END);
  Key(GLFW_KEY_RIGHT);
  EXPECT_TRUE(c.IsFocused());
  c.traversable = false;
  Key(GLFW_KEY_END);
  Key(GLFW_KEY_RIGHT);
  EXPECT_TRUE(c.IsFocused()) << "a field that is not traversable keeps the focus";
  // The parent dies with this scope while `nodes` keeps the fields until TearDown, so they are
  // taken out of it first.
  parent->RemoveAllChildren();
}

TEST_F(GuTextEditTest, BackspaceAndDeleteRemoveOneCharacterAndAlwaysWrite) {
  struct Case {
    std::string text;
    int caret_moves;  // Right presses from the start; -1 for End
    int key;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"abc", 0, GLFW_KEY_BACKSPACE, "abc"},
      {"abc", -1, GLFW_KEY_BACKSPACE, "ab"},
      {"abc", 1, GLFW_KEY_BACKSPACE, "bc"},
      {"abc", 1, GLFW_KEY_DELETE, "ac"},
      {"abc", -1, GLFW_KEY_DELETE, "abc"},
      {"", 0, GLFW_KEY_BACKSPACE, ""},
      // Multi-byte characters go whole: a, e-acute, euro sign, b.
      {"a\xc3\xa9\xe2\x82\xac"
       "b",
       3, GLFW_KEY_BACKSPACE,
       "a\xc3\xa9"
       "b"},
      {"a\xc3\xa9\xe2\x82\xac"
       "b",
       1, GLFW_KEY_DELETE,
       "a\xe2\x82\xac"
       "b"},
      {"a\xc3\xa9\xe2\x82\xac", -1, GLFW_KEY_BACKSPACE, "a\xc3\xa9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.caret_moves) + " " + std::to_string(c.key));
    gu::TextNode& t = Make(kEditable, c.text);
    Focus(t);
    Key(GLFW_KEY_HOME);
    // For -1 the loop below does not run, and End alone places the caret.
    if (c.caret_moves < 0) Key(GLFW_KEY_END);
    for (int i = 0; i < c.caret_moves; ++i) Key(GLFW_KEY_RIGHT);
    // Connected after the caret is in place, so the count covers the tested key alone. One write
    // is expected even where the text stays the same, as with Backspace at the start.
    ChangeCounter changes;
    t.text.data->change_event.Connect(changes.receiver);
    Key(c.key);
    EXPECT_EQ(t.text.Get(), c.result);
    EXPECT_EQ(changes.count, 1);
  }
}

TEST_F(GuTextEditTest, CaretMovesOverWholeCharacters) {
  const std::string text =
      "a\xc3\xa9\xe2\x82\xac"
      "b";
  gu::TextNode& t = Make(kEditable, text);
  Focus(t);
  Key(GLFW_KEY_HOME);
  std::vector<int> right;
  for (int i = 0; i < 4; ++i) {
    Key(GLFW_KEY_RIGHT);
    right.push_back(t.cursor_state.position);
  }
  // Positions are byte offsets: 1 after "a", 1 + 2 = 3 after the e-acute, 3 + 3 = 6 after the euro
  // sign. The last step reaches the end, which reads -1 and not 7.
  EXPECT_EQ(right, std::vector<int>({1, 3, 6, -1}));
  std::vector<int> left;
  for (int i = 0; i < 4; ++i) {
    Key(GLFW_KEY_LEFT);
    left.push_back(t.cursor_state.position);
  }
  EXPECT_EQ(left, std::vector<int>({6, 3, 1, 0}));
  Key(GLFW_KEY_END);
  Key(GLFW_KEY_LEFT, {GLFW_KEY_LEFT_SHIFT});
  Key(GLFW_KEY_LEFT, {GLFW_KEY_LEFT_SHIFT});
  EXPECT_EQ(t.GetSelectedText(),
            "\xe2\x82\xac"
            "b");
}

TEST_F(GuTextEditTest, CharactersAreTypedWithoutControlOrAltAndAsUtf8) {
  struct Case {
    std::vector<unsigned> codes;
    std::vector<int> held;
    std::string typed;
  };
  // Control or Alt suppresses a character even when Shift is held too; Shift alone does not. The
  // code points become two bytes for 0xE9, three each for 0x20AC and 0x4E16, and four for 0x1F600.
  const std::vector<Case> cases = {
      {{'q'}, {}, "q"},
      {{'Q'}, {GLFW_KEY_LEFT_SHIFT}, "Q"},
      {{'q'}, {GLFW_KEY_LEFT_CONTROL}, ""},
      {{'q'}, {GLFW_KEY_RIGHT_ALT}, ""},
      {{'q'}, {GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_CONTROL}, ""},
      {{0xE9}, {}, "\xc3\xa9"},
      {{0x20AC, 0x4E16}, {}, "\xe2\x82\xac\xe4\xb8\x96"},
      {{0x1F600}, {}, "\xf0\x9f\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    gu::TextNode& t = Make(kEditable);
    Focus(t);
    Type(c.codes, c.held);
    EXPECT_EQ(t.text.Get(), c.typed);
  }
}

TEST_F(GuTextEditTest, EnterFiresOnlyWithoutModifiers) {
  NewManager(kEditable);
  // The event has to exist before the field is built, because the field picks it up in its
  // constructor; otherwise on_enter stays null.
  mgr->style.InsertEvent("_text/on_enter");
  gu::TextNode& t = Add("x");
  ASSERT_NE(t.on_enter, nullptr);
  EnterCounter enters;
  t.on_enter->Connect(enters.receiver);
  Focus(t);
  Key(GLFW_KEY_ENTER, {GLFW_KEY_LEFT_SHIFT});
  // The keypad's Enter does not fire the event even without a modifier.
  Key(GLFW_KEY_KP_ENTER);
  Key(GLFW_KEY_ENTER, {GLFW_KEY_LEFT_CONTROL});
  EXPECT_EQ(enters.count, 0);
  Key(GLFW_KEY_ENTER);
  EXPECT_EQ(enters.count, 1);
  EXPECT_EQ(t.text.Get(), "x");
}

TEST_F(GuTextEditTest, EscapeDropsTheFocus) {
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift);
    gu::TextNode& t = Make(kEditable, "abc");
    Focus(t);
    // Opened after Focus, so that it holds just the line printed when Escape drops the focus.
    CaptureStreams cap;
    Key(GLFW_KEY_ESCAPE, shift ? std::vector<int>{GLFW_KEY_LEFT_SHIFT} : std::vector<int>{});
    EXPECT_EQ(cap.Out(), "TextNode::OnLostFocus\n");
    EXPECT_FALSE(t.IsFocused());
    EXPECT_EQ(t.focus_state.Get(), 0);
  }
}

TEST_F(GuTextEditTest, CopyCutAndPasteKeys) {
  struct Case {
    std::vector<int> held;
    int key;
    int selected;  // characters selected after the first
    std::string text;
    std::string clipboard;
  };
  // The field holds "abcd" with the caret after "a"; the clipboard holds "XY" before the key.
  const std::vector<Case> cases = {
      {{GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_C, 2, "abcd", "bc"},
      {{GLFW_KEY_RIGHT_CONTROL}, GLFW_KEY_INSERT, 2, "abcd", "bc"},
      {{GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_X, 2, "ad", "bc"},
      {{GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_DELETE, 2, "ad", "bc"},
      {{GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_V, 2, "aXYd", "XY"},
      {{GLFW_KEY_RIGHT_SHIFT}, GLFW_KEY_INSERT, 2, "aXYd", "XY"},
      // Without a selection a cut deletes forward and leaves the clipboard alone; copying nothing too.
      {{GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_X, 0, "acd", "XY"},
      {{GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_C, 0, "abcd", "XY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + " " + std::to_string(c.selected));
    gu::TextNode& t = Make(kEditable, "abcd");
    Focus(t);
    CaptureStreams cap;
    // Set anew in each pass, since a copy or cut in the case before may have replaced it.
    GetX11Clipboard().Set("XY");
    Key(GLFW_KEY_HOME);
    // Leaves the caret after "a". Two steps with Shift then select "bc", so a paste gives a + XY +
    // d. With no selection the cut removes just the "b".
    Key(GLFW_KEY_RIGHT);
    for (int i = 0; i < c.selected; ++i) Key(GLFW_KEY_RIGHT, {GLFW_KEY_LEFT_SHIFT});
    Key(c.key, c.held);
    EXPECT_EQ(t.text.Get(), c.text);
    EXPECT_EQ(GetX11Clipboard().Get(), c.clipboard);
  }
}

TEST_F(GuTextEditTest, CopiesToAndPastesFromAnotherProgram) {
  gu::TextNode& t = Make(kEditable, "caf\xc3\xa9 au lait");
  Focus(t);
  CaptureStreams cap;
  Ctrl(GLFW_KEY_A);
  Ctrl(GLFW_KEY_C);
  EXPECT_EQ(testsupport::XclipOut(), "caf\xc3\xa9 au lait");
  // Another program now takes over the clipboard, and word of that reaches this process some time
  // later. The loop waits up to 1000 * 10 ms = 10 seconds for it, because a paste made while this
  // process still counts as the owner would not show the other program's text.
  testsupport::XclipIn("th\xc3\xa9");
  X11Clipboard& clip = dynamic_cast<X11Clipboard&>(GetX11Clipboard());
  for (int i = 0; i < 1000 && clip.Owning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(clip.Owning());
  // Ctrl+A left everything selected; End drops the selection so that the paste appends and does
  // not replace.
  Key(GLFW_KEY_END);
  Ctrl(GLFW_KEY_V);
  EXPECT_EQ(t.text.Get(),
            "caf\xc3\xa9 au lait"
            "th\xc3\xa9");
}

}  // namespace
