/*
 * Simulates a swarm of particles stored as head and tail pairs in one vector, which GL also reads
 * directly as vertex data. Each update seeds the core pair if the swarm is empty, then walks the
 * pairs: it removes the spent ones, lets those whose countdown has run out shed a fragment, and
 * moves the rest. Once there is more than one pair, the object's state is copied into the core
 * before the walk and taken back from it afterwards. Drawing runs two shader passes over the same
 * memory, so the vector must not change during a draw.
 */
#include "bots/meteorites.h"

#include <GL/glew.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "bots/objectpattern.h"
#include "glhelper/gl/glerror.h"
#include "glhelper/gl/shaderprograms.h"
#include "utils/colorramp.h"
#include "utils/log.h"
#include "utils/rgbe.h"
#include "world/datamember.h"
#include "world/objectview.h"
#include "world/worldrandom.h"

GAME_OBJECT_CLASS_VALUES(Meteorites);

namespace {

using Vec3f = math3::Vec3<float>;
using Vec3d = math3::Vec3<double>;

// The step's cheap sequence, seeded from one output of the first program-wide generator.
float NextDraw(uint32_t& b) {
  // Unsigned overflow gives the wrap modulo 2^32, and the added 1 keeps a seed of 0 from sticking.
  // The largest values round up in the conversion to float, so the result can be exactly 1.
  b = b * 134775813u + 1u;
  return static_cast<float>(b) * 0x1p-32f;
}

// Steps to the next fragment: exponentially distributed, mean about 10.
int32_t Countdown(float r, float plus) {
  // The 1e-6 keeps the logarithm finite at r = 0, where the result is 138 with plus 0. An r of 0.5
  // gives 6 with plus 0 and 7 with plus 1.
  return static_cast<int32_t>(std::log(r + 1e-6f) * -10.0f + plus);
}

ProgramObject* GetMeteoriteStreakShader() {
  return GetShaderProgram("$$data/meteorite_streak_v.glsl", "$$data/meteorite_streak_f.glsl", "");
}

ProgramObject* GetMeteoritePointShader() {
  return GetShaderProgram("$$data/meteorite_point_v.glsl", "$$data/meteorite_point_f.glsl", "");
}

// The streaks join every head with its tail; the points read every head through a double stride.
struct Pass {
  // A function, not a program, so that the table can be set up before a GL context exists.
  ProgramObject* (*program)();
  GLsizei stride;
  GLenum mode;
  // Divides the element count into the vertex count: 10 elements make 10 line vertices, thus 5
  // streaks, but only 5 points.
  size_t elements_per_vertex;
};
const Pass kPasses[] = {
    {&GetMeteoriteStreakShader, sizeof(MeteoriteParticle), GL_LINES, 1},
    {&GetMeteoritePointShader, 2 * sizeof(MeteoriteParticle), GL_POINTS, 2},
};

struct Attribute {
  const char* name;
  GLint components;
  GLenum type;
  size_t offset;
};
// "lifetime" is integer data the shaders read as an unnormalised float.
const Attribute kAttributes[] = {
    {"old_vertex", 3, GL_FLOAT, offsetof(MeteoriteParticle, old_pos)},
    {"lifetime", 1, GL_INT, offsetof(MeteoriteParticle, countdown)},
    {"mass", 1, GL_FLOAT, offsetof(MeteoriteParticle, mass)},
};

}  // namespace

Meteorites::Meteorites() {
  radar_visible = false;
}

