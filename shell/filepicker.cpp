// The GTK+ 2 file chooser and the question before a file is replaced, shown modally over the game window
// while the game's events keep flowing.
#include "shell/filepicker.h"

#include <unistd.h>

#include <sstream>

#include "glhelper/window/glfw27.h"
#include "scripting/limits/scriptwatchdog.h"
#include "shell/gtklibrary.h"
#include "utils/log.h"

namespace {

// The dialog's answer; the cancel response until it gives one.
struct FilePickerResponseRecord {
  bool done = false;
  int response = GTK_RESPONSE_CANCEL;
};

void FilePickerResponse(GtkDialog*, gint response_id, FilePickerResponseRecord* record) {
  record->done = true;
  record->response = response_id;
}

// Escape and the window's close button send a delete event, which the dialog answers with its delete
// response; left unhandled, GTK would then destroy the dialog itself, before its caller does.
gboolean KeepDialogOnDelete(GtkWidget*, GdkEvent*, gpointer) {
  return TRUE;
}

void RunPendingGtkEvents(const GtkLibrary& gtk) {
  while (gtk.events_pending()) gtk.main_iteration();
}

void AddFilter(const GtkLibrary& gtk, GtkFileChooser* chooser, const FileFilter& filter) {
  GtkFileFilter* gtk_filter = gtk.file_filter_new();
  gtk.file_filter_set_name(gtk_filter, filter.first.c_str());
  std::istringstream patterns(filter.second);
  for (std::string pattern; patterns >> pattern;) gtk.file_filter_add_pattern(gtk_filter, pattern.c_str());
  gtk.file_chooser_add_filter(chooser, gtk_filter);
}

// Keeps file_dialog_open set while a dialog is shown; the player may keep it open as long as he likes,
// which the watchdog does not count against the frame that opened it.
class DialogOpenScope {
 public:
  DialogOpenScope() { file_dialog_open = true; }
  ~DialogOpenScope() { file_dialog_open = false; }
  DialogOpenScope(const DialogOpenScope&) = delete;
  DialogOpenScope& operator=(const DialogOpenScope&) = delete;

 private:
  FrameWatchPause pause_;
};

// The chosen paths in the chooser's order; non-local files have none.
void AppendChosenFiles(const GtkLibrary& gtk, GtkFileChooser* chooser, std::vector<std::string>& out) {
  GSList* files = gtk.file_chooser_get_filenames(chooser);
  for (GSList* f = files; f; f = f->next) {
    out.push_back(static_cast<const char*>(f->data));
    gtk.free(f->data);
  }
  gtk.slist_free(files);
}

// Shows the dialog modally over the game window while the game's events keep flowing, until it answers
// or the game window closes; its answer, the cancel response for a closed window.
int RunModally(const GtkLibrary& gtk, GtkWidget* dialog) {
  auto* window = reinterpret_cast<GtkWindow*>(dialog);
  FilePickerResponseRecord record;
  gtk.signal_connect_data(dialog, "response", G_CALLBACK(FilePickerResponse), &record, nullptr,
                          GConnectFlags(0));
  gtk.signal_connect_data(dialog, "delete-event", G_CALLBACK(KeepDialogOnDelete), nullptr, nullptr,
                          GConnectFlags(0));
  gtk.widget_show(dialog);
  glfw27::PollEvents();
  gtk.window_set_modal(window, TRUE);
  gtk.window_present(window);
  gtk.window_present_with_time(window, GDK_CURRENT_TIME);

  while (!record.done && glfw27::WindowOpened()) {
    glfw27::PollEvents();
    RunPendingGtkEvents(gtk);
    usleep(20000);
  }
  return record.response;
}

}  // namespace

bool file_dialog_open = false;

std::string FilePickerDialog(const std::string& title, const std::vector<FileFilter>& filters, bool save,
                             std::string& folder, std::vector<std::string>* multiple) {
  // The game's events run inside the dialog's loop; one of them must not stack a second dialog on it.
  if (file_dialog_open) {
    VLOG("a file dialog is open already");
    return "";
  }
  DialogOpenScope open_scope;
  glfw27::PollEvents();
  const GtkLibrary* library = OpenGtk();
  if (!library) return "";
  const GtkLibrary& gtk = *library;
  VLOG("gtk_file_chooser_dialog_new");
  GtkWidget* dialog =
      save ? gtk.file_chooser_dialog_new(title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, "gtk-cancel",
                                         GTK_RESPONSE_CANCEL, "gtk-save", GTK_RESPONSE_ACCEPT, nullptr)
           : gtk.file_chooser_dialog_new(title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "gtk-cancel",
                                         GTK_RESPONSE_CANCEL, "gtk-open", GTK_RESPONSE_ACCEPT, nullptr);
  // Plain casts: the checked cast macros would call into the library by name.
  auto* chooser = reinterpret_cast<GtkFileChooser*>(dialog);
  if (save) gtk.file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (multiple) gtk.file_chooser_set_select_multiple(chooser, TRUE);
  if (!folder.empty()) gtk.file_chooser_set_current_folder(chooser, folder.c_str());
  for (const FileFilter& filter : filters) AddFilter(gtk, chooser, filter);

  std::string result;
  const int response = RunModally(gtk, dialog);
  gchar* name = response == GTK_RESPONSE_ACCEPT ? gtk.file_chooser_get_filename(chooser) : nullptr;
  if (name) {
    result = name;
    gtk.free(name);
    folder = FolderOfPath(result);
    VLOG("directory:" << folder);
    if (multiple) AppendChosenFiles(gtk, chooser, *multiple);
  } else {
    // Also an accepted choice that names no local file.
    VLOG("WTF?!");
  }
  VLOG("gtk_widget_destroy");
  gtk.widget_destroy(dialog);
  RunPendingGtkEvents(gtk);
  return result;
}

bool ReplaceFileDialog(const std::string& question) {
  DialogOpenScope open_scope;
  glfw27::PollEvents();
  const GtkLibrary* library = OpenGtk();
  if (!library) return false;
  const GtkLibrary& gtk = *library;
  VLOG(question);
  GtkWidget* dialog = gtk.message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_NONE, "%s", question.c_str());
  auto* box = reinterpret_cast<GtkDialog*>(dialog);
  gtk.window_set_title(reinterpret_cast<GtkWindow*>(dialog), "Replace file");
  gtk.dialog_add_button(box, "gtk-cancel", GTK_RESPONSE_CANCEL);
  gtk.dialog_add_button(box, "_Replace", GTK_RESPONSE_ACCEPT);
  // Enter alone keeps the file.
  gtk.dialog_set_default_response(box, GTK_RESPONSE_CANCEL);
  const bool replace = RunModally(gtk, dialog) == GTK_RESPONSE_ACCEPT;
  gtk.widget_destroy(dialog);
  RunPendingGtkEvents(gtk);
  return replace;
}
