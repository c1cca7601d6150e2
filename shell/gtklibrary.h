// GTK+ 2 opened at run time at the first file dialog, so that the programs start without loading it.
#pragma once

#include <gtk/gtk.h>

// The GTK+ 2 and GLib entry points the file dialog and the replace question call.
struct GtkLibrary {
  decltype(&gtk_disable_setlocale) disable_setlocale;
  decltype(&gtk_init_check) init_check;
  decltype(&gtk_events_pending) events_pending;
  decltype(&gtk_main_iteration) main_iteration;
  decltype(&gtk_file_chooser_dialog_new) file_chooser_dialog_new;
  decltype(&gtk_file_chooser_set_do_overwrite_confirmation) file_chooser_set_do_overwrite_confirmation;
  decltype(&gtk_file_chooser_set_select_multiple) file_chooser_set_select_multiple;
  decltype(&gtk_file_chooser_set_current_folder) file_chooser_set_current_folder;
  decltype(&gtk_file_chooser_add_filter) file_chooser_add_filter;
  decltype(&gtk_file_chooser_get_filename) file_chooser_get_filename;
  decltype(&gtk_file_chooser_get_filenames) file_chooser_get_filenames;
  decltype(&gtk_file_filter_new) file_filter_new;
  decltype(&gtk_file_filter_set_name) file_filter_set_name;
  decltype(&gtk_file_filter_add_pattern) file_filter_add_pattern;
  decltype(&gtk_message_dialog_new) message_dialog_new;
  decltype(&gtk_dialog_add_button) dialog_add_button;
  decltype(&gtk_dialog_set_default_response) dialog_set_default_response;
  decltype(&gtk_window_set_title) window_set_title;
  decltype(&gtk_widget_show) widget_show;
  decltype(&gtk_widget_destroy) widget_destroy;
  decltype(&gtk_window_set_modal) window_set_modal;
  decltype(&gtk_window_present) window_present;
  decltype(&gtk_window_present_with_time) window_present_with_time;
  decltype(&g_signal_connect_data) signal_connect_data;
  decltype(&g_free) free;
  decltype(&g_slist_free) slist_free;
};

// The entry points of the loaded library, loaded and GTK started on the first call; null when the
// library does not load or GTK cannot start (logged on the error stream; a later call tries again).
const GtkLibrary* OpenGtk();
