/*
 * Lays out a single child: measures it, places it by the proportions in the space the borders
 * leave, and scrolls it on a clipping axis it overflows. Draw stores child_size, slack, overflow,
 * available and last_size, and the mouse and ShowRect code work from these, so they act on the
 * latest layout. A point of the align becomes a point of the child by subtracting offset and
 * clip_offset. The two scroll handlers convert clip_offset and scrollbar_pos into each other
 * through overflow.
 */
#include "glhelper/gu/gu_align.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "glhelper/gu/gu_lookvalue.h"
#include "glhelper/gu/gu_manager.h"
#include "glhelper/window/glfw27.h"
#include "glhelper/window/inputstate.h"
#include "utils/log.h"

namespace gu {

namespace {

using V = math3::Vec2<double>;

V Max(const V& a, const V& b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y)};
}

V Min(const V& a, const V& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y)};
}

V Mul(const V& a, const V& b) {
  return {a.x * b.x, a.y * b.y};
}

double ClampAlign(double v, double lo, double hi) {
  return std::min(std::max(v, lo), hi);
}

V Clamp01(const V& v) {
  return {ClampAlign(v.x, 0, 1), ClampAlign(v.y, 0, 1)};
}

bool Inside(const V& p, const V& size) {
  return p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y;
}

bool ShiftHeld() {
  return glfw27::GetKey(glfw27::kKeyLShift) || glfw27::GetKey(glfw27::kKeyRShift);
}

}  // namespace

AlignNode::AlignNode(UIManager& mgr) : UINode(&mgr), mOnScrollbarPosChange(this), mOnClipOffsetChange(this) {
  scrollbar_pos.change_event.Connect(mOnScrollbarPosChange);
  clip_offset.change_event.Connect(mOnClipOffsetChange);
  StyleManager& style = mgr.style;
  style.EnterSection("_align");
  force_min_size = style.GetInt("force_min_size", 0) != 0;
  BindLookValue(style, "proportions", proportions, {0.5, 0.5});
  min_size = style.GetVec2("min_size", {0, 0});
  border = style.GetVec2("border", {0, 0});
  border_low = style.GetVec2("border_low", {0, 0});
  border_high = style.GetVec2("border_high", {0, 0});
  priority = style.GetVec2("priority", {-1, 0});
  do_align = style.GetInt("do_align", 1) != 0;
  can_clip_x = style.GetInt("can_clip_x", 0) != 0;
  can_clip_y = style.GetInt("can_clip_y", 0) != 0;
  BindLookValue(style, "offset", offset);
  BindLookValue(style, "draw_position", draw_position);
  // A first write through an unbound handle sends no change event, so the first scroll of a fresh view
  // would leave its scroll bars behind; a private value from the start makes every scroll move them.
  BindLookValue(style, "clip_offset", clip_offset);
  die_on_click_outside = style.GetInt("die_on_click_outside", 0) != 0;
  hide_on_click_outside = style.GetInt("hide_on_click_outside", 0) != 0;
  drag_mode = style.GetInt("drag_mode", 0);
  hidden.Bind(style.GetData("hidden"));
  scrollbar_pos.Bind(style.GetData("scrollbar_pos"));
  scrollbar_size_in.Bind(style.GetData("scrollbar_size_in"));
  scrollbar_size_out.Bind(style.GetData("scrollbar_size_out"));
  if (scrollbar_size_in.data) utils::OutLine("bound scrollbar_size_in");
  // Until here guard is true and both scroll handlers return at once, so setting up the values
  // cannot write one from the other.
  guard = false;
  style.LeaveSection();
}

AlignNode::~AlignNode() {
  utils::OutLine("AlignNode::~AlignNode()");
  mOnScrollbarPosChange.Disconnect();
  mOnClipOffsetChange.Disconnect();
}

bool AlignNode::AcceptsChildren() {
  return GetFirstChild() == nullptr;
}

math3::Vec2<double> AlignNode::GetPriority() {
  UINode* child = GetFirstChild();
  if (priority.x >= 0 || !child) return priority;
  return child->GetPriority();
}

