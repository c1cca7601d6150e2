// The click targets of the end-to-end run (tools/e2e_targets.txt) and the check that the interface's own
// hit testing finds a target's widget there, in the run's window of 800 x 600 pixels.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "glhelper/gu/gu_align.h"
#include "glhelper/gu/gu_manager.h"
#include "glhelper/gu/gu_slider.h"
#include "glhelper/gu/gu_text.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"
#include "glhelper/window/inputstate.h"
#include "shell/videomode.h"
#include "tests/ui/clicks.h"

namespace uitest {

struct E2eTarget {
  std::string page, label;
  int x = 0, y = 0;
};

inline std::vector<E2eTarget> ReadE2eTargets() {
  std::ifstream in(std::string(VELTRANE_SOURCE_DIR) + "/tools/e2e_targets.txt");
  std::vector<E2eTarget> targets;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    E2eTarget t;
    std::string x, y;
    std::getline(fields, t.page, '|');
    std::getline(fields, t.label, '|');
    std::getline(fields, x, '|');
    std::getline(fields, y, '|');
    t.x = std::atoi(x.c_str());
    t.y = std::atoi(y.c_str());
    targets.push_back(t);
  }
  return targets;
}

// The label showing the text that the pointer at the point reaches, through the interface's own hit
// testing; null when it reaches none.
inline gu::UINode* LabelAt(gu::UIManager& manager, const std::string& text, int x, int y) {
  MouseState state;
  state.x = x;
  state.y = y;
  manager.root->DispatchMouse(math3::Vec2<double>(x, y), gu::kMouseOver, state, state);
  gu::UINode* found = nullptr;
  gu::UINode* node = manager.root.get();
  do {  // the pre-order walk is cyclic: past the last node comes the root
    if (auto* label = dynamic_cast<gu::TextNode*>(node);
        label && label->text.Get() == text && label->IsHovered())
      found = label;
    node = node->NextPreOrder();
  } while (node && node != manager.root.get());
  manager.root->DispatchMouse(math3::Vec2<double>(-1000, -1000), gu::kMouseOver, state, state);
  return found;
}

// Fails unless the target's label is under its point; then names the point where the label is now.
inline void ExpectTargetInPlace(gu::UIManager& manager, const E2eTarget& t) {
  if (LabelAt(manager, t.label, t.x, t.y)) return;
  // Slow, only to say where the widget is now.
  gu::UINode* label = FindShownLabel(manager, t.label);
  ASSERT_NE(label, nullptr) << t.label;
  math3::Vec2<int> at;
  ASSERT_TRUE(LocateNode(manager, label, &at)) << t.label;
  ADD_FAILURE() << "the line should read: " << t.page << "|" << t.label << "|" << at.x << "|" << at.y;
}

// A slider target names the label of the slider's row and where along the slider's width the run points:
// "Gamma slider" at its middle, "Gamma slider 3/4" three quarters along; the run drags from the one to the
// other. False for a label that names no slider.
inline bool ParseSliderTarget(const std::string& label, std::string* row, double* along) {
  for (const auto& [suffix, fraction] :
       {std::pair<std::string, double>{" slider", 0.5}, {" slider 3/4", 0.75}}) {
    if (label.size() <= suffix.size() || label.compare(label.size() - suffix.size(), suffix.size(), suffix))
      continue;
    *row = label.substr(0, label.size() - suffix.size());
    *along = fraction;
    return true;
  }
  return false;
}

// The first slider after the label showing the row's text (trailing blanks aside) below the node; null
// when there is none.
inline gu::SliderNode* SliderOfRow(gu::UINode* page, const std::string& row) {
  bool seen = false;
  gu::UINode* node = page;
  do {
    if (auto* label = dynamic_cast<gu::TextNode*>(node); label && !seen) {
      const std::string text = label->text.Get();
      seen = text.substr(0, text.find_last_not_of(' ') + 1) == row;
    } else if (auto* slider = dynamic_cast<gu::SliderNode*>(node); slider && seen) {
      return slider;
    }
    node = node->NextPreOrder();
  } while (node && node != page && node != page->NextAfterSubtree());
  return nullptr;
}

