// The game view's camera and scene passes: how many camera passes a view needs, one camera pass into
// the scene framebuffer, the camera with its culling planes, and the scene's fixed order of passes.
#include <GL/glew.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "glhelper/gl/glerror.h"
#include "glhelper/gl/glmath.h"
#include "glhelper/gl/glstate.h"
#include "glhelper/gl/shaderprograms.h"
#include "glhelper/window/baseglutils.h"
#include "render/acideffect.h"
#include "render/background.h"
#include "render/camera.h"
#include "render/composite.h"
#include "render/drawer3d.h"
#include "render/gameview.h"
#include "render/stereotype.h"
#include "scripting/gl/gltable.h"
#include "scripting/lua/corelua.h"
#include "scripting/lua/scriptglobals.h"
#include "scripting/lua/scripthooks.h"
#include "settings/settings.h"
#include "utils/log.h"
#include "utils/pi.h"
#include "world/controller.h"
#include "world/worldholder.h"

namespace {

// The unrotated view, given to PrepareDraw3D by the passes that do not turn the camera.
const math3::Quaternion<double> kSceneIdentity{1, 0, 0, 0};

// The player shows one of its death effects and the settings ask for them.
bool Dying(const StrongPtr<Player>& player) {
  if (visual_fancy_death_effects.Get() == 0 || !player) return false;
  const ScreenEffects& e = player->screen_effects;
  return e.effect_a || e.effect_b || e.effect_c;
}

// The quarter views of the panoramic stereo type: turned by 0, -90, -180 and -270 degrees about the view's up
// axis.
const math3::Quaternion<double>& QuarterRotation(int eye) {
  // Built once, on the first call.
  static const std::array<math3::Quaternion<double>, 4> rotations = [] {
    std::array<math3::Quaternion<double>, 4> r;
    for (int i = 0; i < 4; ++i) QuaternionFromAxisAngle(r[static_cast<size_t>(i)], {0, 1, 0}, -kPi / 2 * i);
    return r;
  }();
  // The remainder of a negative number is negative in C++, so 4 is added before the second one: -1
  // gives 3, and the index stays within 0 to 3.
  return rotations[static_cast<size_t>(((eye % 4) + 4) % 4)];
}

// The speed gauge in screen pixels: the commanded speed c as an outline, the current speed v as a bar;
// 100 pixels for 15 units per second.
void DrawSpeedGauge(double c, double v) {
  glColor3f(0, 1, 0);
  // The threshold amounts to a test for zero: with neither a commanded nor a current speed there
  // is no outline.
  if (std::fabs(c) > 1e-50 || std::fabs(v) > 1e-50) {
    // The outline leaves a small margin around the bar. For c = 7.5 it runs from 101 up to 48,
    // while a bar at the same speed runs from 100 to 50. For c = -7.5 it runs from 99 down to 152
    // around a bar from 100 to 150.
    const double y0 = c > 0 ? 101 : 99;
    const double k = c > 0 ? 2 : -2;
    const double y1 = 100 * (1 - c / 15) - k;
    glBegin(GL_LINE_LOOP);
    glVertex2d(0, y0);
    glVertex2d(10, y0);
    glVertex2d(10, y1);
    glVertex2d(0, y1);
    glEnd();
  }
  if (v > 0)
    glColor3f(0, 1, 0);
  else
    glColor3f(1, 0, 0);
  const double top = 100 * (1 - v / 15);
  glBegin(GL_QUADS);
  glVertex2d(1, 100);
  glVertex2d(8, 100);
  glVertex2d(8, top);
  glVertex2d(1, top);
  glEnd();
}

// No colour clamping, so the half-float scene keeps values above 1.
void DisableColorClamping() {
  // The core entry point needs GL 3.0 and the other one its extension; with neither the clamping
  // stays as it is.
  if (GLEW_VERSION_3_0) {
    glClampColor(GL_CLAMP_VERTEX_COLOR_ARB, GL_FALSE);
    glClampColor(GL_CLAMP_FRAGMENT_COLOR_ARB, GL_FALSE);
  } else if (GLEW_ARB_color_buffer_float) {
    glClampColorARB(GL_CLAMP_VERTEX_COLOR_ARB, GL_FALSE);
    glClampColorARB(GL_CLAMP_FRAGMENT_COLOR_ARB, GL_FALSE);
  }
  CheckGLError("glClampColor", false);
}

}  // namespace

