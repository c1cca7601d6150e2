/*
 * Pins down how shared setting values turn into text and back, and when they tell their listeners.
 * The text tests call ToString and FromString directly; the rest write to reference-counted values
 * and count the change events through connected receivers. Reading is lenient: text that holds no
 * number still leaves a defined value, and parts missing from the text keep what they held.
 */
#include "glhelper/config/data.h"

#include <gtest/gtest.h>

#include <locale>

namespace {

using gu::DataUncached;
using gu::DataWithDefault;
using Vec2 = math3::Vec2<double>;
using Color = math3::Color<float>;

// Counts change events of one shared value through a receiver of its own.
struct EventCounter {
  int count = 0;
  void On(StrongPtr<gu::DataAbstract, true>) { ++count; }
  EventReceiverFunc<EventCounter, StrongPtr<gu::DataAbstract, true>, &EventCounter::On> r{this};
};

// Floating-point numbers keep six significant digits, so 1234567 becomes 1.23457e+06. Vectors and
// colors end with a space after the last component.
TEST(DataTextForm, Numbers) {
  EXPECT_EQ(gu::ToString(-12), "-12");
  EXPECT_EQ(gu::ToString(0.25f), "0.25");
  EXPECT_EQ(gu::ToString(1234567.f), "1.23457e+06");
  EXPECT_EQ(gu::ToString(0.1f), "0.1");
  EXPECT_EQ(gu::ToString(30000000.f), "3e+07");
  EXPECT_EQ(gu::ToString(2.5), "2.5");
  EXPECT_EQ(gu::ToString(Vec2(1, 2.5)), "1 2.5 ");
  EXPECT_EQ(gu::ToString(Color(0.5f, 1, 0)), "0.5 1 0 ");
}

TEST(DataTextForm, IgnoresGlobalLocale) {
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The new locale owns the facet. The global locale is shared by the whole process, so the old
  // one is put back before the test ends.
  std::locale old = std::locale::global(std::locale(std::locale::classic(), new Comma));
  EXPECT_EQ(gu::ToString(0.5), "0.5");
  double d = 0;
  gu::FromString(d, "1.5");
  EXPECT_EQ(d, 1.5);
  std::locale::global(old);
}

struct IntCase {
  std::string text;
  int expected;
};

// Empty or blank text keeps the old 99, while text that does not start with a number gives 0.
// "0x10" gives 0 because decimal reading stops at the x. The event is sent once even where the
// value stays the same.
TEST(SharedValue, IntFromTextAlwaysNotifiesOnce) {
  const IntCase cases[] = {{"12abc", 12}, {"abc", 0}, {"", 99}, {"   ", 99}, {" 7", 7}, {"0x10", 0}};
  for (const auto& c : cases) {
    StrongPtr<gu::DataAbstract, true> v(new DataUncached<int>(99));
    EventCounter counter;
    v->change_event.Connect(counter.r);
    v->FromString(c.text);
    EXPECT_EQ(static_cast<DataUncached<int>*>(v.get())->value, c.expected) << "'" << c.text << "'";
    EXPECT_EQ(counter.count, 1);
  }
}

TEST(SharedValue, FloatVectorColorAndTextReads) {
  StrongPtr<DataUncached<float>> f(new DataUncached<float>(0));
  f->FromString("1e3");
  EXPECT_EQ(f->value, 1000.f);
  EXPECT_EQ(f->ToString(), "1000");

  StrongPtr<DataUncached<Color>> c(new DataUncached<Color>(Color(0, 0, 0.75f)));
  // Components are read in order up to the first failure: "1 0.5" leaves blue at 0.75. In "x 1 1"
  // red fails and becomes 0, and green keeps its 0.5 although a number follows.
  c->FromString("1 0.5");
  EXPECT_EQ(c->value.r, 1.f);
  EXPECT_EQ(c->value.g, 0.5f);
  EXPECT_EQ(c->value.b, 0.75f);
  c->FromString("x 1 1");
  EXPECT_EQ(c->value.r, 0.f);
  EXPECT_EQ(c->value.g, 0.5f);

  StrongPtr<DataUncached<Vec2>> v(new DataUncached<Vec2>(Vec2(1, 2)));
  v->FromString("3");
  EXPECT_EQ(v->value.x, 3);
  EXPECT_EQ(v->value.y, 2);

  StrongPtr<DataUncached<std::string>> s(new DataUncached<std::string>(""));
  s->FromString(" a b  ");
  EXPECT_EQ(s->value, " a b  ");
}

// A reset sends an event even though the value already equals its default of 4; without a default
// it does nothing and stays silent.
TEST(SharedValue, ResetToDefault) {
  StrongPtr<DataWithDefault<int>> withDefault(new DataWithDefault<int>(4));
  StrongPtr<DataUncached<int>> plain(new DataUncached<int>(4));
  EventCounter a, b;
  withDefault->change_event.Connect(a.r);
  plain->change_event.Connect(b.r);
  withDefault->ResetToDefault();
  plain->ResetToDefault();
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(b.count, 0);
  EXPECT_TRUE(withDefault->HasDefault());
  EXPECT_FALSE(plain->HasDefault());
  withDefault->FromString("8");
  withDefault->ResetToDefault();
  EXPECT_EQ(withDefault->value, 4);
}

// A receiver that drops the last reference during the send: the value outlives the send.
struct Dropper {
  StrongPtr<gu::DataAbstract, true> held;
  bool aliveDuringSecond = false;
  void First(StrongPtr<gu::DataAbstract, true>) { held = nullptr; }
  void Second(StrongPtr<gu::DataAbstract, true> v) { aliveDuringSecond = v && v->ToString() == "2"; }
  EventReceiverFunc<Dropper, StrongPtr<gu::DataAbstract, true>, &Dropper::First> r1{this};
  EventReceiverFunc<Dropper, StrongPtr<gu::DataAbstract, true>, &Dropper::Second> r2{this};
};

// First clears held, the only reference the test owns, while the send is still under way. Second
// must nevertheless receive a live value that reads "2".
TEST(SharedValue, LastReferenceDroppedDuringSend) {
  Dropper d;
  d.held = new DataUncached<int>(1);
  d.held->change_event.Connect(d.r1);
  d.held->change_event.Connect(d.r2);
  d.held->FromString("2");  // ASan reports any use after the value is gone
  EXPECT_TRUE(d.aliveDuringSecond);
  EXPECT_TRUE(d.held == nullptr);
}

}  // namespace
