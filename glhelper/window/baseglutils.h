// The one window with its GL context, the main loop, frame timing, input state and the window events.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "glhelper/window/framepacer.h"
#include "glhelper/window/inputstate.h"
#include "utils/listnode.h"

class ContextWrapper {
 public:
  // Initialises the window layer; a failure is reported there and no window will open.
  ContextWrapper();
  virtual ~ContextWrapper();
  ContextWrapper(const ContextWrapper&) = delete;
  ContextWrapper& operator=(const ContextWrapper&) = delete;

  virtual void OnResize();
  virtual void Step();
  virtual void Update();
  virtual void Draw();
  virtual void SetPerspective();
  virtual void SetOrtho();
  virtual void DrawWorld();
  virtual void DrawScreen();
  // Writes the window's colour buffer as an 8-bit RGB PNG, top row first; the name goes through the
  // virtual folders. Reads whatever framebuffer is bound. Failures are reported on the error stream.
  virtual void SaveScreenshot(const std::string& file_name);

  // Opens the window with width, height and fullscreen; a failed fullscreen falls back to a window.
  bool OpenWindow();
  void MainLoop();

  // Live state: keys for codes above 5, mouse buttons for 0 to 5.
  bool IsPressed(int code) const;
  // The key-state cache: 1 just pressed, 2 just released, 3 held, 0 up. The first read of a code in a
  // frame decides its edge; codes outside 0..325 read 0.
  int GetKeyState(int code) const;

  bool quit = false;
  // How long the loop waits for window events after this step's swap: set by the draw pass when the
  // picture cannot change (the game paused, the window iconified), 0 to go on at once. Cleared before
  // each draw pass, so the update still reads the previous step's value.
  double rest_seconds = 0;
  // Counts the window's input, refresh and resize callbacks.
  uint64_t window_events = 0;
  // True while the main loop draws its first frame: what is slow to make may wait for the next one.
  bool first_frame = false;
  int64_t frame_time_us = 0;
  int64_t frame_dt_us = 0;
  double frame_dt = 0;

  EventSender<ContextWrapper*> init_event;
  // First thing in each step of the main loop, before its input is read.
  EventSender<ContextWrapper*> frame_begin_event;
  EventSender<ContextWrapper*> main_loop_end_event;
  EventSender<ContextWrapper*> resize_event;
  EventSender<ContextWrapper*> draw_world_event;
  EventSender<ContextWrapper*> draw_screen_event;
  EventSender<ContextWrapper*> update_event;
  EventSender<ContextWrapper*> key_event;
  EventSender<ContextWrapper*> char_event;
  EventSender<ContextWrapper*> mouse_event;
  EventSender<ContextWrapper*> mouse_button_event;
  EventSender<ContextWrapper*> mouse_move_event;
  EventSender<ContextWrapper*> mouse_wheel_event;
  EventSender<ContextWrapper*> activate_event;
  EventSender<ContextWrapper*> refresh_event;

  int width = 800;
  int height = 600;
  bool fullscreen = false;
  bool active = true;
  double fov = 1.0471975511965976;
  double z_near = 1.0;
  double z_far = 1000.0;
  bool show_fps = true;
  // 1e10 until the first average, so the frame rate reads 0.
  double sec_per_frame = 1e10;
  int64_t fps_time_us = 0;
  int fps_frames = 0;

  MouseState mouse;
  MouseState mouse_prev;
  MouseState mouse_now;
  MouseState mouse_sent;

  // Bit 0 down now, bit 1 down in the previous frame, bit 2 stale (not read yet this frame).
  mutable std::array<uint8_t, kInputCodeCount> key_states;

  std::string last_char;
  int last_code = 0;
  int last_action = 0;

  Joystick joystick;
  Joystick joystick_prev;

 private:
  // The frame-rate text of fps_text_time_: rebuilt only when sec_per_frame changes.
  std::string fps_text_;
  double fps_text_time_ = 0;
  FramePacer pacer_;
};

// How long an iconified window's loop waits for events between its steps.
constexpr double kIconifiedRestSeconds = 0.1;

// The one context, built on the first call; null once DestroyContext has begun.
ContextWrapper* GetContextWrapper();
// Destroys every program-wide object, then the context; the context is never built again. Without
// close_window the window and its OpenGL context, whose closing waits for the drawing OpenGL still
// holds, are left to the process's end.
void DestroyContext(bool close_window = true);
// Sets the context's quit flag: the main loop ends after its current step and the program shuts down
// normally. Nothing happens once the context is gone.
void RequestQuit();

// Focus changes; the window layer reports none, so nothing calls them.
void OnActivate();
void OnDeactivate();

// The frame-rate text for a frame time: "0.0167 sec per frame (  59 FPS)".
std::string FrameRateText(double sec_per_frame);

// Mix-ins that hook an object into the window's frame; a null context connects nothing.
class InitEventReceiver {
 public:
  explicit InitEventReceiver(ContextWrapper* context);
  virtual ~InitEventReceiver() = default;
  virtual void OnInit(ContextWrapper* context) = 0;

 private:
  void ForwardInit(ContextWrapper* context) { OnInit(context); }
  EventReceiverFunc<InitEventReceiver, ContextWrapper*, &InitEventReceiver::ForwardInit> mOnInit{this};
};

class UpdateEventReceiver {
 public:
  explicit UpdateEventReceiver(ContextWrapper* context);
  virtual ~UpdateEventReceiver() = default;
  virtual void Update(double dt) = 0;

 private:
  void ForwardUpdate(ContextWrapper* context) { Update(context->frame_dt); }
  EventReceiverFunc<UpdateEventReceiver, ContextWrapper*, &UpdateEventReceiver::ForwardUpdate> mOnUpdate{
      this};
};

class DrawEventReceiver {
 public:
  explicit DrawEventReceiver(ContextWrapper* context);
  virtual ~DrawEventReceiver() = default;
  virtual void DrawWorld(ContextWrapper* context) = 0;
  virtual void DrawScreen(ContextWrapper* context) = 0;

 private:
  void ForwardDrawWorld(ContextWrapper* context) { DrawWorld(context); }
  void ForwardDrawScreen(ContextWrapper* context) { DrawScreen(context); }
  EventReceiverFunc<DrawEventReceiver, ContextWrapper*, &DrawEventReceiver::ForwardDrawWorld> mOnDrawWorld{
      this};
  EventReceiverFunc<DrawEventReceiver, ContextWrapper*, &DrawEventReceiver::ForwardDrawScreen> mOnDrawScreen{
      this};
};
