/*
 * Checks the clipboard from both sides of the X CLIPBOARD selection: xclip pastes what Set()
 * offers, and Get() pastes what xclip copied. The fixture's own connection to the private server
 * reads the current owner, or plays an owner that stays silent or a requestor that is gone. Much
 * of the proof is in the log: LinesOf splits the captured output into the serving thread's lines
 * and the caller's, and the tests compare both lists exactly. Ownership changes reach the programs
 * at different moments, so tests poll for them with WaitFor before they go on.
 */
#include "glhelper/window/clipboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/glhelper/window/clipboard_peer.h"
#include "tests/support/capture.h"
// Xlib last: its macros (None, Bool, ...) clash with names declared above.
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on

namespace {

using testsupport::CaptureStreams;
using testsupport::XclipIn;
using testsupport::XclipOut;
using Lines = std::vector<std::string>;

// A line belongs to the serving thread only if it equals one of these in full; whatever else is
// printed counts as the caller's. No test expects "Unhandled event", so its appearance fails a
// comparison of the thread's lines.
const std::set<std::string> kThreadLines = {"Starting clipboard thread", "value requested",
                                            "No longer own clipboard", "Ending clipboard thread",
                                            "Unhandled event"};

// The lines of one thread, in the order that thread wrote them: the serving thread's (its) or the
// caller's (the others); the two threads' lines may interleave in any way.
Lines LinesOf(const std::string& out, bool serving_thread) {
  Lines lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if ((kThreadLines.count(line) != 0) == serving_thread) lines.push_back(line);
  }
  return lines;
}

// Polls every 10 ms for about 10 seconds, with one last look after the final sleep. It only
// reports a timeout by returning false, so callers have to assert the result.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// A connection of the test's own, standing for other programs on the display.
class X11ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    clipboard_atom = XInternAtom(other, "CLIPBOARD", False);
  }
  // GoogleTest runs this even when an assertion in SetUp failed, so the connection can be null
  // here. Closing it also destroys the windows a test made on it, which frees a selection they
  // owned.
  void TearDown() override {
    if (other) XCloseDisplay(other);
  }

  Window Owner() { return XGetSelectionOwner(other, clipboard_atom); }
  // None does not count as another owner, so a moment without any owner does not end the wait.
  // Take the earlier owner before starting xclip, or the change can be missed.
  bool WaitForAnotherOwner(Window before) {
    return WaitFor([&] { return Owner() != None && Owner() != before; });
  }

  Display* other = nullptr;
  Atom clipboard_atom = None;
};

TEST(ClipboardTest, NeutralClipboardReadsItsDefaultAndIgnoresWrites) {
  Clipboard neutral;
  neutral.Set("x");
  EXPECT_EQ(neutral.Get(), "default clipboard");
}

// A paste from another program prints a "clipboard :" line and a served request prints "value
// requested". Neither appears here, so Get() took the text from the object itself. The inner scope
// runs the destructor before the output is read, as the thread's last lines come from it.
TEST_F(X11ClipboardTest, CopyAndPasteWithinTheProgramAskNoOtherProgram) {
  CaptureStreams cap;
  {
    X11Clipboard clip;
    clip.Set("abc");
    EXPECT_TRUE(clip.Owning());
    EXPECT_EQ(clip.Get(), "abc");
  }
  const std::string out = cap.Out();
  EXPECT_EQ(LinesOf(out, false), Lines());
  EXPECT_EQ(LinesOf(out, true),
            Lines({"Starting clipboard thread", "No longer own clipboard", "Ending clipboard thread"}));
  EXPECT_EQ(Owner(), static_cast<Window>(None)) << "the destructor gives the selection up";
}

TEST_F(X11ClipboardTest, AnotherProgramPastesEveryTarget) {
  // The literals are split because a hex escape takes in every hex digit that follows: "\x9fe"
  // would be read as one escape instead of a byte and the letter e.
  const std::string text =
      "Gr\xc3\xbc\xc3\x9f"
      "e, \xe4\xb8\x96\xe7\x95\x8c";
  struct Case {
    std::string target;
    std::string received;
  };
  // STRING is Latin-1: c3 bc becomes fc and c3 9f becomes df, while the two Chinese characters
  // have no Latin-1 code and turn into one question mark each. The single Set() has to serve all
  // the requests in turn.
  const std::vector<Case> cases = {
      {"UTF8_STRING", text},
      {"STRING",
       "Gr\xfc\xdf"
       "e, ??"},
      {"TEXT", text},
      {"text/plain", text},
      {"TARGETS", "TARGETS\nUTF8_STRING\nSTRING\nTEXT\ntext/plain\n"},
  };
  X11Clipboard clip;
  clip.Set(text);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(XclipOut(c.target), c.received);
  }
}

