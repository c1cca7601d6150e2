/*
 * Runs a sphere of glowing cell borders that chases a target and shatters player bullets. The
 * constructor makes sure the shared mesh exists; Draw3D fetches that mesh and the shader and
 * scales the geometry by radius. Update saves the old pose before moving, which lets Draw3D
 * interpolate between steps. TestCollision works on the position Update left and changes vel, so a
 * hit shows in the motion from the next Update on.
 */
#include "bots/musicwavesource.h"

#include <GL/glew.h>

#include <unordered_map>

#include "bots/hexmesh.h"
#include "bots/objectpattern.h"
#include "glhelper/config/globalsmanager.h"
#include "glhelper/gl/glerror.h"
#include "glhelper/gl/glmath.h"
#include "glhelper/gl/shaderprograms.h"
#include "utils/colorramp.h"
#include "utils/intersect.h"
#include "utils/log.h"
#include "utils/rgbe.h"
#include "world/bullethit.h"
#include "world/datamember.h"
#include "world/objectview.h"
#include "world/world.h"
#include "world/worldholder.h"

GAME_OBJECT_CLASS_VALUES(MusicWaveSource);

namespace {

using Vec3f = math3::Vec3<float>;
using Vec3d = math3::Vec3<double>;

// Pieces 0, 4, 8, 12 and 16 become bullets and the other fifteen become sparks, so changing this
// number changes both counts.
constexpr int kPieces = 20;
constexpr int32_t kSparkLifetime = 600;
constexpr int32_t kWaveBulletLifetime = 350;

// While a buffer is bound, GL reads the pointer argument as a byte offset into that buffer.
const void* WaveBufferOffset(size_t bytes) {
  return reinterpret_cast<const void*>(bytes);
}

// Where the path from old_pos along dir enters the sphere, or from inside where it starts; a path
// that only grazes the sphere gives its point closest to the centre.
Vec3f EntryPoint(const Vec3d& from, const Vec3d& dir, const Vec3d& centre, double radius) {
  double entry = 0, exit = 0;
  if (RaySphereIntersect(from - centre, dir, entry, exit, radius)) return Vec3f(from + dir * entry);
  // No intersection: dir has unit length, so this is the distance to the point nearest the centre.
  // A negative value means the centre lies behind the start, and the start itself is returned.
  const double along = Dot(centre - from, dir);
  return Vec3f(from + dir * (along > 0 ? along : 0.0));
}

// Undoes the drawing's GL changes, also when the attribute set-up throws.
struct WaveDrawRestore {
  ~WaveDrawRestore() {
    glBindTexture(GL_TEXTURE_2D, 0);
    if (fpos >= 0) glDisableVertexAttribArray(static_cast<GLuint>(fpos));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
    glUseProgram(0);
  }
  // -1 means no attribute array was switched on. Draw3D sets it just before enabling the array, so
  // a throw straight afterwards is still undone.
  GLint fpos = -1;
};

}  // namespace

MusicSourceMeshBuffer::MusicSourceMeshBuffer() {
  const HalfEdgeMesh d = BuildHexCellMesh();
  face_centres.reserve(d.faces.size());
  for (const HalfEdgeMesh::Face& face : d.faces) {
    Vec3f sum;
    int corners = 0;
    // Follows next around the face until it is back at the first edge; the test comes last so that
    // the first corner is counted too.
    int e = face.edge;
    do {
      sum += d.vertices.at(static_cast<size_t>(d.half_edges.at(static_cast<size_t>(e)).origin)).position;
      ++corners;
      e = d.half_edges.at(static_cast<size_t>(e)).next;
    } while (e != face.edge);
    face_centres.push_back(sum * (1.0f / static_cast<float>(corners)));
  }
  // A corner of a cell is one vertex, numbered at its first use, shared by the lines that meet there:
  // the renderer shades each once instead of at every line end.
  std::unordered_map<int64_t, uint32_t> corner_index;
  const auto corner = [&](int vertex, int face) {
    // face is below faces.size(), so no two pairs share a key: with 100 faces, vertex 3 in face 7
    // gives 307.
    const int64_t key = static_cast<int64_t>(vertex) * static_cast<int64_t>(d.faces.size()) + face;
    // The size before the push is the index the new vertex will get; emplace leaves an existing
    // entry and its index alone.
    const auto [it, added] = corner_index.emplace(key, static_cast<uint32_t>(vertices.size()));
    if (added) {
      vertices.push_back(
          {d.vertices.at(static_cast<size_t>(vertex)).position, face_centres.at(static_cast<size_t>(face))});
    }
    return it->second;
  };
  // Eight indices per edge, and an edge is two half-edges.
  indices.reserve(4 * d.half_edges.size());
  // Half-edges 2k and 2k + 1 are the two directions of one edge, so the origin of h1 is the far
  // end of h0.
  for (size_t k = 0; 2 * k + 1 < d.half_edges.size(); ++k) {
    const HalfEdgeMesh::HalfEdge& h0 = d.half_edges[2 * k];
    const HalfEdgeMesh::HalfEdge& h1 = d.half_edges[2 * k + 1];
    const uint32_t a0 = corner(h0.origin, h0.face);
    const uint32_t b0 = corner(h1.origin, h0.face);
    const uint32_t b1 = corner(h1.origin, h1.face);
    const uint32_t a1 = corner(h0.origin, h1.face);
    // Along the edge on the first cell's side, across at B, back on the second cell's side, across at A.
    indices.insert(indices.end(), {a0, b0, b0, b1, b1, a1, a1, a0});
  }
  // The index upload is tried only after the vertex upload succeeded. Clearing both lists on
  // failure makes Draw3D return early and leaves vertex_count at 0.
  if (!Upload(vertices.data(), static_cast<long>(vertices.size() * sizeof(Vertex)), true) ||
      !UploadStatic(index_buffer, GL_ELEMENT_ARRAY_BUFFER, indices.data(),
                    static_cast<long>(indices.size() * sizeof(uint32_t)))) {
    vertices.clear();
    indices.clear();
  }
  vertex_count = static_cast<int>(vertices.size());
}