// Fails unless the slider target's point lies on the slider of its row, at the fraction of its width the
// label names and halfway up; then names the point it should be.
inline void ExpectSliderTargetInPlace(gu::UIManager& manager, gu::UINode* page, const E2eTarget& t) {
  std::string row;
  double along = 0;
  ASSERT_TRUE(ParseSliderTarget(t.label, &row, &along)) << t.label;
  gu::SliderNode* slider = SliderOfRow(page, row);
  ASSERT_NE(slider, nullptr) << t.label;
  auto* align = dynamic_cast<gu::AlignNode*>(slider->GetParent());
  ASSERT_NE(align, nullptr) << t.label;
  const math3::Vec2<double> low = align->draw_position.Get();
  const int x = static_cast<int>(low.x + slider->drawn_size.x * along);
  const int y = static_cast<int>(low.y + slider->drawn_size.y / 2);
  MouseState state;
  state.x = t.x;
  state.y = t.y;
  manager.root->DispatchMouse(math3::Vec2<double>(t.x, t.y), gu::kMouseOver, state, state);
  const bool reached = slider->IsHovered();
  manager.root->DispatchMouse(math3::Vec2<double>(-1000, -1000), gu::kMouseOver, state, state);
  if (!reached || std::abs(t.x - x) > 1 || std::abs(t.y - y) > 1)
    ADD_FAILURE() << "the line should read: " << t.page << "|" << t.label << "|" << x << "|" << y;
}

// A spin target names the label of the spin's row and the button: "Arena +" lies on the increment button
// of the spin after the label "Arena". False for a label that names no spin button.
inline bool ParseSpinTarget(const std::string& label, std::string* row) {
  const std::string suffix = " +";
  if (label.size() <= suffix.size() || label.compare(label.size() - suffix.size(), suffix.size(), suffix))
    return false;
  *row = label.substr(0, label.size() - suffix.size());
  return true;
}

// Fails unless a click at the spin target's point steps the number its row's spin shows up by one; then
// names the point of the increment button. The number is set back.
inline void ExpectSpinTargetInPlace(gu::UIManager& manager, gu::UINode* page, const E2eTarget& t) {
  std::string row;
  ASSERT_TRUE(ParseSpinTarget(t.label, &row)) << t.label;
  // The spin's number is the first text after the row's label (trailing blanks aside) that shows a whole
  // number, its increment button's label the text after that.
  gu::TextNode* number = nullptr;
  gu::TextNode* increment = nullptr;
  bool seen = false;
  gu::UINode* node = page;
  do {
    if (auto* label = dynamic_cast<gu::TextNode*>(node)) {
      const std::string text = label->text.Get();
      if (!seen) {
        seen = text.substr(0, text.find_last_not_of(' ') + 1) == row;
      } else if (!number && !text.empty() && text.find_first_not_of("-0123456789") == std::string::npos) {
        number = label;
      } else if (number) {
        increment = label;
        break;
      }
    }
    node = node->NextPreOrder();
  } while (node && node != page && node != page->NextAfterSubtree());
  ASSERT_NE(increment, nullptr) << t.label;
  const std::string before = number->text.Get();
  ClickAt(math3::Vec2<int>(t.x, t.y));
  const std::string after = number->text.Get();
  number->text.Set(before);
  RunFrames(1);
  if (std::atoi(after.c_str()) == std::atoi(before.c_str()) + 1) return;
  // The button's box takes the pointer, not its empty label.
  math3::Vec2<int> at;
  gu::UINode* button = increment;
  while (button && !LocateNode(manager, button, &at)) button = button->GetParent();
  ASSERT_NE(button, nullptr) << t.label;
  ADD_FAILURE() << "the line should read: " << t.page << "|" << t.label << "|" << at.x << "|" << at.y;
}

// The window and the desktop at a size while it lives: the fullscreen window of a first start takes the
// desktop's size. By default the end-to-end run's size.
class E2eScreen {
 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
  explicit E2eScreen(int width = kWidth, int height = kHeight) {
    desktop_mode.width = width;
    desktop_mode.height = height;
    Resize(width, height);
  }
  ~E2eScreen() {
    desktop_mode = saved_desktop_;
    Resize(saved_width_, saved_height_);
  }
  E2eScreen(const E2eScreen&) = delete;
  E2eScreen& operator=(const E2eScreen&) = delete;

 private:
  static void Resize(int width, int height) {
    glfwSetWindowSize(glfw27::Window(), width, height);
    glfw27::OnSize(glfw27::Window(), width, height);
  }
  const DesktopMode saved_desktop_ = desktop_mode;
  const int saved_width_ = GetContextWrapper()->width;
  const int saved_height_ = GetContextWrapper()->height;
};

}  // namespace uitest