TEST_F(X11ClipboardTest, TextLongerThanOneBasicRequestReachesAnotherProgram) {
  // A basic X request holds at most 65535 units of 4 bytes, 262140 bytes in all, so 300000 bytes
  // do not fit in one.
  const std::string text(300000, 'q');
  X11Clipboard clip;
  clip.Set(text);
  EXPECT_EQ(XclipOut("UTF8_STRING"), text);
}

TEST_F(X11ClipboardTest, CopyingAgainKeepsTheThreadAndServesTheNewText) {
  CaptureStreams cap;
  {
    X11Clipboard clip;
    clip.Set("one");
    clip.Set("two");
    EXPECT_EQ(XclipOut("UTF8_STRING"), "two");
  }
  EXPECT_EQ(LinesOf(cap.Out(), true), Lines({"Starting clipboard thread", "value requested",
                                             "No longer own clipboard", "Ending clipboard thread"}));
}

TEST_F(X11ClipboardTest, AnotherProgramTakingTheSelectionEndsTheThread) {
  CaptureStreams cap;
  {
    X11Clipboard clip;
    clip.Set("mine");
    const Window mine = Owner();
    XclipIn("theirs");
    ASSERT_TRUE(WaitForAnotherOwner(mine));
    // The server's change of owner and the thread's notice of it are separate events, so Owning()
    // may still be true just after the first wait.
    ASSERT_TRUE(WaitFor([&] { return !clip.Owning(); }));
  }
  const std::string out = cap.Out();
  EXPECT_EQ(LinesOf(out, true),
            Lines({"Starting clipboard thread", "No longer own clipboard", "Ending clipboard thread"}));
  EXPECT_EQ(LinesOf(out, false), Lines());
}

TEST_F(X11ClipboardTest, PastesWhatAnotherProgramCopied) {
  struct Case {
    std::string target;
    std::string copied;
    std::string pasted;
  };
  // In the second case the Latin-1 byte e9 has to come back as the UTF-8 pair c3 a9.
  const std::vector<Case> cases = {
      {"UTF8_STRING", "h\xc3\xa9llo \xe2\x82\xac", "h\xc3\xa9llo \xe2\x82\xac"},
      // An owner that offers only Latin-1.
      {"STRING", "caf\xe9", "caf\xc3\xa9"},
  };
  X11Clipboard clip;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // Read anew on each pass, since the xclip of the previous case may still own the selection.
    const Window before = Owner();
    XclipIn(c.copied, c.target);
    ASSERT_TRUE(WaitForAnotherOwner(before));
    CaptureStreams cap;
    EXPECT_EQ(clip.Get(), c.pasted);
    EXPECT_EQ(cap.Out(), "clipboard :" + c.pasted + "\n");
    EXPECT_EQ(cap.Err(), "");
  }
}

// Texts too long for one property (xclip's limit lies near 4 MB) come over in parts.
TEST_F(X11ClipboardTest, PastesALargeTextHandedOverInParts) {
  // 10 << 20 is 10485760 bytes, well above xclip's limit for one property.
  std::string text(10 << 20, ' ');
  // Line breaks come every 79 bytes and letters repeat every 26, so the pattern as a whole repeats
  // only after 2054 bytes and parts joined in the wrong order are likely to show.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i % 79 == 78 ? '\n' : 'a' + i % 26);
  X11Clipboard clip;
  const Window before = Owner();
  XclipIn(text);
  ASSERT_TRUE(WaitForAnotherOwner(before));
  CaptureStreams cap;
  const std::string pasted = clip.Get();
  EXPECT_EQ(pasted.size(), text.size());
  // EXPECT_EQ would print both texts of 10 MB on a failure.
  EXPECT_TRUE(pasted == text);
  EXPECT_EQ(cap.Err(), "");
}

TEST_F(X11ClipboardTest, RefusesATextAboveTheLimit) {
  struct Case {
    const char* name;
    size_t size;
    size_t limit;
  };
  // The first text, 5242880 bytes, is over xclip's limit for one property and arrives in parts;
  // the second arrives whole. Both ways of receiving have to keep to max_paste_bytes.
  const Case cases[] = {{"in parts", 5 << 20, 1 << 20}, {"in one piece", 1000, 100}};
  X11Clipboard clip;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clip.max_paste_bytes = c.limit;
    const Window before = Owner();
    XclipIn(std::string(c.size, 'x'));
    ASSERT_TRUE(WaitForAnotherOwner(before));
    CaptureStreams cap;
    EXPECT_EQ(clip.Get(), "");
    EXPECT_EQ(cap.Out(), "");
    EXPECT_EQ(cap.Err(),
              "clipboard: the text is longer than " + std::to_string(c.limit) + " bytes and is not pasted\n");
  }
}

