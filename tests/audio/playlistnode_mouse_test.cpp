// The play queue drawn and clicked: five cells per row, selecting, deleting and dragging rows.
#include <algorithm>
#include <string>
#include <vector>

#include "audio/playlistnode.h"
#include "glhelper/gu/gu_spacer.h"
#include "glhelper/gu/gu_text.h"
#include "tests/audio/log_lines.h"
#include "tests/audio/playlist_fixture.h"
#include "tests/glhelper/gu/gu_draw_fixture.h"
#include "tests/glhelper/gu/gu_tree_shape.h"
#include "tests/support/display_harness.h"  // named: GL tests run without leak checks

namespace {

using testsupport::CaptureStreams;
using Files = std::vector<std::string>;

// Play-status buttons blue, red while playing; spacers 2 wide; delete buttons green.
const char kStyle[] =
    "playlist_line{"
    "  play_status_button{_box{min_size=8 8; max_size=8 8; color0=0 0 1; color1=0 0 1; color2=1 0 0;}}"
    "  play_status_spacer{min_size=2 1; max_size=2 1;}"
    "  delete_spacer{min_size=2 1; max_size=2 1;}"
    "  delete_button{_box{min_size=6 8; max_size=6 8; color0=0 1 0; color1=0 1 0; color2=0 1 0;}}"
    "}";

// Each test starts with three rows laid out and the first one playing, since adding to a queue
// without a current track makes the first added file current.
class PlaylistNodeMouse : public testsupport::PlaylistFixture<testsupport::DrawFixture> {
 protected:
  void SetUp() override {
    PlaylistFixture::SetUp();
    Build(kStyle);
    Add({"$$m/a.ogg", "$$m/b.ogg", "$$m/c.ogg"});
    Layout();
  }

  // Lays the queue out and draws it, as a frame does between mouse events.
  void Layout() {
    CaptureStreams cap;
    Clear(0, 0, 0);
    // Drawing also fills in the row and column positions that Cell reads, so a test has to lay out
    // again after changing the queue and before asking for another cell.
    DrawAt(*queue, {kWidth, kHeight});
  }

  // A point near the top left corner of a cell, inside its widget, in grid coordinates.
  V Cell(int row, int column) const {
    const gu::GridNode::Track& c = queue->columns[static_cast<size_t>(column)];
    // Goes 2 in from the left edge, or half the column's width if that is less: an 8 wide button
    // gives 2, a 2 wide spacer gives 1, which keeps the point inside the spacer instead of on its
    // far edge.
    return {c.position + std::min(2.0, c.measured / 2), queue->rows[static_cast<size_t>(row)].position + 2};
  }

  // One mouse event at the grid position (the window pointer at the same place); the log without
  // line numbers goes to out.
  bool Mouse(V at, int buttons, int previous_buttons, std::string* out = nullptr) {
    // The qualified call is needed because this method hides the fixture's own Mouse, which makes
    // the state from the buttons.
    MouseState state = testsupport::KindFixture<testsupport::DisplayTest>::Mouse(buttons);
    state.x = static_cast<int>(at.x);
    state.y = static_cast<int>(at.y);
    // Both states have the same position, so the event differs only in its buttons: 1 after 0 is a
    // press, 1 after 1 is holding, 0 after 1 is a release.
    MouseState previous = state;
    previous.buttons = previous_buttons;
    CaptureStreams cap;
    const bool handled = queue->OnMouse(at, gu::kMouseOver, state, previous);
    const std::string log = cap.Out();
    // Replaces what out held, so a test can reuse one string and compare the log of the last event
    // alone.
    if (out) *out = testsupport::WithoutLineNumbers(log);
    return handled;
  }

