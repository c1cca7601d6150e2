// The Sound&Music page: volumes, the music visualizer's tuning, the capture device chooser, the play
// queue with its buttons and the Playlists box.
#include "audio/audio.h"
#include "audio/playlistnode.h"
#include "glhelper/config/translation.h"
#include "glhelper/config/vfs.h"
#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_composites.h"
#include "ui/interfacehooks.h"
#include "ui/page_widgets.h"
#include "ui/pages.h"

namespace {

// One line of the visualizer grid: the slider and the text field share the section's value.
struct VisualizerLine {
  const char* caption;
  const char* low_end;
  const char* section;
  const char* high_end;
};

void BuildVolumesAndVisualizer(gu::UIManager& mgr) {
  gu::BeginSection(mgr, "proplist");
  AddTranslatedLabel(mgr, "SFX volume");
  gu::AddSlider(mgr, "", "sound_volume_slider");
  gu::GridNextRow(mgr);
  AddTranslatedLabel(mgr, "Music volume ");
  gu::AddSlider(mgr, "", "music_volume_slider");
  gu::GridNextRow(mgr);
  AddTranslatedLabel(mgr, "Music visualizer", "header");
  gu::FlexBreak(mgr);

  const VisualizerLine lines[] = {
      {"Animate to: ", "Beat", "mvis_filter_melody_slider", "Melody "},
      {"Coloration: ", "None", "mvis_brightness_slider", "Strong "},
      {"Displacement: ", "None", "mvis_distortion_slider", "Strong "},
      {"Rate: ", "Slow", "mvis_speed_slider", "Fast "},
      {"Blinkiness: ", "None", "mvis_blinkiness_slider", "Strong "},
  };
  gu::BeginGrid(mgr, 0, "", "");
  for (const VisualizerLine& line : lines) {
    if (&line != lines) gu::GridNextRow(mgr);
    AddTranslatedLabel(mgr, line.caption);
    AddTranslatedLabel(mgr, line.low_end);
    gu::AddSlider(mgr, "", line.section);
    AddTranslatedLabel(mgr, line.high_end);
    gu::AddTextCtrl(mgr, "", line.section);
  }
  gu::EndGrid(mgr);
  gu::EndSection(mgr);
}

// A button opening a popup (above every page) with one radio button per capture device, and the chosen
// device's name beside it. Device names are shown as the device layer gives them.
void BuildCaptureDeviceChooser(gu::UIManager& mgr) {
  gu::BeginPopupSubdialog(mgr, TranslateText("Sound capture device"), "sound_capture_device_popup");
  gu::BeginBox(mgr, "popup_box", "popup_box");
  gu::BeginAlign(mgr, "", "popup_box_inner_align");
  gu::BeginFlex(mgr, false, "", "");
  gu::BeginRadioGroup(mgr, "sound_capture_device_num");
  for (const std::string& name : GetAudioManager()->capture_device_names) {
    gu::AddTextLabelButton(mgr, name, "", "");
    gu::FlexBreak(mgr);
  }
  gu::EndRadioGroup(mgr);
  gu::EndFlex(mgr);
  gu::EndAlign(mgr);
  gu::EndBox(mgr);
  gu::EndPopupSubdialog(mgr);
  gu::AddTextLabel(mgr, "", "", "sound_capture_device");
}

void BuildPlayQueue(gu::UIManager& mgr) {
  gu::BeginSection(mgr, "music_playlist_1_outer");
  gu::BeginScrollBox(mgr, "music_playlist_scroll_box");
  gu::BeginSection(mgr, "music_playlist");
  StrongPtr<gu::PlaylistNode> queue(new gu::PlaylistNode(mgr));
  SetPlaylistNode(queue.get());
  mgr.AddNode(queue);
  queue->LoadFromSettings();
  gu::EndSection(mgr);
  gu::EndScrollBox(mgr);
  gu::EndSection(mgr);
}

// The grid stays empty here: RefreshPlaylists fills it at the end of the construction.
void BuildPlaylistsBox(InterfaceHooks& gui) {
  gu::UIManager& mgr = gui.mUIManager;
  gu::BeginSection(mgr, "music_playlist_2_outer");
  gu::BeginScrollBox(mgr, "playlists_scroll_box");
  gu::BeginGrid(mgr, 0, "", "");
  gui.mPlaylistsGrid = mgr.stack.back();
  gu::EndGrid(mgr);
  gu::EndScrollBox(mgr);
  gu::EndSection(mgr);
}

void BuildQueueButtons(gu::UIManager& mgr) {
  gu::BeginFlex(mgr, false, "", "");
  AddTranslatedButton(mgr, "Add files", "add_music_button");
  AddTranslatedButton(mgr, "Clear", "clear_playlist_button");
  AddTranslatedButton(mgr, "Reset", "reset_playlist_button");
  AddTranslatedButton(mgr, "Shuffle", "shuffle_playlist_button");
  AddTranslatedButton(mgr, "Save", "save_playlist_button");
  gu::BeginSection(mgr, "togglebutton");
  AddTranslatedButton(mgr, "Pause", "pause_music_button");
  gu::EndSection(mgr);
  gu::EndFlex(mgr);
}

// Three lines of two cells: headings, the queue and the Playlists box, their buttons.
void BuildMusicBlock(InterfaceHooks& gui) {
  gu::UIManager& mgr = gui.mUIManager;
  gu::BeginGrid(mgr, 0, "", "");
  AddTranslatedLabel(mgr, "Play queue (drag to reorder)", "header");
  gu::EndGrid(mgr);
  AddTranslatedLabel(mgr, "Playlists", "header");
  gu::GridNextRow(mgr);

  BuildPlayQueue(mgr);
  BuildPlaylistsBox(gui);
  gu::GridNextRow(mgr);

  BuildQueueButtons(mgr);
  gu::BeginFlex(mgr, false, "", "");
  AddTranslatedButton(mgr, "Refresh", "refresh_playlists_button");
  gu::EndFlex(mgr);
}

}  // namespace

void BuildSoundPage(InterfaceHooks& gui) {
  gu::UIManager& mgr = gui.mUIManager;
  gu::BeginFlex(mgr, false, "", "");
  AddTranslatedLabel(mgr, "Sound", "header");
  gu::FlexBreak(mgr);
  BuildVolumesAndVisualizer(mgr);
  gu::FlexBreak(mgr);
  BuildCaptureDeviceChooser(mgr);
  gu::FlexBreak(mgr);
  BuildMusicBlock(gui);
  gu::FlexBreak(mgr);
  // Only the prefix is translated: the folder differs between installations.
  gu::BeginSection(mgr, "small_text");
  gu::AddTextLabel(mgr, TranslateText("Playlists are in ") + GetVFS()->Translate("$$data/music_playlists"),
                   "", "");
  gu::EndSection(mgr);
  gu::FlexBreak(mgr);
  AddTranslatedButton(mgr, "Defaults", "music_defaults_button");
  gu::EndFlex(mgr);
}