MusicSourceMeshBuffer* GetMusicSourceMeshBuffer() {
  static GlobalObjectHolder<MusicSourceMeshBuffer> holder;
  return holder.Get();
}

ProgramObject* GetMusicSourceShader() {
  static ProgramObject* const program =
      GetShaderProgram("$$data/music_source_v.glsl", "$$data/music_source_f.glsl", "");
  return program;
}

MusicWaveSource::MusicWaveSource() {
  GetMusicSourceMeshBuffer();
}

void MusicWaveSource::Update(World*, double dt) {
  // Scripts can set radius, so the collision radius is copied from it at each step.
  collision_radius = radius;
  old_pos = pos;
  old_orientation = orientation;
  // The pull grows with distance: with the defaults, a target 1 unit away gives 1, and one 10
  // units away gives 10, which the next line cuts to 2.
  Vec3f a = Vec3f(Vec3d(target) - pos) * accel_scale;
  // Comparing squares avoids a root, and a zero vector never gets as far as the division.
  if (Dot(a, a) > max_accel * max_accel) a *= max_accel / a.Length();
  vel += a * static_cast<float>(dt);
  if (Dot(vel, vel) > max_speed * max_speed) vel *= max_speed / vel.Length();
  pos += Vec3d(vel) * dt;
}

bool MusicWaveSource::TestCollision(Bullets::Bullet* bullet, int) {
  // Only the player's own shots: the bullets a source scatters carry the source's id, so they never
  // split again.
  World* world = GetWorld();
  if (!world->FiredByPlayer(*bullet)) return false;
  if (!SphereSegmentIntersect(pos, Vec3d(bullet->old_pos), Vec3d(bullet->pos), radius)) return false;

  // A copy: the new bullets go into the list that holds this record.
  const Bullets::Bullet hit = *bullet;
  // Must come before the loop: push_back may move the list's storage, and this pointer would then
  // dangle.
  bullet->lifetime = 0;
  const Vec3d from(hit.old_pos);
  const Vec3f h = EntryPoint(from, (Vec3d(hit.pos) - from).SafeNormalized(), pos, radius);
  const Vec3f centre(pos);
  // Has length 1 when h is on the surface and is shorter when h lies inside.
  const Vec3f n = (h - centre) * (1 / radius);
  const Vec3f rel = hit.vel - vel;
  // Only the part of the relative velocity along n pushes. A head-on bullet at 1000 gives a dot
  // product of -1000, so vel changes by 0.8 against n, away from the shooter's side.
  vel += n * (0.0008f * Dot(rel, n));

  for (int i = 0; i < kPieces; ++i) {
    // Runs from 0 to 1 with both ends included, hence the division by kPieces - 1.
    const float s = static_cast<float>(i) * (1.0f / (kPieces - 1));
    const Vec3f p = hit.old_pos + (hit.pos - hit.old_pos) * s;
    // Each sample point along the bullet's path gives another direction from the centre, which is
    // what fans the pieces out.
    const Vec3f m = (p - centre).SafeNormalized();
    Vec3f v = Reflect(rel, m) * 0.5f;
    // Even pieces fly the opposite way. The bullets are all even pieces, so the unflipped ones are
    // all sparks.
    if (i % 2 == 0) v = -v;
    // Faster pieces are hotter: a speed of 100 gives 5 * 10000 + 50000 = 100000.
    const math3::Color<float> k = BlackbodyColor(5 * Dot(v, v) + 50000);
    const math3::Color<float> ramp = ColorRamp(s) * 5.0f;
    const math3::Color<float> colour{k.r * ramp.r, k.g * ramp.g, k.b * ramp.b};
    if (i % 4 != 0) {
      world->sparks->Add(h, v, colour, kSparkLifetime);
      continue;
    }
    Bullets::Bullet b;
    b.pos = h;
    b.old_pos = hit.pos;
    b.vel = v;
    b.color = PackColorRGBE(colour);
    b.lifetime = kWaveBulletLifetime;
    b.owner = id;
    b.power = 1.0f;
    world->player_bullets->bullets.push_back(b);
  }
  return true;
}

