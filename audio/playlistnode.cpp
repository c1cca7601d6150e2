/*
 * Keeps the play queue as rows of grid cells, where a row's first cell holds the path and the ring
 * of children is the only list of tracks. Additions all pass through AddEntry, which checks the
 * limits, expands playlists by recursion and builds the cells. Select is the one place that makes
 * a row current, and it publishes the path in current_file. Public changes end by writing the
 * queue to the setting, while loading reads it without writing back. Mouse events select, delete
 * and drag rows, and tolerate child handlers that alter the queue meanwhile.
 */
#include "audio/playlistnode.h"

#include <algorithm>
#include <cmath>

#include "audio/m3u.h"
#include "glhelper/config/vfs.h"
#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_children.h"
#include "glhelper/gu/gu_composites.h"
#include "glhelper/gu/gu_manager.h"
#include "glhelper/window/inputstate.h"
#include "settings/settings.h"
#include "utils/directoryreader.h"
#include "utils/log.h"
#include "utils/paths.h"

namespace {

const char kDefaultPlaylist[] = "$$data/music_playlists/default_playlist.m3u";
// AddEntry must add exactly this many cells for each row, because OnMouse takes column kColumns -
// 1 = 4 for the delete button.
constexpr int32_t kColumns = 5;
// Playlists are expanded this many levels deep; deeper ones add nothing.
constexpr int kMaxPlaylistDepth = 3;

// Playlists read in one expansion at most: one that names itself many times would otherwise be read
// hundreds of thousands of times and queue millions of rows.
constexpr int kMaxPlaylistsRead = 100;

// Entry lines logged in one expansion at most: a playlist naming itself or another many times would
// otherwise log every line of every read.
constexpr int kMaxLoggedEntryLines = 1000;

// Playlists being expanded at the moment, over all queues, and those read and entry lines still to be
// logged since the outermost began.
int playlist_depth = 0;
int playlists_read = 0;
int entry_log_lines = 0;
gu::PlaylistNode* playlist_node = nullptr;

// The node receives what the builder adds while the scope lasts.
class BuilderScope {
 public:
  BuilderScope(gu::UIManager& mgr, gu::UINode* node) : manager_(mgr) {
    // The stack entry is a counted reference that goes again with the scope, so a queue held by
    // nobody else would not outlive the first row added.
    manager_.stack.push_back(StrongPtr<gu::UINode>(node));
  }
  ~BuilderScope() { manager_.stack.pop_back(); }
  BuilderScope(const BuilderScope&) = delete;
  BuilderScope& operator=(const BuilderScope&) = delete;

 private:
  gu::UIManager& manager_;
};

// The bytes a path takes in the saved setting: its escapes and the ";" after it.
size_t SavedBytes(const std::string& path) {
  // The path "a;b" counts 3 bytes, 1 escape and 1 separator, 5 in all.
  return path.size() + std::count(path.begin(), path.end(), ';') +
         std::count(path.begin(), path.end(), '\\') + 1;
}

// Ties the nesting count to a block, so that it drops again however the expansion is left.
class DepthScope {
 public:
  DepthScope() { ++playlist_depth; }
  ~DepthScope() { --playlist_depth; }
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;
};

gu::PlaylistLineStart* AsLineStart(gu::UINode* node) {
  return dynamic_cast<gu::PlaylistLineStart*>(node);
}

}  // namespace

gu::PlaylistNode* GetPlaylistNode() {
  return playlist_node;
}

void SetPlaylistNode(gu::PlaylistNode* node) {
  // The new reference is taken before the old one is dropped, so setting the same node again
  // cannot destroy it in between.
  if (node) node->AddRef();
  if (playlist_node) playlist_node->Release();
  playlist_node = node;
}

std::string GetTrackTitle(const std::string& path) {
  // Both kinds of slash end a folder. "music/a.b.ogg" gives "a.b", since only the last extension
  // goes, and a file named just ".ogg" gives an empty title.
  const size_t slash = path.find_last_of("/\\");
  std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = title.rfind('.');
  if (dot != std::string::npos) title.erase(dot);
  return title;
}

