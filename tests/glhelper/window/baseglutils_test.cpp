/*
 * Drives the window context through the window layer's callbacks and through X events, and
 * compares the events it sends, in order, with expected lists. Probes connected to the context's
 * senders write their names into an EventLog, which Take empties between checks. The fixture's
 * tests share one context and a hidden window, so they compare against values read just before,
 * and SetUp and TearDown settle what an earlier test left behind. Tests that need GLFW
 * uninitialised, or that destroy the context, run in a child process.
 */
#include "glhelper/window/baseglutils.h"

// For the GL headers and the leak-check setting of GL test programs; the context opens its own window,
// so the harness fixture (which owns GLFW's lifetime) is not used here.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "glhelper/config/globalsmanager.h"
#include "glhelper/gl/fontmanager.h"
#include "glhelper/gl/textdraw.h"
#include "glhelper/window/glfw27.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
// Xlib last: its macros (None, DestroyAll, ...) clash with names declared above.
// clang-format off
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/keysym.h>
// clang-format on

namespace baseglutils_test {

using Sender = EventSender<ContextWrapper*>;

// One receiver that writes its name into a log, and may act when called.
struct Probe {
  Probe(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
  std::string name;
  std::vector<std::string>* log;
  std::function<void(ContextWrapper*)> action;
  void On(ContextWrapper* c) {
    log->push_back(name);
    if (action) action(c);
  }
  // Holds this probe's address, so a connected probe must not move. As the last member it is
  // destroyed first, while the name and action are still there.
  EventReceiverFunc<Probe, ContextWrapper*, &Probe::On> receiver{this};
};

// Pairs each sender, as a pointer to member, with the name its probe logs. frame_begin_event is
// not among them; a test that needs it connects its own probe.
const std::vector<std::pair<Sender ContextWrapper::*, const char*>> kEvents = {
    {&ContextWrapper::init_event, "init"},
    {&ContextWrapper::main_loop_end_event, "main_loop_end"},
    {&ContextWrapper::resize_event, "resize"},
    {&ContextWrapper::draw_world_event, "draw_world"},
    {&ContextWrapper::draw_screen_event, "draw_screen"},
    {&ContextWrapper::update_event, "update"},
    {&ContextWrapper::key_event, "key"},
    {&ContextWrapper::char_event, "char"},
    {&ContextWrapper::mouse_event, "mouse"},
    {&ContextWrapper::mouse_button_event, "mouse_button"},
    {&ContextWrapper::mouse_move_event, "mouse_move"},
    {&ContextWrapper::mouse_wheel_event, "mouse_wheel"},
    {&ContextWrapper::activate_event, "activate"},
    {&ContextWrapper::refresh_event, "refresh"},
};

// Owns the probes and the list they write to. The probes keep the address of names, so a log has
// to stay where it is while they are connected.
struct EventLog {
  std::vector<std::string> names;
  std::vector<std::unique_ptr<Probe>> probes;

  // Returns the new probe so that the caller can give it an action. The reference stays valid when
  // more probes are added, because the vector holds pointers and not the probes themselves.
  Probe& Listen(Sender& sender, const std::string& name) {
    probes.push_back(std::make_unique<Probe>(name, &names));
    sender.Connect(probes.back()->receiver);
    return *probes.back();
  }
  void ListenAll(ContextWrapper* c) {
    for (const auto& e : kEvents) Listen(c->*e.first, e.second);
  }
  // The name must have been listened for already, since the result is dereferenced directly. If
  // several probes share a name, the first one connected is found.
  Probe& Named(const std::string& name) {
    return **std::find_if(probes.begin(), probes.end(), [&](const auto& p) { return p->name == name; });
  }
  // Hands out the names and leaves the list empty, so the next check sees only later events.
  std::vector<std::string> Take() { return std::exchange(names, {}); }
};

// Every test shares the one global context and its hidden window, as the program does.
class BaseGlUtilsContext : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { glfw27::SetHiddenWindows(true); }

  void SetUp() override {
    ctx = GetContextWrapper();
    ASSERT_NE(ctx, nullptr);
    // The window is normally still open from the test before; a new one is opened only when there
    // is none.
    if (!glfw27::Window()) {
      ASSERT_TRUE(ctx->OpenWindow()) << "no window: tests need an X server (xvfb-run)";
    }
    // Tests of the main loop leave this set.
    ctx->quit = false;
    // Settles what a freshly opened window reports: the first pointer position and the clock's origin.
    ctx->Step();
  }

  void TearDown() override {
    // The close flag stays with the shared window, and left set it would end the next test's main
    // loop before its first update.
    if (glfw27::Window()) glfwSetWindowShouldClose(glfw27::Window(), GLFW_FALSE);
    // Left iconified, the window would get no draw events in the tests that follow.
    glfw27::OnIconify(glfw27::Window(), 0);
  }

  // Calls the layer's callback directly, with no trip through the X server, so the event has been
  // handled when this returns.
  void Key(int glfw3_key, int action) { glfw27::OnKey(glfw27::Window(), glfw3_key, 0, action, 0); }
  void Button(int button, int action) { glfw27::OnMouseButton(glfw27::Window(), button, action, 0); }

