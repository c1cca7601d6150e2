// The game objects' container: serial ids, lookup, and the per-step walk with its death hooks.
#include "world/gameobjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripting/lua/corelua.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"

namespace {

// Records the order of updates; may kill itself or a neighbour while updating.
class Probe : public GameObject {
 public:
  explicit Probe(std::vector<int>* log) : log_(log) {}
  // Notes the id before acting, so an object that kills itself still appears in the log for that
  // step. Killing only clears the alive flag; taking the object out is left to the container.
  void Update(World*, double) override {
    log_->push_back(id);
    if (kill_self) alive = false;
    if (victim) victim->alive = false;
  }
  bool kill_self = false;
  // A plain pointer that holds no reference, so the test has to keep the victim alive for as long
  // as this probe is updated.
  GameObject* victim = nullptr;

 private:
  std::vector<int>* log_;
};

// Runs the container against the program's core Lua state, where the hooks are global functions.
// The Lua table `calls` records the hooks and the vector `updates` records the probes' steps, so
// the two can be checked separately.
class GameObjectsTest : public luatest::LuaTest {
 protected:
  GameObjectsTest() : L(GetCoreLua()->State()) {
    // Every hook call is appended to `calls`; the death hook revives the ids listed in `revive`.
    EXPECT_TRUE(luatest::RunLua(L, R"(
      calls = {}
      revive = {}
      function on_object_created(id) table.insert(calls, 'created ' .. id) end
      function on_object_death(id)
        table.insert(calls, 'death ' .. id)
        if revive[id] then revive[id] = nil; revive_hook(id) end
      end
      function on_object_erased(id) table.insert(calls, 'erased ' .. id) end
    )"));
    RegisterFind();
  }
  // The hooks and find are globals of a state shared with other tests. find carries the address of
  // this fixture's list, so it has to be removed before the list is destroyed.
  ~GameObjectsTest() override {
    luatest::RunLua(L, "on_object_created = nil; on_object_death = nil; on_object_erased = nil; find = nil");
  }

  std::string Calls() { return luatest::Eval(L, "table.concat(calls, ', ')"); }

  // The global find(id): whether the container under test holds an object carrying that id.
  void RegisterFind() {
    lua_pushlightuserdata(L, &list);
    lua_pushcclosure(
        L,
        [](lua_State* Ls) -> int {
          auto* objects = static_cast<GameObjects*>(lua_touserdata(Ls, lua_upvalueindex(1)));
          const auto id = static_cast<int32_t>(lua_tointeger(Ls, 1));
          PGameObject o = objects->Find(id);
          lua_pushboolean(Ls, o && o->id == id);
          return 1;
        },
        1);
    lua_setglobal(L, "find");
  }

  // The returned reference keeps the probe alive even after the list erases it. A test that wants
  // the list to hold the last one must set its own to null.
  PGameObject AddProbe() {
    PGameObject p = new Probe(&updates);
    list.Add(p);
    return p;
  }

  lua_State* L;
  GameObjects list;
  std::vector<int> updates;
};

TEST_F(GameObjectsTest, AddGivesSerialIdsStoresThemAndTellsTheScript) {
  PGameObject a = new GameObject(), b = new GameObject();
  EXPECT_EQ(list.Add(a), 1);
  EXPECT_EQ(list.Add(b), 2);
  EXPECT_EQ(a->id, 1);
  EXPECT_EQ(b->id, 2);
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.Find(1), a);
  EXPECT_EQ(list.Find(2), b);
  EXPECT_EQ(list.Find(3), nullptr);
  // Shares its low 24 bits with id 1 but has another top byte, so the lookup must compare the
  // whole id.
  EXPECT_EQ(list.Find(0x01000001), nullptr);
  EXPECT_EQ(Calls(), "created 1, created 2");

  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.Find(1), nullptr);
  // Clear also restarts the numbering; otherwise this object would get 3.
  EXPECT_EQ(list.Add(new GameObject()), 1);
}

TEST_F(GameObjectsTest, ObjectIsStoredBeforeTheCreationHookRuns) {
  ASSERT_TRUE(luatest::RunLua(L, "function on_object_created(id) found = find(id) end"));
  list.Add(new GameObject());
  EXPECT_EQ(luatest::Eval(L, "found"), "true");
}

// The ids already in the map, the serial given last, and the one that must come next. With 5 given
// last and 6, 7 and 9 taken, the search passes 6 and 7 and stops at 8.
struct NextIdCase {
  const char* name;
  std::vector<int32_t> taken;
  int32_t last_id;
  int32_t expected;
};

class NextId : public ::testing::TestWithParam<NextIdCase> {};