// Draws one view: its camera passes first, each composited on its own, then the speed gauge and
// the direct part of the HUD once on top. eye and view matter just for the split layouts, where
// DrawLayout calls this once per part.
void Drawer3D::InternalDraw(gu::DrawParams& params, int eye, int view) {
  const bool dying = Dying(player);
  DrawnPointsCounter() = 0;
  const int type = display_stereo_type.Get();
  const bool stereo = display_stereo_distance.Get() > 1e-20 || display_stereo_shift.Get() > 1e-20;
  // Tested before the type: with eye distance and shift both zero, even a two-pass type draws a
  // single plain pass.
  if (!stereo) {
    DrawPostworked(params, 0, 0, 0);
  } else if (type >= 1 && type <= 4) {
    const int s = display_stereo_swap_eyes.Get() == 0 ? -1 : 1;
    // Both passes cover the same area with opposite eyes and opposite patterns; the swap setting
    // flips the pattern and leaves the eyes alone.
    DrawPostworked(params, -1, s, type);
    DrawPostworked(params, 1, -s, type);
  } else if ((type >= 5 && type <= 7) || type == kStereoPanoramic) {
    DrawPostworked(params, eye, view, type);
  } else if (type == 0) {
    DrawPostworked(params, 0, 0, 0);
  } else {
    VLOG("stereo type out of range");
    DrawPostworked(params, 0, 0, type);
  }

  // Tested after the passes; a frame that is about to change level gets no gauge and no HUD, just
  // as DrawPostworked leaves out its composite.
  if (enter_level_later_) return;
  // In the panoramic layout the gauge and the HUD belong to quarter 0; the other three show the
  // scene alone.
  const bool side_quarter = type == kStereoPanoramic && eye != 0;
  if (hud_hide_level.Get() == 0 && ui_pager.Get() == 0 && !taking_screenshot && !dying && !side_quarter) {
    glPushMatrix();
    // Rounded down to whole pixels: in a viewport of 1920 x 1080 the gauge's corner is at (1267,
    // 356).
    glTranslated(std::floor(0.66 * viewport_width), std::floor(0.33 * viewport_height), 0);
    if (player) DrawSpeedGauge(player->flight_view.target_speed, player->flight_view.forward_speed);
    glPopMatrix();
  }
  glColor4f(1, 1, 0, 1);
  if (hud_hide_level.Get() > 1) return;
  if (side_quarter || taking_screenshot || dying) return;
  // A hook that returns true takes the place of the built-in HUD. It is not asked when the HUD is
  // hidden, in a screenshot, in a side quarter or during a death effect.
  if (CallHUDHook(viewport_width, viewport_height, false)) return;
  DrawHUD(false);
}

