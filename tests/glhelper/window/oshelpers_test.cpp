/*
 * Checks the window, file and process helpers against the real system: a hidden GLFW window on an
 * X server, a temporary folder and a forked child. The window tests share the context from
 * GetContextWrapper(), so its window is opened only when none is there, and the pointer is freed
 * again after each of them. Output is caught by a CaptureStreams object made shortly before the
 * call under test, which keeps text from the preparation out of the comparison.
 */
#include "glhelper/window/oshelpers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"
#include "tests/support/capture.h"
// For the leak-check setting of GL test programs; the window is the context's own.
#include "tests/support/display_harness.h"
#include "tests/support/temp_dir.h"
// Xlib last: its macros clash with names declared above.
// clang-format off
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xutil.h>
// clang-format on

#include "glhelper/window/windowicon.xpm"

namespace {

// The text of one log line after its "(" line ":" function ") " prefix, checked to come from function.
std::string Logged(const std::string& out, const std::string& function) {
  std::string head = ":" + function + ") ";
  size_t at = out.find(head);
  EXPECT_EQ(out.compare(0, 1, "("), 0) << out;
  EXPECT_NE(at, std::string::npos) << out;
  // EXPECT_NE lets the function run on, so this return keeps npos out of the sum below, which
  // would wrap to a small, wrong offset.
  if (at == std::string::npos) return out;
  // In "(57:ShowCursor) text" at is 3, and the first character from index 1 that is no digit must
  // be that same colon.
  EXPECT_EQ(out.find_first_not_of("0123456789", 1), at) << out;
  return out.substr(at + head.size());
}

// Counts the events delivered to it. The receiver is built with this object's address, so a
// counter must stay where it was made while it is connected.
struct MoveCounter {
  void On(ContextWrapper*) { ++moves; }
  int moves = 0;
  EventReceiverFunc<MoveCounter, ContextWrapper*, &MoveCounter::On> receiver{this};
};

// The context's own hidden window, as the program has it.
class OsHelpersWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { glfw27::SetHiddenWindows(true); }

  void SetUp() override {
    ctx = GetContextWrapper();
    ASSERT_NE(ctx, nullptr);
    // A failed ASSERT here makes gtest skip the test body, which uses ctx and the window without
    // checking them.
    if (!glfw27::Window()) {
      ASSERT_TRUE(glfw27::Init());
      ASSERT_TRUE(ctx->OpenWindow()) << "no window: tests need an X server (xvfb-run)";
    }
    ctx->Step();
  }

  // Calls the cursor callback directly, so the real pointer needn't move and positions far outside
  // the window can be reported.
  void MovePointer(double x, double y) { glfw27::OnCursorPos(glfw27::Window(), x, y); }
  int CursorMode() { return glfwGetInputMode(glfw27::Window(), GLFW_CURSOR); }

  // Every test starts with a free pointer, whatever ran before it.
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when there may be no window to act on.
    if (glfw27::Window()) glfw27::EnableMouseCursor();
  }

  ContextWrapper* ctx = nullptr;
};

// The hook is a lambda without captures, so it passes its findings out through these two globals.
int gHookRuns = 0;
int gCursorModeInHook = -1;

TEST_F(OsHelpersWindow, HideCursorRunsTheCaptureHookThenCapturesWithoutBounds) {
  gHookRuns = 0;
  SetCursorCaptureHook([] {
    ++gHookRuns;
    // Reading the mode inside the hook proves the order: it must still be normal here and become
    // disabled only afterwards.
    gCursorModeInHook = glfwGetInputMode(glfw27::Window(), GLFW_CURSOR);
  });
  testsupport::CaptureStreams cap;
  HideCursor();
  // Taken out before the checks, because later tests call HideCursor() too and would run this hook
  // again.
  SetCursorCaptureHook(nullptr);
  EXPECT_EQ(Logged(cap.Out(), "HideCursor"), "HideCursor()\n");
  EXPECT_EQ(cap.Err(), "");
  EXPECT_EQ(gHookRuns, 1);
  EXPECT_EQ(gCursorModeInHook, GLFW_CURSOR_NORMAL);
  EXPECT_EQ(CursorMode(), GLFW_CURSOR_DISABLED);
  // Both values lie far outside the window; a captured pointer has to report them unclamped.
  MovePointer(-5000, 70000);
  ctx->Step();
  EXPECT_EQ(ctx->mouse.x, -5000);
  EXPECT_EQ(ctx->mouse.y, 70000);
}