namespace gu {

PlaylistNode::PlaylistNode(UIManager& mgr) : GridNode(mgr, kColumns) {
  StyleSectionScope section(mgr.style, "_playlist");
  current_file.Bind(mgr.style.GetData("current_file"));
  draggable_rows = true;
}

PlaylistNode::~PlaylistNode() = default;

void PlaylistNode::OnChar(char) {}

// The children form a ring, so the walk ends on coming back to the first one. The next node is
// read after the visit, which therefore must not disconnect the node it is given.
template <class Visit>
void PlaylistNode::ForEachLine(Visit visit) {
  UINode* first = GetFirstChild();
  if (!first) return;
  UINode* node = first;
  do {
    if (PlaylistLineStart* line = AsLineStart(node)) visit(*line);
    node = node->GetNext();
  } while (node != first);
}

// Scopes nest through AddEntries, AddEntry and playlists. Only the outermost one counts the
// existing queue and reports, so a thousand refused entries give at most two summary lines, and
// the queue is not walked again for each entry.
class PlaylistNode::AddScope {
 public:
  explicit AddScope(PlaylistNode& queue) : queue_(queue) {
    // The test sees the depth before the increment: 0 for the outermost scope, which goes on to
    // set the counters.
    if (queue_.adding_depth++ > 0) return;
    std::vector<std::string> files;
    queue_.GetFiles(files);
    queue_.adding_tracks = files.size();
    queue_.adding_bytes = 0;
    for (const std::string& file : files) queue_.adding_bytes += SavedBytes(file);
    queue_.no_paths = 0;
    queue_.left_out = 0;
  }
  ~AddScope() {
    if (--queue_.adding_depth > 0) return;
    if (queue_.no_paths > 0)
      utils::ErrLine("Play queue: " + std::to_string(queue_.no_paths) + " entries are no paths; not queued");
    if (queue_.left_out > 0) {
      utils::ErrLine("Play queue: it holds at most " + std::to_string(kMaxTracks) + " tracks and " +
                     std::to_string(kMaxSavedText) + " bytes of paths; " + std::to_string(queue_.left_out) +
                     " entries not queued");
    }
  }
  AddScope(const AddScope&) = delete;
  AddScope& operator=(const AddScope&) = delete;