TEST_F(X11ClipboardTest, CopyingNothingGivesTheSelectionUp) {
  CaptureStreams cap;
  {
    X11Clipboard clip;
    clip.Set("x");
    clip.Set("");
    // Owning() has to be false as soon as Set("") returns, while the server may still name the old
    // owner for a moment, hence the wait before Get().
    EXPECT_FALSE(clip.Owning());
    ASSERT_TRUE(WaitFor([&] { return Owner() == None; }));
    EXPECT_EQ(clip.Get(), "");
    // Copying again after the thread ended starts a new one.
    clip.Set("y");
    EXPECT_EQ(XclipOut("UTF8_STRING"), "y");
  }
  const std::string out = cap.Out();
  EXPECT_EQ(LinesOf(out, false), Lines({"setting empty string - disowning clipboard",
                                        "clipboard is empty or incompatible format "}));
  EXPECT_EQ(LinesOf(out, true),
            Lines({"Starting clipboard thread", "No longer own clipboard", "Ending clipboard thread",
                   "Starting clipboard thread", "value requested", "No longer own clipboard",
                   "Ending clipboard thread"}));
}

TEST_F(X11ClipboardTest, AnOwnerThatNeverAnswersGivesEmptyTextInTime) {
  const Window silent = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
  // The test never reads events on this connection, so the request for the text stays unanswered
  // and only reply_timeout_ms ends Get().
  XSetSelectionOwner(other, clipboard_atom, silent, CurrentTime);
  // The claim must have reached the server before the clipboard asks over its own connection;
  // otherwise it could find no owner at all.
  XSync(other, False);
  X11Clipboard clip;
  clip.reply_timeout_ms = 200;
  CaptureStreams cap;
  EXPECT_EQ(clip.Get(), "");
  EXPECT_EQ(cap.Out(), "");
  EXPECT_EQ(cap.Err(), "clipboard: the selection owner did not answer\n");
}

// A requestor whose window is gone before the answer makes the answer fail with an X error; the
// program goes on serving.
TEST_F(X11ClipboardTest, AnXErrorWhileServingIsLoggedAndServingGoesOn) {
  CaptureStreams cap;
  X11Clipboard clip;
  clip.Set("still here");
  const Window gone = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(other, gone);
  XEvent request{};
  request.xselectionrequest.type = SelectionRequest;
  request.xselectionrequest.owner = Owner();
  request.xselectionrequest.requestor = gone;
  request.xselectionrequest.selection = clipboard_atom;
  request.xselectionrequest.target = XA_STRING;
  request.xselectionrequest.property = XA_STRING;
  request.xselectionrequest.time = CurrentTime;
  // With an event mask of 0 the server sends the event to the client that created the owner
  // window, which brings the forged request to the clipboard.
  XSendEvent(other, Owner(), False, 0, &request);
  // Puts the bad request ahead of xclip's, so the paste below succeeds only if serving survived
  // the failed answer.
  XSync(other, False);
  EXPECT_EQ(XclipOut("UTF8_STRING"), "still here");
  EXPECT_NE(cap.Err().find("clipboard: X error 3 on request 18\n"), std::string::npos);
}

TEST(X11ClipboardWithoutDisplayTest, KeepsTheTextWithinTheProgram) {
  // Copied into a string, since the pointer from getenv may no longer hold the old value after
  // setenv.
  const std::string display = std::getenv("DISPLAY");
  setenv("DISPLAY", "", 1);
  CaptureStreams cap;
  {
    X11Clipboard clip;
    // DISPLAY is valid again before the first Get() or Set(), so the object has to stay with the
    // failure met in its constructor. It also lets later tests reach the server.
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(clip.Get(), "");
    clip.Set("kept");
    EXPECT_EQ(clip.Get(), "kept");
    clip.Set("");
    EXPECT_EQ(clip.Get(), "");
  }
  EXPECT_EQ(cap.Err(), "clipboard: cannot open the X display; copied text stays within the program\n");
  // Only Set("") prints; unlike with a display, Get() on an empty clipboard writes nothing here.
  EXPECT_EQ(cap.Out(), "setting empty string - disowning clipboard\n");
}

TEST(GetX11ClipboardTest, IsOneX11Clipboard) {
  Clipboard& clip = GetX11Clipboard();
  EXPECT_NE(dynamic_cast<X11Clipboard*>(&clip), nullptr);
  EXPECT_EQ(&clip, &GetX11Clipboard());
}

}  // namespace
