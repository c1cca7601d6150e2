// A large sphere of cell borders that scripts fill with the music (a texture, colour and phase) and
// steer towards a target; the player's bullets that enter it burst into sparks and scattered bullets.
#pragma once

#include <cstdint>
#include <vector>

#include "glhelper/gl/shaders.h"
#include "utils/color.h"
#include "world/gameobject.h"
#include "world/meshbuffers.h"

// The cell mesh's edges outlined once on each side: eight line ends per edge, each a cell corner with
// the centre of the cell whose border it draws. vertices and indices stay empty when an upload's bind
// failed.
class MusicSourceMeshBuffer : public MeshBuffer {
 public:
  struct Vertex {
    math3::Vec3<float> position;
    math3::Vec3<float> fpos;
  };

  MusicSourceMeshBuffer();
  // Each cell corner once.
  std::vector<Vertex> vertices;
  // The lines' ends, in vertices, drawn as GL_LINES.
  std::vector<uint32_t> indices;
  BufferObject index_buffer;
  // The plain average of each cell's corners.
  std::vector<math3::Vec3<float>> face_centres;
};
static_assert(sizeof(MusicSourceMeshBuffer::Vertex) == 24, "the record is the vertex layout GL reads");

class MusicWaveSource : public RotatableObject {
  GAME_OBJECT_CLASS(MusicWaveSource)

  // Builds the shared mesh on the first construction, so a GL context must be current.
  MusicWaveSource();

  void Draw3D(ObjectView* drawer) override;
  void DrawHUD(ObjectView*, bool) override {}
  // Accelerates towards target within max_accel and max_speed; nothing damps the motion.
  void Update(World* world, double dt) override;
  // A player's bullet entering the sphere is spent, pushes it and bursts into sparks and five bullets
  // scattered off the surface. Bullets the source scattered itself pass through.
  bool TestCollision(Bullets::Bullet* bullet, int kind) override;
  int GetHUDCategory() override { return -1; }

  // Written by every draw.
  math3::Vec3<float> draw_pos;
  int32_t texture_id = 0;
  float texture_offset = 0;
  float texture_scale = 1.0f;
  math3::Vec3<float> target;
  float max_speed = 2.0f;
  float max_accel = 2.0f;
  // Acceleration per unit of distance to the target.
  float accel_scale = 1.0f;
  float radius = 10.0f;
  math3::Color<float> color{1, 1, 1};
  float color_phase = 0;
  // Kept for scripts; nothing reads it.
  bool draw_HUD = false;
};

// Registered with the globals manager, so shut-down deletes it.
MusicSourceMeshBuffer* GetMusicSourceMeshBuffer();
// Built on the first call and never destroyed.
ProgramObject* GetMusicSourceShader();
