#include "glhelper/window/baseglutils.h"

#include <GL/glew.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/time.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <thread>

#include "glhelper/config/globalsmanager.h"
#include "glhelper/gl/fontmanager.h"
#include "glhelper/gl/textdraw.h"
#include "glhelper/window/glfw27.h"
#include "utils/log.h"

namespace {

// Owned here from the first GetContextWrapper until DestroyContext; never by static destruction.
ContextWrapper* gContext = nullptr;
bool gWindowDestroyed = false;
bool gRefreshing = false;

constexpr char kTitle[] = "veltrane_game";
constexpr int kDepthBits = 16;
constexpr int kKeptFreeBytes = 64 << 20;
constexpr int kLargestHeapBlock = 32 << 20;
constexpr size_t kGrownHeapBytes = 24 << 20;
constexpr uintptr_t kHugePageBytes = 2 << 20;

// Mesa's software renderer allocates and frees large buffers every frame. By default the C library
// hands freed memory back to the system and the next frame faults it in again page by page, which
// costs more than drawing a frame of text; freed memory is kept for reuse instead. The heap is grown
// once, in huge pages where the system gives them: the window's first buffers then find their memory
// in place instead of faulting it in 4 KB at a time.
void KeepFreedMemory() {
  mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  static bool grown = false;
  if (grown) return;
  grown = true;
  char* block = static_cast<char*>(std::malloc(kGrownHeapBytes));
  if (!block) return;
  const uintptr_t start = reinterpret_cast<uintptr_t>(block);
  const uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  madvise(reinterpret_cast<void*>(aligned), (start + kGrownHeapBytes - aligned) & ~(kHugePageBytes - 1),
          MADV_HUGEPAGE);
  std::memset(block, 0, kGrownHeapBytes);
  std::free(block);
}

// Microseconds since the wall-clock time of the first reading.
int64_t ProgramClockUs() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  int64_t now = static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
  static const int64_t origin = now;
  return now - origin;
}

// The live context, with the code and action of a key, character or button callback noted in it.
ContextWrapper* NoteInput(int code, int action) {
  ContextWrapper* c = GetContextWrapper();
  if (c) {
    ++c->window_events;
    c->last_code = code;
    c->last_action = action;
  }
  return c;
}

void OnCharCallback(int character, int action) {
  ContextWrapper* c = NoteInput(character, action);
  if (!c || action != glfw27::kPress) return;
  c->last_char.assign(1, static_cast<char>(character & 0xff));
  c->char_event.Send(c);
}

void OnKeyCallback(int key, int action) {
  if (ContextWrapper* c = NoteInput(key, action)) c->key_event.Send(c);
}

// Hands the pointer to the widgets as it is now, with the state last handed over as the previous one.
void SendMouse(ContextWrapper* c) {
  c->mouse_event.Send(c);
  c->mouse_sent = c->mouse_now;
}

void OnMouseButtonCallback(int button, int action) {
  ContextWrapper* c = NoteInput(button, action);
  if (!c) return;
  if (button >= 0 && button <= 2) {
    int bit = 1 << button;
    c->mouse_now.buttons =
        action == glfw27::kPress ? (c->mouse_now.buttons | bit) : (c->mouse_now.buttons & ~bit);
  }
  c->mouse_button_event.Send(c);
  SendMouse(c);
}

void OnMousePosCallback(int x, int y) {
  ContextWrapper* c = GetContextWrapper();
  if (!c) return;
  ++c->window_events;
  c->mouse_now.x = x;
  c->mouse_now.y = y;
  c->mouse_move_event.Send(c);
}

void OnMouseWheelCallback(int position) {
  ContextWrapper* c = GetContextWrapper();
  if (!c) return;
  ++c->window_events;
  c->mouse_now.wheel = position;
  c->mouse_wheel_event.Send(c);
  // At once, as a button change: the step is read with the keys held as it came (Alt, Shift, Ctrl), which
  // may be let go before the events of this step are all read.
  if (c->mouse_now.wheel != c->mouse_sent.wheel) SendMouse(c);
}

