// The Sound&Music page's file dialogs: music files into the play queue, the play queue into a playlist.
#include <string>
#include <vector>

#include "audio/m3u.h"
#include "audio/playlistnode.h"
#include "glhelper/config/translation.h"
#include "glhelper/config/vfs.h"
#include "shell/filepicker.h"
#include "shell/gutest.h"
#include "world/leaderboards.h"

void GUTest::OnAddMusic(gu::GUIEvent&) {
  gu::PlaylistNode* queue = GetPlaylistNode();
  if (!queue) return;
  if (!mMusicFolder) mMusicFolder = GetVFS()->Translate("$$data/music");
  std::vector<std::string> files;
  FilePickerDialog(TranslateText("Add music"),
                   {{TranslateText("Music and playlists (*.ogg, *.m3u)"), "*.ogg *.m3u"}, {"All files", "*"}},
                   false, *mMusicFolder, &files);
  if (files.empty()) return;
  queue->AddFiles(files);
  queue->SaveToSettings();
  SetAchievement("added_music");
}

void GUTest::OnSavePlaylist(gu::GUIEvent&) {
  gu::PlaylistNode* queue = GetPlaylistNode();
  if (!queue) return;
  std::vector<std::string> files;
  queue->GetFiles(files);
  if (files.empty()) return;
  std::string folder = GetVFS()->Translate("$$data/music_playlists");
  const std::string name =
      FilePickerDialog(TranslateText("Save playlist as M3U"),
                       {{TranslateText("M3U playlists (*.m3u)"), "*.m3u"}}, true, folder);
  if (name.empty() || !MayWriteChosenFile(name, M3UFileName(name))) return;
  // The queue as it is now: the game's events ran while the dialog was open.
  files.clear();
  queue->GetFiles(files);
  // A failed save has logged its reason and kept any old file; nothing else may look like success.
  if (!SaveM3U(name, files)) return;
  RefreshPlaylists();
  SetAchievement("saved_custom_playlist");
}
