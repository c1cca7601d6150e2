/*
 * World::LoadLevel switches the world to a new level: it reseeds the random generators, reads the
 * level file, moves the craft to the start pose, sets up the arena and runs the level's script,
 * then a music visualizer. The helpers before it do the matrix work that keeps the old arena in
 * the same place as seen from the craft. The order matters, since the view is carried over with
 * the old arena's offset and scale before the level's own replace them.
 */
#include <cmath>
#include <string>

#include "glhelper/config/stylemanager.h"
#include "scripting/lua/corelua.h"
#include "scripting/lua/scripthooks.h"
#include "settings/settings.h"
#include "utils/log.h"
#include "utils/matrix.h"
#include "utils/mt19937.h"
#include "world/leaderboards.h"
#include "world/levelfile.h"
#include "world/levellists.h"
#include "world/replayrecorder.h"
#include "world/world.h"

namespace {

// One fixed step in seconds, as the first on_game_frame of a level sees it.
constexpr double kFirstFrameDt = 0.014285;

using Matrix4 = float[16];

// Column-major 4x4 products and poses, as GL takes them.
void MultiplyMatrix4(Matrix4& out, const Matrix4& a, const Matrix4& b) {
  // Built in a local array, so out may be the same array as a or b.
  Matrix4 r;
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      // The first index runs along a row of a, the second down a column of b, so the product
      // applies b first and then a.
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[col * 4 + k];
      r[col * 4 + row] = sum;
    }
  for (int i = 0; i < 16; ++i) out[i] = r[i];
}

// The rotation of the orientation, then the position.
void PoseMatrix(Matrix4& out, const math3::Quaternion<double>& q, const math3::Vec3<double>& p) {
  // Narrowed to float before the matrix is formed, since the result goes into a float matrix
  // anyway.
  const math3::Quaternion<float> qf(static_cast<float>(q.w), static_cast<float>(q.x), static_cast<float>(q.y),
                                    static_cast<float>(q.z));
  const math3::Matrix3<float> r = math3::QuaternionToMatrix3(qf);
  for (int col = 0; col < 3; ++col) {
    for (int row = 0; row < 3; ++row) out[col * 4 + row] = r(row, col);
    out[col * 4 + 3] = 0;
  }
  out[12] = static_cast<float>(p.x);
  out[13] = static_cast<float>(p.y);
  out[14] = static_cast<float>(p.z);
  out[15] = 1;
}

// Keeps the old arena where it was relative to the craft while the craft moves to the start pose, and
// turns the craft's velocity with it.
void CarryViewToStartPose(World& world, const LevelFile& level) {
  FlightView& view = world.player->flight_view;
  Matrix4 old_pose, start_pose, inverse, moved;
  PoseMatrix(old_pose, view.current.orientation, view.current.position);
  PoseMatrix(start_pose, level.start_orientation, level.start_position);
  InvertMatrix4(inverse, old_pose);
  // Undoes the old pose, then applies the start pose. With both unrotated, the old one at (1, 0,
  // 0) and the start at (5, 0, 0), moved is a shift by 4, and an arena point 3 units from the
  // craft stays 3 units from it.
  MultiplyMatrix4(moved, start_pose, inverse);

  const float s = static_cast<float>(world.arena.scale);
  const Matrix4 placement = {s,
                             0,
                             0,
                             0,
                             0,
                             s,
                             0,
                             0,
                             0,
                             0,
                             s,
                             0,
                             static_cast<float>(world.arena.offset.x),
                             static_cast<float>(world.arena.offset.y),
                             static_cast<float>(world.arena.offset.z),
                             1};
  MultiplyMatrix4(world.arena.rest_matrix, moved, placement);

  // The pose may change only now, because old_pose was taken from it above.
  view.SetPose(level.start_orientation, level.start_position);
  const math3::Vec3<double>& p = level.start_position;
  world.player->pos = math3::Vec3<double>(math3::Vec3<float>(p));
  // Equal positions keep the jump to the start pose from looking like motion within a step.
  world.player->old_pos = world.player->pos;

  const math3::Vec3<float> v(view.velocity);
  // Only the 3x3 part of moved is applied: a velocity turns with the pose but must not take on its
  // translation.
  view.velocity = math3::Vec3<double>(moved[0] * v.x + moved[4] * v.y + moved[8] * v.z,
                                      moved[1] * v.x + moved[5] * v.y + moved[9] * v.z,
                                      moved[2] * v.x + moved[6] * v.y + moved[10] * v.z);
}

// The visualizer list wraps both ways like the level list; an empty list runs nothing.
void RunMusicVisualizer(LuaMachine& lua) {
  MusicVisualizers* visualizers = GlobMusicVisualizers();
  const int count = static_cast<int>(visualizers->names.size());
  if (count == 0) {
    utils::ErrLine("no music visualizers found");
    return;
  }
  // The remainder keeps the sign of the setting, so a negative one needs count added: with 5
  // visualizers, 7 gives 2, and -1 stays -1 and becomes 4.
  int index = game_music_visualizer.Get() % count;
  if (index < 0) index += count;
  lua.DoFile(visualizers->PathAt(index));
}

}  // namespace

void World::LoadLevel(gu::StyleManager& style, float budget) {
  GlobReplayRecorder()->MarkSettingsChanged();
  Reset();
  // Level set-up draws repeat in replays too; the counter moves on only in a step.
  FirstRandomGenerator().seed(static_cast<uint32_t>(frame_counter));
  // The offset of 100 gives the two generators different seeds, so they do not draw the same
  // sequence.
  SecondRandomGenerator().seed(static_cast<uint32_t>(frame_counter) + 100u);
  VLOG("World::LoadLevel");

  const LevelFile level = ReadLevelFile(style, arena.params);
  CarryViewToStartPose(*this, level);
  if (level.has_transform) {
    arena.offset = level.offset;
    arena.scale = level.scale;
    // Must change together with scale, since the player's track test multiplies by it instead of
    // dividing; a scale of 0 has no usable inverse.
    arena.inv_scale = 1.0 / level.scale;
    arena.StartAsyncUpdate(budget);
    // With override_dt above 0 the update is waited for here, so the script starts on the finished
    // arena and not at a point that depends on how fast the update ran.
    if (override_dt.Get() > 0) arena.FinishAsyncUpdate();
  } else {
    VLOG("WARNING: loading old level file!");
    arena.BuildNow();
    arena.AutoTransform();
  }
  script_file = level.script_file;
  // Compared before chosen_script is cleared: the choice counts for this load alone, and a level
  // that names another script or none runs as Shared.
  const bool chosen = !chosen_script.empty() && script_file == chosen_script;
  chosen_script.clear();
  param_abf.Set(level.abf);
  param_brightness.Set(level.brightness);

  CoreLua* lua = GetCoreLua();
  if (lua->ScriptRan()) lua->Reinit();
  lua->DoFile(script_file.empty() ? std::string("$$data/main.lua") : script_file,
              chosen ? ScriptOrigin::ChosenByPlayer : ScriptOrigin::Shared);
  if (script_file.find("ilu.lua") != std::string::npos) SetAchievement("found_easter_egg_1");
  RunMusicVisualizer(*lua);
  // Added after both scripts have run but before the first on_game_frame, which therefore already
  // finds the player among the objects.
  objects->Add(player);
  CallOnGameFrame(*lua, kFirstFrameDt);
}
