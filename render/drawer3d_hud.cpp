// The game view's HUD layer: status line with its icons and bonus dials, aim circle, controller
// indicator, the world's markers, pause message and radar; and the HUD toggles.
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <array>
#include <cmath>
#include <string>

#include "glhelper/gl/glmath.h"
#include "glhelper/gl/textdraw.h"
#include "glhelper/gl/texturemanager.h"
#include "render/drawer3d.h"
#include "render/gameviewhost.h"
#include "render/hudlayout.h"
#include "settings/settings.h"
#include "utils/mt19937.h"
#include "utils/pi.h"
#include "world/controller.h"
#include "world/hudbacking.h"
#include "world/meshbuffers.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

// DrawStatusIcons uses one index for this list and for player->bonus_time, so the order here
// decides which icon stands for which running bonus. A new icon needs a bonus_time entry at the
// same index.
const std::array<const char*, 3> kBonusIcons = {"$$data/fast_bullets_icon.png", "$$data/aimbot_icon.png",
                                                "$$data/fuel_icon.png"};

void SetColor(const math3::Color<float>& c) {
  glColor3f(c.r, c.g, c.b);
}

// Draws the spokes that hud::TimerDialSpokes lays out as separate lines. Both end colours are
// multiplied by the spoke's weight, so a weight of 0.5 halves the brightness and leaves the ends
// where they are.
void DrawTimerDial(const math3::Vec3<double>& centre, const math3::Vec3<double>& axis_a,
                   const math3::Vec3<double>& axis_b, int count, double inner_radius,
                   const math3::Color<float>& inner_color, double outer_radius,
                   const math3::Color<float>& outer_color, double start) {
  glBegin(GL_LINES);
  for (const hud::Spoke& s :
       hud::TimerDialSpokes(centre, axis_a, axis_b, count, inner_radius, outer_radius, start)) {
    const float w = static_cast<float>(s.weight);
    SetColor(inner_color * w);
    glVertex3d(s.inner.x, s.inner.y, s.inner.z);
    SetColor(outer_color * w);
    glVertex3d(s.outer.x, s.outer.y, s.outer.z);
  }
  glEnd();
}

// A status icon from its top left corner at its own size, in the icon colour for the brightness.
void DrawStatusIcon(GLMTexture& texture, double x0, double brightness, bool post_pass) {
  const float x = static_cast<float>(brightness);
  // The two passes put the icon in the same place: full brightness gives red (1, 0.1, 0.05) in the
  // post pass and yellow (1, 1, 0.05) in the direct one.
  if (post_pass)
    glColor3f(x, 0.1f * x, 0.05f * x);
  else
    glColor3f(x, x, 0.05f * x);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  texture.Bind();
  glBegin(GL_QUADS);
  DrawTexturedQuad({x0, 10}, {x0 + texture.width, 10.0 + texture.height}, {0, 0}, {1, 1});
  glEnd();
  glDisable(GL_TEXTURE_2D);
}

}  // namespace

// Without a player the identity pose at the origin stands in, the same fallback PrepareDraw3D
// uses, so DrawRadar needs no null test for its frame.
math3::Pose<double> Drawer3D::EyePose() const {
  if (!player) return {{1, 0, 0, 0}, {0, 0, 0}};
  return player->flight_view.visual;
}

