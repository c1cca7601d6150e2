// The widget tree node: sibling rings, ownership by the parent, tree surgery, traversal, hover and focus.
#pragma once

#include <cstdint>

#include "glhelper/gu/gu_drawparams.h"
#include "utils/autopointers.h"
#include "utils/vec.h"

struct MouseState;

namespace gu {

class UIManager;

// The event argument of DispatchMouse and OnMouse.
constexpr int kMouseOver = 0;
// The pointer is not over the node: a container sends it to a child that still holds the hover.
constexpr int kMouseOutside = 1;

// How a node got the keyboard focus (the argument of SetFocused and OnGotFocus).
constexpr int kFocusDirect = 0;
constexpr int kFocusForward = 1;
constexpr int kFocusBackward = 2;

// Counts the notices that a node's size or a layout changed (NotifyParent): a tree laid out at an older
// count may answer the mouse from a layout that is gone.
inline uint64_t layout_revision = 0;

// Common base of the nodes and the controllers; weak pointers to either clear when it goes.
class UIBase : public WeakStrongContainer {};

// Base of the objects that tie widgets to shared values; the interface manager keeps them alive.
class Controller : public UIBase {};

// A node of the widget tree. Its parent holds one reference on it exactly while `parent` is set; the
// sibling and child links are plain pointers.
class UINode : public UIBase {
 public:
  explicit UINode(UIManager* manager);
  // Unlinks the node from its sibling ring and releases its children, so no survivor keeps a link to it.
  ~UINode() override;
  UINode(const UINode&) = delete;
  UINode& operator=(const UINode&) = delete;

  virtual bool AcceptsChildren();
  // Makes the ring of nodes children of this node, in front of before (null: at the end).
  virtual void InsertChildren(UINode* ring, UINode* before);
  virtual void OnChildrenAdding(UINode* ring, UINode* before);
  // Called by a child's Disconnect before the child is unlinked.
  virtual void OnChildRemoved(UINode* child);
  virtual void Disconnect();
  // Hands the children to this node's parent (at the end of its children), then disconnects.
  virtual void ReplaceWithChildren();
  // Makes the children a parentless ring; children that nothing else holds are destroyed.
  virtual void RemoveAllChildren();
  // The stretch weight per axis with which layouts share leftover space.
  virtual math3::Vec2<double> GetPriority() = 0;
  // Measures (draw flag DrawParams::kMeasure) or draws (kDraw); writes params.used_size either way.
  virtual void Draw(DrawParams& params) = 0;
  virtual void OnChildChanged(UINode* child);
  // Asks the parent to make the rectangle (x0, y0)-(x1, y1), in child coordinates, visible. Containers
  // pass it on translated; a leaf does nothing.
  virtual void ShowRect(UINode* child, double x0, double y0, double x1, double y1);
  // A downward notice; containers pass it to their children, a leaf does nothing.
  virtual void BroadcastDown();
  // Entry of a mouse event: hover, focus on a new press or a wheel step, then OnMouse. The event is
  // kMouseOver or kMouseOutside; position is in the node's coordinates.
  virtual bool DispatchMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
                             const MouseState& previous);
  // The node's own mouse handling; true when handled. A node that ignores the mouse leaves it unhandled.
  virtual bool OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
                       const MouseState& previous);
  virtual bool IsHovered();
  // True marks this node and every ancestor; false clears this node only.
  virtual void SetHovered(bool hovered);
  // how: kFocusDirect, kFocusForward or kFocusBackward.
  virtual void SetFocused(int how);
  virtual void ClearFocused();
  virtual void OnGotFocus(int how);
  virtual void OnLostFocus();
  virtual bool TakesFocus();
  virtual bool IsTraversable();
  // Pre-order over the whole tree, cyclic: past the last node comes the root.
  virtual UINode* NextAfterSubtree();
  virtual UINode* NextPreOrder();
  virtual UINode* PrevPreOrder();
  virtual void FocusNext();
  virtual void FocusPrev();
  virtual void OnChar(char c);
  virtual void OnKey(int key, int action);
  virtual void NotifyParent();

  UINode* GetNext() const { return next; }
  UINode* GetPrev() const { return prev; }
  UINode* GetParent() const { return parent; }
  UINode* GetFirstChild() const { return first_child; }
  UIManager* GetManager() const { return manager; }
  bool IsFocused() const { return focused; }

  StrongPtr<RefcountedContainer> GetAttachedData() const { return attached; }
  // The attached object without taking a reference, for walks over many children.
  RefcountedContainer* AttachedObject() const { return attached.get(); }
  void SetAttachedData(const StrongPtr<RefcountedContainer>& data) { attached = data; }

  // Asks the keyboard focus manager to focus this node directly.
  void SetFocus();
  // Moves this node's whole sibling ring under new_parent (null: no parent), in front of before.
  void RebaseAllSiblings(UINode* new_parent, UINode* before);

  void assert_consistency_self() const;
  // Checks every node of this node's ring and, recursively, all their descendants.
  void AssertConsistency() const;

 protected:
  // Cuts the sibling run first..last out of its ring and splices it back in just before or just after
  // the node at, another node of the same ring.
  static void MoveRun(UINode* first, UINode* last, UINode* at, bool after);
  void SetFirstChild(UINode* child) { first_child = child; }

 private:
  // Steps from this node until a traversable node or this one again, and focuses it with how.
  void FocusAlong(UINode* (UINode::*step)(), int how);

  UIManager* manager;
  UINode* prev;
  UINode* next;
  UINode* parent = nullptr;
  UINode* first_child = nullptr;
  StrongPtr<RefcountedContainer> attached;
  bool hovered = false;
  bool focused = false;
};

}  // namespace gu