void AlignNode::Draw(DrawParams& params) {
  const V borders = border + border_low + border_high;
  if (!GetFirstChild()) {
    params.used_size = Max(borders, min_size);
    return;
  }
  // Leaves used_size as the caller set it; an enclosing align presets 0 for its child, so a hidden
  // one measures as 0 there.
  if (hidden.Get() != 0) return;
  StrongPtr<UINode> child(GetFirstChild());
  if (params.draw_flag == DrawParams::kDraw)
    ++GetManager()->align_draw_calls;
  else
    ++GetManager()->align_size_calls;
  V off = offset.Get();
  V clip = clip_offset.Get();
  available = Max(params.size - borders, V(0, 0));

  DrawParams q = params;
  q.size = force_min_size ? V(0, 0) : available;
  q.used_size = {0, 0};
  q.draw_flag = DrawParams::kMeasure;
  child->Draw(q);
  child_size = q.used_size;

  const V s = Clamp01(scrollbar_size_in.Get());
  // Unlike available, this does not take off border, so the proportions divide that too. With size
  // 200, child 100, border_low and border_high 10 and s 0, slack is 80, and proportions of 0.5
  // give the offset 40 + 10 = 50.
  slack = Mul(params.size - child_size - border_low - border_high, V(1 - s.x, 1 - s.y));
  // Negative slack counts as 0, so an overflowing child starts at border_low, and floor keeps the
  // aligned part whole. Without do_align the offset stays as bound.
  if (do_align) {
    const V p = Clamp01(proportions.Get());
    off = {std::floor(std::max(slack.x, 0.0) * p.x) + border_low.x,
           std::floor(std::max(slack.y, 0.0) * p.y) + border_low.y};
  }
  const V previous_overflow = overflow;
  overflow = child_size - available;
  // The scroll position follows a new overflow.
  if ((can_clip_x || can_clip_y) && overflow != previous_overflow) OnClipOffsetChange(clip_offset);

  if (params.draw_flag != DrawParams::kMeasure) {
    const bool clips_x = can_clip_x && overflow.x > 0;
    const bool clips_y = can_clip_y && overflow.y > 0;
    // The child or the offered size may have changed since the last scroll. A child of 300 in 200
    // allows -100 to 0; an axis that fits returns to 0.
    clip.x = clips_x ? ClampAlign(clip.x, -overflow.x, 0) : 0;
    clip.y = clips_y ? ClampAlign(clip.y, -overflow.y, 0) : 0;
    const V shift = off + clip;
    q.draw_flag = params.draw_flag;
    q.pos = params.pos + shift;
    glPushMatrix();
    glTranslated(shift.x, shift.y, 0);
    if (clips_x || clips_y) {
      q.size = force_min_size ? child_size : available;
      // The visible window in the child's coordinates: with off 10, clip -30, q.size 200 and a
      // parent window from 0 to 500, it is 30 to 230.
      q.clip_low = Max(params.clip_low - off, V(0, 0)) - clip;
      q.clip_high = Min(q.size, params.clip_high - off) - clip;
      q.ApplyScissor();
      draw_position.Set(q.pos);
      child->Draw(q);
      child_size = q.used_size;
      if (scrollbar_size_out.data)
        scrollbar_size_out.Set({child_size.x > 1e-10 ? available.x / child_size.x : 0,
                                child_size.y > 1e-10 ? available.y / child_size.y : 0});
      glPopMatrix();
      // The matrix stack does not restore the scissor, so the parent's window is set again for
      // what is drawn next.
      params.ApplyScissor();
    } else {
      if (scrollbar_size_out.data) scrollbar_size_out.Set({1, 1});
      // The free space is split between growth and slack: without borders, a child of 40 in 100
      // with s 0.5 is drawn at 70 and leaves slack 30.
      q.size = force_min_size ? child_size + Mul(available - child_size, s) : available;
      q.clip_low = params.clip_low - shift;
      q.clip_high = params.clip_high - shift;
      draw_position.Set(q.pos);
      child->Draw(q);
      child_size = q.used_size;
      glPopMatrix();
    }
  }

  // A clipping axis asks only for the size offered, since the rest can scroll; another axis grows
  // to hold the child and its borders.
  V used = {can_clip_x ? params.size.x : std::max(params.size.x, child_size.x + borders.x),
            can_clip_y ? params.size.y : std::max(params.size.y, child_size.y + borders.y)};
  used = Max(used, min_size);
  params.used_size = used;
  last_size = used;
  // A measuring pass leaves clip as it was read: only drawing corrects the scroll offset.
  if (offset.Get() != off) offset.Set(off);
  if (clip_offset.Get() != clip) clip_offset.Set(clip);
}

void AlignNode::OnClipOffsetChange(Vec2Ref&) {
  if (guard) return;
  guard = true;
  const V c = clip_offset.Get();
  // An offset of -25 with overflow 100 becomes position 0.25; an axis without overflow reports 0.
  scrollbar_pos.Set({overflow.x > 0 ? -c.x / overflow.x : 0, overflow.y > 0 ? -c.y / overflow.y : 0});
  guard = false;
}

