/*
 * Steps and draws large arrays of bullets, sparks and explosions. Bullets and sparks share one
 * record layout, so Advance and the drawing code serve both, and the arrays are read by OpenGL
 * straight from client memory. Removal swaps the last record into the gap, which keeps the arrays
 * dense but changes their order, so loops must not advance their index after a removal. Explosions
 * follow the same removal scheme with records of their own.
 */
#include "world/bullets.h"

#include <GL/glew.h>

#include <cstddef>
#include <vector>

#include "glhelper/gl/glerror.h"
#include "glhelper/gl/glmath.h"
#include "glhelper/gl/shaderprograms.h"
#include "glhelper/gl/shaders.h"
#include "settings/settings.h"
#include "utils/colorramp.h"
#include "utils/log.h"
#include "utils/rgbe.h"
#include "world/acidpoints.h"
#include "world/collisiondetector.h"
#include "world/meshbuffers.h"
#include "world/objectview.h"
#include "world/world.h"

namespace {

// The attribute pointers below step through whole records, so the stride must be the record size.
constexpr GLsizei kStride = sizeof(Bullets::Bullet);

ProgramObject* GetBulletStreakShader() {
  // The static keeps the pointer from the first call, so later frames skip the lookup.
  static ProgramObject* p = GetShaderProgram("$$data/bullet_streak_v.glsl", "$$data/bullet_streak_f.glsl",
                                             "$$data/bullet_streak_g.glsl");
  return p;
}

}  // namespace

void Bullets::Update(World* world, double dt) {
  // The player's position is needed only for the marks of expiring records, but it is read every
  // step, so the world must have a player.
  Advance(dt, world->player->pos);
}

void Bullets::Advance(double dt, const math3::Vec3<double>& player_pos) {
  const float dtf = static_cast<float>(dt);
  for (size_t i = 0; i < bullets.size();) {
    Bullet& b = bullets[i];
    // A record with lifetime 1 drops to 0 and still moves; the next step takes it to -1 and
    // removes it. So a lifetime of n gives n moves. Setting the lifetime to -1 from outside makes
    // the next step remove the record.
    if (--b.lifetime >= 0) {
      // The previous position is kept for swept collision tests and for interpolated drawing, so
      // it must be saved before pos changes.
      b.old_pos = b.pos;
      b.pos.x += b.vel.x * dtf;
      b.pos.y += b.vel.y * dtf;
      b.pos.z += b.vel.z * dtf;
      ++i;
      continue;
    }
    if (visual_cyc_chem.Get() != 0) {
      AddAcidPoint({b.pos.x - static_cast<float>(player_pos.x), b.pos.y - static_cast<float>(player_pos.y),
                    b.pos.z - static_cast<float>(player_pos.z)});
    }
    // The last record fills the hole and is stepped next.
    b = bullets.back();
    bullets.pop_back();
  }
}

// Registers the path of the last step with radius 0, a segment. The id encodes the index, so
// GetBullet can find the record again as long as the array has not been reordered.
void Bullets::AddToCollisionDetector(World*, CollisionDetector* detector) {
  for (size_t i = 0; i < bullets.size(); ++i)
    detector->AddSweptSphere(id_base + static_cast<int32_t>(i), bullets[i].pos, bullets[i].old_pos, 0);
}

Bullets::Bullet* Bullets::GetBullet(int32_t id) {
  // Unsigned subtraction lets one comparison reject both sides: with a base of 1000, id 999 wraps
  // to 4294967295 and fails like an id past the end.
  const uint32_t index = static_cast<uint32_t>(id) - static_cast<uint32_t>(id_base);
  return index < bullets.size() ? &bullets[index] : nullptr;
}

void Bullets::Draw3D(ObjectView* drawer) {
  if (bullets.empty()) return;
  // Enemy bullets share their brightness between the points (0.8) and the streaks (0.4) when
  // geometry shaders are on; everything else gets one pass at full brightness.
  if (visual_geometry_shader_enabled.Get() == 0 || !enemy) {
    InternalDraw3D(drawer, 0, 1.0f);
  } else {
    InternalDraw3D(drawer, 0, 0.8f);
    InternalDraw3D(drawer, 1, 0.4f);
  }
}

