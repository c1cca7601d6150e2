// The align: a one-child frame that borders, places and optionally clips and scrolls its child; also the
// popup and draggable panel.
#pragma once

#include <cstdint>

#include "glhelper/config/dataref.h"
#include "glhelper/gu/gu_node.h"

namespace gu {

class AlignNode : public UINode {
 public:
  using Vec2Ref = DataRef<math3::Vec2<double>>;

  // Reads its keys in the style section "_align".
  explicit AlignNode(UIManager& manager);
  ~AlignNode() override;

  // True only while there is no child.
  bool AcceptsChildren() override;
  // priority, or the child's when priority.x is negative.
  math3::Vec2<double> GetPriority() override;
  // Measures the child, places it by the proportions and draws it, clipped when it overflows a clipping
  // axis. Corrects the offset and the scroll offset it finds, so both are written back after drawing.
  void Draw(DrawParams& params) override;
  // Scrolls so that the rectangle of the child is visible, then passes it on to the parent.
  void ShowRect(UINode* child, double x0, double y0, double x1, double y1) override;
  void BroadcastDown() override;
  // Routes the mouse to the child; hides or removes the align on a press outside the child, drags the
  // child and scrolls by the wheel.
  bool OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
               const MouseState& previous) override;

  // The two scroll handlers keep clip_offset and scrollbar_pos in step; the guard stops their echo.
  void OnClipOffsetChange(Vec2Ref& ref);
  void OnScrollbarPosChange(Vec2Ref& ref);

  Vec2Ref proportions;
  math3::Vec2<double> min_size;
  math3::Vec2<double> border;
  math3::Vec2<double> border_low;
  math3::Vec2<double> border_high;
  Vec2Ref offset;
  Vec2Ref draw_position;
  math3::Vec2<double> child_size;
  math3::Vec2<double> priority;
  bool force_min_size = false;
  bool can_clip_x = false;
  bool can_clip_y = false;
  bool do_align = true;
  bool die_on_click_outside = false;
  bool hide_on_click_outside = false;
  int32_t drag_mode = 0;
  // 0 or negative per axis: the content moves up and left.
  Vec2Ref clip_offset;
  DataRef<int> hidden;
  // The offered size less all borders, at least 0.
  math3::Vec2<double> available;
  // The hit-test area of the mouse.
  math3::Vec2<double> last_size;
  // The space the proportions distribute.
  math3::Vec2<double> slack;
  // How far the child exceeds `available`; positive when it does not fit.
  math3::Vec2<double> overflow;
  math3::Vec2<double> grab;
  bool dragging = false;
  bool guard = true;
  // 0 to 1 per axis.
  Vec2Ref scrollbar_pos;
  EventReceiverFunc<AlignNode, Vec2Ref&, &AlignNode::OnScrollbarPosChange> mOnScrollbarPosChange;
  EventReceiverFunc<AlignNode, Vec2Ref&, &AlignNode::OnClipOffsetChange> mOnClipOffsetChange;
  // The share of the free space that goes to the child rather than to alignment (a thumb's length).
  Vec2Ref scrollbar_size_in;
  // The visible fraction of the child, (1, 1) when nothing is clipped.
  Vec2Ref scrollbar_size_out;
};

}  // namespace gu
