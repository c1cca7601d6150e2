// A Defaults button puts the values under its prefixes back to their defaults, prefix by prefix, each
// value firing its change event.
#include "shell/defaultssetter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glhelper/config/option.h"

namespace {

// Receivers that log which value changed, in delivery order.
struct ChangeLog {
  // The labels are the log's own: the value behind this one is sound/a, while b and c live under
  // music_visualizer/.
  void OnA(gu::DataRef<int>&) { order.push_back("sound/a"); }
  void OnB(gu::DataRef<double>&) { order.push_back("visualizer/b"); }
  void OnC(gu::DataRef<int>&) { order.push_back("visualizer/c"); }
  std::vector<std::string> order;
  // Each receiver is bound to this very log through `this`, so a ChangeLog has to stay where it
  // was built while it is connected.
  EventReceiverFunc<ChangeLog, gu::DataRef<int>&, &ChangeLog::OnA> a{this};
  EventReceiverFunc<ChangeLog, gu::DataRef<double>&, &ChangeLog::OnB> b{this};
  EventReceiverFunc<ChangeLog, gu::DataRef<int>&, &ChangeLog::OnC> c{this};
};

TEST(DefaultsSetterTest, ResetsThePrefixesInOrderAndLeavesTheRest) {
  gu::StyleManager store;
  // The first argument is the default: 3 here, which Set(30) replaces and the button must bring
  // back.
  Option<int> sound_a(3, "sound/a", store);
  Option<double> visualizer_b(0.5, "music_visualizer/b", store);
  Option<int> visualizer_c(7, "music_visualizer/c", store);
  Option<int> other(1, "display/other", store);
  sound_a.Set(30);
  visualizer_b.Set(5);
  visualizer_c.Set(70);
  other.Set(10);
  // The log connects after the Set calls above, so it holds only changes made from here on.
  ChangeLog log;
  sound_a.change_event.Connect(log.a);
  visualizer_b.change_event.Connect(log.b);
  visualizer_c.change_event.Connect(log.c);

  gu::UIManager manager;
  StrongPtr<DefaultsSetter> setter =
      MakeDefaultsSetter(manager, store, "music_defaults_button/on_click", {"/music_visualizer/", "/sound/"});
  // Building the setter resets nothing; only the button's event does.
  EXPECT_TRUE(log.order.empty());
  // The button's event is found by its name in the manager's style, while the values sit in the
  // separate store.
  manager.style.InsertEvent("music_defaults_button/on_click")->Fire();

  // The order follows the prefix list, not the order of construction: sound_a was made first but
  // comes last, as "/sound/" is the second prefix.
  EXPECT_EQ(log.order, (std::vector<std::string>{"visualizer/b", "visualizer/c", "sound/a"}));
  EXPECT_EQ(sound_a.Get(), 3);
  EXPECT_EQ(visualizer_b.Get(), 0.5);
  EXPECT_EQ(visualizer_c.Get(), 7);
  // display/other lies under neither prefix, so it keeps the 10 it was set to.
  EXPECT_EQ(other.Get(), 10);
}

TEST(DefaultsSetterTest, APrefixWithoutValuesResetsNothing) {
  gu::StyleManager store;
  Option<int> value(3, "game/a", store);
  value.Set(4);
  gu::UIManager manager;
  StrongPtr<DefaultsSetter> setter =
      MakeDefaultsSetter(manager, store, "defaults_button/on_click", {"/visual/"});
  manager.style.InsertEvent("defaults_button/on_click")->Fire();
  // game/a is not under "/visual/", so the setter collects no values and firing the event leaves
  // the 4 alone.
  EXPECT_TRUE(setter->values.empty());
  EXPECT_EQ(value.Get(), 4);
}

}  // namespace