  ContextWrapper* ctx = nullptr;
  EventLog log;
};

TEST_F(BaseGlUtilsContext, OpenWindowReportsPointerAndWheelThenSizeThenInit) {
  // Closes the window SetUp opened, so that the probes can watch a window being opened from the
  // very start.
  glfw27::Terminate();
  ASSERT_TRUE(glfw27::Init());
  ctx->width = 320;
  ctx->height = 200;
  // Any value but 0 will do: it makes the reset checked below visible.
  ctx->fps_frames = 7;
  log.ListenAll(ctx);
  testsupport::CaptureStreams cap;
  ASSERT_TRUE(ctx->OpenWindow());
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"mouse_move", "mouse_wheel", "resize", "init"}));
  EXPECT_EQ(cap.Out(), "");
  EXPECT_EQ(cap.Err(), "");
  EXPECT_EQ(ctx->width, 320);
  EXPECT_EQ(ctx->height, 200);
  EXPECT_EQ(ctx->fps_frames, 0);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 320, 200}));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  // The window layer holds one window, as 2.7 did.
  EXPECT_FALSE(glfw27::OpenWindow(64, 64, 16, false));
}

// Real X events sent to the window arrive during the poll at the start of the step, before the rest.
TEST_F(BaseGlUtilsContext, StepRunsItsWorkInOrderAndReceiversInConnectionOrder) {
  Display* display = glfwGetX11Display();
  Window window = glfwGetX11Window(glfw27::Window());
  XEvent press{};
  press.xkey.type = KeyPress;
  press.xkey.display = display;
  press.xkey.window = window;
  press.xkey.root = DefaultRootWindow(display);
  // Keycodes depend on the server's keyboard map, so the code for "a" is looked up and not written
  // down.
  press.xkey.keycode = XKeysymToKeycode(display, XK_a);
  press.xkey.same_screen = True;
  XSendEvent(display, window, False, KeyPressMask, &press);
  XEvent motion{};
  motion.xmotion.type = MotionNotify;
  motion.xmotion.display = display;
  motion.xmotion.window = window;
  motion.xmotion.root = DefaultRootWindow(display);
  // Counted from the current position, so the event is a real move wherever the pointer was.
  motion.xmotion.x = ctx->mouse_now.x + 7;
  motion.xmotion.y = ctx->mouse_now.y + 3;
  motion.xmotion.same_screen = True;
  XSendEvent(display, window, False, PointerMotionMask, &motion);
  glfwSetWindowSize(glfw27::Window(), ctx->width + 10, ctx->height + 10);
  // Waits until the server has handled the requests above, so that their events are there for the
  // step's poll.
  XSync(display, False);

  log.ListenAll(ctx);
  int key_code = 0;
  // Keeps the code at the time of the key event; the character event that follows overwrites
  // last_code.
  log.Named("key").action = [&](ContextWrapper* c) { key_code = c->last_code; };
  // Connected after ListenAll's probe for the same sender, so it has to be called second.
  log.Listen(ctx->update_event, "update 2");
  log.Listen(ctx->draw_screen_event, "draw_screen 2");
  testsupport::CaptureStreams cap;
  ctx->Step();
  // The poll yields key, char, mouse_move and resize. The single mouse event comes after it, then
  // update and the two draw passes.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"key", "char", "mouse_move", "resize", "mouse", "update",
                                                  "update 2", "draw_world", "draw_screen", "draw_screen 2"}));
  EXPECT_EQ(cap.Out(), "resize\n");
  EXPECT_EQ(key_code, 'A');
  EXPECT_EQ(ctx->last_char, "a");
  EXPECT_EQ(ctx->last_code, 'a');  // the character event came after the key event
  EXPECT_EQ(ctx->last_action, 1);
  EXPECT_TRUE(ctx->IsPressed('A'));
  // Only a press was sent, and the key would stay down for the following tests.
  Key(GLFW_KEY_A, GLFW_RELEASE);
}

// The size comes with the window's events, as in 2.7: once the server has sent the resize, the next
// step applies it.
TEST_F(BaseGlUtilsContext, ResizeIsAppliedOnceAtTheNextStep) {
  int w = ctx->width + 24, h = ctx->height + 8;
  glfwSetWindowSize(glfw27::Window(), w, h);
  XSync(glfwGetX11Display(), False);
  log.Listen(ctx->resize_event, "resize");
  testsupport::CaptureStreams cap;
  ctx->Step();
  // The second step shows that the size is not applied or reported again.
  ctx->Step();
  EXPECT_EQ(cap.Out(), "resize\n");
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"resize"}));
  EXPECT_EQ(ctx->width, w);
  EXPECT_EQ(ctx->height, h);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], w);
  EXPECT_EQ(viewport[3], h);
}

