// GLFW 3 behind the GLFW 2.7 behaviour the window code relies on: one window, 2.7 key codes, 2.7 callbacks.
#pragma once

struct GLFWwindow;

namespace glfw27 {

// GLFW 2.7 input codes. Printable keys are their upper-case character (a letter as the player's layout
// has it, other keys the code GLFW 3 gives them in the US layout); special keys count up from 256 in this
// order.
enum Key : int {
  kKeySpecial = 256,
  kKeyEsc,
  kKeyF1,
  kKeyF2,
  kKeyF3,
  kKeyF4,
  kKeyF5,
  kKeyF6,
  kKeyF7,
  kKeyF8,
  kKeyF9,
  kKeyF10,
  kKeyF11,
  kKeyF12,
  kKeyF13,
  kKeyF14,
  kKeyF15,
  kKeyF16,
  kKeyF17,
  kKeyF18,
  kKeyF19,
  kKeyF20,
  kKeyF21,
  kKeyF22,
  kKeyF23,
  kKeyF24,
  kKeyF25,
  kKeyUp,
  kKeyDown,
  kKeyLeft,
  kKeyRight,
  kKeyLShift,
  kKeyRShift,
  kKeyLCtrl,
  kKeyRCtrl,
  kKeyLAlt,
  kKeyRAlt,
  kKeyTab,
  kKeyEnter,
  kKeyBackspace,
  kKeyInsert,
  kKeyDel,
  kKeyPageUp,
  kKeyPageDown,
  kKeyHome,
  kKeyEnd,
  kKeyKp0,
  kKeyKp1,
  kKeyKp2,
  kKeyKp3,
  kKeyKp4,
  kKeyKp5,
  kKeyKp6,
  kKeyKp7,
  kKeyKp8,
  kKeyKp9,
  kKeyKpDivide,
  kKeyKpMultiply,
  kKeyKpSubtract,
  kKeyKpAdd,
  kKeyKpDecimal,
  kKeyKpEqual,
  kKeyKpEnter,
  kKeyKpNumLock,
  kKeyCapsLock,
  kKeyScrollLock,
  kKeyPause,
  kKeyLSuper,
  kKeyRSuper,
  kKeyMenu,
  kKeyLast = kKeyMenu,
};

constexpr int kPress = 1;
constexpr int kRelease = 0;

// The 2.7 code of a GLFW 3 key in the US layout, -1 for keys 2.7 did not know (they send no key event).
int KeyFromGlfw3(int key);
// The 2.7 code of a GLFW 3 key in the player's layout, given the layout's name of the key (glfwGetKeyName:
// the character on its first level, whatever Shift and Caps Lock do; null when it has none). A key that
// carries a letter gives it upper-case as 2.7 did: 'A' to 'Z', a Latin-1 letter as its Latin-1 code ('Ä'
// 196, 'ß' 223). A key in a letter's US place that carries no letter gives the character it carries,
// when 2.7 had a code for it (',' on AZERTY's M key). Every other key, Space and the digit row keep
// their US codes.
int KeyFromLayout(int key, const char* name);
// The GLFW 3 key of a 2.7 code in the US layout, -1 (GLFW_KEY_UNKNOWN) when no key produces it there.
int KeyToGlfw3(int key);

// Initialises GLFW; a failure is written to the error stream with GLFW's reason.
bool Init();
bool Initialised();
// Closes the window and shuts GLFW down; the callbacks and the input state are cleared.
void Terminate();

// Opens the one window with its GL context current. Fails when GLFW is not initialised, when a window is
// open already, or when GLFW cannot create it.
bool OpenWindow(int width, int height, int depth_bits, bool fullscreen);
// Later windows open unmapped, for drawing without showing anything (tests, benchmarks).
void SetHiddenWindows(bool hidden);
// A window asked to close counts as closed, as 2.7 closed it at once.
bool WindowOpened();
bool WindowIconified();
// The size as the window's events last reported it (as 2.7 kept it): a resize shows once its event has
// been polled. 0 x 0 without a window.
void GetWindowSize(int* width, int* height);
// The desktop's size; 0 x 0 without GLFW.
void GetDesktopMode(int* width, int* height);
void SetWindowTitle(const char* title);
void PollEvents();
// Waits at most seconds for window events, then handles them as PollEvents does.
void WaitEventsTimeout(double seconds);
void SwapBuffers();
// The swap interval asked for (1: swaps wait for the vertical retrace, 0: they do not); 0 until set.
void SetSwapInterval(int interval);
int SwapInterval();
// The refresh rate of the primary monitor's mode; 60 when the display reports none (Xvfb reports 0).
int RefreshRate();
// The open window, for native access; null when none is open.
GLFWwindow* Window();

// Frees a captured pointer: it shows again, is put at the centre of the window and reported there.
void EnableMouseCursor();
// Hides and captures the pointer; its position then runs on without bounds.
void DisableMouseCursor();

// Live input state, kept from the callbacks as 2.7 kept it. A key held is down under the code it was
// pressed with, also when the layout changes before it is released.
bool GetKey(int key);
bool GetMouseButton(int button);
void GetMousePos(int* x, int* y);
// Puts the pointer at a window position and reports it there.
void SetMousePos(int x, int y);
int GetMouseWheel();

// The first joystick. Odd axes are negated so positive is right, forward or up, as in 2.7.
bool JoystickPresent();
int GetJoystickPos(float* axes, int count);
int GetJoystickButtons(unsigned char* buttons, int count);

using KeyFun = void (*)(int key, int action);
using CharFun = void (*)(int character, int action);
using MouseButtonFun = void (*)(int button, int action);
using MousePosFun = void (*)(int x, int y);
using MouseWheelFun = void (*)(int position);
using RefreshFun = void (*)();

void SetKeyCallback(KeyFun fun);
void SetCharCallback(CharFun fun);
void SetMouseButtonCallback(MouseButtonFun fun);
// As in 2.7, installing the position and wheel callbacks reports the current value at once.
void SetMousePosCallback(MousePosFun fun);
void SetMouseWheelCallback(MouseWheelFun fun);
void SetRefreshCallback(RefreshFun fun);

// The GLFW 3 callbacks of the window. Tests call them to inject input without a keyboard.
void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
void OnChar(GLFWwindow* window, unsigned int codepoint);
void OnMouseButton(GLFWwindow* window, int button, int action, int mods);
void OnCursorPos(GLFWwindow* window, double x, double y);
void OnScroll(GLFWwindow* window, double dx, double dy);
void OnRefresh(GLFWwindow* window);
void OnIconify(GLFWwindow* window, int iconified);
void OnSize(GLFWwindow* window, int width, int height);

}  // namespace glfw27
