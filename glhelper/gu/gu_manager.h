// The interface manager: owns one widget tree and the builder's state, draws the tree and feeds it the mouse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "glhelper/config/data.h"
#include "glhelper/config/guievent.h"
#include "glhelper/config/stylemanager.h"
#include "glhelper/gu/gu_node.h"
#include "utils/autopointers.h"
#include "utils/listnode.h"

class ContextWrapper;

namespace gu {

class UIManager {
 public:
  UIManager();
  virtual ~UIManager();
  UIManager(const UIManager&) = delete;
  UIManager& operator=(const UIManager&) = delete;

  // Joins the window's draw-screen, mouse and char events, in this order, after their earlier receivers.
  void Connect(ContextWrapper* context);
  // Draws the tree with the window size offered to the root and no clipping.
  void OnDrawScreen(ContextWrapper* context);
  // Hands the pointer to the tree. A tree whose layout changed since it was drawn (a page switched by the
  // press before, in the same poll of events) is laid out first, so the event meets the widgets where the
  // next frame shows them.
  void OnMouse(ContextWrapper* context);
  // Characters reach widgets through the keyboard focus manager instead.
  void OnChar(ContextWrapper* context);
  void AddController(const StrongPtr<Controller>& controller);

  // The builder's node stack. A node added with an empty stack replaces the root.
  void AddNode(const StrongPtr<UINode>& node);
  // Adds the node and makes it the receiver of the nodes that follow; id is not used.
  void BeginNode(const StrongPtr<UINode>& node, const std::string& id);
  // On an empty stack only complains on the error stream.
  void EndNode();
  // Marks the top of the stack as where popups go.
  void MarkCurrent();
  // Pops the kind word of the innermost open scope; a mismatch stops the program.
  void EndNamed(const std::string& kind);
  // The kind word depth places below the innermost one; empty when there is none.
  std::string TopName(int depth);
  void AssertTopName(const std::string& name, int depth);
  // Moves the receiver to the widget event at the style path, made when missing. Throws ValueError when
  // the path holds a value.
  void ConnectEvent(EventReceiverFuncBase<GUIEvent&>& receiver, const std::string& path);

  // Passes of the align nodes in the current frame.
  uint64_t align_draw_calls = 0;
  uint64_t align_size_calls = 0;
  std::vector<StrongPtr<Controller>> controllers;
  // Nodes begun and not yet ended; the top receives the next node.
  std::vector<StrongPtr<UINode>> stack;
  // Kind words of the open builder scopes.
  std::vector<std::string> debug_s;
  // Position and visible fraction of every open scroll box, two entries per box.
  std::vector<StrongPtr<DataAbstract>> scroll_box_data;
  std::vector<std::string> scroll_box_names;
  StyleManager style;
  StrongPtr<UINode> root;
  // Where popups are attached.
  StrongPtr<UINode> current;
  EventReceiverFunc<UIManager, ContextWrapper*, &UIManager::OnDrawScreen> mOnDrawScreen;
  EventReceiverFunc<UIManager, ContextWrapper*, &UIManager::OnMouse> mOnMouse;
  EventReceiverFunc<UIManager, ContextWrapper*, &UIManager::OnChar> mOnChar;

 private:
  // The root's parameters for a pass over the whole window.
  static DrawParams WindowParams(const ContextWrapper* context, int draw_flag);
  // layout_revision when the tree was last laid out.
  uint64_t laid_out_ = 0;
};

}  // namespace gu
