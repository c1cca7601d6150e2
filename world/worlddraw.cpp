// The world's depth, 3D and HUD passes.
#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <vector>

#include "glhelper/gl/glmath.h"
#include "glhelper/gl/shaderprograms.h"
#include "settings/settings.h"
#include "utils/colorramp.h"
#include "utils/log.h"
#include "world/objectview.h"
#include "world/world.h"

namespace {

// Valid categories run from 0 to 4.
constexpr int kHUDCategories = 5;

// The editor's "Hide game" mode: the arena shows without any game object.
bool ObjectsHidden() {
  return editor_game_mode.Get() > 1;
}

}  // namespace

void World::DrawDepth3D(ObjectView* view) {
  if (ObjectsHidden()) return;
  all_lists->DrawDepth3D(view);
}

// The debug lines and the arena are drawn even while objects are hidden; only the object lists
// obey that mode.
void World::Draw3D(ObjectView* view) {
  if (visual_draw_grid.Get() != 0) {
    // Collision debugging: the candidate pairs of the last step and the detectors' cells.
    ProgramObject* program = GetBasicLineShader();
    if (program->IsOk()) {
      glUseProgram(program->id);
      glUniform1f(glGetUniformLocation(program->id, "brightness"),
                  static_cast<float>(view->point_brightness));
      GLColorRGBE(0.02f, 0.04f, 0.1f);
      glBegin(GL_LINES);
      for (int64_t pair : collision_pairs.pairs) {
        const int32_t low = CollisionPairs::LowId(pair);
        // Only the low id is tested, so a pair holding the player as its high id is still drawn.
        if (low == player->id) continue;
        // The pairs date from the last step, so an id may name nothing by now; its end of the line
        // then falls on the origin.
        const math3::Vec3<float> a = ObjectPosition(static_cast<uint32_t>(low));
        const math3::Vec3<float> b = ObjectPosition(static_cast<uint32_t>(CollisionPairs::HighId(pair)));
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(b.x, b.y, b.z);
      }
      glEnd();
      GLColorRGBE(0.1f, 0.2f, 0.5f);
      object_detector.DrawCells(player->id);
      GLColorRGBE(0.01f, 0.004f, 0.001f);
      bullet_detector.DrawCells(player->id);
      glUseProgram(0);
    }
  }
  arena.Draw(view->point_brightness);
  if (!ObjectsHidden()) all_lists->Draw3D(view);
}

void World::DrawHUD(ObjectView* context, bool flag) {
  if (ObjectsHidden()) return;
  player->score_keeper.DrawHUD(context, flag);

  const math3::Color<float> impact_color = BlackbodyColor(30000) * 0.01f;
  for (const Player::Impact& impact : player->impacts) {
    const math3::Vec3<float>& d = impact.direction;
    // A zero direction has no length to divide by when normalizing. Otherwise the blob sits 100
    // units from the player against the direction: (0, 0, 2) puts it at the player's position
    // minus (0, 0, 100).
    if (d.x == 0 && d.y == 0 && d.z == 0) continue;
    context->DrawImpactBlob(impact_color, player->pos - math3::Vec3<double>(d.Normalized()) * 100.0);
  }

  std::array<std::vector<GameObject*>, kHUDCategories> categories;
  const bool debug_info = devel_draw_debug_info.Get() != 0;
  for (const auto& entry : objects->objects) {
    GameObject* object = entry.second.get();
    if (!object) {
      VLOG("null object in list");
      continue;
    }
    if (object->no_hud) continue;
    const int c = object->GetHUDCategory();
    // Category -1 opts out silently, and category 4 needs the debug setting; other values outside
    // the range are logged below.
    if (c == -1 || (c == 4 && !debug_info)) continue;
    if (c < 0 || c >= kHUDCategories) {
      VLOG("invalid hud category");
      continue;
    }
    categories[static_cast<size_t>(c)].push_back(object);
  }

  const math3::Vec3<double> eye = player->pos;
  for (std::vector<GameObject*>& category : categories)
    std::stable_sort(category.begin(), category.end(), [&eye](GameObject* a, GameObject* b) {
      // Squared distances give the same nearest-first order without a square root.
      return math3::Dot(a->pos - eye, a->pos - eye) < math3::Dot(b->pos - eye, b->pos - eye);
    });
  // This moves whole categories, so from here on an index is a rank by size and no longer a
  // category number.
  std::stable_sort(categories.begin(), categories.end(),
                   [](const std::vector<GameObject*>& a, const std::vector<GameObject*>& b) {
                     return a.size() < b.size();
                   });

  // Small categories show all their objects; what they leave is shared among the larger ones.
  int budget = visual_max_HUD_objects.Get();
  // With a budget of 20 and sizes 0, 1, 2, 10 and 30, the limits are 4, 5, 6, 8 and 9, so 0, 1, 2,
  // 8 and 9 objects are drawn, 20 in total. The divisor falls from 5 to 1 and never reaches zero.
  // A budget of zero or less draws none.
  for (int i = 0; i < kHUDCategories; ++i) {
    const std::vector<GameObject*>& category = categories[static_cast<size_t>(i)];
    const int shown = std::min(static_cast<int>(category.size()), budget / (kHUDCategories - i));
    for (int j = 0; j < shown; ++j) category[static_cast<size_t>(j)]->DrawHUD(context, flag);
    budget -= shown;
  }
}