// A camera pass calls this with post_pass true before the glow is built, so that part is blurred
// along with the scene; InternalDraw then calls it with false on top of the composite. Mode 0
// draws everything, mode 1 drops the status line, the world's markers and the pause message, and
// from mode 2 the controller indicator goes too.
void Drawer3D::DrawHUD(bool post_pass) {
  const int mode = hud_hide_level.Get();
  if (mode == 0) {
    DrawStatusLine(post_pass);
    if (!post_pass) {
      glColor4f(1, 1, 0, 1);
    } else {
      glColor4f(0.03f, 0.2f, 0.03f, 1);
      if (player && player->bonus_time[Player::kAimAssistance] > 0) DrawAimCircle();
      glColor4f(0, 1, 0, 1);
    }
  }
  if (mode < 2)
    GlobController()->DrawIndicator(IndicatorView{paused, viewport_width, viewport_height}, post_pass);
  if (mode == 0) {
    GlobWorldHolder()->DrawHUD(this, post_pass);
    DrawPauseMessage(post_pass);
  }
  // The radar has its own setting and ignores the mode, so it stays on in mode 1. It belongs to
  // the post pass alone; drawing it in both would add its light twice.
  if (post_pass && show_radar.Get() != 0) DrawRadar();
  glUseProgram(0);
  // Markers leave blending on; the passes after the HUD start from it off.
  glDisable(GL_BLEND);
}

void Drawer3D::DrawPauseMessage(bool post_pass) {
  if (ui_pager.Get() != 0) return;
  // d swings between 0 and 1 once a second: 1 at a quarter second, 0 at three quarters. The direct
  // pass moves from red to yellow with it, while the post pass fades a red in and out.
  const double d = (std::sin(2 * kPi * glfwGetTime()) + 1) * 0.5;
  const double e = 0.01 * d;
  if (post_pass)
    glColor3d(d, e, e);
  else
    glColor3d(1, d, e);
  BeginText("$$data/sans.ftli", 20, 0);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  if (paused) {
    std::string message = "PAUSED (click to resume, esc for menu)";
    GameViewHost* host = GetGameViewHost();
    const std::string warning = host ? host->VideoCardWarning() : "";
    if (!warning.empty()) message = warning + "\n" + message;
    // Measured after the warning has been put in front, because a longer line changes the width
    // that centres the block: text 300 wide in a viewport of 800 starts at x = 250.
    const math3::Vec2<double> size = MeasureText(message);
    const int x = static_cast<int>((viewport_width - size.x) * 0.5);
    const int y = static_cast<int>(viewport_height * 0.5 + 24);
    // The message adds onto the picture: a dark patch keeps it readable over any light.
    DrawHUDTextBacking(message, x, y, kHUDTextBackingOpacity);
    glPushMatrix();
    glTranslated(x, y, 0);
    DrawText(message, true);
    glPopMatrix();
  }
  EndText();
}

void Drawer3D::DrawStatusLine(bool post_pass) {
  if (ui_pager.Get() != 0 || !player) return;
  DrawStatusIcons(post_pass);
  if (post_pass) return;
  const double w = viewport_width;
  // Health is taken as a fraction of the bar, which spans 0.4 to 0.6 of the width. With a viewport
  // of 1000 and health 0.75 the split is at 550: green from 400 to 550, red from there to 600.
  const double split = 0.4 * w + player->health * 0.2 * w;
  glBegin(GL_QUADS);
  glColor3f(0.1f, 1, 0.1f);
  glVertex2d(0.4 * w, 10);
  glVertex2d(split, 10);
  glVertex2d(split, 15);
  glVertex2d(0.4 * w, 15);
  glColor3f(1, 0.1f, 0.1f);
  glVertex2d(split, 10);
  glVertex2d(0.6 * w, 10);
  glVertex2d(0.6 * w, 15);
  glVertex2d(split, 15);
  glEnd();
}

