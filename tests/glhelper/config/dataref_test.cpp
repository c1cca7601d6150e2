/*
 * Exercises the handles through which code reads, writes and listens to shared values. Several
 * handles may be bound to one value, and a write through one of them reaches the listeners of
 * each. A handle whose type differs from the stored one converts through text, and the cached kind
 * also remembers the text as typed. The last test follows the global revision counters, which move
 * on their own rules, apart from the events.
 */
#include "glhelper/config/dataref.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "glhelper/config/guievent.h"

namespace {

using gu::DataRef;
using gu::DataUncached;
using DataPtr = StrongPtr<gu::DataAbstract, true>;

// Records, in order, which handle's listeners heard a change.
template <class T>
struct Listener {
  std::string name;
  std::vector<std::string>* log;
  // The receiver r is a member with its own initialiser, so it exists by the time the body
  // connects it.
  Listener(std::string n, std::vector<std::string>* l, DataRef<T>& ref) : name(std::move(n)), log(l) {
    ref.change_event.Connect(r);
  }
  void On(DataRef<T>&) { log->push_back(name); }
  EventReceiverFunc<Listener, DataRef<T>&, &Listener::On> r{this};
};

TEST(DataRef, UnboundReadsZeroValues) {
  EXPECT_EQ(DataRef<int>().Get(), 0);
  EXPECT_EQ(DataRef<std::string>().Get(), "");
  math3::Vec2<double> v = DataRef<math3::Vec2<double>>().Get();
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.y, 0);
  DataRef<int> r;
  EXPECT_FALSE(r.HasDefault());
  // With no value bound there is nothing to reset; the call must simply return.
  r.ResetToDefault();
}

// The first Set on an unbound handle makes the value instead of changing one, so nobody is told.
// The second Set writes the same 5 to an existing value and does send the event.
TEST(DataRef, FirstSetCreatesPrivateValueSilently) {
  std::vector<std::string> log;
  DataRef<int> r;
  Listener<int> l("r", &log, r);
  r.Set(5);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(r.Get(), 5);
  r.Set(5);
  EXPECT_EQ(log, (std::vector<std::string>{"r"}));
}

TEST(DataRef, HandlesHearWritesInBindingOrder) {
  std::vector<std::string> log;
  DataPtr value(new DataUncached<int>(1));
  DataRef<int> a(value), b(value);
  Listener<int> la("a", &log, a), lb("b", &log, b);
  b.Set(3);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(a.Get(), 3);
}

struct CrossCase {
  std::string stored;
  int expected;
};

// Text without a leading number reads as 0. Empty text does too, since a fresh int has no earlier
// value to keep.
TEST(DataRef, ReadsOtherTypesThroughText) {
  const CrossCase cases[] = {{"12abc", 12}, {"words", 0}, {"", 0}};
  for (const auto& c : cases) {
    DataRef<int> r(DataPtr(new DataUncached<std::string>(c.stored)));
    EXPECT_EQ(r.Get(), c.expected) << c.stored;
  }
}

// The stored type decides what survives: 2.9 travels as text into an int, which stops at the point
// and keeps 2, so the float handle reads back 2. One third stored as text is cut to six digits.
TEST(DataRef, WritesOtherTypesThroughText) {
  DataPtr intValue(new DataUncached<int>(7));
  DataRef<float> f(intValue);
  f.Set(2.9f);
  EXPECT_EQ(static_cast<DataUncached<int>*>(intValue.get())->value, 2);
  EXPECT_EQ(f.Get(), 2.f);

  DataRef<std::string> s(intValue);
  s.Set("7");
  EXPECT_EQ(s.Get(), "7");
  s.Set("8");
  EXPECT_EQ(static_cast<DataUncached<int>*>(intValue.get())->value, 8);

  DataPtr textValue(new DataUncached<std::string>(""));
  DataRef<double> d(textValue);
  d.Set(1.0 / 3);
  EXPECT_EQ(static_cast<DataUncached<std::string>*>(textValue.get())->value, "0.333333");
}

// Listeners belong to the handle, not to the value. After the rebind a write to the first value no
// longer reaches "r", while a write to the second does. Binding itself sends nothing, and binding
// to null returns the handle to its unbound state, so the later Set(4) leaves the second value at
// 11.
TEST(DataRef, RebindKeepsListenersAndMovesWrites) {
  std::vector<std::string> log;
  DataPtr first(new DataUncached<int>(1)), second(new DataUncached<int>(2));
  DataRef<int> r(first), other(first);
  Listener<int> l("r", &log, r);
  r.Bind(second);
  EXPECT_TRUE(log.empty());
  other.Set(10);
  EXPECT_TRUE(log.empty());
  DataRef<int> onSecond(second);
  onSecond.Set(11);
  EXPECT_EQ(log, (std::vector<std::string>{"r"}));
  EXPECT_EQ(r.Get(), 11);

  r.Bind(DataPtr());
  EXPECT_EQ(r.Get(), 0);
  r.Set(4);  // private again, silent
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(onSecond.Get(), 11);
}

// CreateData moves only this handle to a new value, so the 6 written next never reaches b.
TEST(DataRef, CreateDataLeavesOthersOnOldValue) {
  DataPtr value(new DataUncached<int>(1));
  DataRef<int> a(value), b(value);
  a.CreateData(5);
  a.Set(6);
  EXPECT_EQ(b.Get(), 1);
}