// One camera pass: scene and glowing HUD go into scene_fb, the glow is built from both, and the
// composite puts the result on the target. The matrices and viewport pushed here must be popped
// before the composite, which draws with the caller's.
void Drawer3D::DrawPostworked(gu::DrawParams& params, int eye, int pattern, int stereo_type) {
  const bool dying = Dying(player);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  const int width = static_cast<int>(params.size.x);
  const int height = static_cast<int>(params.size.y);
  if (stereo_type == kStereoPanoramic) {
    PrepareDraw3D(width, height, 0, 0, QuarterRotation(eye));
  } else {
    // Each eye takes half the distance: with 0.06 and eye -1 the offset is -0.03, so the two eyes
    // end up 0.06 apart. Eye 0 gives no offset and no shift.
    PrepareDraw3D(width, height, static_cast<float>(eye * 0.5 * display_stereo_distance.Get()),
                  static_cast<float>(eye * 0.5 * display_stereo_shift.Get()), kSceneIdentity);
  }

  glPushAttrib(GL_VIEWPORT_BIT);
  try {
    if (scene_fb) {
      scene_fb->BindFB();
      glViewport(0, 0, scene_fb->width, scene_fb->height);
      glDepthMask(GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glDepthMask(GL_FALSE);
    }
  } catch (const GLException&) {
    VLOG("Drawer3D::DrawInternal fail 2");
  }

  DrawSceneOrKept(eye, stereo_type);

  // The camera pass moved the drawn pose.
  PrepareDraw3D(width, height, 0, 0, kSceneIdentity);
  // EyePose reads this pose for the radar, so it must be the centre view again, without eye offset
  // or quarter turn.
  if (player) player->flight_view.Interpolate(interp_weight);

  // The HUD drawn here lands in scene_fb, so it goes through the post-processing. A frame that leaves the
  // level for the next has nothing of the game to show: the interface alone goes on screen.
  if (!taking_screenshot && !enter_level_later_) {
    SetSceneHUDState();
    // Scripts get the pause state before the HUD hook below runs.
    SetGamePaused(*GetCoreLua(), paused);
    if (hud_hide_level.Get() <= 1 && !(stereo_type == kStereoPanoramic && eye != 0) &&
        !CallHUDHook(viewport_width, viewport_height, true)) {
      glColor4f(0, 1, 0, 1);
      DrawHUD(true);
    }
    glDisable(GL_LINE_SMOOTH);
  }

  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  if (scene_fb && !enter_level_later_) {
    try {
      BuildGlowPyramid();
      ApplyGlow({1, 1, 1}, {1, 1, 1});
    } catch (const GLException&) {
      VLOG("Drawer3D::DrawInternal fail 3");
    }
  }
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  // ApplyGlow binds the target again only when it runs to its end, so this also covers a failed or
  // skipped glow. Otherwise the composite would draw into scene_fb, the texture it reads.
  BindCurrentFramebuffer();
  glPopAttrib();
  if (scene_fb && !enter_level_later_)
    CompositeScene(*scene_fb, glow_tail, width, height, pattern, stereo_type, dying, player.get());
}

void Drawer3D::SetSceneHUDState() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Uses the size PrepareDraw3D stored, so the camera has to be prepared first. y grows downwards,
  // as in the direct HUD.
  glOrtho(0, viewport_width, viewport_height, 0, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_BLEND);
  glEnable(GL_BLEND);
  glEnable(GL_LINE_SMOOTH);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_ALPHA_TEST);
  // Plain addition: HUD light piles up on the scene, and black leaves it unchanged.
  glBlendFunc(GL_ONE, GL_ONE);
}

// Eases the angle towards the setting, or a third of it while zoomed, then lets a script override
// it. With a setting of 90 degrees the zoomed target is 30.
void Drawer3D::UpdateFieldOfView() {
  const double horizontal = visual_horizontal_FOV.Get();
  double target = horizontal * kPi / 180;
  if (GlobController()->GetZoom()) target /= 3;
  if (display_stereo_type.Get() == kStereoPanoramic) {
    // Four quarters of 90 degrees close the full circle, so neither the setting nor the zoom may
    // change this angle.
    field_of_view = kPi / 2;
  } else {
    const ContextWrapper* context = GetContextWrapper();
    const double frame = context ? context->frame_dt : 0.0;
    // The third argument grows with the frame time, which ties the change to elapsed time and not
    // to the number of frames. Without a context the frame time is 0.
    field_of_view = EaseFieldOfView(field_of_view, target, frame * 0.03490658503988659 * horizontal);
  }
  // Starts as the eased angle, so a script that leaves it alone changes nothing. The GL call count
  // is taken before the hook to tell afterwards whether the script drew.
  double wanted = field_of_view;
  const uint64_t gl_calls = ScriptGlCalls();
  CallOverrideFieldOfView(*GetCoreLua(), target, wanted);
  // Only a usable angle reaches glFrustum; the previous one stays otherwise.
  if (wanted > 0 && wanted < kPi) {
    field_of_view = wanted;
  } else if (!bad_fov_logged) {
    // NaN ends up here too, since both comparisons are false for it. The flag limits the message
    // to one, as a bad script would otherwise log it on every call.
    VLOG_AS("PrepareDraw3D",
            "override_field_of_view gave " << wanted << ", keeping the field of view " << field_of_view);
    bad_fov_logged = true;
  }
  if (!noting_hooks_) return;
  if (ScriptGlCalls() != gl_calls) hooks_drew_ = true;
  frame_hooks_.push_back({true, field_of_view, 0, 0, false, false});
}

