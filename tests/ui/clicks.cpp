#include "tests/ui/clicks.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <vector>

#include "glhelper/gu/gu_align.h"
#include "glhelper/gu/gu_node.h"
#include "glhelper/gu/gu_text.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"

namespace uitest {
namespace {

// The coarse probe's spacing: every widget the tests reach is at least this tall and wide. The fine
// probe then measures the widget's extent to a few pixels.
constexpr int kCoarseStep = 12;
constexpr int kFineStep = 2;

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool Empty() const { return x1 < 0; }
  void Add(int x, int y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
};

// Sends the pointer position through the interface's own hit testing, as a mouse move would.
void Probe(gu::UIManager& manager, int x, int y) {
  MouseState state;
  state.x = x;
  state.y = y;
  manager.root->DispatchMouse(math3::Vec2<double>(x, y), gu::kMouseOver, state, state);
}

// The window area in which each node receives the pointer, probed in steps over the area given.
std::vector<Box> Extents(gu::UIManager& manager, const std::vector<gu::UINode*>& nodes, const Box& area,
                         int step) {
  std::vector<Box> boxes(nodes.size());
  for (int y = area.y0; y <= area.y1; y += step) {
    for (int x = area.x0; x <= area.x1; x += step) {
      Probe(manager, x, y);
      for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i]->IsHovered()) boxes[i].Add(x, y);
    }
  }
  // Leave every node unhovered, as the real pointer outside the window would.
  Probe(manager, -1000, -1000);
  return boxes;
}

Box Window() {
  const ContextWrapper* context = GetContextWrapper();
  Box area;
  area.Add(0, 0);
  area.Add(context->width - 1, context->height - 1);
  return area;
}

// Refines a coarse extent to the fine step and gives its centre.
math3::Vec2<int> Centre(gu::UIManager& manager, gu::UINode* node, const Box& coarse) {
  Box area;
  area.Add(std::max(0, coarse.x0 - kCoarseStep), std::max(0, coarse.y0 - kCoarseStep));
  area.Add(coarse.x1 + kCoarseStep, coarse.y1 + kCoarseStep);
  const Box fine = Extents(manager, {node}, area, kFineStep)[0];
  return math3::Vec2<int>((fine.x0 + fine.x1) / 2, (fine.y0 + fine.y1) / 2);
}

// The nearest align around the node knows where the last frame drew its child: probing only there is
// quick. False when that area does not reach the node.
bool LocateInAlign(gu::UIManager& manager, gu::UINode* node, math3::Vec2<int>* centre) {
  gu::AlignNode* align = nullptr;
  for (gu::UINode* up = node; up && !align; up = up->GetParent()) align = dynamic_cast<gu::AlignNode*>(up);
  if (!align) return false;
  const math3::Vec2<double> low = align->draw_position.Get();
  const math3::Vec2<double> high = low + align->child_size;
  const Box window = Window();
  Box area;
  area.Add(std::max(0, static_cast<int>(low.x)), std::max(0, static_cast<int>(low.y)));
  area.Add(std::min(window.x1, static_cast<int>(high.x)), std::min(window.y1, static_cast<int>(high.y)));
  if (area.x1 <= area.x0 || area.y1 <= area.y0) return false;
  const Box fine = Extents(manager, {node}, area, kFineStep)[0];
  if (fine.Empty()) return false;
  *centre = math3::Vec2<int>((fine.x0 + fine.x1) / 2, (fine.y0 + fine.y1) / 2);
  return true;
}

void MoveTo(const math3::Vec2<int>& at) {
  glfw27::OnCursorPos(glfw27::Window(), at.x, at.y);
}

}  // namespace

void RunFrames(int count) {
  for (int i = 0; i < count; ++i) GetContextWrapper()->Step();
}

