/*
 * Shares text with other X programs through the CLIPBOARD selection. Copying stores the text,
 * opens a second connection and starts a thread on it that answers requests until the selection is
 * lost or given up. Pasting returns the stored text while the owning flag is set, and otherwise
 * asks the selection's owner over the first connection and waits for the answer. The mutex guards
 * the text and the flag, which both threads use; clearing the flag and then writing to the wake
 * pipe stops the thread, which must be joined before another starts.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <vector>

#include "glhelper/window/clipboard.h"
#include "utils/log.h"
#include "utils/unicode.h"

namespace {

// Xlib's error handler is one per process and its default ends the program. Errors on the clipboard's
// own connections (a requestor that vanished before its answer) are logged; the rest go to the handler
// that was there before.
std::mutex gDisplaysMutex;
std::vector<Display*> gDisplays;
std::atomic<XErrorHandler> gPreviousHandler{nullptr};

bool IsClipboardDisplay(Display* d) {
  std::lock_guard<std::mutex> lock(gDisplaysMutex);
  return std::find(gDisplays.begin(), gDisplays.end(), d) != gDisplays.end();
}

int OnXError(Display* d, XErrorEvent* e) {
  if (IsClipboardDisplay(d)) {
    utils::ErrLine("clipboard: X error " + std::to_string(e->error_code) + " on request " +
                   std::to_string(e->request_code));
    return 0;
  }
  XErrorHandler previous = gPreviousHandler.load();
  return previous ? previous(d, e) : 0;
}

// Installed again before each use: the window layer may reset the process's handler to Xlib's default.
void InstallErrorHandler() {
  XErrorHandler old = XSetErrorHandler(OnXError);
  if (old != OnXError) gPreviousHandler.store(old);
}

Display* OpenDisplay(const char* name) {
  InstallErrorHandler();
  Display* d = XOpenDisplay(name);
  if (!d) return nullptr;
  std::lock_guard<std::mutex> lock(gDisplaysMutex);
  gDisplays.push_back(d);
  return d;
}

void CloseDisplay(Display* d) {
  {
    // The lock ends before XCloseDisplay, whose final sync can run OnXError; that takes the same
    // mutex and would deadlock.
    std::lock_guard<std::mutex> lock(gDisplaysMutex);
    gDisplays.erase(std::remove(gDisplays.begin(), gDisplays.end(), d), gDisplays.end());
  }
  XCloseDisplay(d);
}

Window NewWindow(Display* d, Window parent) {
  return XCreateSimpleWindow(d, parent, 0, 0, 1, 1, 0, 0, 0);
}

// Latin-1 codes equal the Unicode code points, so each one from 0x80 up takes two bytes: 0xE4
// becomes 0xC3 (0xC0 | 3) and 0xA4 (0x80 | 0x24). The loop variable must be unsigned, or such
// bytes could be negative and pass as ASCII.
std::string Latin1ToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Characters beyond Latin-1, and bytes that are no UTF-8, become '?'.
std::string Utf8ToLatin1(const std::string& text) {
  std::string out;
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::uint8_t* end = p + text.size();
  while (p < end) {
    std::uint32_t code = 0;
    std::uint32_t* target = &code;
    // There is room for one code point, so each call decodes one character and moves p past it.
    // The euro sign, E2 82 AC, gives 0x20AC and so one '?'; its first two bytes alone would give
    // two, one per byte skipped.
    ConvertUtf8ToUtf32(p, end, target, target + 1, Strict);
    if (target == &code) {
      // Nothing decoded: an illegal or cut-off sequence.
      ++p;
      out += '?';
      continue;
    }
    out += code <= 0xFF ? static_cast<char>(code) : '?';
  }
  return out;
}

// The longest property one request can carry, less room for the request's own fields.
size_t MaxPropertyBytes(Display* d) {
  // Both sizes count 4-byte units, and the extended one is 0 when the server lacks big requests.
  // 65535 units give 65535 * 4 - 64 = 262076 bytes.
  long units = XExtendedMaxRequestSize(d);
  if (units == 0) units = XMaxRequestSize(d);
  return static_cast<size_t>(units) * 4 - 64;
}

}  // namespace

X11Clipboard::X11Clipboard() {
  display = OpenDisplay(nullptr);
  if (!display) {
    utils::ErrLine("clipboard: cannot open the X display; copied text stays within the program");
    return;
  }
  screen = DefaultScreen(display);
  root = RootWindow(display, screen);
  // Answers are sent to the requestor window's creator, so the requests need a window of this client.
  window = NewWindow(display, root);
  // Atoms belong to the server, not to the connection, so the serving thread can use these on its
  // own connection.
  clipboard_atom = XInternAtom(display, "CLIPBOARD", False);
  targets_atom = XInternAtom(display, "TARGETS", False);
  utf8_atom = XInternAtom(display, "UTF8_STRING", False);
  text_atom = XInternAtom(display, "TEXT", False);
  plain_atom = XInternAtom(display, "text/plain", False);
  incr_atom = XInternAtom(display, "INCR", False);
  // Parts of an incremental transfer are announced as changes of the window's property.
  XSelectInput(display, window, PropertyChangeMask);
  // Neither end blocks: Serve can read until the pipe is empty, and Wake cannot hang on a full
  // one.
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    utils::ErrLine("clipboard: cannot make the wake-up pipe");
    wake[0] = wake[1] = -1;
  }
}

X11Clipboard::~X11Clipboard() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    owning = false;
  }
  Wake();
  JoinThread();
  for (int fd : wake) {
    if (fd >= 0) close(fd);
  }
  if (display) {
    XDestroyWindow(display, window);
    CloseDisplay(display);
  }
}

bool X11Clipboard::Owning() {
  std::lock_guard<std::mutex> lock(mutex);
  return owning;
}

void X11Clipboard::Set(const std::string& new_text) {
  std::unique_lock<std::mutex> lock(mutex);
  text = new_text;
  if (new_text.empty()) {
    utils::OutLine("setting empty string - disowning clipboard");
    owning = false;
    lock.unlock();
    Wake();
    return;
  }
  // The running thread copies the text afresh for each request, so replacing it is enough and the
  // selection need not be taken again.
  if (owning) return;
  // Joining under the lock would deadlock, as the thread takes the mutex on its way out.
  lock.unlock();
  // A thread still running has lost the selection and is on its way out.
  JoinThread();
  Owner owner{};
  const bool taken = display && wake[0] >= 0 && TakeSelection(owner);
  lock.lock();
  // Has to be set before the thread starts, since Serve ends as soon as it finds the flag clear.
  owning = true;
  lock.unlock();
  // Without the selection the text still pastes within the program.
  if (!taken) return;
  try {
    thread = std::thread(&X11Clipboard::Serve, this, owner);
  } catch (const std::system_error&) {
    utils::ErrLine("Failed to start clipboard thread!");
    CloseDisplay(owner.display);
  }
}

// Opens a separate connection to the same server, so the thread's events do not mix with those Get
// waits for. XSetSelectionOwner returns no verdict, so the server is asked who owns the selection
// now.
bool X11Clipboard::TakeSelection(Owner& owner) {
  owner.display = OpenDisplay(DisplayString(display));
  if (!owner.display) {
    utils::ErrLine("clipboard: cannot open a connection to serve the selection");
    return false;
  }
  owner.window = NewWindow(owner.display, DefaultRootWindow(owner.display));
  XSetSelectionOwner(owner.display, clipboard_atom, owner.window, CurrentTime);
  if (XGetSelectionOwner(owner.display, clipboard_atom) == owner.window) return true;
  utils::ErrLine("clipboard: the X server did not hand over the selection");
  CloseDisplay(owner.display);
  return false;
}

// Takes over the connection in owner and closes it at the end. held turns false once
// SelectionClear has arrived, so the selection is given up only when the stop came from this
// program.
void X11Clipboard::Serve(Owner owner) {
  utils::OutLine("Starting clipboard thread");
  bool held = true;
  for (;;) {
    if (!Owning()) {
      if (held) GiveUp(owner);
      break;
    }
    // Xlib may already have read events into its own queue, which poll on the socket would not
    // notice, so the queue is emptied before sleeping.
    if (XPending(owner.display) > 0) {
      held = HandleOwnerEvent(owner);
      continue;
    }
    pollfd fds[2] = {{ConnectionNumber(owner.display), POLLIN, 0}, {wake[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    char drain[64];
    if (fds[1].revents & POLLIN) {
      while (read(wake[0], drain, sizeof drain) > 0) {
      }
    }
  }
  utils::OutLine("Ending clipboard thread");
  CloseDisplay(owner.display);
}

// Handles one event and returns whether the selection is still held. The reply to a request starts
// out as a refusal, property None, and names the property only once data has been written to it.
bool X11Clipboard::HandleOwnerEvent(Owner& owner) {
  XEvent event;
  XNextEvent(owner.display, &event);
  if (event.type == SelectionClear) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      owning = false;
    }
    utils::OutLine("No longer own clipboard");
    return false;
  }
  if (event.type != SelectionRequest) {
    utils::OutLine("Unhandled event");
    return true;
  }
  const XSelectionRequestEvent& request = event.xselectionrequest;
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = owner.display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;
  // Requestors of the oldest protocol name no property; the target stands in for it.
  const Atom property = request.property != None ? request.property : request.target;
  InstallErrorHandler();
  if (request.target == targets_atom) {
    // Xlib takes 32-bit property items as an array of long, even where long has 64 bits.
    const long targets[] = {static_cast<long>(targets_atom), static_cast<long>(utf8_atom),
                            static_cast<long>(XA_STRING), static_cast<long>(text_atom),
                            static_cast<long>(plain_atom)};
    XChangeProperty(owner.display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(targets), 5);
    reply.xselection.property = property;
  } else {
    utils::OutLine("value requested");
    std::string data;
    {
      std::lock_guard<std::mutex> lock(mutex);
      data = text;
    }
    if (request.target == XA_STRING) data = Utf8ToLatin1(data);
    // Larger texts would need the incremental protocol; the requestor is told there is nothing.
    if (data.size() <= MaxPropertyBytes(owner.display)) {
      XChangeProperty(owner.display, request.requestor, property, request.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
      reply.xselection.property = property;
    } else {
      utils::ErrLine("clipboard: the text is too long to hand over");
    }
  }
  XSendEvent(owner.display, request.requestor, True, 0, &reply);
  // Reports an error of a requestor that has gone while this handler is surely installed.
  XSync(owner.display, False);
  return true;
}

// Runs on the serving thread after owning has been cleared. The last loop also answers requests
// that came in before the release, so their senders are not left waiting.
void X11Clipboard::GiveUp(Owner& owner) {
  // Another program may have taken the selection since; its ownership is left alone.
  if (XGetSelectionOwner(owner.display, clipboard_atom) == owner.window)
    XSetSelectionOwner(owner.display, clipboard_atom, None, CurrentTime);
  // The server answers the release with SelectionClear before the sync's reply: it is queued now.
  XSync(owner.display, False);
  while (XPending(owner.display) > 0) HandleOwnerEvent(owner);
}

void X11Clipboard::Wake() {
  if (wake[1] < 0) return;
  const char byte = 1;
  // A full pipe already holds a wake-up.
  if (write(wake[1], &byte, 1) < 0) return;
}

void X11Clipboard::JoinThread() {
  if (thread.joinable()) thread.join();
}

// Asks for UTF-8 first and for Latin-1 only when the owner refused or sent something unusable. A
// timeout or an overlong text sets reported, which skips the second attempt: a silent owner costs
// one timeout, not two.
std::string X11Clipboard::Get() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (owning || !display) return text;
  }
  std::string result;
  bool reported = false;
  if (Convert(utf8_atom, result, reported) || (!reported && Convert(XA_STRING, result, reported))) {
    utils::OutLine("clipboard :" + result);
    return result;
  }
  if (!reported) utils::OutLine("clipboard is empty or incompatible format ");
  return {};
}

// Takes events off the queue until one is wanted and drops the others. The deadline is fixed at
// the start, so unrelated events do not extend the wait.
bool X11Clipboard::Await(const std::function<bool(const XEvent&)>& wanted, XEvent& event) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(reply_timeout_ms);
  for (;;) {
    while (XPending(display) > 0) {
      XNextEvent(display, &event);
      if (wanted(event)) return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      utils::ErrLine("clipboard: the selection owner did not answer");
      return false;
    }
    pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    // The remaining time was cut to whole milliseconds; the extra one keeps poll from timing out
    // just before the deadline.
    poll(&fd, 1, static_cast<int>(left.count()) + 1);
  }
}

// Returns true with result as UTF-8. On false, reported tells whether the reason has been logged;
// if not, the caller may try another target.
bool X11Clipboard::Convert(unsigned long target, std::string& result, bool& reported) {
  InstallErrorHandler();
  XEvent event;
  // Answers that came too late for an earlier request.
  while (XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
  }
  XConvertSelection(display, clipboard_atom, target, clipboard_atom, window, CurrentTime);
  XFlush(display);
  const auto answer = [&](const XEvent& e) {
    return e.type == SelectionNotify && e.xselection.requestor == window &&
           (e.xselection.property == None || e.xselection.target == target);
  };
  if (!Await(answer, event)) {
    reported = true;
    return false;
  }
  if (event.xselection.property == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Lengths count 4-byte units, and the extra unit makes an overlong text show: for a limit of 10
  // bytes, 3 units fetch up to 12, so 11 bytes arrive as count 11 and 13 leave after at 1.
  const long units = static_cast<long>(max_paste_bytes / 4 + 1);
  const int status = XGetWindowProperty(display, window, clipboard_atom, 0, units, False, AnyPropertyType,
                                        &type, &format, &count, &after, &data);
  const bool is_text = status == Success && format == 8 && (type == utf8_atom || type == XA_STRING);
  const bool in_parts = status == Success && type == incr_atom;
  // The size an owner may announce is a lower bound of the whole.
  const size_t size =
      in_parts
          ? (format == 32 && count > 0 ? static_cast<size_t>(*reinterpret_cast<unsigned long*>(data)) : 0)
          : count;
  if (is_text && count <= max_paste_bytes && after == 0) {
    result.assign(reinterpret_cast<const char*>(data), count);
    if (type == XA_STRING) result = Latin1ToUtf8(result);
  }
  if (data) XFree(data);
  if ((is_text || in_parts) && (size > max_paste_bytes || after != 0)) {
    ReportTooLong();
    reported = true;
    return false;
  }
  if (in_parts) return ReceiveInParts(result, reported);
  return is_text;
}

void X11Clipboard::ReportTooLong() {
  utils::ErrLine("clipboard: the text is longer than " + std::to_string(max_paste_bytes) +
                 " bytes and is not pasted");
}

bool X11Clipboard::ReceiveInParts(std::string& result, bool& reported) {
  const auto new_part = [&](const XEvent& e) {
    return e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == clipboard_atom &&
           e.xproperty.state == PropertyNewValue;
  };
  std::string whole;
  Atom whole_type = None;
  // Deleting the property tells the owner to write the next part. The notice for the INCR value
  // itself came before the owner's answer, so Await has already dropped it.
  XDeleteProperty(display, window, clipboard_atom);
  XFlush(display);
  for (;;) {
    XEvent event;
    if (!Await(new_part, event)) {
      reported = true;
      return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The subtraction cannot wrap: a part is appended only when it fits, so whole stays within the
    // limit.
    const long units = static_cast<long>((max_paste_bytes - whole.size()) / 4 + 1);
    // Reading with delete asks for the next part.
    const int status = XGetWindowProperty(display, window, clipboard_atom, 0, units, True, AnyPropertyType,
                                          &type, &format, &count, &after, &data);
    const bool is_text = status == Success && format == 8 && (type == utf8_atom || type == XA_STRING);
    const bool fits = count <= max_paste_bytes - whole.size() && after == 0;
    if (is_text && fits) {
      whole.append(reinterpret_cast<const char*>(data), count);
      whole_type = type;
    }
    if (data) XFree(data);
    // An empty part ends the transfer.
    if (status == Success && count == 0 && after == 0) break;
    if (!is_text) return false;
    if (!fits) {
      ReportTooLong();
      reported = true;
      return false;
    }
  }
  if (whole_type == None) return false;
  result = whole_type == XA_STRING ? Latin1ToUtf8(whole) : whole;
  return true;
}