TEST_F(BaseGlUtilsContext, DrawPassSetsPerspectiveForWorldAndPixelOrthoForScreen) {
  std::vector<double> world(16), screen(16), screen_model(16);
  // The matrices are read inside the events because each draw pass sets its own projection.
  log.Listen(ctx->draw_world_event, "world").action = [&](ContextWrapper*) {
    glGetDoublev(GL_PROJECTION_MATRIX, world.data());
  };
  log.Listen(ctx->draw_screen_event, "screen").action = [&](ContextWrapper*) {
    glGetDoublev(GL_PROJECTION_MATRIX, screen.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, screen_model.data());
  };
  ctx->Step();
  // The matrices are stored column by column. Element 0 is 1 / tan(fov / 2), so fov is the
  // horizontal angle, and element 5 is scaled by width / height: for 320 x 200 by 1.6.
  double t = std::tan(ctx->fov / 2), n = ctx->z_near, f = ctx->z_far;
  double w = ctx->width, h = ctx->height;
  EXPECT_NEAR(world[0], 1 / t, 1e-6);
  EXPECT_NEAR(world[5], w / (t * h), 1e-6);
  EXPECT_NEAR(world[10], -(f + n) / (f - n), 1e-6);
  EXPECT_NEAR(world[11], -1, 1e-6);
  EXPECT_NEAR(world[14], -2 * f * n / (f - n), 1e-6);
  // x from 0 to the width maps to -1 to 1, as 2 / w * x - 1. The negative y scale with offset 1
  // puts pixel 0,0 at the top left. A z scale of -0.1 is -2 / 20, a depth range of 20 units.
  EXPECT_NEAR(screen[0], 2 / w, 1e-6);
  EXPECT_NEAR(screen[5], -2 / h, 1e-6);
  EXPECT_NEAR(screen[10], -0.1, 1e-6);
  EXPECT_NEAR(screen[12], -1, 1e-6);
  EXPECT_NEAR(screen[13], 1, 1e-6);
  // Indices 0, 5, 10 and 15 are the diagonal, so this expects the identity matrix.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(screen_model[i], i % 5 == 0 ? 1.0 : 0.0) << i;
}

TEST_F(BaseGlUtilsContext, IconifiedWindowIsSteppedButNotDrawn) {
  log.ListenAll(ctx);
  glfw27::OnIconify(glfw27::Window(), 1);
  // The clock has to go on while nothing is drawn.
  int64_t before = ctx->frame_time_us;
  ctx->Step();
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"update"}));
  EXPECT_GT(ctx->frame_time_us, before);
  glfw27::OnIconify(glfw27::Window(), 0);
  ctx->Step();
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"update", "draw_world", "draw_screen"}));
}

TEST_F(BaseGlUtilsContext, FrameTimeInMicroseconds) {
  ctx->Step();
  int64_t before = ctx->frame_time_us;
  int frames = ctx->fps_frames;
  ctx->Step();
  EXPECT_GT(ctx->frame_dt_us, 0);
  EXPECT_EQ(ctx->frame_dt_us, ctx->frame_time_us - before);
  // The seconds are derived from the whole microseconds, so the two fields cannot drift apart.
  EXPECT_DOUBLE_EQ(ctx->frame_dt, ctx->frame_dt_us * 1e-6);
  EXPECT_EQ(ctx->fps_frames, frames + 1);
}

struct AverageCase {
  int frames_before;
  int64_t age_us;  // how long ago the last average was taken
  bool averaged;
};

TEST_F(BaseGlUtilsContext, FrameRateAverageNeedsMoreThanASecondAndMoreThanOneFrame) {
  // The step under test adds its own frame first: with 1 before, two frames have been counted and
  // the average is taken; with 0 before, only one has, and it is not. The 900 ms cases leave 100
  // ms for the step itself before the second is over.
  const std::vector<AverageCase> cases = {
      {5, 1100000, true}, {1, 1100000, true}, {0, 1100000, false}, {5, 900000, false}, {0, 500000, false}};
  for (const AverageCase& c : cases) {
    // Brings frame_time_us up to date, so that the age is counted back from now.
    ctx->Step();
    int64_t since = ctx->frame_time_us - c.age_us;
    ctx->fps_time_us = since;
    ctx->fps_frames = c.frames_before;
    // A marker no measurement here would give, so an untouched field can be told from a new
    // average.
    ctx->sec_per_frame = 42;
    ctx->Step();
    if (c.averaged) {
      // With 5 frames before and about 1.1 s gone, this is 1.1 / 6, roughly 0.183 s per frame.
      EXPECT_DOUBLE_EQ(ctx->sec_per_frame, (ctx->frame_time_us - since) * 1e-6 / (c.frames_before + 1));
      EXPECT_EQ(ctx->fps_time_us, ctx->frame_time_us);
      EXPECT_EQ(ctx->fps_frames, 0);
    } else {
      EXPECT_EQ(ctx->sec_per_frame, 42) << c.frames_before << " " << c.age_us;
      EXPECT_EQ(ctx->fps_frames, c.frames_before + 1);
    }
  }
}

TEST_F(BaseGlUtilsContext, MainLoopRunsUntilQuitThenSendsEnd) {
  std::vector<std::string> texts;
  int steps = 0;
  log.Listen(ctx->update_event, "update").action = [&](ContextWrapper* c) {
    texts.push_back(FrameRateText(c->sec_per_frame));
    if (++steps == 3) c->quit = true;
  };
  log.Listen(ctx->main_loop_end_event, "end");
  // MainLoop clears the flag when it starts, so a quit left from earlier does not stop the loop.
  ctx->quit = true;
  ctx->MainLoop();
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"update", "update", "update", "end"}));
  // At the first update no average has been taken yet, so the text shows the starting value of
  // 1e10 seconds and a rate of 0.
  EXPECT_EQ(texts.front(), "10000000000.0000 sec per frame (   0 FPS)");
}