// Sets up all that depends on the camera: the drawn pose, field of view, scene_fb, GL matrices,
// their own copies and the culling planes. The order matters, as each of these builds on the ones
// before. width must not be 0, since it is a divisor.
void Drawer3D::PrepareDraw3D(int width, int height, float eye_offset, float frustum_shift,
                             const math3::Quaternion<double>& rotation) {
  math3::Pose<double> pose{kSceneIdentity, {0, 0, 0}};
  if (player) {
    FlightView& view = player->flight_view;
    view.Interpolate(interp_weight);
    const math3::Matrix3<double> m = QuatToMatrix3(view.visual.orientation);
    // Column 0 of the rotation is the view's right axis in world space. The move comes before the
    // turn, so it follows the unturned orientation; the product then applies the turn about the
    // view's own axes.
    view.visual.position += math3::Vec3<double>(m(0, 0), m(1, 0), m(2, 0)) * static_cast<double>(eye_offset);
    view.visual.orientation = QuaternionProduct(view.visual.orientation, rotation);
    pose = view.visual;
  }

  UpdateFieldOfView();
  DisableColorClamping();

  if (width != viewport_width || height != viewport_height) {
    viewport_width = width;
    viewport_height = height;
    const SquareViewport square = CentredSquare(width, height);
    square_viewport[0] = square.x;
    square_viewport[1] = square.y;
    square_viewport[2] = square.size;
    square_viewport[3] = square.size;
  }

  try {
    if (!scene_fb)
      scene_fb = StrongPtr<TextureFramebuffer>(
          new TextureFramebuffer(width, height, true, render_target_format, GL_RGB, GL_HALF_FLOAT_ARB));
    scene_fb->Resize(width, height);
  } catch (const GLException&) {
    VLOG("Drawer3D::DrawInternal fail 1");
    // An empty scene_fb is the signal for drawing without glow and composite. The next call finds
    // it empty and tries to make it again.
    scene_fb = StrongPtr<TextureFramebuffer>();
    BindCurrentFramebuffer();
  }

  // For a field of view of 90 degrees a is 1; with a width of 1600 the focal length is 800 pixels
  // and point_size_factor is 1. A width of 800 gives 0.25, as the factor goes with the square.
  const double a = std::tan(field_of_view / 2);
  focal_length = 0.5 * width / a;
  const double hw = 0.1 * a;
  // Turns a shift in pixels into units on the near plane, which is 2 * hw wide: 16 pixels of 1600
  // with hw = 0.1 give 0.002.
  const double shift = frustum_shift * 2 * hw / width;
  const double hh = static_cast<double>(height) / width * hw;
  point_size_factor = std::pow(width / (a * 1600), 2);
  if (!scene_fb) point_size_factor *= 4;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // hw and hh are half sizes at a distance of 0.1, so the near plane here and the 0.1 in hw must
  // change together.
  glFrustum(-hw - shift, hw - shift, -hh, hh, 0.1, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  if (player) player->flight_view.LoadViewMatrix();
  double p[16];
  glGetDoublev(GL_PROJECTION_MATRIX, p);
  // GL hands matrices out column by column; the copy is indexed by row first.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) projection_matrix[r][c] = p[c * 4 + r];

  // [R | -R p] with R the rotation of the inverse orientation.
  const math3::Quaternion<double>& q = pose.orientation;
  const math3::Matrix3<double> rot = QuatToMatrix3(q);
  // The conjugate is the inverse as long as the orientation is a unit quaternion.
  const math3::Matrix3<double> inv = QuatToMatrix3(math3::Quaternion<double>(q.w, -q.x, -q.y, -q.z));
  const math3::Vec3<double> t = inv * pose.position;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) view_matrix[r][c] = inv(r, c);
  }
  view_matrix[0][3] = -t.x;
  view_matrix[1][3] = -t.y;
  view_matrix[2][3] = -t.z;
  view_matrix[3][0] = view_matrix[3][1] = view_matrix[3][2] = 0;
  view_matrix[3][3] = 1;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum = static_cast<float>(sum + projection_matrix[r][k] * view_matrix[k][c]);
      clip_matrix[r][c] = sum;
    }
  // The first two columns of the rotation are the camera's right and up directions in world space;
  // quads spanned by them face the viewer, also in a turned quarter view.
  billboard_right = {rot(0, 0), rot(1, 0), rot(2, 0)};
  billboard_up = {rot(0, 1), rot(1, 1), rot(2, 1)};
  // Reads clip_matrix, so it has to follow the product above.
  ComputeFrustumPlanes();

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
}

