// The play queue: a grid with one row per queued music file that chooses the current track.
#pragma once

#include <string>
#include <vector>

#include "audio/playlistbutton.h"
#include "glhelper/config/dataref.h"
#include "glhelper/gu/gu_grid.h"
#include "utils/autopointers.h"

namespace gu {

// Five cells per row: play-status button, spacer, title label, spacer, delete button. The current track
// is written to `current_file`, which the music stream follows; the queue is kept in "music/playlist".
// Hold it by a StrongPtr: adding rows takes and drops references on it.
class PlaylistNode : public GridNode {
 public:
  // The queue holds at most this many tracks, and its saved text (the setting) at most this many bytes;
  // entries past either are not queued.
  static constexpr size_t kMaxTracks = 10000;
  static constexpr size_t kMaxSavedText = size_t{1} << 20;

  // Build inside the queue's style sections; binds `current_file` to the value "current_file" that the
  // style cascade finds there.
  explicit PlaylistNode(UIManager& manager);
  ~PlaylistNode() override;

  // Selects with the play-status button, deletes with the last column and drags rows.
  bool OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
               const MouseState& previous) override;
  void OnChar(char c) override;

  // Appends the queued paths in row order.
  void GetFiles(std::vector<std::string>& out);
  // The number of queued tracks.
  size_t TrackCount();
  // Queues one file, or the entries of an ".m3u" playlist (nested at most three deep).
  void AddFile(const std::string& path);
  void AddFiles(const std::vector<std::string>& paths);
  void SetFiles(const std::vector<std::string>& paths);
  void Clear();
  // An empty setting loads the default playlist; "-" is an empty queue.
  void LoadFromSettings();
  void SaveToSettings();
  // The row after (before) the current one, wrapping; the first row when none is current.
  void NextTrack();
  void PrevTrack();
  // Past a track that failed to play, on in the direction of the last step: backward after PrevTrack,
  // forward otherwise.
  void SkipFailedTrack();
  // Shows "Error loading " and the path on the current row.
  void ShowLoadError();
  // Queues the ".ogg" and ".mp3" files of a folder (ending in "/") in byte order.
  void AddFolder(const std::string& folder);
  // Removes the whole row of a cell; the cell must be the last one of its row.
  void RemoveRow(UINode* cell);

  DataRef<std::string> current_file;
  WeakPtr<PlaylistLineStart> current_line;

 private:
  // The current row was reached by PrevTrack.
  bool stepped_back = false;

  // While entries are added: the queue's tracks and saved bytes, and the entries left out, reported
  // once the outermost addition ends.
  class AddScope;
  int adding_depth = 0;
  size_t adding_tracks = 0;
  size_t adding_bytes = 0;
  size_t no_paths = 0;
  size_t left_out = 0;

  // Queues a file or expands a playlist; the public operations then save the queue.
  void AddEntry(const std::string& path);
  void AddEntries(const std::vector<std::string>& paths);
  void RemoveAllRows();
  // Calls visit with each row's first cell, in row order.
  template <class Visit>
  void ForEachLine(Visit visit);
  void StepTrack(bool forward);
  // Makes the row the current track.
  void Select(PlaylistLineStart* line);
  // The current row while it is still in the queue.
  StrongPtr<PlaylistLineStart> CurrentRow() const;
  void DragRow(const math3::Vec2<double>& position, const MouseState& state, const MouseState& previous);
  // The cell record a layout attached to the node; null for row breaks.
  static const GridLayoutData* CellData(UINode* node);
  // The cell record when it names tracks of the current layout.
  const GridLayoutData* PlacedCell(UINode* node) const;
};

}  // namespace gu

// Cuts the setting "music/playlist" to the whole entries within PlaylistNode::kMaxSavedText bytes, with a
// line on the error stream: a value read from a settings file may be far longer than the queue saves,
// and every save of the settings would write it whole.
void BoundPlaylistSetting();

// The program's play queue; null until the interface has built it.
gu::PlaylistNode* GetPlaylistNode();
// Keeps a reference on the node for the rest of the process.
void SetPlaylistNode(gu::PlaylistNode* node);

// The file name without folder and without its last extension.
std::string GetTrackTitle(const std::string& path);