void Drawer3D::DrawStatusIcons(bool post_pass) {
  if (ui_pager.Get() != 0 || !player) return;
  GLMTextureManager* textures = GetGLMTextureManager();
  GLMTexture& hit = textures->GetTexture("$$data/rad_icon.png");
  // Warning icons stack leftwards from the health bar's left end, bonus icons rightwards from its
  // right end. The cast to int starts both rows on a whole pixel.
  double x0 = static_cast<int>(0.4 * viewport_width) - hit.width;
  // The brightness is 1 at the impact, 0.1 at time 1 and 0.01 at the cutoff of 2, so the icon has
  // all but faded when it is dropped.
  if (player->time_since_last_impact < 2)
    DrawStatusIcon(hit, x0, std::pow(10.0, -player->time_since_last_impact), post_pass);
  GLMTexture& off_track = textures->GetTexture("$$data/bolt_arrow.png");
  x0 -= off_track.width;
  // The brightness swings between 0.2 and 1 every two seconds, so the icon never goes fully dark.
  // Its slot lies left of the impact icon's even when that one is not shown.
  if (player->off_track) DrawStatusIcon(off_track, x0, std::sin(kPi * glfwGetTime()) * 0.4 + 0.6, post_pass);
  if (!post_pass) return;

  double g = static_cast<int>(0.6 * viewport_width);
  for (size_t i = 0; i < kBonusIcons.size(); ++i) {
    GLMTexture& icon = textures->GetTexture(kBonusIcons[i]);
    const double h = player->bonus_time[i];
    if (h > 0) {
      const hud::BonusDial dial = hud::PlaceBonusDial(h);
      const math3::Vec3<double> centre(g + icon.width / 2, icon.height / 2 + 10, 0);
      // Spoke 0 points up; the spokes follow clockwise on screen.
      const math3::Vec3<double> up(0, -1, 0), right(1, 0, 0);
      glDisable(GL_TEXTURE_2D);
      // The optional outer ring reaches a fixed radius of 32; the band drawn after it is 2 pixels
      // wide and ends at dial.radius. Both are untextured lines, so texturing is off until the
      // icon itself.
      if (dial.outer) DrawTimerDial(centre, up, right, 20, dial.radius, dial.color, 32, dial.color, 0);
      DrawTimerDial(centre, up, right, 20, dial.radius - 2, dial.color, dial.radius, dial.color, dial.start);
      icon.Bind();
      glEnable(GL_TEXTURE_2D);
      glColor3d(dial.brightness, dial.brightness, dial.brightness);
      glBegin(GL_QUADS);
      DrawTexturedQuad({g, 10}, {g + icon.width, 10.0 + icon.height}, {0, 0}, {1, 1});
      glEnd();
      glDisable(GL_TEXTURE_2D);
    }
    // Advances for inactive bonuses too, so an icon keeps its place when its neighbours run out.
    g += icon.width;
  }
}

void Drawer3D::DrawAimCircle() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  const double r = hud::AimCircleRadius(viewport_width, field_of_view);
  glBegin(GL_LINES);
  // GL_LINES joins the points in pairs: 60 points 6 degrees apart make 30 dashes of 6 degrees with
  // gaps of the same size.
  for (int i = 0; i < 60; ++i) {
    const double a = i * 6 * kPi / 180;
    glVertex2d(viewport_width / 2.0 + r * std::sin(a), viewport_height / 2.0 + r * std::cos(a));
  }
  glEnd();
}

