#include "glhelper/window/glfw27.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <string>

#include "utils/log.h"
#include "utils/unicode.h"

namespace glfw27 {
namespace {

struct KeyPair {
  int glfw27;
  int glfw3;
};

// The special keys, in 2.7 code order; 256 (2.7's "special" marker) has no key of its own.
constexpr KeyPair kSpecialKeys[] = {
    {kKeyEsc, GLFW_KEY_ESCAPE},
    {kKeyF1, GLFW_KEY_F1},
    {kKeyF2, GLFW_KEY_F2},
    {kKeyF3, GLFW_KEY_F3},
    {kKeyF4, GLFW_KEY_F4},
    {kKeyF5, GLFW_KEY_F5},
    {kKeyF6, GLFW_KEY_F6},
    {kKeyF7, GLFW_KEY_F7},
    {kKeyF8, GLFW_KEY_F8},
    {kKeyF9, GLFW_KEY_F9},
    {kKeyF10, GLFW_KEY_F10},
    {kKeyF11, GLFW_KEY_F11},
    {kKeyF12, GLFW_KEY_F12},
    {kKeyF13, GLFW_KEY_F13},
    {kKeyF14, GLFW_KEY_F14},
    {kKeyF15, GLFW_KEY_F15},
    {kKeyF16, GLFW_KEY_F16},
    {kKeyF17, GLFW_KEY_F17},
    {kKeyF18, GLFW_KEY_F18},
    {kKeyF19, GLFW_KEY_F19},
    {kKeyF20, GLFW_KEY_F20},
    {kKeyF21, GLFW_KEY_F21},
    {kKeyF22, GLFW_KEY_F22},
    {kKeyF23, GLFW_KEY_F23},
    {kKeyF24, GLFW_KEY_F24},
    {kKeyF25, GLFW_KEY_F25},
    {kKeyUp, GLFW_KEY_UP},
    {kKeyDown, GLFW_KEY_DOWN},
    {kKeyLeft, GLFW_KEY_LEFT},
    {kKeyRight, GLFW_KEY_RIGHT},
    {kKeyLShift, GLFW_KEY_LEFT_SHIFT},
    {kKeyRShift, GLFW_KEY_RIGHT_SHIFT},
    {kKeyLCtrl, GLFW_KEY_LEFT_CONTROL},
    {kKeyRCtrl, GLFW_KEY_RIGHT_CONTROL},
    {kKeyLAlt, GLFW_KEY_LEFT_ALT},
    {kKeyRAlt, GLFW_KEY_RIGHT_ALT},
    {kKeyTab, GLFW_KEY_TAB},
    {kKeyEnter, GLFW_KEY_ENTER},
    {kKeyBackspace, GLFW_KEY_BACKSPACE},
    {kKeyInsert, GLFW_KEY_INSERT},
    {kKeyDel, GLFW_KEY_DELETE},
    {kKeyPageUp, GLFW_KEY_PAGE_UP},
    {kKeyPageDown, GLFW_KEY_PAGE_DOWN},
    {kKeyHome, GLFW_KEY_HOME},
    {kKeyEnd, GLFW_KEY_END},
    {kKeyKp0, GLFW_KEY_KP_0},
    {kKeyKp1, GLFW_KEY_KP_1},
    {kKeyKp2, GLFW_KEY_KP_2},
    {kKeyKp3, GLFW_KEY_KP_3},
    {kKeyKp4, GLFW_KEY_KP_4},
    {kKeyKp5, GLFW_KEY_KP_5},
    {kKeyKp6, GLFW_KEY_KP_6},
    {kKeyKp7, GLFW_KEY_KP_7},
    {kKeyKp8, GLFW_KEY_KP_8},
    {kKeyKp9, GLFW_KEY_KP_9},
    {kKeyKpDivide, GLFW_KEY_KP_DIVIDE},
    {kKeyKpMultiply, GLFW_KEY_KP_MULTIPLY},
    {kKeyKpSubtract, GLFW_KEY_KP_SUBTRACT},
    {kKeyKpAdd, GLFW_KEY_KP_ADD},
    {kKeyKpDecimal, GLFW_KEY_KP_DECIMAL},
    {kKeyKpEqual, GLFW_KEY_KP_EQUAL},
    {kKeyKpEnter, GLFW_KEY_KP_ENTER},
    {kKeyKpNumLock, GLFW_KEY_NUM_LOCK},
    {kKeyCapsLock, GLFW_KEY_CAPS_LOCK},
    {kKeyScrollLock, GLFW_KEY_SCROLL_LOCK},
    {kKeyPause, GLFW_KEY_PAUSE},
    {kKeyLSuper, GLFW_KEY_LEFT_SUPER},
    {kKeyRSuper, GLFW_KEY_RIGHT_SUPER},
    {kKeyMenu, GLFW_KEY_MENU},
};

// GLFW 3's printable keys below 256 carry the code 2.7 gave them; the two non-US keys had none.
bool IsPrintableKey(int key) {
  return key == GLFW_KEY_SPACE || key == GLFW_KEY_APOSTROPHE ||
         (key >= GLFW_KEY_COMMA && key <= GLFW_KEY_9) || key == GLFW_KEY_SEMICOLON || key == GLFW_KEY_EQUAL ||
         (key >= GLFW_KEY_A && key <= GLFW_KEY_RIGHT_BRACKET) || key == GLFW_KEY_GRAVE_ACCENT;
}

// Space and the digit row keep their codes in every layout (AZERTY's digit row carries &, é, " ... on its
// first level); the other printable keys follow the layout's letters.
bool FollowsLayout(int key) {
  return IsPrintableKey(key) && key != GLFW_KEY_SPACE && !(key >= GLFW_KEY_0 && key <= GLFW_KEY_9);
}

// The upper-case code 2.7 gave a key that carries a letter (XConvertCase within Latin-1); 0 for other
// characters. ÿ has its capital outside Latin-1, and 2.7 sent nothing for it.
int LetterCode(uint32_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<int>(c);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<int>(c - 0x20);
  if (c >= 0xC0 && c <= 0xDF && c != 0xD7) return static_cast<int>(c);
  return 0;
}

// Characters 2.7 sent as their own code: printable ASCII and Latin-1.
bool HasCode(uint32_t c) {
  return (c > ' ' && c < 0x7F) || (c > 0xA0 && c < 0xFF);
}

constexpr int kUnknownRefreshRate = 60;

struct State {
  bool initialised = false;
  bool hidden = false;
  GLFWwindow* window = nullptr;
  bool iconified = false;
  // The code each GLFW 3 key was pressed with, 0 while it is up; and how many keys hold each code down
  // (in one layout two keys may give one code).
  int held[GLFW_KEY_LAST + 1] = {};
  unsigned char down[kKeyLast + 1] = {};
  bool buttons[GLFW_MOUSE_BUTTON_LAST + 1] = {};
  // The window size as the window layer last reported it: reading it costs no server round trip.
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
  double wheel = 0;
  int swap_interval = 0;
  // Read when the window opens: asking the display costs a round trip.
  int refresh_rate = kUnknownRefreshRate;
  KeyFun key = nullptr;
  CharFun character = nullptr;
  MouseButtonFun mouseButton = nullptr;
  MousePosFun mousePos = nullptr;
  MouseWheelFun mouseWheel = nullptr;
  RefreshFun refresh = nullptr;
};

State gState;

// Whole pixels; GLFW 3 reports doubles, and a captured pointer runs on without bounds.
int ToInt(double v) {
  return static_cast<int>(
      std::clamp(std::floor(v), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

}  // namespace

int KeyFromGlfw3(int key) {
  if (IsPrintableKey(key)) return key;
  for (const KeyPair& k : kSpecialKeys) {
    if (k.glfw3 == key) return k.glfw27;
  }
  return -1;
}

int KeyFromLayout(int key, const char* name) {
  const int code = KeyFromGlfw3(key);
  if (!FollowsLayout(key)) return code;
  const uint32_t c = OnlyCharacter(name);
  if (int letter = LetterCode(c)) return letter;
  // The letter of this place lies elsewhere in the layout: keeping it here would give one letter to two keys.
  if (code >= 'A' && code <= 'Z' && HasCode(c)) return static_cast<int>(c);
  return code;
}

int KeyToGlfw3(int key) {
  if (IsPrintableKey(key)) return key;
  for (const KeyPair& k : kSpecialKeys) {
    if (k.glfw27 == key) return k.glfw3;
  }
  return GLFW_KEY_UNKNOWN;
}

bool Init() {
  if (gState.initialised) return true;
  // GLFW sets the character classes from the environment for its X input method, which keeps them;
  // the rest of the process (scripts, the files it reads and writes) keeps its own.
  const std::string ctype = std::setlocale(LC_CTYPE, nullptr);
  const bool started = glfwInit();
  std::setlocale(LC_CTYPE, ctype.c_str());
  if (!started) {
    const char* reason = nullptr;
    glfwGetError(&reason);
    utils::ErrLine(std::string("glfwInit failed: ") + (reason ? reason : "no reason given"));
    return false;
  }
  gState.initialised = true;
  return true;
}

bool Initialised() {
  return gState.initialised;
}

void Terminate() {
  glfwTerminate();
  bool hidden = gState.hidden;
  gState = State();
  gState.hidden = hidden;
}

bool OpenWindow(int width, int height, int depth_bits, bool fullscreen) {
  if (!gState.initialised || gState.window) return false;
  GLFWmonitor* monitor = nullptr;
  if (fullscreen) {
    monitor = glfwGetPrimaryMonitor();
    if (!monitor) return false;
  }
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_DEPTH_BITS, depth_bits);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  glfwWindowHint(GLFW_VISIBLE, gState.hidden ? GLFW_FALSE : GLFW_TRUE);
  GLFWwindow* window = glfwCreateWindow(width, height, "", monitor, nullptr);
  if (!window) return false;
  gState.window = window;
  glfwMakeContextCurrent(window);
  if (GLFWmonitor* primary = glfwGetPrimaryMonitor()) {
    const GLFWvidmode* mode = glfwGetVideoMode(primary);
    if (mode && mode->refreshRate > 0) gState.refresh_rate = mode->refreshRate;
  }
  glfwGetWindowSize(window, &gState.width, &gState.height);
  double x = 0, y = 0;
  glfwGetCursorPos(window, &x, &y);
  gState.x = ToInt(x);
  gState.y = ToInt(y);
  glfwSetKeyCallback(window, OnKey);
  glfwSetCharCallback(window, OnChar);
  glfwSetMouseButtonCallback(window, OnMouseButton);
  glfwSetCursorPosCallback(window, OnCursorPos);
  glfwSetScrollCallback(window, OnScroll);
  glfwSetWindowRefreshCallback(window, OnRefresh);
  glfwSetWindowIconifyCallback(window, OnIconify);
  glfwSetWindowSizeCallback(window, OnSize);
  return true;
}

void SetHiddenWindows(bool hidden) {
  gState.hidden = hidden;
}

bool WindowOpened() {
  return gState.window && !glfwWindowShouldClose(gState.window);
}

bool WindowIconified() {
  return gState.iconified;
}

void GetWindowSize(int* width, int* height) {
  *width = gState.width;
  *height = gState.height;
}

void GetDesktopMode(int* width, int* height) {
  *width = 0;
  *height = 0;
  if (!gState.initialised) return;
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
  if (!mode) return;
  *width = mode->width;
  *height = mode->height;
}

void SetWindowTitle(const char* title) {
  if (gState.window) glfwSetWindowTitle(gState.window, title);
}

void PollEvents() {
  if (gState.initialised) glfwPollEvents();
}

void WaitEventsTimeout(double seconds) {
  if (gState.initialised) glfwWaitEventsTimeout(seconds);
}

void SetSwapInterval(int interval) {
  gState.swap_interval = interval;
  glfwSwapInterval(interval);
}

int SwapInterval() {
  return gState.swap_interval;
}

int RefreshRate() {
  return gState.refresh_rate;
}

void SwapBuffers() {
  if (gState.window) glfwSwapBuffers(gState.window);
}

GLFWwindow* Window() {
  return gState.window;
}

void EnableMouseCursor() {
  if (!gState.window || glfwGetInputMode(gState.window, GLFW_CURSOR) != GLFW_CURSOR_DISABLED) return;
  glfwSetInputMode(gState.window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
  int width = 0, height = 0;
  glfwGetWindowSize(gState.window, &width, &height);
  glfwSetCursorPos(gState.window, width / 2, height / 2);
  // GLFW 3 reports no position for its own warp.
  OnCursorPos(gState.window, width / 2, height / 2);
}

void DisableMouseCursor() {
  if (gState.window) glfwSetInputMode(gState.window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
}

bool GetKey(int key) {
  return key >= 0 && key <= kKeyLast && gState.down[key] > 0;
}

bool GetMouseButton(int button) {
  return button >= 0 && button <= GLFW_MOUSE_BUTTON_LAST && gState.buttons[button];
}

void GetMousePos(int* x, int* y) {
  *x = gState.x;
  *y = gState.y;
}

void SetMousePos(int x, int y) {
  if (gState.window) glfwSetCursorPos(gState.window, x, y);
  // GLFW 3 reports no position for its own warp.
  OnCursorPos(gState.window, x, y);
}

int GetMouseWheel() {
  return ToInt(gState.wheel);
}

bool JoystickPresent() {
  return gState.initialised && glfwJoystickPresent(GLFW_JOYSTICK_1);
}

int GetJoystickPos(float* axes, int count) {
  if (!gState.initialised) return 0;
  int n = 0;
  const float* read = glfwGetJoystickAxes(GLFW_JOYSTICK_1, &n);
  if (!read) return 0;
  n = std::min(n, count);
  for (int i = 0; i < n; ++i) axes[i] = (i & 1) ? -read[i] : read[i];
  return n;
}

int GetJoystickButtons(unsigned char* buttons, int count) {
  if (!gState.initialised) return 0;
  int n = 0;
  const unsigned char* read = glfwGetJoystickButtons(GLFW_JOYSTICK_1, &n);
  if (!read) return 0;
  n = std::min(n, count);
  std::copy(read, read + n, buttons);
  return n;
}

void SetKeyCallback(KeyFun fun) {
  gState.key = fun;
}

void SetCharCallback(CharFun fun) {
  gState.character = fun;
}

void SetMouseButtonCallback(MouseButtonFun fun) {
  gState.mouseButton = fun;
}

void SetMousePosCallback(MousePosFun fun) {
  gState.mousePos = fun;
  if (fun && gState.window) fun(gState.x, gState.y);
}

void SetMouseWheelCallback(MouseWheelFun fun) {
  gState.mouseWheel = fun;
  if (fun && gState.window) fun(GetMouseWheel());
}

void SetRefreshCallback(RefreshFun fun) {
  gState.refresh = fun;
}

void OnKey(GLFWwindow*, int key, int scancode, int action, int) {
  if (key < 0 || key > GLFW_KEY_LAST) return;
  int& held = gState.held[key];
  int code = held;
  // The layout is asked at each new press: it may have changed since the last one. Asking reads the
  // keyboard map Xlib keeps, with no round trip to the server.
  if (!code) {
    const char* name = gState.initialised && FollowsLayout(key) ? glfwGetKeyName(key, scancode) : nullptr;
    code = KeyFromLayout(key, name);
  }
  if (code < 0) return;
  // A repeat is one more press, as 2.7 sent it with key repeat on.
  const bool down = action != GLFW_RELEASE;
  if (down && !held) {
    held = code;
    ++gState.down[code];
  } else if (!down && held) {
    held = 0;
    --gState.down[code];
  }
  if (gState.key) gState.key(code, down ? kPress : kRelease);
}

void OnChar(GLFWwindow*, unsigned int codepoint) {
  if (gState.character) gState.character(static_cast<int>(codepoint), kPress);
}

void OnMouseButton(GLFWwindow*, int button, int action, int) {
  if (button < 0 || button > GLFW_MOUSE_BUTTON_LAST) return;
  gState.buttons[button] = action == GLFW_PRESS;
  if (gState.mouseButton) gState.mouseButton(button, action == GLFW_PRESS ? kPress : kRelease);
}

void OnCursorPos(GLFWwindow*, double x, double y) {
  gState.x = ToInt(x);
  gState.y = ToInt(y);
  if (gState.mousePos) gState.mousePos(gState.x, gState.y);
}

// 2.7 kept the wheel as a running count of steps; smooth scrolling adds up to whole steps.
void OnScroll(GLFWwindow*, double, double dy) {
  int before = GetMouseWheel();
  gState.wheel += dy;
  int after = GetMouseWheel();
  if (after != before && gState.mouseWheel) gState.mouseWheel(after);
}

void OnRefresh(GLFWwindow*) {
  if (gState.refresh) gState.refresh();
}

void OnIconify(GLFWwindow*, int iconified) {
  gState.iconified = iconified != 0;
}

void OnSize(GLFWwindow*, int width, int height) {
  gState.width = width;
  gState.height = height;
}

}  // namespace glfw27