TEST_F(OsHelpersWindow, ShowCursorFreesACapturedPointerAtTheCentreAndReportsIt) {
  HideCursor();
  MovePointer(10, 20);
  MoveCounter counter;
  // Connected after the pointer has moved to 10, 20, so the one move counted is the one
  // ShowCursor() makes.
  ctx->mouse_move_event.Connect(counter.receiver);
  testsupport::CaptureStreams cap;
  ShowCursor();
  EXPECT_EQ(Logged(cap.Out(), "ShowCursor"), "ShowCursor()\n");
  EXPECT_EQ(CursorMode(), GLFW_CURSOR_NORMAL);
  EXPECT_EQ(counter.moves, 1);
  EXPECT_EQ(ctx->mouse_now.x, ctx->width / 2);
  EXPECT_EQ(ctx->mouse_now.y, ctx->height / 2);
  // mouse_now already holds the centre before this call, while mouse is compared only after Step()
  // has run.
  ctx->Step();
  EXPECT_EQ(ctx->mouse.x, ctx->width / 2);
  EXPECT_EQ(ctx->mouse.y, ctx->height / 2);
}

TEST_F(OsHelpersWindow, ShowCursorOnAFreePointerLeavesItWhereItIs) {
  MovePointer(10, 20);
  MoveCounter counter;
  ctx->mouse_move_event.Connect(counter.receiver);
  testsupport::CaptureStreams cap;
  ShowCursor();
  EXPECT_EQ(Logged(cap.Out(), "ShowCursor"), "ShowCursor()\n");
  EXPECT_EQ(counter.moves, 0);
  EXPECT_EQ(ctx->mouse_now.x, 10);
  EXPECT_EQ(ctx->mouse_now.y, 20);
}

// The colours of the built-in picture by pixel, as "rrggbb" numbers.
std::vector<unsigned long> IconPixels(int* width, int* height) {
  int colours = 0, chars = 0;
  // The first string holds the sizes; the colour lines follow from index 1, and the pixel rows
  // come after them.
  std::sscanf(window_icon_xpm[0], "%d %d %d %d", width, height, &colours, &chars);
  std::map<std::string, unsigned long> table;
  for (int i = 1; i <= colours; ++i) {
    std::string line = window_icon_xpm[i];
    // The key is cut by length because it may hold blanks or a '#', and the colour is taken after
    // the last '#'. With chars 2, "a# c #FF8000" gives key "a#" and 0xFF8000.
    table[line.substr(0, chars)] = std::stoul(line.substr(line.rfind('#') + 1), nullptr, 16);
  }
  std::vector<unsigned long> pixels;
  for (int y = 0; y < *height; ++y) {
    std::string row = window_icon_xpm[1 + colours + y];
    // With chars 2, pixel 3 starts at character 6. An unlisted key makes at() throw, where []
    // would quietly add black.
    for (int x = 0; x < *width; ++x) pixels.push_back(table.at(row.substr(x * chars, chars)));
  }
  return pixels;
}

TEST_F(OsHelpersWindow, SetWindowIconHandsTheBuiltInPictureToTheWindowManager) {
  testsupport::CaptureStreams cap;
  SetWindowIcon();
  EXPECT_EQ(cap.Err(), "");
  Display* display = glfwGetX11Display();
  XWMHints* hints = XGetWMHints(display, glfwGetX11Window(glfw27::Window()));
  ASSERT_NE(hints, nullptr);
  EXPECT_TRUE(hints->flags & IconPixmapHint);
  Pixmap pixmap = hints->icon_pixmap;
  // Only the hints structure is released; the pixmap is an id on the X server and stays usable.
  XFree(hints);
  ::Window root;
  int px, py;
  unsigned int pw = 0, ph = 0, border, depth;
  ASSERT_TRUE(XGetGeometry(display, pixmap, &root, &px, &py, &pw, &ph, &border, &depth));
  int width = 0, height = 0;
  std::vector<unsigned long> expected = IconPixels(&width, &height);
  // The sizes are asserted before the loops, since they bound both the index into expected and the
  // reads from the image.
  ASSERT_EQ(width, 80);
  ASSERT_EQ(height, 80);
  ASSERT_EQ(pw, 80u);
  ASSERT_EQ(ph, 80u);
  XImage* image = XGetImage(display, pixmap, 0, 0, pw, ph, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    // The mask drops bits above the 24 colour bits. Mismatches are summed, so a bad picture gives
    // one failure and not up to 6400.
    for (int x = 0; x < width; ++x) wrong += (XGetPixel(image, x, y) & 0xffffff) != expected[y * width + x];
  }
  XDestroyImage(image);
  EXPECT_EQ(wrong, 0);
}