TEST_P(NextId, FirstFreeSerialAfterTheLast) {
  GameObjects list;
  // The search looks only at the keys, so null objects are enough to mark ids as taken.
  for (int32_t id : GetParam().taken) list.objects[id] = nullptr;
  list.last_id = GetParam().last_id;
  ASSERT_TRUE(list.NextID());
  EXPECT_EQ(list.last_id, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(GameObjects, NextId,
                         ::testing::Values(NextIdCase{"Empty", {}, 0, 1},
                                           // An erased id is not reused while later serials are free.
                                           NextIdCase{"HoleIsNotReused", {1, 2, 4, 5}, 5, 6},
                                           NextIdCase{"SkipsTaken", {6, 7, 9}, 5, 8},
                                           NextIdCase{"WrapsToZero", {}, 0xFFFFFF, 0},
                                           NextIdCase{"WrapsPastTakenZero", {0}, 0xFFFFFF, 1},
                                           NextIdCase{"WrapsPastTakenRun", {0xFFFFFF, 0, 1, 2}, 0xFFFFFE, 3}),
                         luatest::CaseName());

// After the last serial, 0x01FFFFFF, counting on would give 0x02000000 and change the top byte.
// Only the low 24 bits wrap, which leads back to 0x01000000.
TEST(NextIdBase, StaysWithinTheContainersTopByte) {
  GameObjects list;
  list.id_base = 0x01000000;
  list.last_id = 0x01FFFFFF;
  ASSERT_TRUE(list.NextID());
  EXPECT_EQ(list.last_id, 0x01000000);
}

// Stands for a map that holds the given number of objects.
class CountedObjects : public GameObjects {
 public:
  // The check for a full map asks Count, so a test can claim 16777216 objects while `objects`
  // holds just one.
  size_t Count() const override { return count; }
  size_t count = 0;
};

TEST_F(GameObjectsTest, FullMapRefusesTheObjectInsteadOfReplacingOne) {
  CountedObjects full;
  PGameObject living = new GameObject();
  full.objects[1] = living;
  living->id = 1;
  // The next serial in line would be 1, the id of the living object, so adding without the check
  // could replace it.
  full.last_id = 0;
  full.count = 0x1000000;  // every serial taken
  PGameObject extra = new GameObject();
  testsupport::CaptureStreams cap;
  EXPECT_EQ(full.Add(extra), -1);
  EXPECT_EQ(luatest::WithoutLineNumbers(cap.Out()),
            "(N:NextID) Too many objects! IDs will no longer be unique. Some objects will disappear.\n");
  EXPECT_EQ(extra->id, -1);
  EXPECT_EQ(full.Find(1), living);
  EXPECT_EQ(full.objects.size(), 1u);
  EXPECT_EQ(Calls(), "");

  // One below the limit the search runs again: 1 is taken, so the refused object now gets 2.
  full.count = 0xFFFFFF;  // one serial left
  EXPECT_EQ(full.Add(extra), 2);
  EXPECT_EQ(full.Find(2), extra);
}

// Covers three ways to die: before the pass, during the object's own update, and by an earlier
// neighbour. Objects 2 and 4 are dead when the walk gets to them, so they are reported and erased
// without an update. Object 3 dies after its turn and stays counted until the next pass.
TEST_F(GameObjectsTest, UpdateWalksInIdOrderAndErasesTheDead) {
  PGameObject a = AddProbe(), b = AddProbe(), c = AddProbe(), d = AddProbe();
  luatest::RunLua(L, "calls = {}");
  b->alive = false;
  static_cast<Probe*>(c.get())->kill_self = true;  // reported in the next pass
  // The local d must keep its reference, because a writes to its victim again in the second pass,
  // after the list has erased it.
  static_cast<Probe*>(a.get())->victim = d.get();  // killed before the walk reaches it
  b = nullptr;

  list.Update(nullptr, 0.01);
  EXPECT_EQ(updates, (std::vector<int>{1, 3}));
  EXPECT_EQ(Calls(), "death 2, erased 2, death 4, erased 4");
  EXPECT_EQ(list.Find(2), nullptr);
  EXPECT_EQ(list.Find(4), nullptr);
  EXPECT_EQ(list.Count(), 2u);

  updates.clear();
  luatest::RunLua(L, "calls = {}");
  list.Update(nullptr, 0.01);
  EXPECT_EQ(updates, (std::vector<int>{1}));
  EXPECT_EQ(Calls(), "death 3, erased 3");
}

TEST_F(GameObjectsTest, ErasedObjectIsGoneWhenTheErasedHookRuns) {
  PGameObject a = AddProbe();
  a->alive = false;
  // Leaves the list with the last reference, so the object is really destroyed by the time the
  // hook asks for it.
  a = nullptr;
  ASSERT_TRUE(luatest::RunLua(L, "function on_object_erased(id) found = find(id) end"));
  list.Update(nullptr, 0.01);
  EXPECT_EQ(luatest::Eval(L, "found"), "false");
  EXPECT_EQ(list.Count(), 0u);
}

// The alive flag is read again after the death hook. If the hook has set it, the object is neither
// erased nor reported as erased, and it gets its update in the same pass.
TEST_F(GameObjectsTest, DeathHookThatRevivesKeepsAndUpdatesTheObject) {
  PGameObject a = AddProbe();
  lua_pushlightuserdata(L, a.get());
  lua_pushcclosure(
      L,
      [](lua_State* Ls) -> int {
        static_cast<GameObject*>(lua_touserdata(Ls, lua_upvalueindex(1)))->alive = true;
        return 0;
      },
      1);
  lua_setglobal(L, "revive_hook");
  // The death hook clears the entry as it uses it, so one entry revives the object once and the
  // second death is final.
  luatest::RunLua(L, "calls = {}; revive[1] = true");
  a->alive = false;
  list.Update(nullptr, 0.01);
  EXPECT_EQ(Calls(), "death 1");
  EXPECT_EQ(updates, (std::vector<int>{1}));
  EXPECT_EQ(list.Find(1), a);

  // Reported again the next time it dies.
  a->alive = false;
  list.Update(nullptr, 0.01);
  EXPECT_EQ(Calls(), "death 1, death 1, erased 1");
  EXPECT_EQ(list.Find(1), nullptr);
}

}  // namespace
