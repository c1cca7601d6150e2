// The bots built on the chaser: the chaser's script-visible members and defaults in each.
#include "world/chaser.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/world/world_fixture.h"
#include "world/gameobjectfactory.h"

namespace {

using ChaserTables = worldtest::LuaTableTest;

// The table sets no size, so the sizes compared are defaults.
TEST_F(ChaserTables, BotsInheritTheChasersMembersAndDefaults) {
  struct Case {
    const char* name;
    float size;
  } cases[] = {{"Chewer", 1.0f}, {"Fighter", 0.75f * 0.6f}};
  for (const Case& bot : cases) {
    const char* name = bot.name;
    SCOPED_TRACE(name);
    // Push leaves the table on the Lua stack for NewFromLua; the pop after it keeps the stack
    // level from one case to the next.
    Push(std::string("{type = '") + name + "', max_speed = 9}");
    PGameObject o = GlobGameObjectFactory()->NewFromLua(&m);
    lua_pop(L, 1);
    Chaser* c = dynamic_cast<Chaser*>(o.get());
    // Ends the test on a failed cast, before c is dereferenced below.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetClassName(), name);
    EXPECT_EQ(c->max_speed, 9.0f);
    EXPECT_EQ(c->size, bot.size);
    EXPECT_EQ(c->faction, -1);
  }
}

}  // namespace