void Meteorites::Update(World*, double dt) {
  lifetime = static_cast<float>(lifetime - dt);
  if (lifetime < 0) {
    alive = false;
    return;
  }
  // Drawn in every step that gets this far, even if nothing is shed, so the shared generator
  // advances by a fixed amount apart from the sheddings.
  uint32_t b = static_cast<uint32_t>(FirstRandomGenerator()());
  const float s2 = min_speed * min_speed;

  // The test of alive keeps a swarm that has died out from being seeded again.
  if (alive && particles.empty()) {
    MeteoriteParticle core;
    core.pos = Vec3f(pos);
    core.old_pos = Vec3f(old_pos);
    core.vel = vel;
    core.colour = PackColorRGBE({1, 1, 1});
    core.mass = mass;
    core.countdown = Countdown(NextDraw(b), 0);
    particles.push_back(core);
    core.countdown = -1;
    particles.push_back(core);
  }
  // The object's state overrides the core's here. With core_slows off the object keeps its
  // velocity, so the drag of the last step is undone at this point; core_erodes off does the same
  // for the mass lost to fragments.
  if (particles.size() > 2) {
    MeteoriteParticle& head = particles[0];
    head.pos = Vec3f(pos);
    head.old_pos = Vec3f(old_pos);
    head.vel = vel;
    head.mass = mass;
    particles[1].mass = mass;
  }

  size_t i = 0;
  // The size is read anew each round, so a fragment appended by Shed is itself tested, counted
  // down and moved in this same step.
  while (i + 1 < particles.size()) {
    const MeteoriteParticle& head = particles[i];
    // Speeds are compared as squares, which saves the root.
    if (head.mass < min_mass || Dot(head.vel, head.vel) < s2) {
      // The loss of the core ends the whole object, though the rest of the walk still runs.
      if (i == 0) alive = false;
      // The last pair fills the gap, which avoids shifting the vector but changes the order of the
      // pairs. With 8 elements and i = 2, elements 6 and 7 move to 2 and 3 and the size becomes 6.
      // The index stays put because the pair moved in has not been tested yet.
      particles[i + 1] = particles[particles.size() - 1];
      particles[i] = particles[particles.size() - 2];
      particles.resize(particles.size() - 2);
      continue;
    }
    if (--particles[i].countdown <= 0) Shed(i, b);
    // Takes an index because Shed may reallocate the vector, which would leave a reference to the
    // head dangling.
    Move(i, dt);
    i += 2;
  }

  if (particles.size() > 2) {
    const MeteoriteParticle& core = particles[0];
    old_pos = pos;
    pos = Vec3d(core.pos);
    if (core_slows) vel = core.vel;
    if (core_erodes) mass = core.mass;
  }
}

// Splits the head's mass between it and a copy of it: with mass 10 and u = 0.05 the fragment gets
// 0.5 and the head keeps 9.5. The fragment starts at the head's position, before this step's move.
void Meteorites::Shed(size_t i, uint32_t& b) {
  const float u = static_cast<float>(0.1 * (FirstRandomGenerator()() / 4294967295.0));
  MeteoriteParticle& head = particles[i];
  // Set before the copy, so head and fragment share the new countdown. The added 1 makes it at
  // least 1; at exactly 1 the fragment sheds in this very step, the head in the next.
  head.countdown = Countdown(NextDraw(b), 1);
  MeteoriteParticle fragment = head;
  fragment.mass = u * head.mass;
  // Named draws fix their order; as constructor arguments they could be evaluated in any order.
  // Each velocity component changes by at most 0.25.
  const float r1 = NextDraw(b), r2 = NextDraw(b), r3 = NextDraw(b);
  fragment.vel += Vec3f(r1 - 0.5f, r2 - 0.5f, r3 - 0.5f) * 0.5f;
  const math3::Color<float> ramp = ColorRamp(NextDraw(b));
  fragment.colour = PackColorRGBE({ramp.r + 0.5f, ramp.g + 0.5f, ramp.b + 0.5f});
  if (particles.size() + 2 > kMaxElements) {
    // The head keeps the mass a dropped fragment would have taken.
    if (!limit_logged) VLOG("swarm of " << particles.size() << " elements is full: fragments dropped");
    limit_logged = true;
    return;
  }
  // The last use of the head reference, since the push_back calls below may move the vector's
  // memory.
  head.mass = (1 - u) * head.mass;
  particles.push_back(fragment);
  // The tail is the fragment's own copy, so a new streak starts with no length and grows as Move
  // lets the tail fall behind.
  fragment.countdown = -1;
  particles.push_back(fragment);
}

void Meteorites::Move(size_t i, double dt) {
  MeteoriteParticle& head = particles[i];
  MeteoriteParticle& tail = particles[i + 1];
  // Saved before the move, since the shaders get both positions and the weight to blend them.
  head.old_pos = head.pos;
  head.pos = Vec3f(Vec3d(head.pos) + Vec3d(head.vel) * dt);
  tail.old_pos = tail.pos;
  // With dt 0.01 a mass of 10 keeps about 0.99999 of its speed, a mass of 0.001 only 0.95. The
  // 0.001 in the divisor bounds the drag as the mass nears 0.
  const double k = 1 - 0.01 * dt / (static_cast<double>(head.mass) + 0.001);
  head.vel = Vec3f(Vec3d(head.vel) * k);
  tail.vel = head.vel;
  // Measured from tail to head, using the velocity after drag. At speed 10 and streak_len 2 the
  // tail should lie 20 units behind; with dt 0.01 the gap changes by at most 0.1 a step.
  const Vec3d wanted = Vec3d(head.vel) * static_cast<double>(streak_len);
  const Vec3d current = Vec3d(head.pos) - Vec3d(tail.pos);
  const Vec3d delta = wanted - current;
  const double reach = 10 * dt;
  const double length = delta.Length();
  // The tail follows its wanted offset at no more than 10 units per second.
  const Vec3d offset = length < reach ? wanted : current + delta * (reach / length);
  tail.pos = Vec3f(Vec3d(head.pos) - offset);
  // Both ends of a streak carry the same mass as a vertex attribute.
  tail.mass = head.mass;
}

