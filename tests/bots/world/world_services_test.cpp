// The world's services that make bots: the class drawn by difficulty, the classes found by name and
// the place of a spawned bot.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "settings/settings.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/world/services_fixture.h"
#include "world/chaser.h"
#include "world/gameobjectfactory.h"
#include "world/world.h"
#include "world/worldholder.h"
#include "world/worldrandom.h"

namespace {

using worldtest::ServicesTest;
using worldtest::Uniform;

// --- SpawnBot

// What a fighter draws after the Chaser part's health: its speed factor and its shape seed.
void FighterDraws(MT19937& generator) {
  generator();
  UniformIndex(generator, 100 * static_cast<uint32_t>(GetWorld()->shape_maker.seeds.size()));
}

// Places every bot at one known point, so that the draws of the class choice stand alone.
class FixedPositionWorld : public World {
 public:
  math3::Vec3<float> RandomPosition() override { return {7, 8, 9}; }
};

// The shared fixture under this file's name.
using WorldServicesTest = ServicesTest;

TEST_F(WorldServicesTest, BotsByDifficulty) {
  FixedPositionWorld fixed;
  struct Case {
    int difficulty;
    int draws;  // of the class choice
  } cases[] = {{0, 0}, {-1, 0}, {1, 1}, {3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.difficulty);
    game_difficulty.Set(c.difficulty);
    fixed.objects->Clear();
    std::map<std::string, int> kinds;
    for (uint32_t seed = 1; seed <= 100; ++seed) {
      FirstRandomGenerator().seed(seed);
      MT19937 expected(seed);
      const bool chewer = c.draws && Uniform(expected()) < 0.5;
      expected();  // the bot's health, drawn by the Chaser part
      if (chewer) {
        expected();  // the chewer's time offset
      } else {
        FighterDraws(expected);
      }
      fixed.SpawnBot();
      EXPECT_TRUE(FirstRandomGenerator() == expected);
      const PGameObject bot = fixed.objects->Find(fixed.objects->last_id);
      ASSERT_TRUE(bot);
      EXPECT_EQ(bot->GetClassName(), chewer ? "Chewer" : "Fighter");
      EXPECT_EQ(bot->pos, math3::Vec3<double>(7, 8, 9));
      EXPECT_EQ(bot->old_pos, math3::Vec3<double>(7, 8, 9));
      ++kinds[bot->GetClassName()];
    }
    if (c.draws) {
      EXPECT_GT(kinds["Chewer"], 30);
      EXPECT_GT(kinds["Fighter"], 30);
    } else {
      EXPECT_EQ(kinds["Fighter"], 100);
    }
  }
  EXPECT_EQ(luatest::Eval(L, "#created"), "400");
}

TEST_F(WorldServicesTest, BotsAreChasersAndFoundByTheirNames) {
  for (const char* name : {"Chewer", "Fighter"}) {
    PGameObject bot = GlobGameObjectFactory()->New(name);
    ASSERT_TRUE(bot) << name;
    EXPECT_EQ(bot->GetClassName(), name);
    EXPECT_NE(dynamic_cast<Chaser*>(bot.get()), nullptr);
    EXPECT_EQ(GlobGameObjectFactory()->GetTypeName(bot->GetTypeID()), name);
  }
}

TEST_F(WorldServicesTest, SpawnBotPlacesTheBotAtARandomPosition) {
  game_difficulty.Set(0);
  FirstRandomGenerator().seed(9);
  FirstRandomGenerator()();  // the bot's health, drawn by the Chaser part
  FighterDraws(FirstRandomGenerator());
  const math3::Vec3<float> expected = w.RandomPosition();
  FirstRandomGenerator().seed(9);
  w.SpawnBot();
  ASSERT_EQ(w.objects->objects.size(), 1u);
  EXPECT_EQ(w.objects->objects.begin()->second->pos, math3::Vec3<double>(expected));
  EXPECT_EQ(Created(), Ids());
}

}  // namespace