TEST_F(BaseGlUtilsContext, RequestQuitEndsTheLoopAfterTheCurrentStep) {
  int updates = 0;
  log.Listen(ctx->update_event, "update").action = [&](ContextWrapper*) {
    if (++updates == 2) RequestQuit();
  };
  log.Listen(ctx->draw_screen_event, "draw");
  ctx->show_fps = false;
  ctx->MainLoop();
  // The flag belongs to the shared context, so it is put back for the other tests.
  ctx->show_fps = true;
  // The step that asked still draws.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"update", "draw", "update", "draw"}));
  EXPECT_TRUE(ctx->quit);
}

// A quit asked for before the step's work (by a key the step's poll reads) ends the loop before any
// update or draw: a frame of the game never follows the quit key, however the key fell against the frames.
TEST_F(BaseGlUtilsContext, AQuitAskedBeforeTheStepsWorkEndsTheLoopThere) {
  log.ListenAll(ctx);
  log.Listen(ctx->frame_begin_event, "frame_begin").action = [](ContextWrapper*) { RequestQuit(); };
  ctx->MainLoop();
  EXPECT_TRUE(ctx->quit);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"frame_begin", "main_loop_end"}));
}

TEST_F(BaseGlUtilsContext, ClosedWindowEndsTheLoop) {
  log.ListenAll(ctx);
  glfwSetWindowShouldClose(glfw27::Window(), GLFW_TRUE);
  ctx->MainLoop();
  EXPECT_TRUE(ctx->quit);
  // The close request is turned into quit before the step's work, so there is no update or draw,
  // but the end event is still sent.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"main_loop_end"}));
}

struct KeyCase {
  int glfw3_key;
  int action;
  int code;
  int sent_action;
  bool pressed_after;
};

TEST_F(BaseGlUtilsContext, InjectedKeysSendKeyEventsWithTwoSevenCodes) {
  // A repeat is passed on as action 1, just like a press, and keeps the key pressed; a release
  // sends 0.
  const std::vector<KeyCase> cases = {
      {GLFW_KEY_LEFT_SHIFT, GLFW_PRESS, 287, 1, true},    {GLFW_KEY_LEFT_SHIFT, GLFW_REPEAT, 287, 1, true},
      {GLFW_KEY_LEFT_SHIFT, GLFW_RELEASE, 287, 0, false}, {GLFW_KEY_F10, GLFW_PRESS, 267, 1, true},
      {GLFW_KEY_F10, GLFW_RELEASE, 267, 0, false},        {GLFW_KEY_KP_ENTER, GLFW_PRESS, 318, 1, true},
      {GLFW_KEY_KP_ENTER, GLFW_RELEASE, 318, 0, false},   {GLFW_KEY_Q, GLFW_PRESS, 'Q', 1, true},
      {GLFW_KEY_Q, GLFW_RELEASE, 'Q', 0, false},
  };
  std::vector<std::pair<int, int>> seen;
  log.Listen(ctx->key_event, "key").action = [&](ContextWrapper* c) {
    seen.emplace_back(c->last_code, c->last_action);
  };
  for (const KeyCase& k : cases) {
    seen.clear();
    Key(k.glfw3_key, k.action);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{k.code, k.sent_action}})) << k.glfw3_key;
    EXPECT_EQ(ctx->IsPressed(k.code), k.pressed_after) << k.glfw3_key;
  }
  // Print Screen sends no key event in either direction, so the total below stays at one event per
  // case.
  Key(GLFW_KEY_PRINT_SCREEN, GLFW_PRESS);
  Key(GLFW_KEY_PRINT_SCREEN, GLFW_RELEASE);
  EXPECT_EQ(log.Take().size(), cases.size());
}

TEST_F(BaseGlUtilsContext, CharactersSendTheirLowByte) {
  // Only the text is cut to one byte: 0x263a becomes 0x3a, a colon, while last_code keeps the full
  // 0x263a.
  const std::vector<std::pair<unsigned, std::string>> cases = {{'a', "a"}, {0xe9, "\xe9"}, {0x263a, ":"}};
  log.Listen(ctx->char_event, "char");
  for (const auto& c : cases) {
    glfw27::OnChar(glfw27::Window(), c.first);
    EXPECT_EQ(ctx->last_char, c.second);
    EXPECT_EQ(ctx->last_code, static_cast<int>(c.first));
    EXPECT_EQ(ctx->last_action, 1);
  }
  EXPECT_EQ(log.Take().size(), cases.size());
}

struct ButtonCase {
  int button;
  int action;
  int buttons_after;
};