TEST(WindowIcon, WithoutAWindowReportsAndDoesNothing) {
  const bool glfw_was_running = glfw27::Initialised();
  // Earlier tests in the same process may have left a window open, and this one needs none.
  glfw27::Terminate();
  testsupport::CaptureStreams cap;
  SetWindowIcon();
  EXPECT_EQ(cap.Err(), "SetWindowIcon: no window is open\n");
  // Running again for the tests after, as the program's context has it.
  if (glfw_was_running) {
    EXPECT_TRUE(glfw27::Init());
  }
}

struct DirectoryCase {
  std::string name;
  std::string path;  // relative to a fresh folder holding "folder/", "file" and links to both
  bool directory;
};

// gtest finds this by argument type and shows the case's name in place of its raw bytes.
void PrintTo(const DirectoryCase& c, std::ostream* os) {
  *os << c.name;
}

class DirectoryTest : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(DirectoryTest, FileTypeOfTheFollowedPath) {
  testsupport::TempDir dir;
  dir.Write("folder/inside", "");
  dir.Write("file", "x");
  ASSERT_EQ(symlink(dir.File("folder").c_str(), dir.File("folder_link").c_str()), 0);
  // symlink() doesn't check its target, so a link to a missing path can be made.
  ASSERT_EQ(symlink(dir.File("missing").c_str(), dir.File("dangling_link").c_str()), 0);
  const DirectoryCase& c = GetParam();
  // An empty path goes in as it is, because dir.File() would turn it into a path in the temporary
  // folder.
  EXPECT_EQ(IsDirectory(c.path.empty() ? "" : dir.File(c.path)), c.directory);
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectoryTest,
                         ::testing::Values(DirectoryCase{"Folder", "folder", true},
                                           DirectoryCase{"FolderWithSlash", "folder/", true},
                                           DirectoryCase{"File", "file", false},
                                           DirectoryCase{"LinkToFolder", "folder_link", true},
                                           DirectoryCase{"MissingPath", "missing", false},
                                           DirectoryCase{"DanglingLink", "dangling_link", false},
                                           DirectoryCase{"BelowAFile", "file/below", false},
                                           DirectoryCase{"EmptyPath", "", false}),
                         [](const ::testing::TestParamInfo<DirectoryCase>& p) { return p.param.name; });

TEST(Execv, ReplacesTheProcessWithTheProgramAndItsArguments) {
  std::string path = VELTRANE_EXEC_HELPER;
  std::string first = "first";
  std::string second = "two words";
  // execv takes pointers to writable characters and finds the end of the list by the null pointer.
  std::vector<char*> argv = {&path[0], &first[0], &second[0], nullptr};
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    Execv(path.c_str(), argv.data());
    // Reached only if the program could not be started. _exit keeps the child from running the
    // remaining tests, and 127 can't be mistaken for the expected 3.
    _exit(127);
  }
  // While the parent holds a write end the pipe never reports its end, and the loop below would
  // hang.
  close(out[1]);
  std::string printed;
  char buf[256];
  // The output is drained before waitpid, so the child can't block on a full pipe while the parent
  // waits for it.
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) printed.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  // The helper prints its argument count and then one argument a line; "two words" on a single
  // line shows that it wasn't split.
  EXPECT_EQ(printed, "3\n" + path + "\nfirst\ntwo words\n");
}

TEST(Execv, MissingProgramReturnsMinusOne) {
  std::string path = "/nonexistent/veltrane/program";
  std::vector<char*> argv = {&path[0], nullptr};
  // Cleared so that ENOENT can only come from the call below.
  errno = 0;
  EXPECT_EQ(Execv(path.c_str(), argv.data()), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(BuildNumber, Is133) {
  EXPECT_EQ(GetBuildNumber(), 133);
}

}  // namespace
