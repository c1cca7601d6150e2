/*
 * Draws the chewer in two passes and fills the vertex buffers they need. The buffers are built in
 * their constructors, and each getter hands out a single instance. Draw3D paints the teeth, mouth
 * outline, brows and eyes; DrawDepth3D lays down a black occluder. Both passes interpolate the
 * mouth between two steps, enter the body frame through PushBodyFrame and then have to pop that
 * matrix and unbind the program before they return.
 */
#include "bots/chewerdraw.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdlib>

#include "bots/chewer.h"
#include "bots/objectpattern.h"
#include "glhelper/config/globalsmanager.h"
#include "glhelper/gl/glerror.h"
#include "glhelper/gl/glmath.h"
#include "glhelper/gl/shaderprograms.h"
#include "utils/log.h"
#include "world/globemesh.h"
#include "world/objectview.h"

namespace {

using Vec2f = math3::Vec2<float>;
using Vec3f = math3::Vec3<float>;

// glUniform1f writes to the program in use, so glUseProgram(program) has to come first. A name the
// program lacks gives location -1, which OpenGL ignores.
void SetChewerUniform(GLuint program, const char* name, float value) {
  glUniform1f(glGetUniformLocation(program, name), value);
}

// The mouth's opening between the last two steps.
float InterpolatedMouth(const Chewer& chewer, const ObjectView& view) {
  return static_cast<float>(chewer.old_mouth + (chewer.mouth - chewer.old_mouth) * view.interp_weight);
}

// Pushes the model-view matrix and enters the scaled body frame; false, with nothing pushed, when the
// chewer is out of view.
bool PushBodyFrame(const Chewer& chewer, const ObjectView& view) {
  if (!view.SphereInFrustum(Vec3f(InterpolatedPosition(chewer, view)), chewer.size)) return false;
  glPushMatrix();
  MultMatrixPosOri(chewer.GetDrawPose(&view));
  const Vec3f s = chewer.body_scale * chewer.size;
  glScalef(s.x, s.y, s.z);
  return true;
}

// Leaves no buffer bound and no client array enabled for later draws to read through.
void EndBufferDraw() {
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// Runs right along the lower edge of the unit square and back along the upper one. Every other
// vertex lies 0.05 inwards, which makes both edges jagged.
void DrawMouthOutline() {
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < 20; ++i) glVertex2f(0.05f * i, 0.05f * (i % 2));
  for (int i = 0; i < 20; ++i) glVertex2f(1 - 0.05f * i, i % 2 == 0 ? 0.95f : 1.0f);
  glEnd();
}

}  // namespace

ChewerMeshBuffer::ChewerMeshBuffer() {
  vertices.reserve(kVertices);
  // A tooth takes 20 steps: y climbs to 1 at step 10 and falls again. Vertex 200 is back at y 0
  // and closes the tenth tooth.
  for (int i = 0; i < kVertices; ++i)
    vertices.emplace_back(static_cast<float>(i * 0.005),
                          static_cast<float>(1 - std::abs(1 - (i % 20) * 0.1)));
  if (!Upload(vertices.data(), static_cast<long>(vertices.size() * sizeof(Vec2f)), true)) vertices.clear();
  vertex_count = static_cast<int>(vertices.size());
}

SolidPlaneMeshBuffer::SolidPlaneMeshBuffer() {
  std::vector<float> xy;
  xy.reserve(2 * kVertices);
  for (int c = 0; c < 10; ++c) {
    const float x0 = static_cast<float>(0.1 * c);
    const float x1 = static_cast<float>(0.1 + 0.1 * c);
    for (int r = 0; r <= 20; ++r) {
      // Odd columns run downwards, so each starts at the height where the last one ended. Column 0
      // ends with (0, 1), (0.1, 1) and column 1 begins with (0.1, 1), (0.2, 1); the triangles
      // between them have no area.
      const float y = static_cast<float>(c % 2 == 0 ? 0.05 * r : 1 - 0.05 * r);
      xy.insert(xy.end(), {x0, y, x1, y});
    }
  }
  if (Upload(xy.data(), static_cast<long>(xy.size() * sizeof(float)), true)) vertex_count = kVertices;
}

SolidGlobeMeshBuffer::SolidGlobeMeshBuffer() {
  const HalfEdgeMesh& globe = GetGlobeMesh();
  std::vector<Vec3f> corners;
  corners.reserve(3 * globe.faces.size());
  for (const HalfEdgeMesh::Face& face : globe.faces) {
    int e = face.edge;
    // Three steps along next go once round the face, which relies on the globe having triangles
    // only.
    for (int k = 0; k < 3; ++k, e = globe.half_edges.at(static_cast<size_t>(e)).next)
      corners.push_back(
          globe.vertices.at(static_cast<size_t>(globe.half_edges.at(static_cast<size_t>(e)).origin))
              .position);
  }
  if (Upload(corners.data(), static_cast<long>(corners.size() * sizeof(Vec3f)), true))
    vertex_count = static_cast<int>(corners.size());
}

ChewerMeshBuffer* GetChewerMeshBuffer() {
  static GlobalObjectHolder<ChewerMeshBuffer> holder;
  return holder.Get();
}