TEST_F(BaseGlUtilsContext, MouseButtonSendsButtonThenMouseEventAtOnceAndNotAgainAtTheStep) {
  // The mask has 1 for left, 2 for right and 4 for middle. Left and middle give 5, and right makes
  // it 7. Button 4 sends its events but has no bit, so 7 and later 6 stay as they are.
  const std::vector<ButtonCase> cases = {
      {GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 1},     {GLFW_MOUSE_BUTTON_MIDDLE, GLFW_PRESS, 5},
      {GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 7},    {GLFW_MOUSE_BUTTON_4, GLFW_PRESS, 7},
      {GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 6},   {GLFW_MOUSE_BUTTON_4, GLFW_RELEASE, 6},
      {GLFW_MOUSE_BUTTON_MIDDLE, GLFW_RELEASE, 2}, {GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE, 0}};
  ctx->Step();
  log.Listen(ctx->mouse_button_event, "mouse_button");
  log.Listen(ctx->mouse_event, "mouse");
  for (const ButtonCase& b : cases) {
    Button(b.button, b.action);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"mouse_button", "mouse"})) << b.button;
    EXPECT_EQ(ctx->last_code, b.button);
    EXPECT_EQ(ctx->last_action, b.action == GLFW_PRESS ? 1 : 0);
    EXPECT_EQ(ctx->mouse_now.buttons, b.buttons_after);
    // The state handed over is recorded with the event. The step compares nothing new with it, so
    // no second mouse event follows.
    EXPECT_EQ(ctx->mouse_sent.buttons, b.buttons_after);
    ctx->Step();
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(ctx->mouse.buttons, b.buttons_after);
  }
}

TEST_F(BaseGlUtilsContext, PointerMovesSendOneMouseEventAtTheNextStepAndWheelStepsAtOnce) {
  ctx->Step();
  log.Listen(ctx->mouse_move_event, "mouse_move");
  log.Listen(ctx->mouse_wheel_event, "mouse_wheel");
  log.Listen(ctx->mouse_event, "mouse");
  MouseState polled = ctx->mouse;
  // Fractions are dropped: 12.6 moves the pointer by 12 and 5.2 by 5.
  glfw27::OnCursorPos(glfw27::Window(), polled.x + 12.6, polled.y + 5.2);
  // A move by itself sends only mouse_move at once; the mouse event waits for the next step.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"mouse_move"}));
  EXPECT_EQ(ctx->mouse_now.x, polled.x + 12);
  EXPECT_EQ(ctx->mouse_now.y, polled.y + 5);
  ctx->Step();
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"mouse"}));
  EXPECT_EQ(ctx->mouse.x, polled.x + 12);
  EXPECT_EQ(ctx->mouse_prev.x, polled.x + 12);
  EXPECT_EQ(ctx->mouse_sent.x, polled.x + 12);
  ctx->Step();
  EXPECT_TRUE(log.Take().empty());

  // Unlike a move, a wheel step sends its mouse event at once, so the step below has nothing left
  // to send.
  glfw27::OnScroll(glfw27::Window(), 0, -1);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"mouse_wheel", "mouse"}));
  EXPECT_EQ(ctx->mouse_now.wheel, polled.wheel - 1);
  EXPECT_EQ(ctx->mouse_sent.wheel, polled.wheel - 1);
  ctx->Step();
  EXPECT_TRUE(log.Take().empty());
  EXPECT_EQ(ctx->mouse.wheel, polled.wheel - 1);
  EXPECT_EQ(ctx->mouse_prev.wheel, polled.wheel - 1);
}

// Events read in one poll reach the widgets in the order they came, each with the state it came with:
// two clicks at two places, and a wheel step taken while Alt was held, Alt let go before the step ends.
TEST_F(BaseGlUtilsContext, EventsOfOnePollAreHandedOverInOrderWithTheirState) {
  // Gives the first event a known "after" state of 10,20.
  glfw27::OnCursorPos(glfw27::Window(), 10, 20);
  ctx->Step();
  // The wheel count runs on through the whole program, so the expected texts are built from its
  // current value.
  const int wheel = ctx->mouse_now.wheel;
  // What the widgets are handed with each mouse event: the pointer and buttons now and as last handed
  // over (x,y wheel buttons), and whether Alt is held then.
  auto text = [](const MouseState& m) {
    return std::to_string(m.x) + "," + std::to_string(m.y) + " w" + std::to_string(m.wheel) + " b" +
           std::to_string(m.buttons);
  };
  std::vector<std::string> handed;
  log.Listen(ctx->mouse_event, "mouse").action = [&](ContextWrapper* c) {
    // Alt is read while the event is being handled, so it shows only if the wheel step is handed
    // over before Alt is released.
    handed.push_back(text(c->mouse_now) + " after " + text(c->mouse_sent) +
                     (glfw27::GetKey(glfw27::kKeyLAlt) ? " alt" : ""));
  };
  // This move gets no mouse event of its own: the press that follows carries the new position,
  // with 10,20 as the state before.
  glfw27::OnCursorPos(glfw27::Window(), 89, 94);
  Button(0, GLFW_PRESS);
  Button(0, GLFW_RELEASE);
  glfw27::OnCursorPos(glfw27::Window(), 89, 118);
  Button(0, GLFW_PRESS);
  Button(0, GLFW_RELEASE);
  Key(GLFW_KEY_LEFT_ALT, GLFW_PRESS);
  glfw27::OnScroll(glfw27::Window(), 0, 1);
  Key(GLFW_KEY_LEFT_ALT, GLFW_RELEASE);
  // Nothing follows this move, so it stays pending until the step sends it as the sixth and last
  // event.
  glfw27::OnCursorPos(glfw27::Window(), 5, 6);
  ctx->Step();
  const std::string w = " w" + std::to_string(wheel), w1 = " w" + std::to_string(wheel + 1);
  EXPECT_EQ(handed, (std::vector<std::string>{
                        "89,94" + w + " b1 after 10,20" + w + " b0",
                        "89,94" + w + " b0 after 89,94" + w + " b1",
                        "89,118" + w + " b1 after 89,94" + w + " b0",
                        "89,118" + w + " b0 after 89,118" + w + " b1",
                        "89,118" + w1 + " b0 after 89,118" + w + " b0 alt",
                        "5,6" + w1 + " b0 after 89,118" + w1 + " b0",
                    }));
}