void Meteorites::Draw3D(ObjectView* drawer) {
  // Offsets into the swarm's memory, kept as integers: an empty swarm has no memory to point into.
  const uintptr_t base = reinterpret_cast<uintptr_t>(particles.data());
  auto at = [base](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
  for (const Pass& pass : kPasses) {
    // Drains errors left by earlier calls so that the checks below report this pass's own.
    while (glGetError() != GL_NO_ERROR) {
    }
    const GLuint program = pass.program()->id;
    glUseProgram(program);
    CheckGLError("glUseProgram(program_id)", false);
    glUniform1f(glGetUniformLocation(program, "interp_t"), static_cast<float>(drawer->interp_weight));
    CheckGLError("interp_t param", false);
    glUniform1f(glGetUniformLocation(program, "brightness"),
                static_cast<float>(brightness * drawer->point_brightness));
    CheckGLError("brightness param", false);

    // Remembers which arrays were switched on, so that the loop after the catch disables just
    // those, also when an error cuts the pass short.
    GLint enabled[sizeof kAttributes / sizeof kAttributes[0]];
    size_t enabled_count = 0;
    try {
      // With no buffer bound, GL reads the pointers below as addresses in the swarm's memory.
      glBindBuffer(GL_ARRAY_BUFFER, 0);
      CheckGLErrorThrow("glBindBuffer(GL_ARRAY_BUFFER, 0)", false);
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_COLOR_ARRAY);
      glDisableClientState(GL_INDEX_ARRAY);
      CheckGLErrorThrow("gl*ClientState", false);
      glVertexPointer(3, GL_FLOAT, pass.stride, at(0));
      glColorPointer(4, GL_UNSIGNED_BYTE, pass.stride, at(offsetof(MeteoriteParticle, colour)));
      CheckGLErrorThrow("gl*Pointer", false);
      for (const Attribute& a : kAttributes) {
        const GLint location = glGetAttribLocation(program, a.name);
        // An attribute the program does not use has no location and is skipped; the pass still
        // draws.
        if (CheckGLError("glGetAttribLocation", false) != GL_NO_ERROR || location == -1) continue;
        glEnableVertexAttribArray(static_cast<GLuint>(location));
        enabled[enabled_count++] = location;
        CheckGLErrorThrow("glEnableVertexAttribArray", false);
        glVertexAttribPointer(static_cast<GLuint>(location), a.components, a.type, GL_FALSE, pass.stride,
                              at(a.offset));
        CheckGLErrorThrow("glVertexAttribPointer", false);
      }
      glDrawArrays(pass.mode, 0, static_cast<GLsizei>(particles.size() / pass.elements_per_vertex));
      ThrowIfGLError(CheckGLError("glDrawArrays", false));
    } catch (const GLException& e) {
      VLOG("GLException: " << e.what());
    }
    for (size_t k = 0; k < enabled_count; ++k) glDisableVertexAttribArray(static_cast<GLuint>(enabled[k]));
  }
}

void RegisterMeteorites(GameObjectFactoryList* list) {
  GameObjectFactoryAbstract* f = RegisterGameObjectClass<Meteorites>(list, "Meteorites", "GameObject");
  ADD_DATA_MEMBER(f, Meteorites, lifetime, "lifetime");
  ADD_DATA_MEMBER(f, Meteorites, max_count, "max_count");
  ADD_DATA_MEMBER(f, Meteorites, streak_len, "streak_len");
  // Works both ways: with more than one pair, Update copies it into the core and, while
  // core_erodes is set, writes the reduced mass back.
  ADD_DATA_MEMBER(f, Meteorites, mass, "mass");
  ADD_DATA_MEMBER(f, Meteorites, min_mass, "min_mass");
  ADD_DATA_MEMBER(f, Meteorites, min_speed, "min_speed");
  ADD_DATA_MEMBER(f, Meteorites, core_erodes, "core_erodes");
  ADD_DATA_MEMBER(f, Meteorites, core_slows, "core_slows");
  ADD_DATA_MEMBER(f, Meteorites, brightness, "brightness");
}
