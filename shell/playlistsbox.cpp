// The Playlists box of the Sound&Music page: the playlist and music files of the playlist folders as
// buttons that queue their file.
#include "audio/playlistnode.h"
#include "glhelper/config/vfs.h"
#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_composites.h"
#include "glhelper/window/oshelpers.h"
#include "settings/settings.h"
#include "shell/gutest.h"
#include "utils/directoryreader.h"
#include "utils/log.h"
#include "utils/paths.h"

// Rebuilds the whole box rather than updating it. The old buttons are removed before the entries
// their click events were connected to, and both are then refilled together from the folders as
// they are now.
void GUTest::RefreshPlaylists() {
  VLOG("start");
  mPlaylistsGrid->RemoveAllChildren();
  mPlaylistEntries.clear();
  // AddPlaylistEntry names no parent, so the grid has to be on the builder's stack while the
  // folders are listed. The pop below must match this push.
  mUIManager.stack.push_back(mPlaylistsGrid);
  ListPlaylistFolder(GetVFS()->Translate("$$data/music_playlists"));
  if (devel_devel_mode_enabled.Get() != 0)
    ListPlaylistFolder(GetVFS()->Translate("$$data/../moved_data/music_playlists"));
  mPlaylistsGrid->OnChildChanged(nullptr);
  mUIManager.stack.pop_back();
  VLOG("end");
}

void GUTest::ListPlaylistFolder(const std::string& folder) {
  gu::DirectoryReader reader(folder);
  // An empty name marks the end of the folder; subfolders are skipped, not searched.
  for (std::string name = reader.NextEntry(); !name.empty(); name = reader.NextEntry()) {
    if (name == "." || name == "..") continue;
    if (IsDirectory(folder + "/" + name)) continue;
    // The comparison is with the lower-case extension, so "Song.OGG" is listed too.
    const std::string extension = GetExtensionLower(name);
    if (extension == "mp3" || extension == "ogg" || extension == "m3u") AddPlaylistEntry(folder, name);
  }
}

void GUTest::AddPlaylistEntry(const std::string& folder, const std::string& name) {
  gu::BeginSection(mUIManager, "file_browser_entry");
  // The full path is kept because OnClick needs it after the listing is over.
  playlists_entry& entry = mPlaylistEntries.emplace_back(folder + "/" + name);
  mUIManager.ConnectEvent(entry.mOnClick, "button/on_click");
  gu::AddTextLabelButton(mUIManager, name, "", "button");
  gu::GridNextRow(mUIManager);
  gu::EndSection(mUIManager);
}

// Appends to the queue and saves it at once; without a queue the click is only logged.
void GUTest::playlists_entry::OnClick(gu::GUIEvent&) {
  VLOG("filebrowser OnClick " << file);
  if (gu::PlaylistNode* queue = GetPlaylistNode()) {
    queue->AddFile(file);
    queue->SaveToSettings();
  }
}

void GUTest::OnRefreshPlaylists(gu::GUIEvent&) {
  RefreshPlaylists();
}