void Drawer3D::DrawRadar() {
  // Without scene_fb there is no glow and no composite to lift the radar, so its grid lines are
  // drawn four times as bright.
  const float k = scene_fb ? 0.02f : 0.08f;
  const float m = scene_fb ? 1.0f : 4.0f;
  glPushAttrib(GL_VIEWPORT_BIT);
  const std::array<int, 4> view = hud::RadarViewport(viewport_width, viewport_height);
  glViewport(view[0], view[1], view[2], view[3]);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(-100, 100, -100, 100, -100, 100);
  // The tilt sits in the projection, so everything below is placed in flat radar units. A point
  // 100 ahead, at z = -100, lands about 42 units up the screen.
  glRotated(25, 1, 0, 0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();

  glEnable(GL_BLEND);
  // With black at alpha 0.95 this blend keeps 5 percent of the picture behind the radar.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0, 0, 0, 0.95f);
  glBegin(GL_QUADS);
  glVertex2d(-100, -70);
  glVertex2d(100, -70);
  glVertex2d(100, 70);
  glVertex2d(-100, 70);
  glEnd();
  glScaled(0.95, 0.95, 0.95);

  const math3::Pose<double> eye = EyePose();
  const hud::RadarFrame frame(eye.orientation, eye.position);

  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glColor3f(0.001f, k, 0.001f);
  for (int i = 1; i <= 7; ++i) DrawCircle({0, 1, 0}, 12.5f * i);
  glColor3f(0.001f, 0.05f * m, 0.001f);
  DrawCircle({0, 1, 0}, 100);

  glColor3f(0.001f, k, 0.001f);
  glBegin(GL_LINES);
  // The inner end of each spoke as a fraction of the radius, repeating every four spokes: one runs
  // to the centre, the next to half, then a quarter, then half.
  const double reach[4] = {0, 0.5, 0.25, 0.5};
  for (int i = 0; i < 16; ++i) {
    const double a = i * kPi / 8;
    const double x = 100 * std::sin(a), z = 100 * std::cos(a), f = reach[i % 4];
    glVertex3d(x, 0, z);
    glVertex3d(x * f, 0, z * f);
  }
  glEnd();

  World* world = GetWorld();
  // Holds plain pointers borrowed from the world's object map, so that map must not change before
  // the points loop below is done with them.
  std::vector<std::pair<GameObject*, math3::Vec3<float>>> shown;
  for (const auto& entry : world->objects->objects) {
    GameObject* object = entry.second.get();
    if (!object || object == player.get() || !object->radar_visible) continue;
    const math3::Vec3<float> p = frame.Apply(math3::Vec3<float>(object->pos));
    if (hud::InRadarRange(p)) shown.emplace_back(object, p);
  }
  glBegin(GL_LINES);
  // Three lines per object: a faint one from the centre, a stem down or up to the radar plane, and
  // a green tick of 2 units at its foot that shows the height.
  for (const auto& s : shown) {
    const math3::Vec3<float>& p = s.second;
    glColor3f(0.01f, 0.01f, 0.01f);
    glVertex3f(0, 0, 0);
    glVertex3f(p.x, p.y, p.z);
    glColor3f(0.1f, 0.1f, 0.1f);
    glVertex3f(p.x, p.y, p.z);
    glVertex3f(p.x, 0, p.z);
    glColor3f(0, 0.4f * m, 0);
    glVertex3f(p.x - 1, 0, p.z);
    glVertex3f(p.x + 1, 0, p.z);
  }
  glEnd();

  glBegin(GL_POINTS);
  for (const auto& s : shown) {
    if (s.first->IsAimbotTarget(player.get()))
      glColor3f(5, 0.5f, 0.2f);
    else
      glColor3f(0.5f, 2, 5);
    glVertex3f(s.second.x, s.second.y, s.second.z);
  }
  // About one bullet in ten, a different choice every frame.
  const std::pair<const Bullets*, math3::Color<float>> lists[2] = {
      {world->enemy_bullets.get(), {0.25f * m, 0.1f * m, 0.01f}},
      {world->player_bullets.get(), {0.01f, 0.1f, 0.3f * m}}};
  for (const auto& list : lists) {
    SetColor(list.second);
    if (!list.first) continue;
    for (const Bullets::Bullet& b : list.first->bullets) {
      if (Random01() > 0.1) continue;
      const math3::Vec3<float> p = frame.Apply(b.pos);
      if (hud::InRadarRange(p)) glVertex3f(p.x, p.y, p.z);
    }
  }
  glEnd();

  // The modelview matrix is still current here, so it is popped first; each pop must meet the
  // stack its push used.
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
}

void Drawer3D::CycleHUDMode() {
  hud_hide_level.Set((hud_hide_level.Get() + 1) % 3);
}

void Drawer3D::ToggleRadar() {
  show_radar.Set(show_radar.Get() == 0 ? 1 : 0);
}