TEST(DataRef, DestroyingOneHandleKeepsValueForTheOther) {
  std::vector<std::string> log;
  DataPtr value(new DataUncached<int>(1));
  gu::DataAbstract* raw = value.get();
  auto a = std::make_unique<DataRef<int>>(value);
  DataRef<int> b(value);
  // From here only the two handles own the value. Once a is gone, b holds the single remaining
  // reference, which also keeps raw valid for the count below.
  value = nullptr;
  auto la = std::make_unique<Listener<int>>("a", &log, *a);
  Listener<int> lb("b", &log, b);
  a.reset();
  b.Set(2);
  EXPECT_EQ(log, (std::vector<std::string>{"b"}));
  EXPECT_EQ(raw->RefCount(), 1);
}

TEST(DataRef, GetDataNeverNull) {
  DataRef<int> r;
  DataPtr d = r.GetData();
  ASSERT_TRUE(d != nullptr);
  EXPECT_EQ(d->ToString(), "0");
}

// The int keeps only 12 of "12abc", yet the handle that wrote it still returns the full text, so a
// text field does not lose what was typed. A write through another handle makes the cache stale,
// and the next read converts 5 afresh.
TEST(DataRefCached, KeepsTextAsTypedUntilAnotherWrite) {
  DataPtr intValue(new DataUncached<int>(0));
  gu::DataRefCached<std::string> text;
  text.Bind(intValue);
  DataRef<int> other(intValue);
  text.Set("12abc");
  EXPECT_EQ(text.Get(), "12abc");
  EXPECT_EQ(other.Get(), 12);
  other.Set(5);
  EXPECT_EQ(text.Get(), "5");
}

TEST(DataRefCached, BindMakesCacheStaleAndEventCarriesCachedHandle) {
  DataPtr a(new DataUncached<std::string>("first")), b(new DataUncached<std::string>("second"));
  gu::DataRefCached<std::string> text;
  text.Bind(a);
  EXPECT_EQ(text.Get(), "first");
  text.Bind(b);
  EXPECT_EQ(text.Get(), "second");

  // The event must pass the cached handle itself, so the address is compared and not just the
  // text.
  struct Seen {
    gu::DataRefCached<std::string>* got = nullptr;
    void On(gu::DataRefCached<std::string>& h) { got = &h; }
    EventReceiverFunc<Seen, gu::DataRefCached<std::string>&, &Seen::On> r{this};
  } seen;
  text.change_event.Connect(seen.r);
  DataRef<std::string>(b).Set("x");
  EXPECT_EQ(seen.got, &text);
}

TEST(DataRefCached, UnboundSetStaysWrittenHere) {
  gu::DataRefCached<std::string> text;
  text.Set("abc");
  // State 2 is what a Set through this handle leaves. It must hold even when that Set had to
  // create the value.
  EXPECT_EQ(text.cache_state, 2);
  EXPECT_EQ(text.Get(), "abc");
}

struct Handler {
  std::vector<int>* log;
  int id;
  void On(gu::GUIEvent&) { log->push_back(id); }
  EventReceiverFunc<Handler, gu::GUIEvent&, &Handler::On> r{this};
};

TEST(GUIEventSender, HandlersRunInConnectionOrder) {
  StrongPtr<gu::GUIEventSender> sender(new gu::GUIEventSender());
  // Firing with no handler connected must be harmless.
  sender->Fire();
  std::vector<int> log;
  Handler h1{&log, 1}, h2{&log, 2};
  sender->Connect(h1.r);
  sender->Connect(h2.r);
  sender->Fire();
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

}  // namespace

// The counters are global, so the checks compare against their starting values. Set counts only
// when the value differs, while FromString counts even when it writes the same 2. Clearing
// in_scene stops only the scene counter; clearing counted stops the general one as well. Events
// ignore all of this: four calls to Set after the first and two to FromString do not change the
// rule that each write is heard, giving six in total.
TEST(DataRef, OnlyWritesThatChangeACountedValueCountAsRevisions) {
  DataRef<int> a(1);
  DataRef<int> b;
  b.Bind(a.GetData());
  std::vector<std::string> log;
  Listener<int> heard("b", &log, b);
  const uint64_t start = gu::value_revision;
  const uint64_t scene_start = gu::scene_value_revision;
  a.Set(1);
  EXPECT_EQ(gu::value_revision, start) << "the same value";
  EXPECT_EQ(log.size(), 1u) << "but the event is sent";
  a.Set(2);
  EXPECT_EQ(gu::value_revision, start + 1);
  a.GetData()->FromString("2");
  EXPECT_EQ(gu::value_revision, start + 2) << "a write through text always counts";
  EXPECT_EQ(gu::scene_value_revision, scene_start + 2) << "a value is in the scene unless marked";
  a.GetData()->in_scene = false;
  a.Set(5);
  EXPECT_EQ(gu::value_revision, start + 3);
  EXPECT_EQ(gu::scene_value_revision, scene_start + 2) << "a value the scene is not drawn from";
  a.GetData()->counted = false;
  a.Set(3);
  a.GetData()->FromString("4");
  EXPECT_EQ(gu::value_revision, start + 3) << "an uncounted value";
  EXPECT_EQ(log.size(), 6u);
}