// Solid shapes fill the depth buffer first; the passes after them add light, are tested against
// that depth and do not write it, so they can be hidden by shapes but not by each other. The
// workaround setting drops both the depth pass and the test.
void Drawer3D::DrawScene() {
  if (visual_force_radeon_1950_workaround.Get() != 0) {
    glDisable(GL_DEPTH_TEST);
  } else {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    GlobWorldHolder()->DrawDepth3D(this);
  }
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  if (visual_nebula.Get() != 0) GetBackgroundDrawer()->Draw();
  if (visual_cyc_chem.Get() != 0) GetAcidEffect()->Draw();
  glBindTexture(GL_TEXTURE_2D, 0);

  point_brightness = param_brightness.Get() * point_size_factor;
  glDepthMask(GL_FALSE);
  glDisable(GL_ALPHA_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glPointSize(1);
  GlobWorldHolder()->Draw3D(this);

  ProgramObject* points = GetPlankpointShader();
  // If the shader did not build, the dynamic points are left out; the rest of the scene is already
  // drawn.
  if (points->IsOk()) {
    glUseProgram(points->id);
    // Clears an older error, so the check after the uniform does not report it.
    glGetError();
    glUniform1f(glGetUniformLocation(points->id, "brightness"),
                static_cast<float>(param_brightness.Get() * point_size_factor * 2000));
    CheckGLError("set uniform", false);
    DrawDynamicPoints();
  }
  glUseProgram(0);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
}

// A point is inside when -w <= x <= w in clip space, and likewise for y and z. Row 3 plus row i
// gives the lower bound and row 3 minus row i the upper, which yields left, right, bottom, top,
// near and far in this order, with normals pointing inwards.
void Drawer3D::ComputeFrustumPlanes() {
  for (int i = 0; i < 3; ++i) {
    for (int side = 0; side < 2; ++side) {
      const double sign = side == 0 ? 1 : -1;
      float* plane = frustum_planes[2 * i + side];
      for (int k = 0; k < 4; ++k) plane[k] = static_cast<float>(clip_matrix[3][k] + sign * clip_matrix[i][k]);
      const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
      // Dividing by the normal's length turns the plane equation into a distance in world units,
      // which SphereInFrustum compares with a radius.
      for (int k = 0; k < 4; ++k) plane[k] /= length;
    }
  }
}

bool Drawer3D::SphereInFrustum(const math3::Vec3<float>& centre, double radius) const {
  for (const float* plane : frustum_planes) {
    const float distance = plane[0] * centre.x + plane[1] * centre.y + plane[3] + plane[2] * centre.z;
    // Dropped when it lies wholly behind one plane: with radius 2 a distance of -1.5 is kept and
    // -2.5 is not. A sphere just outside a corner can still pass, which costs some drawing but
    // hides nothing visible.
    if (distance < -radius) return false;
  }
  return true;
}
