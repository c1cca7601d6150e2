// A binding cell shares the option's value: the widget's value at the path is the setting.
#include "ui/bindingcells.h"

#include <gtest/gtest.h>

namespace {

TEST(BindingCellsTest, TheCellAndTheOptionShareOneValue) {
  gu::StyleManager store, style;
  Option<gu::KeyBinding> key(gu::KeyBinding('A', 1), "input/keys/turn_left", store);
  Option<gu::CtrlBinding> ctrl(gu::CtrlBinding("Button 2"), "input/controller/turn_left", store);
  BindKeyBindingCtrl(style, "turn_left_key/value", key);
  BindCtrlBindingCtrl(style, "turn_left_ctrl/value", ctrl);
  EXPECT_EQ(style.GetValueAtPath("turn_left_key/value").get(), key.data.get());
  EXPECT_EQ(style.GetValueAtPath("turn_left_ctrl/value").get(), ctrl.data.get());

  // An edit in the widget is the setting.
  style.GetValueAtPath("turn_left_ctrl/value")->FromString("Axis 1");
  EXPECT_EQ(ctrl.Get().ToString(), "Axis 1");
  EXPECT_EQ(store.GetValueAtPath("input/controller/turn_left")->ToString(), "Axis 1");
}

TEST(BindingCellsTest, AnOptionWithoutAValueGetsAnEmptyBindingSilently) {
  gu::StyleManager store, style;
  Option<gu::KeyBinding> key(gu::KeyBinding('A', 1), "", store);
  key.Bind(StrongPtr<gu::DataAbstract, true>());
  int changes = 0;
  struct Counter {
    void On(gu::DataRef<gu::KeyBinding>&) { ++*count; }
    int* count;
    EventReceiverFunc<Counter, gu::DataRef<gu::KeyBinding>&, &Counter::On> r{this};
  } counter{&changes};
  key.change_event.Connect(counter.r);
  BindKeyBindingCtrl(style, "k/value", key);
  ASSERT_NE(key.data, nullptr);
  EXPECT_EQ(key.Get().GetKey(), 0);
  EXPECT_EQ(changes, 0);
  // The option hears edits made through the widget's value.
  style.GetValueAtPath("k/value")->FromString("B");
  EXPECT_EQ(key.Get().GetKey(), 'B');
  EXPECT_EQ(changes, 1);
}

}  // namespace