void Bullets::InternalDraw3D(ObjectView* drawer, int mode, float factor) {
  ProgramObject* program = mode == 0 ? GetBulletShader() : GetBulletStreakShader();
  if (!program->IsOk()) return;  // a failed program is never retried
  glUseProgram(program->id);
  CheckGLError("glUseProgram(program_id)", false);
  // Together with old_vertex this lets the shader place a record between its last two positions.
  glUniform1f(glGetUniformLocation(program->id, "interp_t"), static_cast<float>(drawer->interp_weight));
  CheckGLError("interp_t param", false);
  glUniform1f(glGetUniformLocation(program->id, "brightness"),
              static_cast<float>(factor * drawer->point_brightness));
  CheckGLError("brightness param", false);

  const char* base = reinterpret_cast<const char*>(bullets.data());
  std::vector<GLuint> enabled;
  // An attribute the program has gets its field of every record.
  auto bind_attribute = [&](const char* name, GLint size, GLenum type, size_t field) {
    const GLint location = glGetAttribLocation(program->id, name);
    const bool failed = CheckGLError("glGetAttribLocation", false) != GL_NO_ERROR;
    // A location of -1 means that the linked program has no such active attribute, so the two
    // programs may use different sets.
    if (location == -1 || failed) return;
    glEnableVertexAttribArray(static_cast<GLuint>(location));
    // Noted before the checked calls, so that the array is disabled below even if one of them
    // throws.
    enabled.push_back(static_cast<GLuint>(location));
    CheckGLErrorThrow("glEnableVertexAttribArray", false);
    glVertexAttribPointer(static_cast<GLuint>(location), size, type, GL_FALSE, kStride, base + field);
    CheckGLErrorThrow("glVertexAttribPointer", false);
  };
  try {
    // With a buffer bound, OpenGL would take the pointers below as offsets into it rather than as
    // client memory addresses.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    CheckGLErrorThrow("glBindBuffer(GL_ARRAY_BUFFER, 0)", false);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    CheckGLErrorThrow("gl*ClientState", false);
    glVertexPointer(3, GL_FLOAT, kStride, base + offsetof(Bullet, pos));
    glColorPointer(4, GL_UNSIGNED_BYTE, kStride, base + offsetof(Bullet, color));
    CheckGLErrorThrow("gl*Pointer", false);
    bind_attribute("old_vertex", 3, GL_FLOAT, offsetof(Bullet, old_pos));
    bind_attribute("lifetime", 1, GL_INT, offsetof(Bullet, lifetime));
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(bullets.size()));
    CheckGLErrorThrow("glDrawArrays", false);
  } catch (const GLException&) {
    // An error costs this pass only; control goes on to the cleanup below.
    VLOG("GLException in Bullets::Draw3D");
  }
  for (GLuint a : enabled) glDisableVertexAttribArray(a);
  // Left enabled, the arrays would feed these records to the next draw call of client arrays (the
  // globe points), read past their end and colour it with them.
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void Sparks::Add(const math3::Vec3<float>& pos, const math3::Vec3<float>& vel,
                 const math3::Color<float>& color, int32_t lifetime) {
  if (bullets.size() >= kMaxSparks) return;
  Bullet b;
  // Equal positions give a new spark a path of zero length until its first step.
  b.pos = b.old_pos = pos;
  b.vel = vel;
  b.color = PackColorRGBE(color);
  b.lifetime = lifetime;
  b.owner = 1;
  b.power = 1.0f;
  bullets.push_back(b);
}

bool Explosions::Add(const Explosion& explosion) {
  // With no positive decay the energy would never fall, and Update removes a record only through
  // its energy.
  if (explosion.decay <= 0) {
    VLOG("Explosion refused: decay " << explosion.decay << " would keep it forever");
    return false;
  }
  explosions.push_back(explosion);
  return true;
}

void Explosions::Update(World*, double dt) {
  for (size_t i = 0; i < explosions.size();) {
    Explosion& x = explosions[i];
    x.radius = static_cast<float>(x.radius + x.growth * dt);
    const double e = x.energy;
    const double fraction = e / 30000;
    // The loss grows with the cube of the energy, so a hot ball fades fast and a cool one lingers:
    // with decay 1, energy 30000 loses 30000 per second, but 3000 loses only 30.
    x.energy = static_cast<float>(e - x.decay * e * dt * fraction * fraction);
    // Written this way round, the test also removes a record whose energy has become NaN.
    if (x.min_energy <= x.energy) {
      ++i;
      continue;
    }
    x = explosions.back();
    explosions.pop_back();
  }
}

void Explosions::Draw3D(ObjectView* drawer) {
  ProgramObject* program = GetTestShader();
  if (!program->IsOk()) return;
  glUseProgram(program->id);
  glUniform1f(glGetUniformLocation(program->id, "brightness"), static_cast<float>(drawer->point_brightness));
  glEnable(GL_BLEND);
  // Additive blending makes overlapping balls brighten each other, so their order does not matter.
  glBlendFunc(GL_ONE, GL_ONE);
  // The time since the last step, so each ball is drawn at its radius of the drawn moment.
  const double since_step = static_cast<double>(drawer->frame_time - drawer->step_clock) * 0.000001;
  for (const Explosion& x : explosions) {
    glUseProgram(program->id);
    glPushMatrix();
    glTranslatef(x.pos.x, x.pos.y, x.pos.z);
    // A radius of 2 growing by 10 per second is drawn as 2.05 when 0.005 seconds have passed since
    // the step.
    const float s = static_cast<float>(x.radius + x.growth * since_step);
    glScalef(s, s, s);
    // Energy doubles as the temperature of the glow, so a fading ball also changes colour.
    GLColorRGBE(BlackbodyColor(x.energy) * 10.0f);
    DrawGlobePoints();
    glPopMatrix();
  }
  glUseProgram(0);
}
