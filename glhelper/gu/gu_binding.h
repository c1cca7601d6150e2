// Binding fields: text fields that capture a key or a game-controller input instead of being edited,
// and show the captured binding's text.
#pragma once

#include "glhelper/config/keybinding.h"
#include "glhelper/gu/gu_text.h"
#include "utils/listnode.h"

class ContextWrapper;

namespace gu {

class UIManager;

// Every key event that reaches the focused field becomes its binding, Esc included.
class KeyBindingNode : public TextNode {
 public:
  explicit KeyBindingNode(UIManager& manager);

  bool OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
               const MouseState& previous) override;
  void OnChar(char c) override;
  // Once a key was captured since the field got the focus, Tab moves the focus on instead, so a
  // keyboard user can leave the field while Esc and Tab both stay bindable.
  void OnKey(int key, int action) override;
  void OnGotFocus(int how) override;

  bool captured = false;
};

// Watches the joystick while focused and takes the first input that moves; any key clears the binding.
class CtrlBindingNode : public TextNode {
 public:
  explicit CtrlBindingNode(UIManager& manager);
  ~CtrlBindingNode() override;

  bool OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
               const MouseState& previous) override;
  void OnChar(char c) override;
  void OnKey(int key, int action) override;
  void OnGotFocus(int how) override;
  void OnLostFocus() override;
  void OnUpdate(ContextWrapper* context);

  CtrlBinding binding;
  EventReceiverFunc<CtrlBindingNode, ContextWrapper*, &CtrlBindingNode::OnUpdate> mOnUpdate;
};

}  // namespace gu