gu::UINode* FindShownLabel(gu::UIManager& manager, const std::string& text) {
  RunFrames(1);
  std::vector<gu::UINode*> labels;
  gu::UINode* root = manager.root.get();
  gu::UINode* node = root;
  do {  // the pre-order walk is cyclic: past the last node comes the root
    auto* label = dynamic_cast<gu::TextNode*>(node);
    if (label && label->text.Get() == text) labels.push_back(label);
    node = node->NextPreOrder();
  } while (node && node != root);
  math3::Vec2<int> centre;
  for (gu::UINode* label : labels)
    if (LocateInAlign(manager, label, &centre)) return label;
  const std::vector<Box> boxes = Extents(manager, labels, Window(), kCoarseStep);
  for (size_t i = 0; i < labels.size(); ++i)
    if (!boxes[i].Empty()) return labels[i];
  return nullptr;
}

bool LocateNode(gu::UIManager& manager, gu::UINode* node, math3::Vec2<int>* centre) {
  if (LocateInAlign(manager, node, centre)) return true;
  const Box coarse = Extents(manager, {node}, Window(), kCoarseStep)[0];
  if (coarse.Empty()) return false;
  *centre = Centre(manager, node, coarse);
  return true;
}

void ClickAt(const math3::Vec2<int>& at) {
  MoveTo(at);
  RunFrames(1);
  // The window layer's callback hands button changes to the widgets at once.
  glfw27::OnMouseButton(glfw27::Window(), 0, GLFW_PRESS, 0);
  glfw27::OnMouseButton(glfw27::Window(), 0, GLFW_RELEASE, 0);
  RunFrames(1);
}

bool ClickLabel(gu::UIManager& manager, const std::string& text) {
  gu::UINode* label = FindShownLabel(manager, text);
  math3::Vec2<int> centre;
  if (!label || !LocateNode(manager, label, &centre)) return false;
  ClickAt(centre);
  return true;
}

bool ClickNode(gu::UIManager& manager, gu::UINode* node) {
  math3::Vec2<int> at;
  if (!node || !LocateNode(manager, node, &at)) return false;
  ClickAt(at);
  return true;
}

bool DragNode(gu::UIManager& manager, gu::UINode* node, int dx) {
  math3::Vec2<int> at;
  if (!node || !LocateNode(manager, node, &at)) return false;
  MoveTo(at);
  glfw27::OnMouseButton(glfw27::Window(), 0, GLFW_PRESS, 0);
  RunFrames(1);
  MoveTo(math3::Vec2<int>(at.x + dx, at.y));
  RunFrames(1);
  glfw27::OnMouseButton(glfw27::Window(), 0, GLFW_RELEASE, 0);
  RunFrames(1);
  return true;
}

void WheelAt(const math3::Vec2<int>& at, int steps) {
  MoveTo(at);
  RunFrames(1);
  glfw27::OnScroll(glfw27::Window(), 0, steps);
  RunFrames(1);
}

void PressKey(int key) {
  const int glfw3 = glfw27::KeyToGlfw3(key);
  glfw27::OnKey(glfw27::Window(), glfw3, 0, GLFW_PRESS, 0);
  RunFrames(1);
  glfw27::OnKey(glfw27::Window(), glfw3, 0, GLFW_RELEASE, 0);
  RunFrames(1);
}

void Key(int key) {
  const int glfw3 = glfw27::KeyToGlfw3(key);
  glfw27::OnKey(glfw27::Window(), glfw3, 0, GLFW_PRESS, 0);
  glfw27::OnKey(glfw27::Window(), glfw3, 0, GLFW_RELEASE, 0);
}

void HoldKey(int key, bool down) {
  glfw27::OnKey(glfw27::Window(), glfw27::KeyToGlfw3(key), 0, down ? GLFW_PRESS : GLFW_RELEASE, 0);
}

void TypeText(const std::string& text) {
  for (unsigned char c : text) glfw27::OnChar(glfw27::Window(), c);
  RunFrames(1);
}

}  // namespace uitest