void AlignNode::OnScrollbarPosChange(Vec2Ref&) {
  if (guard) return;
  guard = true;
  // When neither axis overflows, the offset is left alone. Position 0.25 with overflow 100 gives
  // back -25.
  if (overflow.x > 0 || overflow.y > 0) {
    const V q = scrollbar_pos.Get();
    clip_offset.Set({-q.x * overflow.x, -q.y * overflow.y});
  }
  guard = false;
}

void AlignNode::ShowRect(UINode*, double x0, double y0, double x1, double y1) {
  if (!GetFirstChild()) return;
  const V off = offset.Get();
  const V before = clip_offset.Get();
  V clip = before;
  // The rectangle is in the child's coordinates. With available 200 and clip 0, a span from 250 to
  // 280 gives 200 - 280 = -80, just enough to show its end.
  if (can_clip_x) {
    if (clip.x + x0 < 0)
      clip.x = -x0;
    else if (clip.x + x1 >= available.x)
      clip.x = available.x - x1;
  }
  if (can_clip_y) {
    if (clip.y + y0 < 0)
      clip.y = -y0;
    else if (clip.y + y1 >= available.y)
      clip.y = available.y - y1;
  }
  if (clip != before) clip_offset.Set(clip);
  const V shift = off + clip;
  // Adding the shift, new scroll included, gives the rectangle in this align's coordinates, so
  // outer scrolling views can follow.
  if (UINode* p = GetParent()) p->ShowRect(this, x0 + shift.x, y0 + shift.y, x1 + shift.x, y1 + shift.y);
}

void AlignNode::BroadcastDown() {
  if (UINode* child = GetFirstChild()) child->BroadcastDown();
}

bool AlignNode::OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
                        const MouseState& previous) {
  // A press outside may take the align out of the tree, and its parent may have held the last reference;
  // the child's handlers may do the same.
  StrongPtr<AlignNode> self(this);
  if (!GetFirstChild() || hidden.Get() != 0) return false;
  StrongPtr<UINode> child(GetFirstChild());
  const V off = offset.Get();
  const V clip = clip_offset.Get();
  const bool inside_self = Inside(position, last_size);
  const V local = position - off - clip;
  const bool inside_child = Inside(local, child_size);
  const bool inside_both = inside_self && inside_child;
  bool result = false;
  // A hovered child is still called when the pointer has left, with kMouseOutside, so it can end
  // its hover.
  if (child->IsHovered() || inside_self)
    result = child->DispatchMouse(local, inside_both ? event : kMouseOutside, state, previous);

  // Only the step from no button to some button counts, so dragging out with a button held closes
  // nothing. A press on the border is outside too.
  if (!inside_both && state.buttons != 0 && previous.buttons == 0) {
    if (hide_on_click_outside) hidden.Set(1);
    if (die_on_click_outside) Disconnect();
  }

  if (drag_mode != 0 && state.buttons == 1) {
    const V p = proportions.Get();
    if (previous.buttons != 1) {
      dragging = true;
      // A grabbed child stays under the pointer: slack 100, proportion 0.5 and a press at 60 give
      // grab 10, and moving to 80 gives 0.7. A press beside the child uses half its size, to bring
      // its middle to the pointer.
      grab = inside_child ? position - Mul(slack, p) : child_size * 0.5;
    }
    if (dragging) {
      // Keeps the mouse while the pointer leaves the align.
      SetHovered(true);
      V moved = p;
      if (slack.x > 0) moved.x = ClampAlign((position.x - grab.x) / slack.x, 0, 1);
      if (slack.y > 0) moved.y = ClampAlign((position.y - grab.y) / slack.y, 0, 1);
      if (moved != p) proportions.Set(moved);
    }
  } else {
    dragging = false;
  }

  const double wheel = static_cast<double>(state.wheel) - previous.wheel;
  if (std::fabs(wheel) > 0.01) {
    // With Shift held the wheel scrolls sideways: most mice have no second wheel for a wide table.
    const bool sideways = can_clip_x && overflow.x > 0 && ShiftHeld();
    // Read again, since the child's handlers may have scrolled this align through ShowRect after
    // clip was read.
    const V before = clip_offset.Get();
    V c = before;
    // A wheel step moves 20 units; positive steps raise the offset towards 0, the start of the
    // content.
    if (sideways) {
      c.x = ClampAlign(c.x + 20 * wheel, -overflow.x, 0);
    } else if (overflow.y > 0) {
      c.y += 20 * wheel;
      utils::OutLine(ToString<double>(c.y));
      c.y = ClampAlign(c.y, -overflow.y, 0);
    }
    if (c != before) clip_offset.Set(c);
  }
  return result;
}

}  // namespace gu
