/*
 * Loads GTK+ 2 at run time and fills one static table with its functions. OpenGtk opens the
 * library, has FindAll look up each symbol, switches off GTK's locale handling and only then
 * starts GTK. The table is handed out only once all of this has succeeded; later calls return it
 * at once.
 */
#include "shell/gtklibrary.h"

#include <dlfcn.h>

#include <string>

#include "utils/log.h"

namespace {

// The name with the version suffix belongs to the runtime library; the plain .so name usually
// comes only with the development package.
constexpr char kGtkFile[] = "libgtk-x11-2.0.so.0";

// Fills `entry` with the symbol `name`; false when the library lacks it.
template <typename Entry>
bool Find(void* library, const char* name, Entry& entry) {
  // Entry is deduced from the field, so the cast takes its type from the GTK headers. The compiler
  // cannot check that the name fits the field: keep the two in step.
  entry = reinterpret_cast<Entry>(dlsym(library, name));
  if (entry) return true;
  utils::ErrLine(std::string("FilePickerDialog: ") + kGtkFile + " lacks " + name);
  return false;
}

// Stops at the first missing symbol, so one name is logged and the fields after it stay unfilled.
// The g_ functions belong to GLib but are found through the same handle, since dlsym also searches
// the library's dependencies.
bool FindAll(void* library, GtkLibrary& gtk) {
  return Find(library, "gtk_disable_setlocale", gtk.disable_setlocale) &&
         Find(library, "gtk_init_check", gtk.init_check) &&
         Find(library, "gtk_events_pending", gtk.events_pending) &&
         Find(library, "gtk_main_iteration", gtk.main_iteration) &&
         Find(library, "gtk_file_chooser_dialog_new", gtk.file_chooser_dialog_new) &&
         Find(library, "gtk_file_chooser_set_do_overwrite_confirmation",
              gtk.file_chooser_set_do_overwrite_confirmation) &&
         Find(library, "gtk_file_chooser_set_select_multiple", gtk.file_chooser_set_select_multiple) &&
         Find(library, "gtk_file_chooser_set_current_folder", gtk.file_chooser_set_current_folder) &&
         Find(library, "gtk_file_chooser_add_filter", gtk.file_chooser_add_filter) &&
         Find(library, "gtk_file_chooser_get_filename", gtk.file_chooser_get_filename) &&
         Find(library, "gtk_file_chooser_get_filenames", gtk.file_chooser_get_filenames) &&
         Find(library, "gtk_file_filter_new", gtk.file_filter_new) &&
         Find(library, "gtk_file_filter_set_name", gtk.file_filter_set_name) &&
         Find(library, "gtk_file_filter_add_pattern", gtk.file_filter_add_pattern) &&
         Find(library, "gtk_message_dialog_new", gtk.message_dialog_new) &&
         Find(library, "gtk_dialog_add_button", gtk.dialog_add_button) &&
         Find(library, "gtk_dialog_set_default_response", gtk.dialog_set_default_response) &&
         Find(library, "gtk_window_set_title", gtk.window_set_title) &&
         Find(library, "gtk_widget_show", gtk.widget_show) &&
         Find(library, "gtk_widget_destroy", gtk.widget_destroy) &&
         Find(library, "gtk_window_set_modal", gtk.window_set_modal) &&
         Find(library, "gtk_window_present", gtk.window_present) &&
         Find(library, "gtk_window_present_with_time", gtk.window_present_with_time) &&
         Find(library, "g_signal_connect_data", gtk.signal_connect_data) &&
         Find(library, "g_free", gtk.free) && Find(library, "g_slist_free", gtk.slist_free);
}

}  // namespace

const GtkLibrary* OpenGtk() {
  static GtkLibrary gtk;
  static bool started = false;
  if (started) return &gtk;
  // Kept loaded for the rest of the run: GTK cannot be unloaded once started.
  void* library = dlopen(kGtkFile, RTLD_NOW | RTLD_GLOBAL);
  if (!library) {
    // dlerror may return null, and a std::string must not be built from null, so the file name
    // stands in.
    const char* reason = dlerror();
    utils::ErrLine(std::string("FilePickerDialog: ") + (reason ? reason : kGtkFile));
    return nullptr;
  }
  if (!FindAll(library, gtk)) return nullptr;
  // GTK would take the user's locale for the whole process: numbers, character classes and dates
  // of scripts and files would follow it.
  gtk.disable_setlocale();
  // gtk_init would end the program when GTK cannot start.
  if (!gtk.init_check(nullptr, nullptr)) {
    utils::ErrLine("FilePickerDialog: GTK could not be initialised");
    return nullptr;
  }
  // Set last, so that a failure at an earlier step leaves the next call to go through all of them
  // again.
  started = true;
  return &gtk;
}
