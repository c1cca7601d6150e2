#include "glhelper/gu_manager.h"

#include "glhelper/baseglutils.h"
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
  DrawParams p;
  p.pos = {0, 0};
  p.size = {static_cast<double>(context->width), static_cast<double>(context->height)};
  p.used_size = {0, 0};
  p.clip_low = {-1e20, -1e20};
  p.clip_high = {1e20, 1e20};
  p.draw_flag = 1;
  r->Draw(p);
  if (align_draw_calls != prev_draw) utils::OutLine("align_draw_calls=" + std::to_string(align_draw_calls));
  if (align_size_calls != prev_size) utils::OutLine("align_size_calls=" + std::to_string(align_size_calls));
}

void UIManager::OnMouse(ContextWrapper* context) {
  StrongPtr<UINode> r = root;
  if (!r) return;
  const math3::Vec2<double> at(context->mouse_now.x, context->mouse_now.y);
  r->DispatchMouse(at, 0, context->mouse_now, context->mouse_sent);
}

void UIManager::OnChar(ContextWrapper*) {}

void UIManager::AddController(const StrongPtr<Controller>& controller) {
  controllers.push_back(controller);
}

}  // namespace gu