// A receiver that swaps buffers may make the window layer refresh again; that nested call is dropped.
void OnRefreshCallback() {
  if (gRefreshing) return;
  struct Guard {
    Guard() { gRefreshing = true; }
    ~Guard() { gRefreshing = false; }
  } guard;
  if (ContextWrapper* c = GetContextWrapper()) {
    ++c->window_events;
    c->refresh_event.Send(c);
  }
}

void SetActive(bool active) {
  ContextWrapper* c = GetContextWrapper();
  if (!c) return;
  c->active = active;
  c->activate_event.Send(c);
}

}  // namespace

ContextWrapper::ContextWrapper() {
  key_states.fill(4);
  glfw27::Init();
}

ContextWrapper::~ContextWrapper() {
  glfw27::Terminate();
}

bool ContextWrapper::OpenWindow() {
  // Without GLFW no window can open; the caller ends start-up as for any window that fails.
  if (!glfw27::Initialised()) return false;
  if (fullscreen && (width < 1 || height < 1)) glfw27::GetDesktopMode(&width, &height);
  KeepFreedMemory();
  bool opened = glfw27::OpenWindow(width, height, kDepthBits, fullscreen);
  if (!opened && fullscreen) {
    utils::OutLine("Fullscreen failed!");
    fullscreen = false;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    opened = glfw27::OpenWindow(width, height, kDepthBits, false);
  }
  if (!opened) return false;
  if (this == gContext) {
    glfw27::SetCharCallback(OnCharCallback);
    glfw27::SetKeyCallback(OnKeyCallback);
    glfw27::SetMouseButtonCallback(OnMouseButtonCallback);
    glfw27::SetMousePosCallback(OnMousePosCallback);
    glfw27::SetMouseWheelCallback(OnMouseWheelCallback);
    glfw27::SetRefreshCallback(OnRefreshCallback);
  }
  // Key repeat needs no switch: the window layer always turns repeats into presses.
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glfw27::SetWindowTitle(kTitle);
  glfw27::GetWindowSize(&width, &height);
  OnResize();
  init_event.Send(this);
  fps_time_us = 0;
  fps_frames = 0;
  return true;
}

void ContextWrapper::MainLoop() {
  quit = false;
  sec_per_frame = 1e10;
  frame_time_us = fps_time_us = ProgramClockUs();
  fps_frames = 0;
  first_frame = true;
  while (!quit) {
    Step();
    first_frame = false;
    if (!quit && rest_seconds > 0) glfw27::WaitEventsTimeout(rest_seconds);
  }
  main_loop_end_event.Send(this);
}

void ContextWrapper::Step() {
  frame_begin_event.Send(this);
  glfw27::PollEvents();
  // A quit asked for by the events just read (Shift+Escape) ends the loop here, as a closed window does:
  // no update or draw follows it, whether the key came while the loop rested or while it drew a frame.
  if (quit || !glfw27::WindowOpened()) {
    quit = true;
    return;
  }

  joystick_prev = joystick;
  joystick.Update();

  int w = 0, h = 0;
  glfw27::GetWindowSize(&w, &h);
  if (w != width || h != height) {
    utils::OutLine("resize");
    ++window_events;
    width = w;
    height = h;
    OnResize();
  }

  glfw27::GetMousePos(&mouse.x, &mouse.y);
  mouse.wheel = glfw27::GetMouseWheel();
  mouse.buttons = 0;
  for (int b = 0; b < 3; ++b) {
    if (glfw27::GetMouseButton(b)) mouse.buttons |= 1 << b;
  }

  int64_t now = ProgramClockUs();
  frame_dt_us = now - frame_time_us;
  frame_time_us = now;
  frame_dt = frame_dt_us * 1e-6;
  ++fps_frames;
  if (now > fps_time_us + 1000000 && fps_frames > 1) {
    sec_per_frame = (now - fps_time_us) * 1e-6 / fps_frames;
    fps_time_us = now;
    fps_frames = 0;
  }

  // Button changes and wheel steps sent the mouse event from their callbacks already, each with the moves
  // before it; the moves since the last of them go out once here.
  if (mouse_now.x != mouse_sent.x || mouse_now.y != mouse_sent.y || mouse_now.wheel != mouse_sent.wheel)
    SendMouse(this);

  Update();
  rest_seconds = 0;
  if (glfw27::WindowIconified())
    rest_seconds = kIconifiedRestSeconds;
  else
    Draw();
  glFlush();
  const int64_t swap_start = ProgramClockUs();
  glfw27::SwapBuffers();
  if (rest_seconds == 0) {
    const int64_t swap_end = ProgramClockUs();
    const int64_t wait = pacer_.WaitAfterSwap(swap_end, swap_end - swap_start,
                                              1000000 / glfw27::RefreshRate(), glfw27::SwapInterval() != 0);
    if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(wait));
  }

  mouse_prev = mouse;
  for (uint8_t& b : key_states) b = (b & 1) | 4;
}

