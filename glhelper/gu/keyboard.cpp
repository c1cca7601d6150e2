/*
 * Routes the window's key and character events to the one focused widget. The context stores the
 * input in its fields before sending an event, and the handlers read it from there. Without a
 * focused widget the input is dropped.
 */
#include "glhelper/gu/keyboard.h"

#include "glhelper/config/globalsmanager.h"
#include "glhelper/window/baseglutils.h"
#include "utils/check.h"
#include "utils/log.h"

namespace gu {

KeyboardManager::KeyboardManager(ContextWrapper* context) : mOnChar(this), mOnKey(this) {
  if (!context) return;
  context->char_event.Connect(mOnChar);
  context->key_event.Connect(mOnKey);
}

KeyboardManager::~KeyboardManager() {
  VLOG("KeyboardManager::~KeyboardManager()");
  mOnKey.Disconnect();
  mOnChar.Disconnect();
  focus = nullptr;
}

void KeyboardManager::SetFocus(const StrongPtr<UINode>& node, int how) {
  StrongPtr<UINode> old = focus.Get();
  // Focusing the same widget again notifies nobody.
  if (old == node) return;
  if (old) old->ClearFocused();
  // Set between the two calls: ClearFocused still sees the old focus, SetFocused already the new
  // one.
  focus = node.get();
  if (node) node->SetFocused(how);
}

StrongPtr<UINode> KeyboardManager::GetFocus() {
  return focus.Get();
}

// The strong reference keeps a widget that leaves the tree while handling the key alive until it returns.
void KeyboardManager::OnKey(ContextWrapper* context) {
  VCHECK(context, "ctx");
  if (StrongPtr<UINode> f = focus.Get()) f->OnKey(context->last_code, context->last_action);
}

void KeyboardManager::OnChar(ContextWrapper* context) {
  VCHECK(context, "ctx");
  if (StrongPtr<UINode> f = focus.Get()) f->OnChar(context->last_char[0]);
}

namespace {

KeyboardManager* BuildKeyboardManager() {
  // The context is null once the window is destroyed; the manager then receives no events.
  return new KeyboardManager(GetContextWrapper());
}

}  // namespace

KeyboardManager* GetKeyboardManager() {
  static GlobalObjectHolder<KeyboardManager> holder(&BuildKeyboardManager);
  return holder.Get();
}

}  // namespace gu