void MusicWaveSource::Draw3D(ObjectView* drawer) {
  // Set before the frustum test, so the field stays current for a source that is out of view.
  draw_pos = Vec3f(old_pos + (pos - old_pos) * drawer->interp_weight);
  if (!drawer->SphereInFrustum(draw_pos, 2 * radius)) return;
  MusicSourceMeshBuffer* mesh = GetMusicSourceMeshBuffer();
  if (mesh->vertices.empty()) return;
  const GLuint program = GetMusicSourceShader()->id;

  glPushMatrix();
  // Declared right after the push, because its destructor pops that matrix; the early returns
  // above leave before either happens.
  WaveDrawRestore restore;
  MultMatrixPosOri(GetDrawPose(drawer));
  glScalef(radius, radius, radius);
  glUseProgram(program);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_id));
  glBindBuffer(GL_ARRAY_BUFFER, mesh->Id());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->index_buffer.Id());
  // Grows with the square of the radius: radius 10 multiplies the colour by 100 times
  // point_brightness.
  const math3::Color<float> b = color * static_cast<float>(radius * radius * drawer->point_brightness);
  glUniform3f(glGetUniformLocation(program, "brightness"), b.r, b.g, b.b);
  glUniform1f(glGetUniformLocation(program, "texture_offset"), texture_offset);
  glUniform1f(glGetUniformLocation(program, "texture_scale"), texture_scale);
  glUniform1f(glGetUniformLocation(program, "color_phase"), color_phase);
  // A sampler takes the number of a texture unit, not the texture's id.
  glUniform1i(glGetUniformLocation(program, "texture"), 0);
  glEnableClientState(GL_VERTEX_ARRAY);
  // The vertices carry no colours, so an array left enabled by earlier drawing must not be read
  // here.
  glDisableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(MusicSourceMeshBuffer::Vertex), WaveBufferOffset(0));
  try {
    const GLint fpos = glGetAttribLocation(program, "fpos");
    // The location is -1 when the linked program has no active fpos; the lines are then drawn
    // without it.
    if (CheckGLError("glGetAttribLocation", false) == GL_NO_ERROR && fpos != -1) {
      restore.fpos = fpos;
      glEnableVertexAttribArray(static_cast<GLuint>(fpos));
      CheckGLErrorThrow("glEnableVertexAttribArray", false);
      glVertexAttribPointer(static_cast<GLuint>(fpos), 3, GL_FLOAT, GL_FALSE,
                            sizeof(MusicSourceMeshBuffer::Vertex),
                            WaveBufferOffset(offsetof(MusicSourceMeshBuffer::Vertex, fpos)));
      CheckGLErrorThrow("glVertexAttribPointer", false);
    }
    // With the index buffer bound, the null pointer means offset 0 in it. A throw above skips this
    // draw, and restore still cleans up.
    glDrawElements(GL_LINES, static_cast<GLsizei>(mesh->indices.size()), GL_UNSIGNED_INT, nullptr);
  } catch (const GLException&) {
    VLOG("GLException in "
         << "Draw3D");
  }
}

void RegisterMusicWaveSource(GameObjectFactoryList* list) {
  // The class comes first, since its members are added to the factory this returns.
  GameObjectFactoryAbstract* f =
      RegisterGameObjectClass<MusicWaveSource>(list, "MusicWaveSource", "RotatableObject");
  ADD_DATA_MEMBER(f, MusicWaveSource, draw_pos, "draw_pos");
  ADD_DATA_MEMBER(f, MusicWaveSource, texture_id, "texture_id");
  ADD_DATA_MEMBER(f, MusicWaveSource, texture_offset, "texture_offset");
  ADD_DATA_MEMBER(f, MusicWaveSource, texture_scale, "texture_scale");
  ADD_DATA_MEMBER(f, MusicWaveSource, target, "target");
  ADD_DATA_MEMBER(f, MusicWaveSource, max_speed, "max_speed");
  ADD_DATA_MEMBER(f, MusicWaveSource, max_accel, "max_accel");
  ADD_DATA_MEMBER(f, MusicWaveSource, accel_scale, "accel_scale");
  ADD_DATA_MEMBER(f, MusicWaveSource, radius, "radius");
  ADD_DATA_MEMBER(f, MusicWaveSource, color, "color");
  ADD_DATA_MEMBER(f, MusicWaveSource, color_phase, "color_phase");
  ADD_DATA_MEMBER(f, MusicWaveSource, draw_HUD, "draw_HUD");
}
