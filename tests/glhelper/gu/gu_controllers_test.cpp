/*
 * Exercises the controllers through data values alone, with no nodes or window. Slider and spin
 * controllers are built from a manager's style section, so their inputs are stored there first and
 * their outputs are read back from it. The one-way and selector bridges are handed their two
 * values directly. In each case a write to one value runs the controller at once, and the test
 * then reads the value on the other side.
 */
#include "glhelper/gu/gu_controllers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "glhelper/gu/gu_manager.h"
#include "tests/support/capture.h"

namespace {

using DataPtr = StrongPtr<gu::DataAbstract>;
using Color = math3::Color<float>;

// The result is type-erased, so a test reads or writes it through a DataRef of the type it wants.
template <class T>
DataPtr Shared(const T& v) {
  return DataPtr(new gu::DataUncached<T>(v));
}

// A manager inside the section the controller of kind C is built in; made holds the controller.
template <class C>
class InSection : public ::testing::Test {
 protected:
  // Only the pointer is kept, so the name must outlive the fixture; the fixtures below pass string
  // literals.
  explicit InSection(const char* name) : section(name) {}
  // The section stays entered, so the plain names used by Make and by the tests resolve inside it.
  void SetUp() override {
    testsupport::CaptureStreams cap;
    mgr = std::make_unique<gu::UIManager>();
    mgr->style.EnterSection(section);
  }
  void TearDown() override {
    testsupport::CaptureStreams cap;
    // The controller was built from the manager, so it is let go while the manager still exists.
    made = nullptr;
    mgr.reset();
  }
  // Stores the given values under their names, then builds the controller.
  void Make(const std::vector<std::pair<const char*, DataPtr>>& values) {
    for (const auto& v : values) {
      // A null entry leaves its name unset, which is how the tests reach a controller's defaults.
      if (v.second) mgr->style.InsertValue(v.first, v.second);
    }
    made = StrongPtr<C>(new C(*mgr));
  }

  const char* section;
  std::unique_ptr<gu::UIManager> mgr;
  StrongPtr<C> made;
};

// The section "slider", with the given range values when they are set.
class GuControllersBridge : public InSection<gu::SliderValueBridge> {
 protected:
  GuControllersBridge() : InSection("slider") {}
  void Build(const DataPtr& value) { Make({{"value", value}, {"low", low}, {"high", high}}); }
  // The slider position the bridge published for the slider node.
  float Slider() { return gu::DataRef<float>(mgr->style.GetData("value")).Get(); }
  void DragTo(float pos) { made->slider.Set(pos); }

