/*
 * Covers the life of program-wide objects: built on first access, registered with one manager, and
 * torn down together. Accessors keep a holder in a function static, and the holder builds its
 * object when Get is called. Shut-down hides every registered object before it destroys the first,
 * so a destructor that reaches for another global gets an exception, not a dead object. Tests of
 * the real shut-down run in child processes; the others use a local manager or holders of their
 * own.
 */
#include "glhelper/config/globalsmanager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/capture.h"

namespace {

// Shared by all recorders so that the order between them shows; a test clears it before use.
std::vector<std::string> gCalls;

// A holder that only records what the manager does to it.
struct Recorder : IGlobalObjectHolder {
  explicit Recorder(std::string n, bool failDestroy = false) : name(std::move(n)), fail(failDestroy) {}
  void Hide() override { gCalls.push_back("hide " + name); }
  void Destroy() override {
    gCalls.push_back("destroy " + name);
    if (fail) throw GlobalDestroyedError();
  }
  std::string name;
  bool fail;
};

// B throws while being destroyed, yet C must still be destroyed after it and the error logged
// once. Afterwards the manager is dead and refuses to register anything.
TEST(GlobalsManager, HidesAllThenDestroysAllInRegistrationOrder) {
  gCalls.clear();
  Recorder a("A"), b("B", true), c("C");
  GlobalsManager m;
  for (auto* r : {&a, &b, &c}) EXPECT_TRUE(m.Register(r));
  testsupport::CaptureStreams cap;
  m.DestroyAll();
  EXPECT_EQ(gCalls,
            (std::vector<std::string>{"hide A", "hide B", "hide C", "destroy A", "destroy B", "destroy C"}));
  EXPECT_EQ(cap.Err(),
            "GlobalsManager::DestroyAll(), runtume_error 'trying to access global during or after "
            "DestroyAll' when destroying\n"
            "GlobalsManager::DestroyAll() done\n");
  EXPECT_EQ(cap.Out(), "");
  EXPECT_TRUE(m.dead);
  EXPECT_FALSE(m.Register(&a));
}

// Declared ahead because the constructor calls the accessor that builds it. The static holder is
// already complete by then, since building happens inside Get, so the inner call reaches the
// holder's own check and throws.
struct SelfReaching;
SelfReaching* GetSelfReaching();
struct SelfReaching {
  SelfReaching() { GetSelfReaching(); }
};
SelfReaching* GetSelfReaching() {
  static GlobalObjectHolder<SelfReaching> holder;
  return holder.Get();
}

TEST(GlobalObjectHolder, AccessDuringOwnConstructionThrowsRecursiveError) {
  try {
    GetSelfReaching();
    FAIL() << "no exception";
  } catch (const GlobalRecursiveError& e) {
    EXPECT_STREQ(e.what(), "trying to access global during its construction");
  }
}

int gBuildAttempts = 0;
struct FailsOnce {
  FailsOnce() {
    if (++gBuildAttempts == 1) throw std::runtime_error("first build fails");
  }
};

TEST(GlobalObjectHolder, FailedBuildIsForgottenAndRetried) {
  // A holder of each run's own, as an accessor's static is: once built, the manager keeps it.
  auto* holder = new GlobalObjectHolder<FailsOnce>;
  // Reset here so that the first build also fails when the test is repeated in one process.
  gBuildAttempts = 0;
  size_t before = GlobalsManager::Instance()->globals.size();
  EXPECT_THROW(holder->Get(), std::runtime_error);
  // A failed build must leave no entry behind, or shut-down would deal with an object that was
  // never made. Only the successful retry adds one.
  EXPECT_EQ(GlobalsManager::Instance()->globals.size(), before);
  EXPECT_NE(holder->Get(), nullptr);
  EXPECT_EQ(GlobalsManager::Instance()->globals.size(), before + 1);
  EXPECT_EQ(holder->Get(), holder->Get());
}

// A global built with an argument has no default constructor; its factory supplies the argument.
struct WithArgument {
  explicit WithArgument(int v) : value(v) {}
  int value;
};
WithArgument* GetWithArgument() {
  static GlobalObjectHolder<WithArgument> holder([]() { return new WithArgument(42); });
  return holder.Get();
}

TEST(GlobalObjectHolder, FactoryBuildsATypeWithoutDefaultConstructor) {
  EXPECT_EQ(GetWithArgument()->value, 42);
  EXPECT_EQ(GetWithArgument(), GetWithArgument());
}

// Shut-down of the whole process runs once, so these run in child processes that report through
// their exit code.
struct A {};
struct B;
A* GetA() {
  static GlobalObjectHolder<A> holder;
  return holder.Get();
}
struct B {
  // Destructors are noexcept by default; without noexcept(false) the exception from GetA would end
  // the process before the manager could catch it.
  ~B() noexcept(false) { GetA(); }
};
B* GetB() {
  static GlobalObjectHolder<B> holder;
  return holder.Get();
}
struct Adopted {
  int value = 7;
};
Adopted* GetAdopted() {
  // This holder receives a finished object instead of building one on first access.
  static GlobalObjectHolder<Adopted> holder(new Adopted());
  return holder.Get();
}

// The parent sees the child's exit code, so a failed check prints its condition and leaves with 1
// where 0 is expected.
#define CHILD_EXPECT(cond)                              \
  if (!(cond)) {                                        \
    fprintf(stderr, "child check failed: %s\n", #cond); \
    std::exit(1);                                       \
  }

// Runs the program-wide shut-down and returns what it wrote to standard output and error.
std::pair<std::string, std::string> CapturedShutdown() {
  testsupport::CaptureStreams cap;
  DestroyGlobals__();
  std::string out = cap.Out();
  return {out, cap.Err()};
}

// True when the access throws GlobalDestroyedError.
template <class F>
bool ThrowsDestroyed(F access) {
  try {
    access();
  } catch (const GlobalDestroyedError&) {
    return true;
  }
  return false;
}

// A is registered before B. By the time B is destroyed A is hidden, so GetA throws and exactly one
// error line is expected ahead of the closing line. Afterwards the manager is gone and A stays
// unreachable, but the adopted object can still be read.
void ShutdownWithDestructorReachingHiddenGlobal() {
  GetA();
  GetB();
  GetAdopted();
  auto [out, err] = CapturedShutdown();
  CHILD_EXPECT(out == "DestroyGlobals__() done\n");
  CHILD_EXPECT(err ==
               "GlobalsManager::DestroyAll(), runtume_error 'trying to access global during or "
               "after DestroyAll' when destroying\nGlobalsManager::DestroyAll() done\n");
  CHILD_EXPECT(GlobalsManager::Instance() == nullptr);
  CHILD_EXPECT(GetAdopted()->value == 7);
  CHILD_EXPECT(ThrowsDestroyed(GetA));
  std::exit(0);
}

TEST(GlobalsShutdownDeath, DestructorReachingHiddenGlobalIsLoggedAndShutdownCompletes) {
  EXPECT_EXIT(ShutdownWithDestructorReachingHiddenGlobal(), ::testing::ExitedWithCode(0), "");
}

struct Late {
  Late() { std::exit(3); }  // must never be built
};
Late* GetLate() {
  static GlobalObjectHolder<Late> holder;
  return holder.Get();
}

// With nothing built, the error stream must stay empty. The first access to Late after shut-down
// has to throw; were it built, its constructor would end the child with 3 and fail the test.
void ShutdownWithoutGlobals() {
  auto [out, err] = CapturedShutdown();
  CHILD_EXPECT(out == "DestroyGlobals__() done\n");
  CHILD_EXPECT(err == "");
  CHILD_EXPECT(ThrowsDestroyed(GetLate));
  std::exit(0);
}

TEST(GlobalsShutdownDeath, NoManagerAndNoBuildAfterShutdown) {
  EXPECT_EXIT(ShutdownWithoutGlobals(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
