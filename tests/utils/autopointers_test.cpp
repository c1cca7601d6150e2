/*
 * Checks that strong pointers own an object through a count kept inside it, and that weak pointers
 * to it turn null once the last strong one goes. The test classes raise a counter owned by the
 * test when built and lower it when destroyed, so the tests can see the moment of deletion without
 * touching the dead object. Weak pointers are read through Get, which hands back a strong pointer.
 */
#include "utils/autopointers.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

struct Tracked : WeakStrongContainer {
  explicit Tracked(int* counter) : alive(counter) { ++*alive; }
  ~Tracked() override { --*alive; }
  int* alive;
};

// A counted class whose count lives in its second base.
struct Other {
  virtual ~Other() {}
  int x = 0;
};
// The counted base follows a base with data of its own, so its address normally differs from that
// of the whole object. Counting and deleting must both work across that offset.
struct SecondBase : Other, RefcountedContainer {
  explicit SecondBase(int* counter) : alive(counter) { ++*alive; }
  ~SecondBase() override { --*alive; }
  int* alive;
};

TEST(AutoPointersStrongPtr, ObjectLivesExactlyAsLongAsItsStrongPointers) {
  int alive = 0;
  StrongPtr<Tracked> a(new Tracked(&alive));
  {
    StrongPtr<Tracked> b = a;
    EXPECT_EQ(a->RefCount(), 2);
    a = nullptr;
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

TEST(AutoPointersStrongPtr, SelfAssignmentKeepsObjectAndCount) {
  int alive = 0;
  StrongPtr<Tracked> a(new Tracked(&alive));
  StrongPtr<Tracked>& same = a;
  // The count is 1 here, so releasing the old object before taking the new one would delete the
  // very object being assigned.
  a = same;
  EXPECT_EQ(a->RefCount(), 1);
  a = a.get();
  EXPECT_EQ(a->RefCount(), 1);
  EXPECT_EQ(alive, 1);
}

TEST(AutoPointersStrongPtr, CountInSecondBaseWorks) {
  int alive = 0;
  {
    StrongPtr<SecondBase> a(new SecondBase(&alive));
    StrongPtr<SecondBase> b(a);
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

TEST(AutoPointersStrongPtr, ReleasingNullIsHarmless) {
  StrongPtr<Tracked> a;
  a.Release();
  EXPECT_TRUE(a == nullptr);
}

TEST(AutoPointersStrongPtr, CountChangesFromManyThreadsAreAtomic) {
  int alive = 0;
  StrongPtr<Tracked> a(new Tracked(&alive));
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      // Each pass raises the count and lowers it again, 160000 pairs over the eight threads. One
      // lost update would leave a count other than 1 or delete the object early.
      for (int i = 0; i < 20000; ++i) StrongPtr<Tracked> copy(a.get());
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(a->RefCount(), 1);
  a = nullptr;
  EXPECT_EQ(alive, 0);
}

TEST(WeakPtr, ClearedWhenLastStrongReferenceGoes) {
  int alive = 0;
  StrongPtr<Tracked> s(new Tracked(&alive));
  WeakPtr<Tracked> w1(s), w2(s.get()), w3(w1);
  EXPECT_EQ(w2.Get().get(), s.get());
  s = nullptr;
  EXPECT_EQ(alive, 0);
  for (auto* w : {&w1, &w2, &w3}) EXPECT_TRUE(w->Get() == nullptr);
}

TEST(WeakPtr, DestroyingMiddleOrFirstKeepsTheRestReachable) {
  for (int victim = 0; victim < 3; ++victim) {
    int alive = 0;
    StrongPtr<Tracked> s(new Tracked(&alive));
    std::vector<std::unique_ptr<WeakPtr<Tracked>>> ws;
    for (int i = 0; i < 3; ++i) ws.push_back(std::make_unique<WeakPtr<Tracked>>(s));
    // Removing one weak pointer must not cut the others off from the object, whichever position it
    // held; the survivors still have to be cleared when s goes.
    ws[victim].reset();
    s = nullptr;
    for (auto& w : ws)
      if (w) {
        EXPECT_TRUE(w->Get() == nullptr) << "victim " << victim;
      }
    ws.clear();  // destroying cleared pointers does no harm
  }
}

TEST(WeakPtr, CopyOfClearedPointerIsCleared) {
  int alive = 0;
  WeakPtr<Tracked> w;
  {
    StrongPtr<Tracked> s(new Tracked(&alive));
    // The object dies at the closing brace, so w is already cleared when it is copied below.
    w = s.get();
  }
  WeakPtr<Tracked> copy(w);
  EXPECT_TRUE(copy.Get() == nullptr);
  WeakPtr<Tracked> none(static_cast<Tracked*>(nullptr));
  EXPECT_TRUE(none.Get() == nullptr);
}

TEST(WeakPtr, ReassignmentMovesBetweenObjects) {
  int alive = 0;
  StrongPtr<Tracked> a(new Tracked(&alive)), b(new Tracked(&alive));
  WeakPtr<Tracked> w(a);
  // From here w must no longer depend on the first object, or the release of a on the next line
  // would clear it.
  w = b.get();
  a = nullptr;
  EXPECT_EQ(w.Get().get(), b.get());
  b = nullptr;
  EXPECT_TRUE(w.Get() == nullptr);
}

TEST(WeakPtr, GetKeepsObjectAliveAfterOtherReferencesGo) {
  int alive = 0;
  StrongPtr<Tracked> s(new Tracked(&alive));
  WeakPtr<Tracked> w(s);
  // This adds a second owner, so dropping s leaves the count at 1 instead of deleting the object.
  StrongPtr<Tracked> held = w.Get();
  s = nullptr;
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(w.Get().get(), held.get());
  held = nullptr;
  EXPECT_EQ(alive, 0);
}

}  // namespace