  // Build reads these when called, so a test that wants another range, or none, replaces them
  // beforehand.
  DataPtr low = Shared<float>(10), high = Shared<float>(20);
};

TEST_F(GuControllersBridge, MapsRangeBothWays) {
  DataPtr value = Shared<float>(15);
  Build(value);
  gu::DataRef<float> v(value);
  EXPECT_FLOAT_EQ(Slider(), 0.5f);
  // After construction "value" in the style names the slider position, no longer the setting. The
  // test therefore keeps its own pointer to the setting.
  EXPECT_EQ(mgr->style.GetData("value").get(), made->slider.data.get());

  DragTo(0.25f);
  EXPECT_FLOAT_EQ(v.Get(), 12.5f);
  v.Set(30);
  // Positions are not clamped: (30 - 10) / 10 = 2.
  EXPECT_FLOAT_EQ(Slider(), 2.0f);

  DragTo(0.5f);
  // A change of range keeps the slider where it is and moves the value: 10 + 0.5 * (30 - 10) = 20.
  gu::DataRef<float>(high).Set(30);
  EXPECT_FLOAT_EQ(v.Get(), 20.0f);
  EXPECT_FLOAT_EQ(Slider(), 0.5f);
}

TEST_F(GuControllersBridge, WithoutRangeValueEqualsSlider) {
  low = nullptr;
  high = nullptr;
  DataPtr value = Shared<float>(0.75f);
  Build(value);
  // With no limits the range acts as 0 to 1, so both numbers agree.
  EXPECT_FLOAT_EQ(Slider(), 0.75f);
  DragTo(0.2f);
  EXPECT_FLOAT_EQ(gu::DataRef<float>(value).Get(), 0.2f);
}

TEST_F(GuControllersBridge, IntegerValueKeepsTruncatedResultAndSliderStays) {
  low = Shared<int>(0);
  high = Shared<int>(10);
  DataPtr value = Shared<int>(4);
  Build(value);
  EXPECT_FLOAT_EQ(Slider(), 0.4f);
  DragTo(0.57f);
  // The drag gives 0.57 * 10 = 5.7, stored as 5. Mapping 5 back would pull the slider to 0.5 under
  // the user's hand, so it has to stay at 0.57.
  EXPECT_EQ(gu::DataRef<int>(value).Get(), 5);
  EXPECT_FLOAT_EQ(Slider(), 0.57f);
}

TEST_F(GuControllersBridge, EmptyRangeDoesNotDivideByZero) {
  // Low is 10 already, so the range has no width. The position is then fixed at 0, even for the
  // value 12, and a drag writes 10 + 0.5 * 0 = 10.
  high = Shared<float>(10);
  DataPtr value = Shared<float>(10);
  Build(value);
  EXPECT_EQ(Slider(), 0.0f);
  gu::DataRef<float>(value).Set(12);
  EXPECT_EQ(Slider(), 0.0f);
  DragTo(0.5f);
  EXPECT_EQ(gu::DataRef<float>(value).Get(), 10.0f);
}

TEST_F(GuControllersBridge, WithoutValueSliderStillMoves) {
  Build(nullptr);
  // The missing value counts as 0, giving (0 - 10) / 10 = -1. The drag then lands in a value the
  // bridge holds itself.
  EXPECT_FLOAT_EQ(Slider(), -1.0f);
  DragTo(0.5f);
  EXPECT_FLOAT_EQ(made->value.Get(), 15.0f);
}

// A spin control's controller built in the section "spin_ctrl" from the given style values.
class Spin : public InSection<gu::SpinButtonController> {
 protected:
  Spin() : InSection("spin_ctrl") {}
  void Build(const DataPtr& value, const DataPtr& increment, const DataPtr& multiplier) {
    Make({{"value", value}, {"increment", increment}, {"multiplier", multiplier}});
  }
  // What the buttons built later in the control fire.
  void Click(const std::string& button) { mgr->style.InsertEvent(button + "/on_click")->Fire(); }
};

TEST_F(Spin, StepsAndInverseSteps) {
  // Each row starts from 3; the decrement starts from the incremented value.
  struct Case {
    DataPtr increment, multiplier;
    int after_increment, after_decrement;
  };
  // A step up is (value + increment) * multiplier and a step down is value / multiplier -
  // increment. With 0 and 2, 3 becomes 6 and then 3 again. With 0.5 and 1, 3.5 is stored as 3,
  // then 2.5 as 2. With multiplier 0 the result is 0, and the way down skips the division, leaving
  // 0 - 1 = -1.
  const std::vector<Case> cases = {
      {Shared<int>(1), Shared<int>(1), 4, 3},
      {Shared<int>(0), Shared<int>(2), 6, 3},
      {Shared<std::string>("0.5"), Shared<double>(1), 3, 2},  // an integer value keeps 3 of 3.5
      {nullptr, nullptr, 4, 3},                               // the defaults of 1 survive
      {Shared<int>(1), Shared<int>(0), 0, -1},                // no division by zero
  };
  for (const Case& c : cases) {
    // Each row gets a fresh manager, so no values or click handlers carry over. The framework also
    // runs SetUp and TearDown around the whole test, so both must bear repeated calls.
    SetUp();
    DataPtr value = Shared<int>(3);
    Build(value, c.increment, c.multiplier);
    gu::DataRef<int> v(value);
    Click("increment_button");
    EXPECT_EQ(v.Get(), c.after_increment);
    Click("decrement_button");
    EXPECT_EQ(v.Get(), c.after_decrement);
    TearDown();
  }
}

TEST_F(Spin, ValueBecomesTheTextOfItsField) {
  DataPtr value = Shared<double>(2.5);
  Build(value, nullptr, nullptr);
  // The field gets the same data object, so a step shows in its text without another bridge.
  EXPECT_EQ(mgr->style.GetValueAtPath("spin_ctrl_text/text").get(), value.get());
  Click("increment_button");
  EXPECT_EQ(value->ToString(), "3.5");
}

TEST_F(Spin, WithoutValueButtonsDoNothing) {
  Build(nullptr, nullptr, nullptr);
  EXPECT_FALSE(made->value);
  EXPECT_FALSE(mgr->style.GetValueAtPath("spin_ctrl_text/text"));
  // The test passes if these clicks simply return, as there is no value to step.
  Click("increment_button");
  Click("decrement_button");
}

TEST(OneWayBridge, FollowsSourceAndUndoesForeignWrites) {
  DataPtr in = Shared<int>(0), out = Shared<int>(0);
  StrongPtr<gu::OneWayBridge<int>> bridge(new gu::OneWayBridge<int>(in, out));
  gu::DataRef<int> src(in), dst(out);
  {
    testsupport::CaptureStreams cap;
    src.Set(1);
    EXPECT_EQ(cap.Out(), "out was set to 1\n");
  }
  EXPECT_EQ(dst.Get(), 1);
  {
    testsupport::CaptureStreams cap;
    dst.Set(0);
    // The foreign write goes through first, then the bridge notices it and restores the source's
    // value. Its own write matches the source, so the exchange ends there.
    EXPECT_EQ(cap.Out(), "out was set to 0\nout changed, setting to 1\nout was set to 1\n");
  }
  EXPECT_EQ(dst.Get(), 1);
  {
    testsupport::CaptureStreams cap;
    // The target already holds 1, so the bridge writes nothing and prints nothing.
    src.Set(1);
    EXPECT_EQ(cap.Out(), "");
  }
}

TEST(OneWayBridge, CopiesNothingAtConstruction) {
  DataPtr in = Shared<int>(3), out = Shared<int>(0);
  testsupport::CaptureStreams cap;
  // The constructor only starts listening; the target keeps its 0 until one of the two values is
  // written.
  StrongPtr<gu::OneWayBridge<int>> bridge(new gu::OneWayBridge<int>(in, out));
  EXPECT_EQ(gu::DataRef<int>(out).Get(), 0);
  EXPECT_EQ(cap.Out(), "");
}

TEST(SelectorBridge, PicksChoiceByIndexAndLastWhenOutOfRange) {
  const Color red(1, 0, 0), green(0, 1, 0), blue(0, 0, 1);
  struct Case {
    int index;
    Color expected;
  };
  // With three choices, 7 and -1 both fall outside 0 to 2 and take the last one.
  const Case cases[] = {{0, red}, {1, green}, {2, blue}, {7, blue}, {-1, blue}};
  DataPtr index = Shared<int>(5), target = Shared<Color>(Color());
  StrongPtr<gu::SelectorBridge<Color>> sel(new gu::SelectorBridge<Color>(index, target));
  sel->choices = {Shared<Color>(red), Shared<Color>(green), Shared<Color>(blue)};
  gu::DataRef<int> i(index);
  gu::DataRef<Color> out(target);
  for (const Case& c : cases) {
    i.Set(c.index);
    EXPECT_EQ(out.Get(), c.expected) << c.index;
  }
}

TEST(SelectorBridge, ReadsChoicesOfOtherTypesThroughText) {
  DataPtr index = Shared<int>(0), target = Shared<Color>(Color());
  StrongPtr<gu::SelectorBridge<Color>> sel(new gu::SelectorBridge<Color>(index, target));
  sel->choices = {Shared<std::string>("0.5 0.25 1")};
  // The index is 0 already, yet writing it again still triggers the selection. That matters
  // because the choices are filled in after construction.
  gu::DataRef<int>(index).Set(0);
  EXPECT_EQ(gu::DataRef<Color>(target).Get(), Color(0.5f, 0.25f, 1));
}

TEST(SelectorBridge, WithoutChoicesLeavesTarget) {
  DataPtr index = Shared<int>(0), target = Shared<Color>(Color(1, 1, 1));
  StrongPtr<gu::SelectorBridge<Color>> sel(new gu::SelectorBridge<Color>(index, target));
  // With an empty list there is no last choice to fall back on, so the target keeps its colour.
  gu::DataRef<int>(index).Set(2);
  EXPECT_EQ(gu::DataRef<Color>(target).Get(), Color(1, 1, 1));
}

}  // namespace
