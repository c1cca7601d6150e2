// The world's drawing passes in a real GL context: the depth, 3D and HUD passes, the collision
// grid, the editor's hidden-objects mode and the HUD marker budget per category.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "glhelper/gl/glerror.h"
#include "render/drawer3d.h"
#include "settings/settings.h"
#include "tests/render/drawer_camera.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"
#include "tests/world/draw_fixture.h"
#include "world/world.h"

namespace {

// Counts the passes that reach it.
class Counted : public GameObject {
 public:
  explicit Counted(int c) : category(c) {}
  int GetHUDCategory() override { return category; }
  void Draw3D(ObjectView*) override { ++drawn; }
  void DrawDepth3D(ObjectView*) override { ++depth; }
  void DrawHUD(ObjectView*, bool) override { ++hud; }

  int category;
  int drawn = 0;
  int depth = 0;
  int hud = 0;
};

class WorldDrawing : public worldtest::SceneDrawTest {
 protected:
  void TearDown() override {
    editor_game_mode.Set(0);
    visual_draw_grid.ResetToDefault();
    visual_max_HUD_objects.ResetToDefault();
    devel_draw_debug_info.ResetToDefault();
  }

  // Stored straight under the id, so no script hook runs.
  template <class T>
  T* Add(int32_t id, T* object) {
    object->id = id;
    w.objects->objects[id] = object;
    return object;
  }
  std::vector<Counted*> AddCategory(int category, int count, int32_t* next_id) {
    std::vector<Counted*> added;
    for (int i = 0; i < count; ++i) added.push_back(Add(++*next_id, new Counted(category)));
    return added;
  }
  // Every pass as the game view runs them; false when a GL error was reported on the way (building
  // buffers and programs reports its successes on the same stream).
  bool DrawAll() {
    testsupport::CaptureStreams cap;
    w.DrawDepth3D(&view);
    w.Draw3D(&view);
    w.DrawHUD(&view, false);
    const bool clean = CheckGLError("world passes", false) == GL_NO_ERROR;
    const std::string err = cap.Err();
    EXPECT_EQ(err.find("rror"), std::string::npos) << err;
    EXPECT_EQ(err.find("failed"), std::string::npos) << err;
    return clean;
  }

