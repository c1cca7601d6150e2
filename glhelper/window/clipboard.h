// The desktop clipboard: the X11 "CLIPBOARD" selection, served on a thread of its own while the program owns
// it.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Xlib's own declarations, so this header does not pull in Xlib's macros.
typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

// The neutral clipboard: reads "default clipboard" and ignores writes.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::string Get();
  virtual void Set(const std::string& text);
};

// Owns the selection through a connection that only its serving thread uses, and reads other owners'
// text through a second connection that only the calling thread uses: Xlib connections are not shared
// between threads. Text is UTF-8; other programs get it as UTF8_STRING or as Latin-1 STRING.
class X11Clipboard : public Clipboard {
 public:
  // Connects to the display named by the environment. Without one the text stays within the program.
  X11Clipboard();
  // Gives the selection up and waits for the serving thread.
  ~X11Clipboard() override;
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  // The program's own text while it owns the selection, else the owner's text, taken in parts when the
  // owner hands it over incrementally; empty when there is no owner, no text form, no answer within
  // reply_timeout_ms to any step, or more than max_paste_bytes of text.
  std::string Get() override;
  // Non-empty text takes the selection; empty text gives it up.
  void Set(const std::string& text) override;
  bool Owning();

  int reply_timeout_ms = 1000;
  size_t max_paste_bytes = size_t{32} << 20;

 private:
  // What a serving thread works with; it closes the connection when it ends.
  struct Owner {
    Display* display;
    unsigned long window;
  };

  // Opens the serving connection and takes the selection; false when either fails.
  bool TakeSelection(Owner& owner);
  void Serve(Owner owner);
  // Answers one request; false once the selection is lost.
  bool HandleOwnerEvent(Owner& owner);
  void GiveUp(Owner& owner);
  void Wake();
  // The converted owner's text for one target; false when the owner refused it, or when the failure was
  // reported already (reported set: no answer, or too long).
  bool Convert(unsigned long target, std::string& result, bool& reported);
  // The rest of an incremental transfer: each part is asked for by deleting the one before.
  bool ReceiveInParts(std::string& result, bool& reported);
  void ReportTooLong();
  // Waits up to reply_timeout_ms for an event on the calling thread's connection that wanted accepts;
  // the others are dropped. Reports a timeout.
  bool Await(const std::function<bool(const XEvent&)>& wanted, XEvent& event);
  void JoinThread();

  Display* display = nullptr;
  int screen = 0;
  unsigned long root = 0;
  unsigned long window = 0;
  unsigned long clipboard_atom = 0;
  unsigned long targets_atom = 0;
  unsigned long utf8_atom = 0;
  unsigned long text_atom = 0;
  unsigned long plain_atom = 0;
  unsigned long incr_atom = 0;
  // Guards text and owning, which the serving thread reads and writes too.
  std::mutex mutex;
  std::string text;
  bool owning = false;
  std::thread thread;
  // Wakes the serving thread out of its wait: the read end, then the write end.
  int wake[2] = {-1, -1};
};

// The program-wide clipboard, built on first use.
Clipboard& GetX11Clipboard();
