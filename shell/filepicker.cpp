// The GTK+ 2 file chooser, shown modally over the game window while the game's events keep flowing.
#include "shell/filepicker.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <sstream>

#include "glhelper/window/glfw27.h"
#include "utils/log.h"

bool gtk_initialised = false;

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

void RunPendingGtkEvents() {
  while (gtk_events_pending()) gtk_main_iteration();
}

void AddFilter(GtkFileChooser* chooser, const FileFilter& filter) {
  GtkFileFilter* gtk_filter = gtk_file_filter_new();
  gtk_file_filter_set_name(gtk_filter, filter.first.c_str());
  std::istringstream patterns(filter.second);
  for (std::string pattern; patterns >> pattern;) gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
  gtk_file_chooser_add_filter(chooser, gtk_filter);
}

// Keeps file_dialog_open set while a dialog is shown.
class DialogOpenScope {
 public:
  DialogOpenScope() { file_dialog_open = true; }
  ~DialogOpenScope() { file_dialog_open = false; }
  DialogOpenScope(const DialogOpenScope&) = delete;
  DialogOpenScope& operator=(const DialogOpenScope&) = delete;
};

// The chosen paths in the chooser's order; non-local files have none.
void AppendChosenFiles(GtkFileChooser* chooser, std::vector<std::string>& out) {
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  for (GSList* f = files; f; f = f->next) {
    out.push_back(static_cast<const char*>(f->data));
    g_free(f->data);
  }
  g_slist_free(files);
}

}  // namespace

std::string FilePickerDialog(const std::string& title, const std::vector<FileFilter>& filters, bool save,
                             std::string& folder, std::vector<std::string>* multiple) {
  // The game's events run inside the dialog's loop; one of them must not stack a second dialog on it.
  if (file_dialog_open) {
    VLOG("a file dialog is open already");
    return "";
  }
  DialogOpenScope open_scope;
  glfw27::PollEvents();
  if (!gtk_initialised) {
    // gtk_init would end the program when GTK cannot start.
    if (!gtk_init_check(nullptr, nullptr)) {
      utils::ErrLine("FilePickerDialog: GTK could not be initialised");
      return "";
    }
    gtk_initialised = true;
  }
  VLOG("gtk_file_chooser_dialog_new");
  GtkWidget* dialog =
      save ? gtk_file_chooser_dialog_new(title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, "gtk-cancel",
                                         GTK_RESPONSE_CANCEL, "gtk-save", GTK_RESPONSE_ACCEPT, nullptr)
           : gtk_file_chooser_dialog_new(title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "gtk-cancel",
                                         GTK_RESPONSE_CANCEL, "gtk-open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (multiple) gtk_file_chooser_set_select_multiple(chooser, TRUE);
  if (!folder.empty()) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  for (const FileFilter& filter : filters) AddFilter(chooser, filter);

  std::string result;
  FilePickerResponseRecord record;
  g_signal_connect(dialog, "response", G_CALLBACK(FilePickerResponse), &record);
  gtk_widget_show(dialog);
  glfw27::PollEvents();
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_present(GTK_WINDOW(dialog));
  gtk_window_present_with_time(GTK_WINDOW(dialog), GDK_CURRENT_TIME);

  while (!record.done && glfw27::WindowOpened()) {
    glfw27::PollEvents();
    RunPendingGtkEvents();
    usleep(20000);
  }

  gchar* name = record.response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(chooser) : nullptr;
  if (name) {
    result = name;
    g_free(name);
    folder = FolderOfPath(result);
    VLOG("directory:" << folder);
    if (multiple) AppendChosenFiles(chooser, *multiple);
  } else {
    // Also an accepted choice that names no local file.
    VLOG("WTF?!");
  }
  VLOG("gtk_widget_destroy");
  gtk_widget_destroy(dialog);
  RunPendingGtkEvents();
  return result;
}