  World w;
  Drawer3D view;
};

TEST_F(WorldDrawing, PassesDrawTheObjectsAndRecordsWithoutGLErrors) {
  for (int grid : {0, 1}) {
    SCOPED_TRACE(grid);
    visual_draw_grid.Set(grid);
    glClear(GL_COLOR_BUFFER_BIT);
    Add(1, new GameObject())->pos = {1, 1, 0};
    GameObject* other = Add(2, new GameObject());
    other->pos = {-1, -1, 0};
    w.sparks->Add({0, 2, 0}, {0, 0, 0}, {1, 1, 1}, 100);
    w.object_detector.Clear();
    w.object_detector.AddBox(1, {0.9f, 0.9f, -0.1f}, {1.1f, 1.1f, 0.1f});
    w.object_detector.AddBox(2, {0.95f, 0.95f, -0.1f}, {1.05f, 1.05f, 0.1f});
    w.collision_pairs.Clear();
    w.object_detector.Process(&w.collision_pairs);
    w.bullet_detector.Clear();
    w.bullet_detector.AddBox(w.player->id, {-3, -3, -3}, {3, 3, 3});
    EXPECT_TRUE(DrawAll());
    EXPECT_GT(LitPixels(), 0);
  }
}

TEST_F(WorldDrawing, GridShowsTheDetectorsCells) {
  w.object_detector.AddBox(1, {-2, -2, -2}, {2, 2, 2});
  w.DrawDepth3D(&view);
  w.Draw3D(&view);
  EXPECT_EQ(LitPixels(), 0);
  visual_draw_grid.Set(1);
  EXPECT_TRUE(DrawAll());
  EXPECT_GT(LitPixels(), 0);
}

TEST_F(WorldDrawing, HiddenGameSkipsTheObjectsPasses) {
  struct Case {
    int mode;
    int passes;
  } cases[] = {{0, 1}, {1, 1}, {2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    editor_game_mode.Set(c.mode);
    Counted* o = Add(1, new Counted(0));
    EXPECT_TRUE(DrawAll());
    EXPECT_EQ(o->depth, c.passes);
    EXPECT_EQ(o->drawn, c.passes);
    EXPECT_EQ(o->hud, c.passes);
  }
}

TEST_F(WorldDrawing, ImpactMarksOnlyForAHitDirectionFromOutsideTheView) {
  worldtest::PrepareHUD(view, kWidth, kHeight);
  w.player->pos = {0, 0, 0};
  w.player->impacts.push_back({{0, 0, 0}, 100});
  // The mark lies 100 units back along the hit: here straight down the view, so inside it.
  w.player->impacts.push_back({{0, 0, 5}, 100});
  w.DrawHUD(&view, false);
  EXPECT_EQ(LitPixels(), 0);
  // From the left: the blob sits on the left edge.
  w.player->impacts.push_back({{5, 0, 0}, 100});
  w.DrawHUD(&view, false);
  EXPECT_EQ(CheckGLError("impacts", false), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_GT(LitPixels(0, kHeight / 2 - 2, 3, 4), 0);
  EXPECT_EQ(LitPixels(kWidth / 2, 0, kWidth / 2, kHeight), 0);
}

// Small categories show all their objects; the rest of the budget is shared among the larger ones,
// nearest objects first.
TEST_F(WorldDrawing, MarkerBudgetIsSharedAmongTheCategories) {
  struct Case {
    int budget;
    std::array<int, 5> shown;
  } cases[] = {{20, {5, 1, 6, 3, 5}}, {100, {30, 1, 50, 3, 10}}, {0, {0, 0, 0, 0, 0}}};
  const std::array<int, 5> sizes = {30, 1, 50, 3, 10};
  devel_draw_debug_info.Set(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    visual_max_HUD_objects.Set(c.budget);
    w.objects->objects.clear();
    int32_t id = 0;
    std::array<std::vector<Counted*>, 5> made;
    for (int cat = 0; cat < 5; ++cat) {
      made[static_cast<size_t>(cat)] = AddCategory(cat, sizes[static_cast<size_t>(cat)], &id);
      // Later ids nearer the player, so the nearest are the last made.
      for (size_t i = 0; i < made[static_cast<size_t>(cat)].size(); ++i)
        made[static_cast<size_t>(cat)][i]->pos = {0, 0, 1000.0 - static_cast<double>(i)};
    }
    w.DrawHUD(&view, false);
    for (size_t cat = 0; cat < 5; ++cat) {
      const std::vector<Counted*>& objects = made[cat];
      const size_t shown = static_cast<size_t>(c.shown[cat]);
      for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(objects[i]->hud, i >= objects.size() - shown ? 1 : 0)
            << "category " << cat << " object " << i;
    }
  }
}

TEST_F(WorldDrawing, WhichObjectsGetMarkers) {
  struct Case {
    int category;
    bool no_hud;
    int debug_info;
    int shown;
    std::string log;
  } cases[] = {
      {0, false, 0, 1, ""},
      {3, false, 0, 1, ""},
      {4, false, 0, 0, ""},
      {4, false, 1, 1, ""},
      {2, true, 1, 0, ""},
      {-1, false, 1, 0, ""},
      {5, false, 1, 0, "(N:DrawHUD) invalid hud category\n"},
      {-2, false, 1, 0, "(N:DrawHUD) invalid hud category\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    devel_draw_debug_info.Set(c.debug_info);
    Counted* o = Add(1, new Counted(c.category));
    o->no_hud = c.no_hud;
    testsupport::CaptureStreams cap;
    w.DrawHUD(&view, false);
    EXPECT_EQ(luatest::WithoutLineNumbers(cap.Out()), c.log);
    EXPECT_EQ(o->hud, c.shown);
  }
}

TEST_F(WorldDrawing, NullEntryIsLoggedAndSkipped) {
  Counted* o = Add(2, new Counted(0));
  w.objects->objects[1] = nullptr;
  testsupport::CaptureStreams cap;
  w.DrawHUD(&view, false);
  EXPECT_EQ(luatest::WithoutLineNumbers(cap.Out()), "(N:DrawHUD) null object in list\n");
  EXPECT_EQ(o->hud, 1);
}

}  // namespace