TEST_F(BaseGlUtilsContext, PolledMouseOfTheLastStepBecomesThePrevious) {
  ctx->Step();
  MouseState first = ctx->mouse;
  glfw27::OnCursorPos(glfw27::Window(), first.x + 30, first.y);
  // The callback changes mouse_now only; the polled state waits for the step.
  EXPECT_EQ(ctx->mouse.x, first.x);
  ctx->Step();
  EXPECT_EQ(ctx->mouse.x, first.x + 30);
  // By the time Step returns, the previous state has caught up with the new one. The two can
  // differ only during the step.
  EXPECT_EQ(ctx->mouse_prev.x, first.x + 30);
}

TEST_F(BaseGlUtilsContext, RefreshIsGuardedAgainstReentryAndClearedByThrow) {
  int depth = 0;
  bool fail = false;
  log.Listen(ctx->refresh_event, "refresh").action = [&](ContextWrapper*) {
    if (fail) throw std::runtime_error("refresh failed");
    // Asks for a refresh from inside the refresh. Without the guard the log would hold two names
    // after the first call.
    if (++depth == 1) glfw27::OnRefresh(glfw27::Window());
  };
  glfw27::OnRefresh(glfw27::Window());
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"refresh"}));
  fail = true;
  EXPECT_THROW(glfw27::OnRefresh(glfw27::Window()), std::runtime_error);
  fail = false;
  // Gets through only if the guard was released while the exception unwound. The probe logs its
  // name before it throws, so the failed call and this one make two entries.
  glfw27::OnRefresh(glfw27::Window());
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"refresh", "refresh"}));
}