void ContextWrapper::Update() {
  update_event.Send(this);
}

void ContextWrapper::Draw() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SetPerspective();
  DrawWorld();
  SetOrtho();
  if (show_fps) {
    glTranslated(2, height / 2, 0);
    GetTTFontManager()->current = GetDefaultFont();
    GLMTextureFont* font = GetCurrentFont();
    font->BeginBatch();
    glColor3f(1, 1, 1);
    if (fps_text_.empty() || fps_text_time_ != sec_per_frame) {
      fps_text_ = FrameRateText(sec_per_frame);
      fps_text_time_ = sec_per_frame;
    }
    DrawText(fps_text_, true);
    font->EndBatch();
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  DrawScreen();
}

void ContextWrapper::SetPerspective() {
  double t = std::tan(fov / 2);
  double n = z_near;
  double aspect = static_cast<double>(height) / width;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-n * t, n * t, -n * t * aspect, n * t * aspect, n, z_far);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void ContextWrapper::SetOrtho() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, height, 0, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void ContextWrapper::DrawWorld() {
  draw_world_event.Send(this);
}

void ContextWrapper::DrawScreen() {
  draw_screen_event.Send(this);
}

void ContextWrapper::OnResize() {
  glViewport(0, 0, width, height);
  resize_event.Send(this);
}

bool ContextWrapper::IsPressed(int code) const {
  if (code > 5) return glfw27::GetKey(code);
  return code >= 0 && glfw27::GetMouseButton(code);
}

int ContextWrapper::GetKeyState(int code) const {
  if (static_cast<unsigned>(code) >= key_states.size()) return 0;
  uint8_t& b = key_states[code];
  if (b <= 3) return b;
  b = (b == 5 ? 2 : 0) + (IsPressed(code) ? 1 : 0);
  return b;
}

ContextWrapper* GetContextWrapper() {
  if (gWindowDestroyed) return nullptr;
  if (!gContext) gContext = new ContextWrapper();
  return gContext;
}

void RequestQuit() {
  if (ContextWrapper* context = GetContextWrapper()) context->quit = true;
}

void DestroyContext(bool close_window) {
  gWindowDestroyed = true;
  DestroyGlobals__();
  utils::OutLine("deleting contextwrapper");
  if (close_window) delete gContext;
  gContext = nullptr;
  utils::OutLine(" DestroyContext() done");
}

void OnActivate() {
  utils::OutLine("OnActivate()");
  SetActive(true);
}

void OnDeactivate() {
  utils::OutLine("OnDeactivate()");
  SetActive(false);
}

std::string FrameRateText(double sec_per_frame) {
  // Clamped so a zero or tiny frame time still gives a defined integer part.
  int fps = static_cast<int>(std::fmin(std::fmax(1.0 / sec_per_frame, INT_MIN), INT_MAX));
  std::ostringstream text;
  text << std::fixed << std::setprecision(4) << std::setw(6) << sec_per_frame << " sec per frame ("
       << std::setw(4) << fps << " FPS)";
  return text.str();
}

InitEventReceiver::InitEventReceiver(ContextWrapper* context) {
  if (context) context->init_event.Connect(mOnInit);
}

UpdateEventReceiver::UpdateEventReceiver(ContextWrapper* context) {
  if (context) context->update_event.Connect(mOnUpdate);
}

DrawEventReceiver::DrawEventReceiver(ContextWrapper* context) {
  if (context) {
    context->draw_world_event.Connect(mOnDrawWorld);
    context->draw_screen_event.Connect(mOnDrawScreen);
  }
}