 private:
  PlaylistNode& queue_;
};

void PlaylistNode::GetFiles(std::vector<std::string>& out) {
  ForEachLine([&out](PlaylistLineStart& line) { out.push_back(line.file); });
}

size_t PlaylistNode::TrackCount() {
  size_t count = 0;
  ForEachLine([&count](PlaylistLineStart&) { ++count; });
  return count;
}

void PlaylistNode::AddFile(const std::string& path) {
  AddEntry(path);
  SaveToSettings();
}

void PlaylistNode::AddFiles(const std::vector<std::string>& paths) {
  AddEntries(paths);
  SaveToSettings();
}

void PlaylistNode::SetFiles(const std::vector<std::string>& paths) {
  // This also empties current_file, so the first new row that is queued becomes the current track.
  RemoveAllRows();
  AddEntries(paths);
  SaveToSettings();
}

void PlaylistNode::Clear() {
  RemoveAllRows();
  SaveToSettings();
}

void PlaylistNode::LoadFromSettings() {
  // Must come before the setting is read, so that an overlong value is already cut when it is
  // split. Nothing is saved in this method: an empty setting stays empty and loads the default
  // playlist next time too.
  BoundPlaylistSetting();
  const std::string text = music_playlist.Get();
  RemoveAllRows();
  AddScope scope(*this);
  if (text.empty()) {
    AddEntry(kDefaultPlaylist);
  } else if (text != "-") {
    std::vector<std::string> paths;
    SplitEscapedList(text, paths);
    for (const std::string& path : paths) AddEntry(path);
  }
  OnChildChanged(nullptr);
}

void PlaylistNode::SaveToSettings() {
  std::vector<std::string> files;
  GetFiles(files);
  const std::string text = JoinEscapedList(files);
  // The "-" keeps a queue the user emptied apart from a setting never written, which would bring
  // the default playlist back.
  music_playlist.Set(text.empty() ? "-" : text);
}

void PlaylistNode::NextTrack() {
  StepTrack(true);
}

void PlaylistNode::PrevTrack() {
  StepTrack(false);
}

void PlaylistNode::SkipFailedTrack() {
  // After PrevTrack stepped_back is true, so this steps backward again; stepping forward would
  // return to the track just left.
  StepTrack(!stepped_back);
}

void PlaylistNode::ShowLoadError() {
  // Only the shown title changes; the row's file stays, so the saved queue keeps the path.
  if (StrongPtr<PlaylistLineStart> line = CurrentRow()) line->text.Set("Error loading " + line->file);
}

void PlaylistNode::AddFolder(const std::string& folder) {
  DirectoryReader dir(GetVFS()->Translate(folder));
  std::vector<std::string> names;
  for (std::string name = dir.NextEntry(); !name.empty(); name = dir.NextEntry()) {
    const std::string ext = GetExtensionLower(name);
    if (ext == "ogg" || ext == "mp3") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  // One scope around the loop gives one report for the whole folder.
  AddScope scope(*this);
  for (const std::string& name : names) AddEntry(folder + name);
  SaveToSettings();
}

// Walks backward from the row's last cell while the row number stays the same; the ring brings a
// queue of one row back to the cell itself, which ends the loop. The cells are collected before
// the first is disconnected, because the walk needs their links intact.
void PlaylistNode::RemoveRow(UINode* cell) {
  const GridLayoutData* data = CellData(cell);
  if (!data) return;
  const int32_t row = data->row;
  std::vector<StrongPtr<UINode>> doomed;
  for (UINode* node = cell->GetPrev(); node != cell; node = node->GetPrev()) {
    const GridLayoutData* other = CellData(node);
    if (!other || other->row != row) break;
    doomed.push_back(StrongPtr<UINode>(node));
  }
  doomed.push_back(StrongPtr<UINode>(cell));
  for (const StrongPtr<UINode>& node : doomed) node->Disconnect();
}

bool PlaylistNode::OnMouse(const math3::Vec2<double>& position, int, const MouseState& state,
                           const MouseState& previous) {
  if (rows.empty() || columns.empty() || !GetFirstChild()) return false;
  // A child's handler may release the last outside reference to the queue.
  StrongPtr<UINode> hold(this);
  // Only the change from no button to button value 1 counts, so holding the button does not select
  // or delete again.
  const bool press = state.buttons == 1 && previous.buttons == 0;
  bool handled = false;
  StrongPtr<UINode> delete_cell;
  {
    // Held only here: a deleted row must be gone before the current row is checked.
    const std::vector<StrongPtr<UINode>> children = HeldChildren(*this);
    for (const StrongPtr<UINode>& child : children) {
      // An earlier child's handler may have taken this one out of the queue while the list still
      // holds it.
      if (child->GetParent() != this) continue;
      const GridLayoutData* cell = PlacedCell(child.get());
      if (!cell) continue;
      const int32_t column = cell->column;
      const int32_t row = cell->row;
      const math3::Vec2<double> local{position.x - std::floor(columns[column].position),
                                      position.y - std::floor(rows[row].position)};
      const bool inside =
          local.x >= 0 && local.x < columns[column].measured && local.y >= 0 && local.y < rows[row].measured;
      // A child that is still hovered gets the event even when the pointer has left it, so that it
      // can learn of the leaving.
      if (child->IsHovered() || inside)
        handled |= child->DispatchMouse(local, inside ? kMouseOver : kMouseOutside, state, previous);
      if (!inside || !press) continue;
      if (column == kColumns - 1) {
        // The deletion waits until the loop is over, since it changes the rows and children the
        // loop is working with.
        delete_cell = child;
        handled = true;
      }
      if (PlaylistLineStart* line = AsLineStart(child.get())) {
        VLOG("selecting row " << row);
        Select(line);
        handled = true;
      }
    }
  }
  if (delete_cell) {
    RemoveRow(delete_cell.get());
    delete_cell = nullptr;
    // With the current row deleted, NextTrack has no starting point and picks the first row, not
    // the one after the gap; in an empty queue it clears current_file.
    if (!CurrentRow()) NextTrack();
    SaveToSettings();
    OnChildChanged(nullptr);
  }
  if (draggable_rows && rows.size() > 1) {
    DragRow(position, state, previous);
    handled = true;
  }
  if (drag_row >= 0) SetHovered(true);
  return handled;
}

// Runs on every mouse event while the queue has several rows. A press picks the row, later events
// with the button held move it, and any other button state ends the drag by setting drag_row to
// -1.
void PlaylistNode::DragRow(const math3::Vec2<double>& position, const MouseState& state,
                           const MouseState& previous) {
  const int32_t count = static_cast<int32_t>(rows.size());
  if (state.buttons != 1) {
    drag_row = -1;
  } else if (previous.buttons == 0) {
    // The offset turns the mouse state's coordinates into the queue's own. A press at 50 in the
    // queue and 300 in the state gives -250, so a later state of 330 means 80.
    drag_offset = {position.x - state.x, position.y - state.y};
    drag_row = RowAt(static_cast<float>(position.y));
    if (drag_row >= count) drag_row = -1;
    VLOG("dragging row: " << drag_row);
  } else if (previous.buttons != 1 || drag_row < 0 || drag_row >= count) {
    drag_row = -1;
  } else {
    const int32_t target =
        std::min(std::max(RowAt(static_cast<float>(state.y + drag_offset.y)), 0), count - 1);
    // Rows move and the setting is saved only when the pointer reaches another row, not on every
    // movement.
    if (target == drag_row) return;
    MoveRow(drag_row, target);
    drag_row = target;
    SaveToSettings();
  }
}

// The order of the checks matters: in a full queue a playlist counts as one entry left out and is
// not even read. Nothing is saved here, so a caller adding many entries can save once.
void PlaylistNode::AddEntry(const std::string& path) {
  AddScope scope(*this);
  if (!WhyNoPath(path).empty()) {
    ++no_paths;
    return;
  }
  if (adding_tracks >= kMaxTracks) {
    ++left_out;
    return;
  }
  if (GetExtensionLower(path) == "m3u") {
    // Depths 0, 1 and 2 are expanded; a playlist named by one at the third level is dropped
    // without being counted as left out.
    if (playlist_depth >= kMaxPlaylistDepth) return;
    // Only an outermost playlist renews the budgets; nested ones share what remains, however often
    // they name each other.
    if (playlist_depth == 0) {
      playlists_read = 0;
      entry_log_lines = kMaxLoggedEntryLines;
    }
    if (++playlists_read > kMaxPlaylistsRead) {
      // Testing for exactly 101 prints the line once, though the count goes on rising with each
      // playlist skipped.
      if (playlists_read == kMaxPlaylistsRead + 1)
        utils::ErrLine("Too many nested playlists; skipping the rest from " + path);
      return;
    }
    DepthScope depth;
    std::vector<std::string> entries;
    LoadM3U(path, entries, &entry_log_lines);
    AddEntries(entries);
    return;
  }
  const size_t bytes = SavedBytes(path);
  // Checked before the row is built, so the sum never passes the limit. With 10 bytes left a path
  // of 10 needs 11 and is refused, while a shorter one after it can still be queued.
  if (adding_bytes + bytes > kMaxSavedText) {
    ++left_out;
    return;
  }
  ++adding_tracks;
  adding_bytes += bytes;
  UIManager& mgr = *GetManager();
  // Must be asked before the first cell is added, as the queue has a child from then on.
  const bool first_row = GetFirstChild() == nullptr;
  BuilderScope builder(mgr, this);
  StyleSectionScope line_section(mgr.style, "playlist_line");
  StrongPtr<PlaylistLineStart> line;
  {
    StyleSectionScope section(mgr.style, "play_status_button");
    line = StrongPtr<PlaylistLineStart>(new PlaylistLineStart(mgr));
    mgr.AddNode(line);
  }
  AddSpacer(mgr, "play_status_spacer", "play_status_spacer");
  line->file = path;
  {
    StyleSectionScope section(mgr.style, "line_text");
    const std::string title = GetTrackTitle(path);
    // The row and its label share this one value, which is how ShowLoadError can change the
    // visible title through line->text.
    StrongPtr<DataAbstract, true> value(new DataUncached<std::string>(title));
    line->text.Bind(value);
    mgr.style.InsertValue("text", value);
    AddTextLabel(mgr, title, "", "");
  }
  // A queue without a current track takes the new row at once; otherwise the current one stays.
  if (first_row || current_file.Get().empty()) Select(line.get());
  AddSpacer(mgr, "delete_spacer", "delete_spacer");
  StyleSectionScope section(mgr.style, "delete_button");
  mgr.AddNode(StrongPtr<UINode>(new PlaylistButton(mgr)));
}

void PlaylistNode::AddEntries(const std::vector<std::string>& paths) {
  AddScope scope(*this);
  for (const std::string& path : paths) AddEntry(path);
  OnChildChanged(nullptr);
}

void PlaylistNode::RemoveAllRows() {
  while (UINode* first = GetFirstChild()) StrongPtr<UINode>(first)->Disconnect();
  current_file.Set("");
  OnChildChanged(nullptr);
}

// The starting row is examined last, after a full turn of the ring, so a queue of one track
// selects that track again. Spacers, labels and delete buttons are passed over.
void PlaylistNode::StepTrack(bool forward) {
  UINode* first = GetFirstChild();
  if (!first) {
    current_file.Set("");
    return;
  }
  StrongPtr<PlaylistLineStart> current = CurrentRow();
  // Without a current row the walk starts so that the first child is examined first.
  UINode* start = current ? current.get() : forward ? first->GetPrev() : first->GetNext();
  UINode* node = start;
  do {
    node = forward ? node->GetNext() : node->GetPrev();
    if (PlaylistLineStart* line = AsLineStart(node)) {
      Select(line);
      // Has to follow Select, which resets the flag to false.
      stepped_back = !forward;
      return;
    }
  } while (node != start);
  current_file.Set("");
}

void PlaylistNode::Select(PlaylistLineStart* line) {
  // One row at most shows as playing.
  if (StrongPtr<PlaylistLineStart> old = current_line.Get()) old->playing = false;
  // Set after the old row is cleared, because both may be the same row when a track is selected
  // again.
  line->playing = true;
  stepped_back = false;
  current_file.Set(line->file);
  current_line = line;
}

StrongPtr<PlaylistLineStart> PlaylistNode::CurrentRow() const {
  StrongPtr<PlaylistLineStart> line = current_line.Get();
  // A deleted row may live on while something else holds it.
  if (line && line->GetParent() != this) return StrongPtr<PlaylistLineStart>();
  return line;
}

// Row breaks are ruled out first, whatever is attached to them; a node with no record, or one of
// another type, gives null as well.
const GridNode::GridLayoutData* PlaylistNode::CellData(UINode* node) {
  if (dynamic_cast<GridNextRowNode*>(node)) return nullptr;
  return dynamic_cast<const GridLayoutData*>(node->AttachedObject());
}

const GridNode::GridLayoutData* PlaylistNode::PlacedCell(UINode* node) const {
  const GridLayoutData* cell = CellData(node);
  // A child's handler may have dropped the layout, or the record may come from an older one.
  if (!cell || cell->column < 0 || cell->row < 0 || static_cast<size_t>(cell->column) >= columns.size() ||
      static_cast<size_t>(cell->row) >= rows.size())
    return nullptr;
  return cell;
}

}  // namespace gu

void BoundPlaylistSetting() {
  const size_t most = gu::PlaylistNode::kMaxSavedText;
  std::string text = music_playlist.Get();
  if (text.size() <= most) return;
  utils::ErrLine("Play queue: music/playlist holds " + std::to_string(text.size()) +
                 " bytes; only the entries within its first " + std::to_string(most) + " are queued");
  text.resize(most);
  std::vector<std::string> paths;
  SplitEscapedList(text, paths);
  // The last one may be cut short.
  if (!paths.empty()) paths.pop_back();
  // When no whole entry is left, "-" makes the queue empty instead of loading the default
  // playlist.
  music_playlist.Set(paths.empty() ? "-" : JoinEscapedList(paths));
}