SolidPlaneMeshBuffer* GetSolidPlaneMeshBuffer() {
  static GlobalObjectHolder<SolidPlaneMeshBuffer> holder;
  return holder.Get();
}

SolidGlobeMeshBuffer* GetSolidGlobeMeshBuffer() {
  static GlobalObjectHolder<SolidGlobeMeshBuffer> holder;
  return holder.Get();
}

ProgramObject* GetChewerShader() {
  // The holder takes a factory here because the program needs its shader paths as arguments.
  static GlobalObjectHolder<ProgramObject> holder(
      [] { return new ProgramObject("$$data/chewer_v.glsl", "$$data/basic_line_f.glsl", ""); });
  return holder.Get();
}

ProgramObject* GetChewerOccluderShader() {
  static GlobalObjectHolder<ProgramObject> holder(
      [] { return new ProgramObject("$$data/chewer_occluder_v.glsl", "$$data/test_f.glsl", ""); });
  return holder.Get();
}

void Chewer::Draw3D(ObjectView* drawer) {
  ChewerMeshBuffer* mesh = GetChewerMeshBuffer();
  if (mesh->Id() == 0) return;
  const float m = InterpolatedMouth(*this, *drawer);
  if (!PushBodyFrame(*this, *drawer)) return;
  const float brightness = static_cast<float>(drawer->point_brightness);

  const GLuint chewer = GetChewerShader()->id;
  glUseProgram(chewer);
  SetChewerUniform(chewer, "brightness", brightness);
  SetChewerUniform(chewer, "mouth_size", m);
  GLColorRGBE(size, 0.3f * size, 0.1f * size);
  // Four rings of teeth, each 0.8 times the one before.
  glPushMatrix();
  glScalef(0.8f, 0.8f, 0.8f);
  for (int ring = 0; ring < 4; ++ring) {
    // A failed ring is only logged, so the scaling and the pops below still run and the matrix
    // stack stays balanced.
    try {
      DrawMeshBuffer(mesh, 2, GL_LINE_STRIP);
      glBindBuffer(GL_ARRAY_BUFFER, 0);
    } catch (const GLException&) {
      VLOG("GLException in Chewer::Draw3D");
    }
    glScalef(0.8f, 0.8f, 0.8f);
  }
  // Returns to the full body scale for the outline, which still uses the teeth's program and its
  // mouth_size.
  glPopMatrix();
  EndBufferDraw();

  GLColorRGBE(10 * size, 3 * size, size);
  DrawMouthOutline();

  // Microseconds to seconds. The sine takes about 25 seconds a cycle and moves a between 0.1 and
  // 0.9 radians, so the eyes drift apart and together.
  const double t = static_cast<double>(drawer->frame_time) * 0.000001 + time_offset;
  const float s = static_cast<float>(std::sin(t * 0.25));
  const float e = 0.2f * m + 0.9f;
  const float a = (0.8f * s + 1) * 0.5f;
  // A point on the unit sphere, mirrored in x for the other eye. A wider mouth raises e: 0.9
  // radians at mouth 0, 1.0 at 0.5.
  const float X = std::sin(a);
  const float Y = std::cos(a) * std::sin(e);
  const float Z = -std::cos(a) * std::cos(e);

  const GLuint line = GetBasicLineShader()->id;
  glUseProgram(line);
  SetChewerUniform(line, "brightness", brightness);
  GLColorRGBE(2.5f * size, 5 * size, 50 * size);
  glBegin(GL_LINES);
  // Each brow slopes down towards the middle, from 0.3 above the eye to 0.2.
  glVertex3f(-X - 0.15f, Y + 0.3f, Z);
  glVertex3f(-X + 0.15f, Y + 0.2f, Z);
  glVertex3f(X + 0.15f, Y + 0.3f, Z);
  glVertex3f(X - 0.15f, Y + 0.2f, Z);
  glEnd();

  const GLuint eyes = GetTestShader()->id;
  glUseProgram(eyes);
  SetChewerUniform(eyes, "brightness", brightness);
  const math3::Color<float> eye =
      state == kSprinting ? math3::Color<float>(6000, 4200, 300) : math3::Color<float>(200, 4000, 400);
  GLColorRGBE(eye * (size * size));
  glBegin(GL_POINTS);
  glVertex3f(-X, Y, Z);
  glVertex3f(X, Y, Z);
  glEnd();

  glUseProgram(0);
  glPopMatrix();
}

void Chewer::DrawDepth3D(ObjectView* drawer) {
  const float m = InterpolatedMouth(*this, *drawer);
  if (!PushBodyFrame(*this, *drawer)) return;
  const GLuint occluder = GetChewerOccluderShader()->id;
  glUseProgram(occluder);
  // The occluder's mouth is set 0.1 further open than the one Draw3D passes to the teeth.
  SetChewerUniform(occluder, "mouth_size", m + 0.1f);
  glColor3f(0, 0, 0);
  try {
    DrawMeshBuffer(GetSolidPlaneMeshBuffer(), 2, GL_TRIANGLE_STRIP);
  } catch (const GLException&) {
    VLOG("GLException in Chewer::DrawDepth3D");
  }
  EndBufferDraw();
  glUseProgram(0);
  glPopMatrix();
}