// In the result, bit 0 is the level now and bit 1 the level of the frame before: 1 is just
// pressed, 3 held, 2 just released and 0 up.
TEST_F(BaseGlUtilsContext, KeyStateCacheTurnsLevelsIntoEdges) {
  ctx->Step();
  const int a = 'A';
  Key(GLFW_KEY_A, GLFW_PRESS);
  std::vector<int> reads;
  reads.push_back(ctx->GetKeyState(a));
  reads.push_back(ctx->GetKeyState(a));  // a second read in the same frame
  ctx->Step();
  reads.push_back(ctx->GetKeyState(a));
  ctx->Step();
  reads.push_back(ctx->GetKeyState(a));
  ctx->Step();
  // Released within the same frame as the read below: the level is 0 and the frame before had 1,
  // which gives 2.
  Key(GLFW_KEY_A, GLFW_RELEASE);
  reads.push_back(ctx->GetKeyState(a));
  ctx->Step();
  reads.push_back(ctx->GetKeyState(a));
  EXPECT_EQ(reads, (std::vector<int>{1, 1, 3, 3, 2, 0}));

  // Frames in which nobody reads keep the last level as the previous state.
  ctx->Step();
  Key(GLFW_KEY_A, GLFW_PRESS);
  ctx->Step();
  EXPECT_EQ(ctx->GetKeyState(a), 1);
  ctx->Step();
  ctx->Step();
  EXPECT_EQ(ctx->GetKeyState(a), 3);
  ctx->Step();
  Key(GLFW_KEY_A, GLFW_RELEASE);
  ctx->Step();
  EXPECT_EQ(ctx->GetKeyState(a), 2);

  ctx->Step();
  Button(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
  // Code 0 is the left mouse button, and buttons go through the same cache as keys.
  EXPECT_EQ(ctx->GetKeyState(0), 1);
  Button(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE);
  ctx->Step();
  EXPECT_EQ(ctx->GetKeyState(0), 2);

  // Codes outside the range give 0 and must leave the cached states untouched.
  auto states = ctx->key_states;
  EXPECT_EQ(ctx->GetKeyState(326), 0);
  EXPECT_EQ(ctx->GetKeyState(-1), 0);
  EXPECT_EQ(ctx->key_states, states);
}

TEST_F(BaseGlUtilsContext, IsPressedReadsKeysAboveFiveAndMouseButtonsBelow) {
  Button(GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS);
  Key(GLFW_KEY_ESCAPE, GLFW_PRESS);
  // Code 1 is the right mouse button and 257 is Escape; the negative codes and 400 match nothing
  // and read as not pressed.
  EXPECT_TRUE(ctx->IsPressed(1));
  EXPECT_FALSE(ctx->IsPressed(0));
  EXPECT_TRUE(ctx->IsPressed(257));
  EXPECT_FALSE(ctx->IsPressed(-1));
  EXPECT_FALSE(ctx->IsPressed(-255));
  EXPECT_FALSE(ctx->IsPressed(400));
  Button(GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE);
  Key(GLFW_KEY_ESCAPE, GLFW_RELEASE);
  EXPECT_FALSE(ctx->IsPressed(1));
  EXPECT_FALSE(ctx->IsPressed(257));
}

TEST_F(BaseGlUtilsContext, NoJoystickReadsAbsentWithoutErrors) {
  testsupport::CaptureStreams cap;
  // Two steps follow the reset so that both the current and the previous state come from a poll.
  // The test expects a machine without a joystick, for which presence reads 2.
  ctx->joystick.Reset();
  ctx->Step();
  ctx->Step();
  EXPECT_EQ(ctx->joystick.presence, 2);
  EXPECT_EQ(ctx->joystick_prev.presence, 2);
  EXPECT_EQ(ctx->joystick.GetAxisCount(), 0);
  EXPECT_EQ(ctx->joystick.GetButtonCount(), 0);
  EXPECT_FALSE(ctx->joystick.GetButton(0));
  EXPECT_EQ(cap.Err(), "");
}

TEST_F(BaseGlUtilsContext, ActivationLinesAndEvent) {
  log.Listen(ctx->activate_event, "activate");
  testsupport::CaptureStreams cap;
  OnDeactivate();
  EXPECT_FALSE(ctx->active);
  OnActivate();
  EXPECT_TRUE(ctx->active);
  EXPECT_EQ(cap.Out(), "OnDeactivate()\nOnActivate()\n");
  // One event serves both changes, so a receiver has to look at ctx->active to tell them apart.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"activate", "activate"}));
}

// Takes all three mix-ins together, each given the same context, and notes its calls in one list
// so that their order can be checked.
struct Hooked : InitEventReceiver, UpdateEventReceiver, DrawEventReceiver {
  explicit Hooked(ContextWrapper* c) : InitEventReceiver(c), UpdateEventReceiver(c), DrawEventReceiver(c) {}
  void OnInit(ContextWrapper*) override { calls.push_back("init"); }
  void Update(double dt) override { calls.push_back("update " + std::to_string(dt)); }
  void DrawWorld(ContextWrapper*) override { calls.push_back("world"); }
  void DrawScreen(ContextWrapper*) override { calls.push_back("screen"); }
  std::vector<std::string> calls;
};

TEST_F(BaseGlUtilsContext, ReceiverMixInsForwardTheFrame) {
  Hooked hooked(ctx);
  // With a null context the mix-ins connect to nothing, so this object's list stays empty.
  Hooked unhooked(nullptr);
  // Sent by hand, because the window is already open and a step does not send it.
  ctx->init_event.Send(ctx);
  ctx->Step();
  EXPECT_EQ(hooked.calls,
            (std::vector<std::string>{"init", "update " + std::to_string(ctx->frame_dt), "world", "screen"}));
  EXPECT_TRUE(unhooked.calls.empty());
}

struct RateCase {
  double sec_per_frame;
  const char* text;
};

TEST(FrameRateText, FixedSecondsAndIntegerRate) {
  // The rate is cut, not rounded: 1 / 0.0167 is about 59.9 and shows as 59. A frame time of 0
  // gives the largest int instead of a division result, and five digits simply widen the
  // four-character field.
  const std::vector<RateCase> cases = {
      {1e10, "10000000000.0000 sec per frame (   0 FPS)"},
      {0.0167, "0.0167 sec per frame (  59 FPS)"},
      {0.5, "0.5000 sec per frame (   2 FPS)"},
      {0.0001, "0.0001 sec per frame (10000 FPS)"},
      {0.0, "0.0000 sec per frame (2147483647 FPS)"},
  };
  for (const RateCase& c : cases) EXPECT_EQ(FrameRateText(c.sec_per_frame), c.text);
}

// Reads the back buffer, whose content is undefined after a swap, so it has to be called between
// drawing and swapping. Four bytes per pixel with pack alignment 1 leave no gaps between rows.
static std::vector<uint8_t> WindowPixels(const ContextWrapper* c) {
  std::vector<uint8_t> px(static_cast<size_t>(c->width) * c->height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, c->width, c->height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  return px;
}

// The frame-rate text is the default font's, in white, from 2 pixels off the left edge at half the height.
TEST_F(BaseGlUtilsContext, DrawWritesTheFrameRateText) {
  // An earlier test of this program may have opened a new window: the font builds its texture anew.
  GetDefaultFont()->loaded = false;
  // Makes the drawing below choose its font again and not rely on one an earlier test selected.
  GetTTFontManager()->current = nullptr;
  ctx->sec_per_frame = 0.0167;
  ctx->show_fps = true;
  testsupport::CaptureStreams cap;
  ctx->Draw();
  const std::vector<uint8_t> shown = WindowPixels(ctx);
  EXPECT_EQ(GetCurrentFont(), GetDefaultFont());
  // Glyph strokes, not filled boxes: the 31 characters cover far less than their 8 x 14 cells.
  const auto lit = std::count(shown.begin(), shown.end(), 255) / 4;
  // A white pixel has four bytes of 255 and the cleared background none, so the division by 4
  // counts lit pixels. The upper bound is half the area of the cells, 31 * 8 * 14 / 2 = 1736.
  EXPECT_GT(lit, 200);
  EXPECT_LT(lit, 31 * 8 * 14 / 2);

  // Draws the same text by hand with the same origin, size and colour, so that the two buffers can
  // be compared byte for byte.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ctx->SetOrtho();
  glTranslated(2, ctx->height / 2, 0);
  BeginText("", 14, 0);
  glColor3f(1, 1, 1);
  DrawText("0.0167 sec per frame (  59 FPS)", true);
  EndText();
  EXPECT_EQ(shown, WindowPixels(ctx));

  // The text is kept between frames, and made again when the frame time changes.
  ctx->sec_per_frame = 0.25;
  ctx->Draw();
  const std::vector<uint8_t> changed = WindowPixels(ctx);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ctx->SetOrtho();
  glTranslated(2, ctx->height / 2, 0);
  BeginText("", 14, 0);
  glColor3f(1, 1, 1);
  DrawText("0.2500 sec per frame (   4 FPS)", true);
  EndText();
  EXPECT_EQ(changed, WindowPixels(ctx));
  EXPECT_NE(changed, shown);

  // With the text off the buffer is zero throughout, alpha included, so whatever was lit before
  // came from the text.
  ctx->show_fps = false;
  ctx->Draw();
  const std::vector<uint8_t> hidden = WindowPixels(ctx);
  EXPECT_TRUE(std::all_of(hidden.begin(), hidden.end(), [](uint8_t v) { return v == 0; }));
  EXPECT_NE(shown, hidden);
  // One line for all the drawing above: the texture is built once and then used again.
  EXPECT_EQ(cap.Out(), "creating texture\n");
}

// A failing glfwInit is reported and no window opens, so start-up ends on its failed-window path.
// Runs in a fresh process: GLFW may be initialised already in this one.
TEST(ContextStartUp, FailingGlfwInitIsReportedAndNoWindowOpens) {
  // Without a display variable glfwInit has nothing to connect to. The child exits with 0 only if
  // OpenWindow returned false and left fullscreen as it was; the pattern is matched against its
  // error output.
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        ContextWrapper c;
        c.fullscreen = true;
        std::exit(c.OpenWindow() || c.fullscreen != true ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "^glfwInit failed: .+\n$");
}

// Shut-down ends the process's context, so this stays the last test of the program.
int gListenerKeys = 0;

// Stands for a program-wide object that listens to keys. Its destructor runs during shut-down and
// presses a key itself, to show that the context no longer passes input on.
struct Listener {
  Listener() { GetContextWrapper()->key_event.Connect(mOnKey); }
  ~Listener() {
    utils::OutLine("listener destroyed");
    // The context is marked destroyed already: window input reaches no one.
    glfw27::OnKey(glfw27::Window(), GLFW_KEY_A, 0, GLFW_PRESS, 0);
  }
  void OnKey(ContextWrapper*) { ++gListenerKeys; }
  EventReceiverFunc<Listener, ContextWrapper*, &Listener::OnKey> mOnKey{this};
};

// Creates the listener on first use. It is destroyed with the globals in DestroyContext, before
// the context itself is deleted.
static Listener* GetListener() {
  static GlobalObjectHolder<Listener> holder;
  return holder.Get();
}

// Destroys the program-wide context and objects for good, so in a child process.
TEST_F(BaseGlUtilsContext, DestroyContextDestroysGlobalsThenTheContextInOrder) {
  // A lambda without a result, because a failing ASSERT returns from the function it stands in.
  auto shutdown = [this] {
    GetListener();
    Key(GLFW_KEY_A, GLFW_PRESS);
    // Shows that the listener really is connected; otherwise the unchanged count at the end would
    // prove nothing.
    ASSERT_EQ(gListenerKeys, 1);
    testsupport::CaptureStreams cap;
    DestroyContext();
    EXPECT_EQ(GetContextWrapper(), nullptr);
    EXPECT_EQ(glfw27::Window(), nullptr);
    // With the context gone this still prints its line but has no one to notify.
    OnActivate();
    glfw27::OnKey(nullptr, GLFW_KEY_A, 0, GLFW_RELEASE, 0);
    EXPECT_EQ(cap.Out(),
              "listener destroyed\n"
              "DestroyGlobals__() done\n"
              "deleting contextwrapper\n"
              " DestroyContext() done\n"
              "OnActivate()\n");
    EXPECT_EQ(cap.Err(), "GlobalsManager::DestroyAll() done\n");
    // Neither the press in the listener's destructor nor the release after shut-down was counted.
    EXPECT_EQ(gListenerKeys, 1);
  };
  // Failures noted in the child do not reach the parent, so HasFailure turns them into the exit
  // code.
  EXPECT_EXIT(
      {
        shutdown();
        std::exit(HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace baseglutils_test
