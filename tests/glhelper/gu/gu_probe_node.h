// A leaf widget for the toolkit tests: a fixed minimum size that stretches by its priority, and a log of
// calls.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "glhelper/gu/gu_node.h"
#include "glhelper/window/inputstate.h"

namespace testsupport {

// The sink is borrowed and may be null; otherwise it must outlive the node, whose destructor still
// writes to it. Measuring passes, mouse calls and rectangles go into members instead of the log.
class ProbeNode : public gu::UINode {
 public:
  ProbeNode(std::string label, std::vector<std::string>* sink, math3::Vec2<double> min = {},
            math3::Vec2<double> prio = {}, gu::UIManager* mgr = nullptr)
      : gu::UINode(mgr), name(std::move(label)), log(sink), min_size(min), priority(prio) {}
  ~ProbeNode() override { Log("~" + name); }

  math3::Vec2<double> GetPriority() override { return priority; }
  // Takes its minimum size, or all it is offered along an axis with a priority.
  void Draw(gu::DrawParams& p) override {
    // With minimum 10 and 100 offered, a positive priority gives 100 and zero gives 10; an offer
    // of 0 gives 10 either way. How large the priority is makes no difference.
    p.used_size = {priority.x > 0 ? std::max(min_size.x, p.size.x) : min_size.x,
                   priority.y > 0 ? std::max(min_size.y, p.size.y) : min_size.y};
    // Counts drawing passes too, as it comes before the draw_flag check.
    ++measures;
    if (!p.draw_flag) return;
    drawn.push_back(p);
    Log("draw " + name);
  }
  // Keeps just the latest rectangle and does not pass it further up; empty means none has arrived.
  void ShowRect(gu::UINode*, double x0, double y0, double x1, double y1) override {
    shown = {x0, y0, x1, y1};
  }
  void BroadcastDown() override { Log("broadcast " + name); }
  // The answer is preset through handles_mouse, so a test decides whether routing goes on past
  // this node.
  bool OnMouse(const math3::Vec2<double>& at, int event, const MouseState&, const MouseState&) override {
    mouse.push_back({at, event});
    return handles_mouse;
  }
  bool TakesFocus() override { return takes_focus; }
  void OnGotFocus(int how) override { Log("got " + name + " " + std::to_string(how)); }
  void OnLostFocus() override { Log("lost " + name); }
  void OnKey(int key, int action) override {
    Log("key " + name + " " + std::to_string(key) + " " + std::to_string(action));
  }
  // Written as a number, so 'A' appears as 65 and control characters stay readable.
  void OnChar(char c) override { Log("char " + name + " " + std::to_string(static_cast<int>(c))); }

  struct MouseCall {
    math3::Vec2<double> at;
    int event;
  };

  std::string name;
  std::vector<std::string>* log;
  math3::Vec2<double> min_size;
  math3::Vec2<double> priority;
  bool takes_focus = false;
  bool handles_mouse = false;
  int measures = 0;
  std::vector<gu::DrawParams> drawn;
  std::vector<MouseCall> mouse;
  std::vector<double> shown;

 private:
  void Log(const std::string& text) {
    if (log) log->push_back(text);
  }
};

}  // namespace testsupport
