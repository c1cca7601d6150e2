/*
 * Passes a window's draw and mouse events to one widget tree and keeps the stacks with which a
 * builder fills that tree. Drawing and mouse handling share laid_out_, compared with the
 * layout_revision that nodes raise on a change, so a pointer event can force a measuring pass
 * first. On the builder's side, BeginNode and EndNode must pair up, since the top of the stack
 * receives each added node.
 */
#include "glhelper/gu/gu_manager.h"

#include "glhelper/window/baseglutils.h"
#include "utils/check.h"
#include "utils/log.h"

namespace gu {

UIManager::UIManager() : mOnDrawScreen(this), mOnMouse(this), mOnChar(this) {}

// The remaining members go in reverse order of declaration: the style manager, the scroll-box stacks,
// debug_s, stack and the controllers.
UIManager::~UIManager() {
  utils::OutLine("UIManager::~UIManager()");
  mOnDrawScreen.Disconnect();
  mOnMouse.Disconnect();
  mOnChar.Disconnect();
  // Nodes keep a raw pointer to this manager, so the tree is released while the style manager and
  // the other members still exist.
  current = nullptr;
  root = nullptr;
}

void UIManager::Connect(ContextWrapper* context) {
  VCHECK(context, "context");
  context->draw_screen_event.Connect(mOnDrawScreen);
  context->mouse_event.Connect(mOnMouse);
  context->char_event.Connect(mOnChar);
}

void UIManager::OnDrawScreen(ContextWrapper* context) {
  // Held for the pass, so a handler that replaces the root does not pull the tree away mid-draw.
  StrongPtr<UINode> r = root;
  if (!r) return;
  const uint64_t prev_draw = align_draw_calls;
  const uint64_t prev_size = align_size_calls;
  align_draw_calls = 0;
  align_size_calls = 0;
  // Recorded before drawing, so a change reported during the pass still counts as new: if drawing
  // raises the revision from 7 to 8, 7 stays here and the next mouse event measures again.
  laid_out_ = layout_revision;
  DrawParams p = WindowParams(context, DrawParams::kDraw);
  r->Draw(p);
  if (align_draw_calls != prev_draw) utils::OutLine("align_draw_calls=" + std::to_string(align_draw_calls));
  if (align_size_calls != prev_size) utils::OutLine("align_size_calls=" + std::to_string(align_size_calls));
}

void UIManager::OnMouse(ContextWrapper* context) {
  StrongPtr<UINode> r = root;
  if (!r) return;
  if (laid_out_ != layout_revision) {
    // Measuring lays out what a frame's drawing would, before it draws; the frame's pass counts stay.
    const uint64_t draw_calls = align_draw_calls;
    const uint64_t size_calls = align_size_calls;
    laid_out_ = layout_revision;
    DrawParams p = WindowParams(context, DrawParams::kMeasure);
    r->Draw(p);
    align_draw_calls = draw_calls;
    align_size_calls = size_calls;
  }
  const math3::Vec2<double> at(context->mouse_now.x, context->mouse_now.y);
  // The root is told kMouseOver wherever the pointer is; telling inside from outside is left to
  // the nodes.
  r->DispatchMouse(at, kMouseOver, context->mouse_now, context->mouse_sent);
}

void UIManager::OnChar(ContextWrapper*) {}

DrawParams UIManager::WindowParams(const ContextWrapper* context, int draw_flag) {
  DrawParams p;
  p.pos = {0, 0};
  p.size = {static_cast<double>(context->width), static_cast<double>(context->height)};
  p.used_size = {0, 0};
  // Lies beyond kUnboundedClip (5e19), so the root starts with a clip that counts as unbounded.
  p.clip_low = {-1e20, -1e20};
  p.clip_high = {1e20, 1e20};
  p.draw_flag = draw_flag;
  return p;
}

void UIManager::AddController(const StrongPtr<Controller>& controller) {
  controllers.push_back(controller);
}

void UIManager::AddNode(const StrongPtr<UINode>& node) {
  if (stack.empty()) {
    root = node;
    return;
  }
  stack.back()->InsertChildren(node.get(), nullptr);
}

void UIManager::BeginNode(const StrongPtr<UINode>& node, const std::string&) {
  // The node must be added before it is pushed, or it would be inserted into itself.
  AddNode(node);
  stack.push_back(node);
}

void UIManager::EndNode() {
  if (stack.empty()) {
    utils::ErrLine("EndNode called when nothing to end!");
    return;
  }
  stack.pop_back();
}

void UIManager::MarkCurrent() {
  // With nothing open, this clears the mark.
  current = stack.empty() ? nullptr : stack.back();
}

void UIManager::EndNamed(const std::string& kind) {
  if (debug_s.empty()) {
    utils::OutLine("error: debug_s empty");
    VCHECK(false, "!debug_s.empty()");
  }
  if (debug_s.back() != kind) {
    utils::OutLine("error: debug_s has " + debug_s.back() + " , EndNamed called for " + kind);
    VCHECK(false, "debug_s.back()==kind");
  }
  debug_s.pop_back();
}

std::string UIManager::TopName(int depth) {
  if (depth < 0 || static_cast<size_t>(depth) >= debug_s.size()) return std::string();
  // Counts from the innermost scope: with three words open, depth 0 gives the last, depth 2 the
  // first, and depth 3 was already answered with an empty string.
  return debug_s[debug_s.size() - 1 - static_cast<size_t>(depth)];
}

void UIManager::AssertTopName(const std::string& name, int depth) {
  const std::string where = "AssertTopName(" + name + "," + std::to_string(depth) + ") : ";
  if (depth < 0 || static_cast<size_t>(depth) >= debug_s.size()) {
    utils::OutLine(where + "empty or underflow");
    VCHECK(false, "depth<debug_s.size()");
  }
  const std::string& entry = debug_s[debug_s.size() - 1 - static_cast<size_t>(depth)];
  if (entry != name) {
    utils::OutLine(where + "mismatch, TopName=" + entry);
    VCHECK(false, "TopName(depth)==name");
  }
}

void UIManager::ConnectEvent(EventReceiverFuncBase<GUIEvent&>& receiver, const std::string& path) {
  // Looked up before the receiver is disconnected, so if this throws, the old connection remains.
  // A null sender leaves the receiver unconnected.
  StrongPtr<GUIEventSender, true> sender = style.InsertEvent(path);
  receiver.Disconnect();
  if (sender) sender->Connect(receiver);
}

}  // namespace gu
