// The game view's waypoint markers: a camera-facing textured square at each waypoint.
#include <GL/glew.h>

#include "glhelper/gl/texturemanager.h"
#include "render/drawer3d.h"
#include "world/world.h"
#include "world/worldholder.h"

// Only emits vertices, so it must run between glBegin(GL_QUADS) and glEnd, with an index inside
// the waypoint list.
void Drawer3D::DrawWaypointQuad(int index) {
  const math3::Vec3<double>& w = GetWorld()->waypoints[index];
  const math3::Vec3<double>& u = billboard_up;
  const math3::Vec3<double>& v = billboard_right;
  // The corners go round the square, not across it, as GL_QUADS needs; corner i takes texture[i],
  // so both arrays must keep the same order.
  const math3::Vec3<double> corners[4] = {w + (u - v) * 0.2, w + (u + v) * 0.2, w + (v - u) * 0.2,
                                          w - (u + v) * 0.2};
  const double texture[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    glTexCoord2dv(texture[i]);
    glVertex3d(corners[i].x, corners[i].y, corners[i].z);
  }
}

void Drawer3D::DrawWaypoints() {
  // Without brightness data b is 0, and the additive blend below then adds no colour.
  const double b = param_brightness.data ? param_brightness.Get() * 0.05 : 0;
  glBindTexture(GL_TEXTURE_2D, GetGLMTextureManager()->GetTextureId("$$data/waypoint.png"));
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glBegin(GL_QUADS);
  World* world = GetWorld();
  for (size_t i = 0; i < world->waypoints.size(); ++i) {
    // The next waypoint is tinted mostly green, the others mostly blue.
    if (static_cast<int>(i) == world->next_waypoint) {
      glColor3d(0.2 * b, b, 0.1 * b);
    } else {
      glColor3d(0.1 * b, 0.2 * b, b);
    }
    DrawWaypointQuad(static_cast<int>(i));
  }
  glEnd();
  glDisable(GL_TEXTURE_2D);
}
