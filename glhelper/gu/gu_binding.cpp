/*
 * Turns text fields into capture fields whose text is written by input events instead of typing.
 * One takes its text from key events; the other listens to the context's update event from gaining
 * focus until losing it and asks its binding whether a joystick input was captured. Both select
 * the text again after each change.
 */
#include "glhelper/gu/gu_binding.h"

#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"
#include "utils/log.h"

namespace gu {

namespace {

// A binding field shows its whole text selected after every capture.
void SelectAll(TextNode::CursorState& c) {
  c.selection_begin = 0;
  c.selection_end = 1000;
}

// Captures replace the text; the style must not turn a binding field into an editor.
void MakeCaptureField(TextNode& node) {
  node.editable = false;
  node.caret = false;
  node.has_select = true;
}

}  // namespace

KeyBindingNode::KeyBindingNode(UIManager& mgr) : TextNode(mgr, "") {
  MakeCaptureField(*this);
}

bool KeyBindingNode::OnMouse(const math3::Vec2<double>&, int, const MouseState&, const MouseState&) {
  return true;
}

// Typed characters are dropped, as the key event already wrote the binding's text.
void KeyBindingNode::OnChar(char) {}

void KeyBindingNode::OnGotFocus(int how) {
  captured = false;
  TextNode::OnGotFocus(how);
}

void KeyBindingNode::OnKey(int key, int action) {
  // The first Tab after gaining focus is still captured as a binding; a later Tab press moves on.
  if (captured && key == glfw27::kKeyTab && action == glfw27::kPress) {
    FocusNext();
    return;
  }
  text.Set(KeyBinding(key, action).ToString());
  SelectAll(cursor_state);
  captured = true;
}

CtrlBindingNode::CtrlBindingNode(UIManager& mgr) : TextNode(mgr, ""), mOnUpdate(this) {
  MakeCaptureField(*this);
}

CtrlBindingNode::~CtrlBindingNode() {
  mOnUpdate.Disconnect();
}

bool CtrlBindingNode::OnMouse(const math3::Vec2<double>&, int, const MouseState&, const MouseState&) {
  return true;
}

void CtrlBindingNode::OnChar(char) {}

void CtrlBindingNode::OnKey(int, int) {
  text.Set(std::string());
  SelectAll(cursor_state);
}

void CtrlBindingNode::OnGotFocus(int how) {
  // Disconnecting first keeps a repeated focus call from connecting the receiver twice.
  mOnUpdate.Disconnect();
  if (ContextWrapper* context = GetContextWrapper()) context->update_event.Connect(mOnUpdate);
  binding.TakeSnapshot();
  SelectAll(cursor_state);
  TextNode::OnGotFocus(how);
  // Selected once more, because the base handler may have set a selection of its own.
  SelectAll(cursor_state);
}

void CtrlBindingNode::OnLostFocus() {
  mOnUpdate.Disconnect();
  TextNode::OnLostFocus();
}

void CtrlBindingNode::OnUpdate(ContextWrapper* context) {
  if (!context || !binding.Capture(context->joystick)) return;
  text.Set(binding.ToString());
  SelectAll(cursor_state);
}

}  // namespace gu
