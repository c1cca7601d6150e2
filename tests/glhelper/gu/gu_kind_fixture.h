// A fixture for the toolkit's node kinds: a fresh interface manager with a style text, shared values to
// bind, and the draw parameters and mouse states the tests hand to nodes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "glhelper/gu/gu_manager.h"
#include "glhelper/window/inputstate.h"
#include "tests/support/capture.h"

namespace testsupport {

// Base is the test fixture to build on: plain, or one with a GL context.
template <class Base = ::testing::Test>
class KindFixture : public Base {
 protected:
  using V = math3::Vec2<double>;

  void TearDown() override {
    CaptureStreams cap;
    mgr.reset();
    Base::TearDown();
  }

  // Replaces the manager by a fresh one whose style holds the text at the base level.
  gu::UIManager& NewManager(const std::string& style = "") {
    CaptureStreams cap;
    mgr = std::make_unique<gu::UIManager>();
    std::istringstream in(style);
    mgr->style.Load(in);
    return *mgr;
  }

  // A new shared value, stored at the style path when one is given.
  template <class T>
  StrongPtr<gu::DataUncached<T>> Shared(const T& value, const std::string& path = "") {
    StrongPtr<gu::DataUncached<T>> d(new gu::DataUncached<T>(value));
    if (!path.empty()) mgr->style.InsertValue(path, StrongPtr<gu::DataAbstract, true>(d));
    return d;
  }

  // Writes a shared value the way a bound handle does: the value, then one change event.
  template <class T>
  static void Write(const StrongPtr<gu::DataUncached<T>>& d, const T& value) {
    d->value = value;
    d->NotifyChanged();
  }

  // Parameters with the offered size and no clipping.
  static gu::DrawParams Offer(V size, int draw_flag = 0) {
    gu::DrawParams p;
    p.size = size;
    p.clip_low = {-1e20, -1e20};
    p.clip_high = {1e20, 1e20};
    p.draw_flag = draw_flag;
    return p;
  }

  // The used size a node reports in a measuring pass, starting from (0, 0).
  static V Measure(gu::UINode& node, V size) {
    gu::DrawParams p = Offer(size);
    node.Draw(p);
    return p.used_size;
  }

  static MouseState Mouse(int buttons, int wheel = 0) {
    MouseState m;
    m.buttons = buttons;
    m.wheel = wheel;
    return m;
  }

  std::unique_ptr<gu::UIManager> mgr;
};

using KindTest = KindFixture<>;

}  // namespace testsupport
