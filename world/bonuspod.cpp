/*
 * Lets the player collect a pod by flying past it and shows the pod in the world and on the HUD.
 * Collide credits the player and clears alive, which also makes further calls on the same pod
 * fail. IconName turns bonus_id into the picture that both drawing methods use, so a new bonus
 * needs a case there as well as a wider range check in Collide.
 */
#include "world/bonuspod.h"

#include <GL/glew.h>

#include "glhelper/gl/texturemanager.h"
#include "utils/intersect.h"
#include "utils/log.h"
#include "world/objectview.h"
#include "world/player.h"

BonusPod::BonusPod() {
  collision_radius = 1.0f;
}

bool BonusPod::Collide(GameObject* other) {
  if (!alive) return false;
  Player* player = dynamic_cast<Player*>(other);
  if (!player) return false;
  const FlightView& view = player->flight_view;
  // Testing the whole path flown between the two view positions catches a player fast enough to
  // cross the pod within one step.
  if (!SphereSegmentIntersect(pos, view.current.position, view.previous.position, 1.0)) return false;
  if (bonus_id >= 0 && bonus_id < 3) {
    // Time adds up: two pods of 20 seconds taken together give 40.
    player->bonus_time[bonus_id] += bonus_lifetime;
    player->score_keeper.AddEvent(kScoreBonuses, 1);
  }
  alive = false;
  return true;
}

std::string BonusPod::IconName() {
  switch (bonus_id) {
    case 0:
      return "$$data/fast_bullets_pod.png";
    case 1:
      return "$$data/aimbot_pod.png";
    case 2:
      return "$$data/fuel_pod.png";
    default:
      VLOG(bonus_id);
      return "$$data/question_mark_pod.png";
  }
}

void SimpleBonusPod::Update(World*, double dt) {
  old_pos = pos;
  lifetime = static_cast<float>(lifetime - dt);
  if (lifetime < 0) alive = false;
}

void SimpleBonusPod::Draw3D(ObjectView* drawer) {
  // The quad relies on fixed-function texturing, so no shader program may stay bound.
  glUseProgram(0);
  glColor3f(2, 2, 2);
  GetGLMTextureManager()->GetTexture(IconName()).Bind();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glEnable(GL_TEXTURE_2D);
  const math3::Vec3<double>& r = drawer->billboard_right;
  const math3::Vec3<double>& u = drawer->billboard_up;
  // Texture t runs downwards: the two upper corners take t = 0 and the lower ones t = 1, which
  // keeps the picture upright.
  auto corner = [this](const math3::Vec3<double>& d, float s, float t) {
    glTexCoord2f(s, t);
    glVertex3d(pos.x + d.x, pos.y + d.y, pos.z + d.z);
  };
  glBegin(GL_QUADS);
  corner(u - r, 0, 0);
  corner(u + r, 1, 0);
  corner(r - u, 1, 1);
  corner(-u - r, 0, 1);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
}

void SimpleBonusPod::DrawHUD(ObjectView* drawer, bool flag) {
  if (flag)
    glColor3f(0, 1, 0);
  else
    glColor3f(1, 1, 0);
  drawer->DrawHUDBox(pos, "", {0, 0, 0}, {1, 1, 1}, IconName(), 1.4f, 1.0f);
}
