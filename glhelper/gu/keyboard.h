// The keyboard focus: the one focused widget, which receives the window's keys and typed characters.
#pragma once

#include "glhelper/gu/gu_node.h"
#include "utils/autopointers.h"
#include "utils/listnode.h"

class ContextWrapper;

namespace gu {

class KeyboardManager {
 public:
  // Connects to the context's char and key events, in this order; a null context connects nothing.
  explicit KeyboardManager(ContextWrapper* context);
  virtual ~KeyboardManager();
  KeyboardManager(const KeyboardManager&) = delete;
  KeyboardManager& operator=(const KeyboardManager&) = delete;

  // Tells the old widget it lost the focus, then the new one that it got it; null removes the focus.
  void SetFocus(const StrongPtr<UINode>& node, int how);
  StrongPtr<UINode> GetFocus();

  void OnKey(ContextWrapper* context);
  void OnChar(ContextWrapper* context);

  // Weak, so a destroyed widget simply loses the focus.
  WeakPtr<UINode> focus;
  EventReceiverFunc<KeyboardManager, ContextWrapper*, &KeyboardManager::OnChar> mOnChar;
  EventReceiverFunc<KeyboardManager, ContextWrapper*, &KeyboardManager::OnKey> mOnKey;
};

// The program-wide focus manager, built on first use on the window context.
KeyboardManager* GetKeyboardManager();

}  // namespace gu