  // Press, then release, with a relayout between them.
  std::string Click(int row, int column) {
    std::string out;
    // Only the log of the press is returned; whatever the release prints is dropped.
    Mouse(Cell(row, column), 1, 0, &out);
    Layout();
    // Deleting the only row leaves no cell to point at, and Cell would index an empty vector. The
    // release goes to the first row whichever row was pressed.
    if (!queue->rows.empty()) Mouse(Cell(0, 0), 0, 1);
    Layout();
    return out;
  }
};

TEST_F(PlaylistNodeMouse, RowsShowFiveCellsWithThePlayingRowPressed) {
  ASSERT_EQ(queue->rows.size(), 3u);
  ASSERT_EQ(queue->columns.size(), 5u);
  std::vector<std::string> cells;
  gu::UINode* node = queue->GetFirstChild();
  // The children form a ring: the last one's GetNext gives the first again, which ends the loop.
  // The body runs before the test, so there must be a first child, as the three rows asserted
  // above ensure.
  do {
    auto* cell = dynamic_cast<gu::GridNode::GridLayoutData*>(node->AttachedObject());
    ASSERT_NE(cell, nullptr);
    // PlaylistLineStart is itself a PlaylistButton, so it must be tried first or the start cells
    // would be named delete.
    std::string kind = dynamic_cast<gu::PlaylistLineStart*>(node) ? "start"
                       : dynamic_cast<gu::PlaylistButton*>(node)  ? "delete"
                                                                  : testsupport::Shape(node);
    cells.push_back(std::to_string(cell->row) + ":" + std::to_string(cell->column) + " " + kind);
    node = node->GetNext();
  } while (node != queue->GetFirstChild());
  EXPECT_EQ(cells, (std::vector<std::string>{"0:0 start", "0:1 spacer", "0:2 align(text'a')", "0:3 spacer",
                                             "0:4 delete", "1:0 start", "1:1 spacer", "1:2 align(text'b')",
                                             "1:3 spacer", "1:4 delete", "2:0 start", "2:1 spacer",
                                             "2:2 align(text'c')", "2:3 spacer", "2:4 delete"}));
  const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
  for (int row = 0; row < 3; ++row) {
    const V start = Cell(row, 0);
    const V del = Cell(row, 4);
    // Row 0 is the playing one, so its start button is pressed and takes color2, red; the other
    // rows show color0, blue.
    EXPECT_EQ(Pixel(static_cast<int>(start.x), static_cast<int>(start.y)), row == 0 ? red : blue) << row;
    EXPECT_EQ(Pixel(static_cast<int>(del.x), static_cast<int>(del.y)), green) << row;
  }
}

TEST_F(PlaylistNodeMouse, PlayStatusButtonSelectsItsRow) {
  // One press does both: it selects the row and then starts a drag of it, in that order. The
  // release inside Click ends the drag.
  EXPECT_EQ(Click(1, 0), "OnMouse) selecting row 1\nDragRow) dragging row: 1\n");
  EXPECT_EQ(current->value, "$$m/b.ogg");
  EXPECT_EQ(Playing(), std::vector<int>{1});
  EXPECT_EQ(Pixel(static_cast<int>(Cell(0, 0).x), static_cast<int>(Cell(0, 0).y)), (Rgb{0, 0, 255}));
  EXPECT_EQ(Pixel(static_cast<int>(Cell(1, 0).x), static_cast<int>(Cell(1, 0).y)), (Rgb{255, 0, 0}));
  // Selecting is no change of the queue.
  EXPECT_EQ(music_playlist.Get(), "$$m/a.ogg;$$m/b.ogg;$$m/c.ogg;");
}

TEST_F(PlaylistNodeMouse, OtherCellsAndOtherButtonsNeitherSelectNorDelete) {
  struct Case {
    int column, buttons;
    std::string log;
  };
  // A press with 1 alone starts a drag from the spacer and title cells. The value 3 contains the
  // bit of 1 too, yet does nothing even on the start and delete buttons, so the handler may not
  // test that bit by itself.
  const std::vector<Case> cases = {
      {1, 1, "DragRow) dragging row: 2\n"},
      {2, 1, "DragRow) dragging row: 2\n"},
      {3, 1, "DragRow) dragging row: 2\n"},
      {0, 3, ""},
      {4, 3, ""},
      {0, 2, ""},
      {4, 2, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    // The event counts as handled even when it changes nothing, because the pointer is over the
    // laid out queue.
    EXPECT_TRUE(Mouse(Cell(2, c.column), c.buttons, 0, &out));
    EXPECT_EQ(out, c.log) << c.column << " " << c.buttons;
    // The release ends a drag that the press may have begun; otherwise it would run on into the
    // next case.
    Mouse(Cell(2, c.column), 0, c.buttons);
    Layout();
    EXPECT_EQ(QueuedFiles(), (Files{"$$m/a.ogg", "$$m/b.ogg", "$$m/c.ogg"}));
    EXPECT_EQ(current->value, "$$m/a.ogg");
    EXPECT_EQ(queue->drag_row, -1);
  }
}

TEST_F(PlaylistNodeMouse, DeleteButtonRemovesItsRow) {
  struct Case {
    const char* name;
    Files files;
    int current;
    int deleted;
    Files left;
    std::string current_file;
    std::string setting;
  };
  const Files abc = {"$$m/a.ogg", "$$m/b.ogg", "$$m/c.ogg"};
  // When the playing row goes, the first row left becomes current, not the neighbour: deleting b
  // from a, b, c while b plays gives a. Deleting another row leaves the current file alone. An
  // emptied queue is saved as "-", since an empty setting means the default playlist.
  const std::vector<Case> cases = {
      {"other row", abc, 0, 1, {"$$m/a.ogg", "$$m/c.ogg"}, "$$m/a.ogg", "$$m/a.ogg;$$m/c.ogg;"},
      {"playing first row", abc, 0, 0, {"$$m/b.ogg", "$$m/c.ogg"}, "$$m/b.ogg", "$$m/b.ogg;$$m/c.ogg;"},
      {"playing last row", abc, 2, 2, {"$$m/a.ogg", "$$m/b.ogg"}, "$$m/a.ogg", "$$m/a.ogg;$$m/b.ogg;"},
      {"playing middle row", abc, 1, 1, {"$$m/a.ogg", "$$m/c.ogg"}, "$$m/a.ogg", "$$m/a.ogg;$$m/c.ogg;"},
      {"only row", {"$$m/a.ogg"}, 0, 0, {}, "", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(kStyle);
    Add(c.files);
    // Row 0 is current after Add, so this many steps end on the wanted row: 2 steps go from row 0
    // to row 2.
    for (int i = 0; i < c.current; ++i) queue->NextTrack();
    Layout();
    std::string out;
    EXPECT_TRUE(Mouse(Cell(c.deleted, 4), 1, 0, &out));
    // The deletion drops the layout, so no drag starts.
    EXPECT_EQ(out, "AlignNode::~AlignNode()\n");
    EXPECT_EQ(queue->drag_row, -1);
    EXPECT_EQ(QueuedFiles(), c.left);
    EXPECT_EQ(current->value, c.current_file);
    EXPECT_EQ(music_playlist.Get(), c.setting);
    EXPECT_EQ(Playing().size(), c.left.empty() ? 0u : 1u);
    // The queue has no layout after the deletion; only this new one makes its row tracks match the
    // files again.
    Layout();
    EXPECT_EQ(queue->rows.size(), c.left.empty() ? 0u : c.left.size());
  }
}

TEST_F(PlaylistNodeMouse, DraggingMovesTheRowUnderThePointerAndSavesTheOrder) {
  std::string out;
  EXPECT_TRUE(Mouse(Cell(0, 2), 1, 0, &out));
  EXPECT_EQ(out, "DragRow) dragging row: 0\n");
  EXPECT_EQ(queue->drag_row, 0);
  // The queue stays hovered while a row is being dragged.
  EXPECT_TRUE(queue->IsHovered());
  Layout();
  // Held over the same row: nothing moves.
  EXPECT_TRUE(Mouse(Cell(0, 2), 1, 1, &out));
  EXPECT_EQ(out, "");
  Layout();
  // The pointer jumps over a row without stopping there. Row 0 is taken out and put in at 2, so a,
  // b, c becomes b, c, a, and drag_row follows the moved row to its new index.
  EXPECT_TRUE(Mouse(Cell(2, 2), 1, 1, &out));
  EXPECT_EQ(out, "MoveRow from 0 to 2\n");
  EXPECT_EQ(queue->drag_row, 2);
  EXPECT_EQ(QueuedFiles(), (Files{"$$m/b.ogg", "$$m/c.ogg", "$$m/a.ogg"}));
  EXPECT_EQ(music_playlist.Get(), "$$m/b.ogg;$$m/c.ogg;$$m/a.ogg;");
  // The playing row moved with its file.
  EXPECT_EQ(Playing(), std::vector<int>{2});
  EXPECT_EQ(current->value, "$$m/a.ogg");
  Layout();
  // Still the same drag: file a is now at row 2 and goes up to row 1, which turns b, c, a into b,
  // a, c. The layout before it is what lets the pointer be matched against the new order.
  EXPECT_TRUE(Mouse(Cell(1, 2), 1, 1, &out));
  EXPECT_EQ(QueuedFiles(), (Files{"$$m/b.ogg", "$$m/a.ogg", "$$m/c.ogg"}));
  Layout();
  // A marker value, which shows that the release writes nothing: each move has already saved the
  // order.
  music_playlist.Set("unchanged");
  EXPECT_TRUE(Mouse(Cell(1, 2), 0, 1, &out));
  EXPECT_EQ(queue->drag_row, -1);
  EXPECT_EQ(music_playlist.Get(), "unchanged");
}

TEST_F(PlaylistNodeMouse, WithoutLayoutTheMouseIsNotHandled) {
  {
    CaptureStreams cap;
    // This drops the layout, and no Layout follows it, so the queue has no cells to match the
    // press against and must turn it down.
    queue->OnChildChanged(nullptr);
  }
  EXPECT_FALSE(Mouse(Cell(0, 0), 1, 0));
  EXPECT_EQ(current->value, "$$m/a.ogg");
}

}  // namespace
