// The game view's camera and scene passes under the display harness: the camera's matrices, planes
// and sizes, the field of view and its hook, a small arena drawn into the half-float scene
// framebuffer, the order of the passes and the GL state each pass leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <lua5.1/lua.hpp>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "glhelper/gl/glerror.h"
#include "glhelper/gl/texturemanager.h"
#include "glhelper/window/baseglutils.h"
#include "render/drawer3d.h"
#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "tests/render/stand_in_texture.h"
#include "tests/support/capture.h"
#include "tests/world/draw_fixture.h"
#include "utils/pi.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

// Snapshot reads a square of this side, so the tests that look at the recorded passes draw at this
// size. Half of it, 128, is the pixel just right of and above the centre.
constexpr int kView = 256;
// The components run w, x, y, z, so this is no rotation: the camera looks down -z with y up.
const math3::Quaternion<double> kIdentity{1, 0, 0, 0};

// The world's depth and 3D passes as they happen, with what the scene framebuffer holds at the
// start of each: at pixel (0, 0), where only the nebula lands, and at the particle's pixel.
class RecordingWorld : public World {
 public:
  void DrawDepth3D(ObjectView* view) override {
    // The snapshot comes before the world draws, so it shows what the earlier passes left and
    // nothing of this one.
    passes.push_back(Snapshot("depth"));
    World::DrawDepth3D(view);
  }
  void Draw3D(ObjectView* view) override {
    passes.push_back(Snapshot("3d"));
    World::Draw3D(view);
  }
  // Reached only through the built-in HUD.
  void DrawHUD(ObjectView* view, bool flag) override {
    // The flag tells the passes apart: true for the HUD inside the scene, false for the one on
    // top.
    huds.push_back(flag);
    World::DrawHUD(view, flag);
  }
  std::vector<bool> huds;

  // The state and pixels at the start of one pass. The fields are filled by position in Snapshot,
  // so their order matters there.
  struct Pass {
    std::string name;
    bool depth_test;
    GLboolean depth_mask;
    GLint blend_src, blend_dst;
    // Red values as floats, not clamped to 1, because the scene framebuffer holds half floats and
    // light adds up in it.
    float corner, particle;
    // Pixels with any red in the whole view.
    int lit;
  };
  std::vector<Pass> passes;

 private:
  static Pass Snapshot(const char* name) {
    // lit must start at 0, as the loop at the end adds to it.
    Pass p{name, glIsEnabled(GL_DEPTH_TEST) != 0, GL_FALSE, 0, 0, 0, 0, 0};
    glGetBooleanv(GL_DEPTH_WRITEMASK, &p.depth_mask);
    glGetIntegerv(GL_BLEND_SRC, &p.blend_src);
    glGetIntegerv(GL_BLEND_DST, &p.blend_dst);
    float rgb[3];
    // Reads whatever framebuffer is bound, which during these passes is the scene's.
    glReadPixels(0, 0, 1, 1, GL_RGB, GL_FLOAT, rgb);
    p.corner = rgb[0];
    glReadPixels(kView / 2, kView / 2, 1, 1, GL_RGB, GL_FLOAT, rgb);
    p.particle = rgb[0];
    std::vector<float> all(kView * kView * 3);
    glReadPixels(0, 0, kView, kView, GL_RGB, GL_FLOAT, all.data());
    for (size_t i = 0; i < all.size(); i += 3) p.lit += all[i] > 0;
    return p;
  }
};

// The GL state a pass must leave as it found it.
struct GLState {
  // These start at 0 and the bindings below at -1, a value GL doesn't report for a binding, so a
  // query that failed would stand out.
  GLint modelview = 0, projection = 0, texture = 0, attrib = 0, client_attrib = 0, mode = 0;
  std::vector<GLboolean> enabled;
  GLint program = -1, framebuffer = -1, array_buffer = -1;
  GLint viewport[4] = {};

  static GLState Read() {
    GLState s;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelview);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.projection);
    glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &s.texture);
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &s.attrib);
    glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &s.client_attrib);
    glGetIntegerv(GL_MATRIX_MODE, &s.mode);
    // Text prints the flags in this order without names, so a failure message is read against this
    // list.
    for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_TEXTURE_2D, GL_ALPHA_TEST, GL_CULL_FACE, GL_LINE_SMOOTH})
      s.enabled.push_back(glIsEnabled(cap));
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &s.framebuffer);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.array_buffer);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    return s;
  }
  // States are compared as text, so a failed check prints both in full and the differing number
  // can be found at once.
  std::string Text() const {
    std::string t = "stacks " + std::to_string(modelview) + " " + std::to_string(projection) + " " +
                    std::to_string(texture) + " " + std::to_string(attrib) + " " +
                    std::to_string(client_attrib) + " mode " + std::to_string(mode) + " enabled";
    for (GLboolean e : enabled) t += " " + std::to_string(e);
    t += " program " + std::to_string(program) + " fb " + std::to_string(framebuffer) + " buffer " +
         std::to_string(array_buffer) + " viewport";
    for (GLint v : viewport) t += " " + std::to_string(v);
    return t;
  }
};

class Drawer3dSceneTest : public worldtest::SceneDrawTest {
 protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    // A flat grey nebula, behind everything the tests draw.
    grey_nebula = std::make_unique<rendertest::StandInTexture>("$$data/nebulabrot_composite_final_8.png",
                                                               GL_RGB8, GL_RGB, 4, 4, 128);
    // Lasts to the end of SetUp, covering the output of the world's construction as well.
    testsupport::CaptureStreams quiet;
    // The holder takes ownership on the next line. The fixture's raw pointer is for access and
    // must not be used after TearDown has replaced the world.
    world = new RecordingWorld();
    GlobWorldHolder()->world.reset(world);
    // No level list: the holder enters nothing.
    GlobWorldHolder()->last_level = game_arena.Get();
    // Matching the current settings here leaves the holder no change of level or music to react
    // to.
    GlobWorldHolder()->last_music = game_music_visualizer.Get();
    // Empty hooks replace whatever the scripts define. They return nothing, so the camera keeps
    // the field of view from the setting and the built-in HUD is drawn.
    ASSERT_TRUE(
        GetCoreLua()->DoString("function load_scenefractal_shader() end\n"
                               "function draw_HUD() end\n"
                               "function override_field_of_view() end\n",
                               "hooks"));
    // With no distance and no shift between the eyes, the camera stays exactly at the player's
    // pose.
    display_stereo_distance.Set(0);
    display_stereo_shift.Set(0);
    // At 90 degrees the tangent of the half angle is 1, so a plane 10 units ahead spans -10 to 10
    // across a square view. MakeArena relies on this.
    visual_horizontal_FOV.Set(90);
    visual_nebula.Set(0);
    // The radar would land in the scene framebuffer.
    show_radar.Set(0);
    // The game view binds it to the interface's value.
    drawer.param_brightness.Set(1);
    drawer.player = world->player;
    drawer.player->flight_view.SetPose(kIdentity, {0, 0, 0});
    // Starting at the target avoids the easing in PrepareDraw3D, which would otherwise move the
    // angle a step on each call.
    drawer.field_of_view = kPi / 2;
    // A fixed frame time makes the easing step a number the tests can compute.
    GetContextWrapper()->frame_dt = 0.016;
  }
  void TearDown() override {
    testsupport::CaptureStreams quiet;
    // The drawer lets go of the player before the holder drops the world it came from.
    drawer.player = StrongPtr<Player>();
    GlobWorldHolder()->SetWorld("", nullptr);
    display_stereo_distance.ResetToDefault();
    display_stereo_shift.ResetToDefault();
    display_stereo_type.ResetToDefault();
    visual_horizontal_FOV.ResetToDefault();
    visual_nebula.ResetToDefault();
    show_radar.ResetToDefault();
    hud_hide_level.ResetToDefault();
    visual_cyc_chem.Set(0);
    grey_nebula.reset();
  }

  // An arena of one point at the centre of each listed pixel, on the plane 10 units ahead.
  void MakeArena(const std::vector<std::pair<int, int>>& pixels) {
    SceneFractal& arena = world->arena;
    arena.points.clear();
    for (const auto& p : pixels) {
      // Inverts the projection for a pixel centre: pixel 20 gives (20.5 / 128 - 1) * 10 =
      // -8.3984375. The half pixel keeps rounding from moving the point to a neighbour.
      const float x = static_cast<float>(((p.first + 0.5) / (kView / 2) - 1) * 10);
      const float y = static_cast<float>(((p.second + 0.5) / (kView / 2) - 1) * 10);
      arena.points.push_back({x, y, -10, 0x80ffffffu});
    }
    // The whole list counts as produced and none of it as uploaded, so a second MakeArena in the
    // same test starts over instead of showing the former points.
    arena.produced = static_cast<int>(arena.points.size());
    arena.uploaded = 0;
    arena.offset = {0, 0, 0};
    arena.scale = 1;
  }

  static gu::DrawParams Params(int width, int height) {
    gu::DrawParams p;
    p.size = {static_cast<double>(width), static_cast<double>(height)};
    p.draw_flag = gu::DrawParams::kDraw;
    return p;
  }

  // The camera pass up to the scene, without the glow that the full pass adds around the points.
  void DrawSceneOnly() {
    // Has to come first: it makes the framebuffer bound below and the matrices DrawScene uses.
    drawer.PrepareDraw3D(kView, kView, 0, 0, kIdentity);
    drawer.scene_fb->BindFB();
    // The viewport is pushed because it is changed for the scene framebuffer and the caller's has
    // to come back.
    glPushAttrib(GL_VIEWPORT_BIT);
    glViewport(0, 0, kView, kView);
    // The clear must follow the binding, or it would wipe the window and leave the last scene in
    // the target.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawer.DrawScene();
    glPopAttrib();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  }

  // The red channel of the scene framebuffer, bottom row first.
  std::vector<float> SceneRed() {
    // Takes the size from the framebuffer itself. Pixel (x, y) is at index y * w + x in the
    // result.
    const int w = drawer.scene_fb->width, h = drawer.scene_fb->height;
    std::vector<float> rgb(static_cast<size_t>(w * h * 3));
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, drawer.scene_fb->fbo);
    glReadPixels(0, 0, w, h, GL_RGB, GL_FLOAT, rgb.data());
    // Framebuffer 0 is bound afterwards, whatever was bound before the call.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    std::vector<float> red(static_cast<size_t>(w * h));
    for (size_t i = 0; i < red.size(); ++i) red[i] = rgb[3 * i];
    return red;
  }

  RecordingWorld* world = nullptr;
  Drawer3D drawer;
  std::unique_ptr<rendertest::StandInTexture> grey_nebula;
};

TEST_F(Drawer3dSceneTest, CameraSizesFollowTheView) {
  // square is x, y, width and height of a centred square whose side is two thirds of the shorter
  // edge, rounded down. For 1000 x 600 the side is 400 at (300, 100); for 7 x 5 it is 3 at (2, 1).
  struct Case {
    int width, height;
    double fov_degrees;
    int square[4];
  };
  for (const Case& c : {Case{1000, 600, 90, {300, 100, 400, 400}}, Case{kView, kView, 90, {43, 43, 170, 170}},
                        Case{320, 200, 60, {93, 33, 133, 133}}, Case{7, 5, 70, {2, 1, 3, 3}}}) {
    visual_horizontal_FOV.Set(static_cast<float>(c.fov_degrees));
    // Set together with the setting, so each case starts at its target and no easing enters the
    // expected numbers.
    drawer.field_of_view = c.fov_degrees * kPi / 180;
    drawer.PrepareDraw3D(c.width, c.height, 0, 0, kIdentity);
    // The tangent of half the horizontal angle, hence 360 and not 180.
    const double a = std::tan(c.fov_degrees * kPi / 360);
    EXPECT_EQ(drawer.viewport_width, c.width);
    EXPECT_EQ(drawer.viewport_height, c.height);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(drawer.square_viewport[i], c.square[i]) << c.width << "x" << c.height;
    // For 1000 pixels at 90 degrees the focal length is 500 and the point size factor (1000 /
    // 1600) squared, 0.390625.
    EXPECT_DOUBLE_EQ(drawer.focal_length, 0.5 * c.width / a);
    EXPECT_DOUBLE_EQ(drawer.point_size_factor, std::pow(c.width / (a * 1600), 2));
    ASSERT_TRUE(drawer.scene_fb);
    EXPECT_EQ(drawer.scene_fb->width, c.width);
    EXPECT_EQ(drawer.scene_fb->height, c.height);
    // glFrustum(-hw, hw, -hh, hh, 0.1, 1000), read back into rows.
    EXPECT_NEAR(drawer.projection_matrix[0][0], 1 / a, 1e-6);
    // The angle is horizontal, so the vertical scale carries the aspect ratio: 1000 / 600 gives
    // about 1.667 at 90 degrees.
    EXPECT_NEAR(drawer.projection_matrix[1][1], static_cast<double>(c.width) / c.height / a, 1e-5);
    EXPECT_NEAR(drawer.projection_matrix[3][2], -1, 0);
    EXPECT_NEAR(drawer.projection_matrix[2][3], -2 * 1000 * 0.1 / (1000 - 0.1), 1e-7) << "GL keeps floats";
  }
  // The internal format is asked back from GL, since the driver may choose another one than was
  // requested.
  glBindTexture(GL_TEXTURE_2D, drawer.scene_fb->texture);
  GLint format = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(format, GL_RGB16F_ARB) << "a half-float target is complete on this driver";
}

TEST_F(Drawer3dSceneTest, PlanesBoundTheViewFromTheDrawnPose) {
  // Eye at (5, 0, 0) looking down -x (turned 90 degrees left about up); 90 degrees across a square view.
  math3::Quaternion<double> left;
  // A quarter turn about y: w is the cosine and y the sine of 45 degrees, both the square root of
  // a half.
  left.w = std::sqrt(0.5);
  left.y = std::sqrt(0.5);
  drawer.player->flight_view.SetPose(left, {5, 0, 0});
  drawer.PrepareDraw3D(kView, kView, 0, 0, kIdentity);
  EXPECT_NEAR(drawer.billboard_right.z, -1, 1e-12) << "the view's right is -z";
  EXPECT_NEAR(drawer.billboard_up.y, 1, 1e-12);
  // Each plane is a unit normal and a distance, positive inside. The near plane -x + 4.9 is zero
  // at x = 4.9, 0.1 ahead of the eye, and the far plane x + 995 is zero at -995, 1000 ahead.
  const float h = static_cast<float>(std::sqrt(0.5));
  // Left, right, bottom, top, near, far as (a, b, c, d).
  const float want[6][4] = {{-h, 0, -h, 5 * h}, {-h, 0, h, 5 * h}, {-h, h, 0, 5 * h},
                            {-h, -h, 0, 5 * h}, {-1, 0, 0, 4.9f},  {1, 0, 0, 995}};
  // The clip matrix is summed in single precision: the far plane's distance, a difference of large
  // nearly equal terms, comes out within a unit.
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(drawer.frustum_planes[i][k], want[i][k], i == 5 && k == 3 ? 1 : 2e-3) << i << " " << k;

  struct Case {
    math3::Vec3<float> centre;
    double radius;
    bool visible;
    const char* where;
  };
  // A sphere counts as visible until its centre is more than its radius behind some plane. With z
  // = 10 + sqrt(2) * 0.99 the centre is 0.99 behind the left plane, so radius 1 still touches; the
  // factor 1.01 puts it just out. At x = 5.5 the centre is 0.6 behind the near plane, within 0.7.
  for (const Case& c :
       {Case{{-5, 0, 0}, 1, true, "ahead"}, Case{{-5, 0, 20}, 1, false, "beyond the left plane"},
        Case{{-5, 0, -20}, 1, false, "beyond the right plane"}, Case{{-5, -20, 0}, 1, false, "below"},
        Case{{-5, 20, 0}, 1, false, "above"}, Case{{10, 0, 0}, 1, false, "behind the eye"},
        Case{{-2000, 0, 0}, 1, false, "beyond the far plane"},
        Case{{-5, 0, 10 + std::sqrt(2.0f) * 0.99f}, 1, true, "touching the left plane from behind"},
        Case{{-5, 0, 10 + std::sqrt(2.0f) * 1.01f}, 1, false, "just clear of the left plane"},
        Case{{5.5f, 0, 0}, 0.7, true, "within its radius behind the near plane"}}) {
    EXPECT_EQ(drawer.SphereInFrustum(c.centre, c.radius), c.visible) << c.where;
  }
}

TEST_F(Drawer3dSceneTest, FieldOfViewEasesTowardsTheTargetAndTheHookOverridesIt) {
  visual_horizontal_FOV.Set(70);
  drawer.field_of_view = 0.5;
  // The step is proportional to the frame time and to the target in degrees: about 0.0391 radians
  // here.
  const double step = 0.016 * 0.03490658503988659 * 70;
  drawer.PrepareDraw3D(kView, kView, 0, 0, kIdentity);
  EXPECT_DOUBLE_EQ(drawer.field_of_view, 0.5 + step);
  // Half a step short of the target, where a full step would overshoot; the angle must stop at
  // exactly 70 degrees.
  drawer.field_of_view = 70 * kPi / 180 - step / 2;
  drawer.PrepareDraw3D(kView, kView, 0, 0, kIdentity);
  EXPECT_DOUBLE_EQ(drawer.field_of_view, 70 * kPi / 180);

  display_stereo_type.Set(128);
  drawer.PrepareDraw3D(kView, kView, 0, 0, kIdentity);
  EXPECT_DOUBLE_EQ(drawer.field_of_view, kPi / 2) << "quarter views are 90 degrees at once";
  display_stereo_type.Set(0);

  // The hook is handed 70 degrees in radians, not the 90 left by the quarter views. Its answer of
  // 35 is used at once, without easing.
  ASSERT_TRUE(GetCoreLua()->DoString("function override_field_of_view(t) return t / 2 end", "hook"));
  drawer.PrepareDraw3D(kView, kView, 0, 0, kIdentity);
  EXPECT_DOUBLE_EQ(drawer.field_of_view, 35 * kPi / 180);
  // The projection is built from the hook's angle too; half of 35 degrees goes into the tangent.
  EXPECT_NEAR(drawer.projection_matrix[0][0], 1 / std::tan(35 * kPi / 360), 1e-6);
}

TEST_F(Drawer3dSceneTest, AnUnusableFieldOfViewFromTheHookNeverReachesTheProjection) {
  visual_horizontal_FOV.Set(90);
  drawer.PrepareDraw3D(kView, kView, 0, 0, kIdentity);
  // The projection for 90 degrees, taken while the hook still returns nothing. Every bad result
  // below has to leave exactly this value.
  const double projection = drawer.projection_matrix[0][0];
  testsupport::CaptureStreams cap;
  // A usable answer is a number strictly between 0 and pi. The list covers no value, a wrong type,
  // NaN, both ends of the range and values outside it.
  for (const char* result : {"nil", "'wide'", "0/0", "0", "-1", "math.pi", "10"}) {
    // Each definition replaces the global function of the same name, so the next PrepareDraw3D
    // calls the new one.
    ASSERT_TRUE(GetCoreLua()->DoString(
        std::string("function override_field_of_view() return ") + result + " end", "hook"));
    drawer.PrepareDraw3D(kView, kView, 0, 0, kIdentity);
    EXPECT_DOUBLE_EQ(drawer.field_of_view, kPi / 2) << result;
    EXPECT_DOUBLE_EQ(drawer.projection_matrix[0][0], projection) << result;
  }
  const std::string out = cap.Out();
  const std::string line = ":PrepareDraw3D) override_field_of_view gave ";
  ASSERT_NE(out.find(line), std::string::npos) << out;
  // Seven bad answers in a row, one line in the log. The assertion before it excludes two failed
  // searches comparing equal.
  EXPECT_EQ(out.find(line), out.rfind(line)) << "reported once";
}

TEST_F(Drawer3dSceneTest, ASmallArenaLightsExactlyThePixelsItsPointsProjectTo) {
  std::vector<std::pair<int, int>> pixels;
  // Every second pixel in both directions, 50 columns by 40 rows. The dark pixels between them
  // would reveal a point that spills over or lands one pixel off.
  for (int x = 20; x < 120; x += 2)
    for (int y = 30; y < 110; y += 2) pixels.push_back({x, y});
  ASSERT_EQ(pixels.size(), 2000u);
  MakeArena(pixels);
  DrawSceneOnly();
  const std::vector<float> red = SceneRed();
  // Comparing sets catches both a missing point and a stray lit pixel anywhere in the view.
  std::set<std::pair<int, int>> lit;
  for (int y = 0; y < kView; ++y)
    for (int x = 0; x < kView; ++x)
      if (red[static_cast<size_t>(y * kView + x)] > 0) lit.insert({x, y});
  const std::set<std::pair<int, int>> projected(pixels.begin(), pixels.end());
  EXPECT_EQ(lit, projected);
  // Pixel (20, 30), the first in the list: one point adds exactly 1.
  EXPECT_FLOAT_EQ(red[static_cast<size_t>(30 * kView + 20)], 1.0f);

  // Additive and unclamped: the same points twice over give 2.
  std::vector<std::pair<int, int>> twice = pixels;
  // Each pixel now has two points, so replacing instead of adding would show 1, and so would a
  // target that clamps.
  twice.insert(twice.end(), pixels.begin(), pixels.end());
  MakeArena(twice);
  DrawSceneOnly();
  EXPECT_FLOAT_EQ(SceneRed()[static_cast<size_t>(30 * kView + 20)], 2.0f);
}

TEST_F(Drawer3dSceneTest, PassesRunInOrderWithAndWithoutTheNebula) {
  Particle p{};
  // Half a pixel is 0.5 * 10 / 128 = 0.0390625 units at this distance, which puts the particle at
  // the centre of pixel (128, 128). Equal old and new positions mean it has not moved.
  p.pos = p.old_pos = {0.5f * 10 / (kView / 2), 0.5f * 10 / (kView / 2), -10};
  p.color = 0x80ffffffu;
  world->particles = {p};
  gu::DrawParams params = Params(kView, kView);
  for (int nebula : {0, 1}) {
    visual_nebula.Set(nebula);
    // The passes of the run without the nebula must not be counted in the run with it.
    world->passes.clear();
    drawer.DrawPostworked(params, 0, 0, 0);
    ASSERT_EQ(world->passes.size(), 2u) << nebula;
    const RecordingWorld::Pass& depth = world->passes[0];
    const RecordingWorld::Pass& additive = world->passes[1];
    EXPECT_EQ(depth.name, "depth");
    EXPECT_TRUE(depth.depth_test);
    EXPECT_EQ(depth.depth_mask, GL_TRUE);
    EXPECT_EQ(depth.corner, 0) << "the depth pass comes first, on a cleared target";
    EXPECT_EQ(additive.name, "3d");
    // Depth writes are off and blending is additive in this pass, so its objects add light without
    // hiding one another.
    EXPECT_EQ(additive.depth_mask, GL_FALSE);
    EXPECT_EQ(additive.blend_src, GL_ONE);
    EXPECT_EQ(additive.blend_dst, GL_ONE);
    if (nebula)
      EXPECT_GT(additive.corner, 0) << "the nebula lies behind the objects";
    else
      EXPECT_EQ(additive.corner, 0);
    // The nebula is flat, so both pixels are equal as long as the particle has not been drawn.
    EXPECT_EQ(additive.particle, additive.corner) << "the dynamic points come last";
    const std::vector<float> red = SceneRed();
    // The final picture has the particle on top of the background, so its pixel must be clearly
    // brighter than the corner was.
    EXPECT_GT(red[static_cast<size_t>(kView / 2 * kView + kView / 2)], additive.corner + 0.1f) << nebula;
  }
}

// The in-scene HUD pass and the one on top each ask draw_HUD first, with their flag; a true answer
// skips the built-in HUD of that pass only.
TEST_F(Drawer3dSceneTest, TheDrawHUDHookCanTakeOverEitherHUDPass) {
  // The calls are logged in a Lua global and read back here, because the hook itself runs inside
  // the drawer.
  lua_State* L = GetCoreLua()->State();
  const auto calls = [L] {
    lua_getglobal(L, "hud_calls");
    // The text is copied before the pop, since Lua may free the string once it is off the stack. A
    // value that is no string gives an empty text.
    const std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return text;
  };
  gu::DrawParams params = Params(kView, kView);
  struct Case {
    int mode;
    const char* takes_over;
    const char* calls;
    std::vector<bool> built_in;
  };
  // takes_over is compared with the pass's flag: true claims the in-scene pass, leaving the false
  // one built in, and nil claims neither. In mode 2 the hook is not asked at all.
  for (const Case& c :
       {Case{0, "nil", "256x256 true;256x256 false;", {true, false}},
        Case{0, "true", "256x256 true;256x256 false;", {false}},
        Case{0, "false", "256x256 true;256x256 false;", {true}},
        Case{1, "nil", "256x256 true;256x256 false;", {true, false}}, Case{2, "nil", "", {}}}) {
    SCOPED_TRACE(std::string(c.takes_over) + " mode " + std::to_string(c.mode));
    hud_hide_level.Set(c.mode);
    // Defining the hook again also empties hud_calls, so each case starts with a blank log.
    ASSERT_TRUE(GetCoreLua()->DoString(
        std::string("hud_calls = ''\n"
                    "function draw_HUD(w, h, flag)\n"
                    "  hud_calls = hud_calls .. w .. 'x' .. h .. ' ' .. tostring(flag) .. ';'\n"
                    "  return flag == ") +
            c.takes_over + "\nend\n",
        "hud"));
    world->huds.clear();
    drawer.InternalDraw(params, 0, 0);
    EXPECT_EQ(calls(), c.calls);
    // Mode 1 draws the HUD without the world's markers.
    EXPECT_EQ(world->huds, c.mode == 0 ? c.built_in : std::vector<bool>());
  }
}

TEST_F(Drawer3dSceneTest, TheFeedbackBackgroundLiesBehindTheObjectsWhileItIsOn) {
  gu::DrawParams params = Params(kView, kView);
  for (int on : {0, 1}) {
    visual_cyc_chem.Set(on);
    world->passes.clear();
    {
      testsupport::CaptureStreams quiet;  // the first use builds it
      drawer.DrawPostworked(params, 0, 0, 0);
    }
    // Guards the two indexed reads below.
    ASSERT_EQ(world->passes.size(), 2u) << on;
    // The depth pass sees a cleared target even with the background on, so the background is drawn
    // after it.
    EXPECT_EQ(world->passes[0].lit, 0) << on;
    // At least 16384 of the 65536 pixels are lit before the additive objects start, which shows
    // that the background lies under them.
    if (on)
      EXPECT_GT(world->passes[1].lit, kView * kView / 4);
    else
      EXPECT_EQ(world->passes[1].lit, 0);
  }
}

TEST_F(Drawer3dSceneTest, EachPassLeavesTheGLStateAsItFoundIt) {
  // One arena point, the nebula and the feedback background are all on, so their drawing code runs
  // and has to clean up after itself.
  MakeArena({{10, 10}});
  visual_nebula.Set(1);
  visual_cyc_chem.Set(1);
  gu::DrawParams params = Params(kView, kView);
  const GLState before = GLState::Read();
  drawer.PrepareDraw3D(kView, kView, 0, 0, kIdentity);
  drawer.scene_fb->BindFB();
  // DrawScene is compared with this state and not with the first one, because the scene
  // framebuffer is bound while it runs.
  const GLState prepared = GLState::Read();
  drawer.DrawScene();
  EXPECT_EQ(GLState::Read().Text(), prepared.Text()) << "DrawScene";
  // Once the binding is undone, any remaining difference from the first state comes from
  // PrepareDraw3D or the binding.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  EXPECT_EQ(GLState::Read().Text(), before.Text()) << "PrepareDraw3D";
  drawer.DrawPostworked(params, 0, 0, 0);
  EXPECT_EQ(GLState::Read().Text(), before.Text()) << "DrawPostworked";
  drawer.InternalDraw(params, 0, 0);
  EXPECT_EQ(GLState::Read().Text(), before.Text()) << "InternalDraw";
  EXPECT_EQ(CheckGLError("passes", false), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Drawer3dSceneTest, WithoutASceneFramebufferTheSceneGoesToTheScreenWithLargerPoints) {
  drawer.PrepareDraw3D(kView, kView, 0, 0, kIdentity);
  const double factor = drawer.point_size_factor;
  // A failed framebuffer sets this global, so it is saved here and put back at the end for the
  // tests that follow.
  const bool failed_before = gl_failed;
  testsupport::CaptureStreams cap;
  // Wider than any texture the driver can make.
  drawer.PrepareDraw3D(100000, kView, 0, 0, kIdentity);
  EXPECT_FALSE(drawer.scene_fb);
  EXPECT_NE(cap.Out().find(":PrepareDraw3D) Drawer3D::DrawInternal fail 1\n"), std::string::npos)
      << cap.Out();
  // The factor grows with the square of the width. The extra 4 belongs to drawing without a scene
  // framebuffer and is gone again once one exists.
  EXPECT_DOUBLE_EQ(drawer.point_size_factor, factor * std::pow(100000.0 / kView, 2) * 4);
  GLint framebuffer = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  EXPECT_EQ(framebuffer, 0);
  // The next frame makes it again.
  drawer.PrepareDraw3D(kView, kView, 0, 0, kIdentity);
  EXPECT_TRUE(drawer.scene_fb);
  EXPECT_DOUBLE_EQ(drawer.point_size_factor, factor);
  // Takes the GL error that the refused size may have left, so it isn't blamed on a later test.
  glGetError();
  gl_failed = failed_before;
}

TEST_F(Drawer3dSceneTest, ThePassShowsTheSceneWithGlowAndWithoutItWhenALevelCannotBeMade) {
  // 20 points on one pixel of a 64 x 64 view, composited onto the harness window.
  const int view = kWidth;
  // The inverse projection for pixel (20, 40) of 64: x is (20.5 / 32 - 1) * 10 = -3.59375.
  const float x = static_cast<float>((20.5 / (view / 2) - 1) * 10);
  const float y = static_cast<float>((40.5 / (view / 2) - 1) * 10);
  // Twenty points add up to far more than 1 on a single pixel, enough for the glow around it to be
  // visible in 8 bits.
  world->arena.points.assign(20, {x, y, -10, 0x80ffffffu});
  world->arena.produced = 20;
  world->arena.uploaded = 0;
  world->arena.offset = {0, 0, 0};
  world->arena.scale = 1;
  gu::DrawParams params = Params(view, view);
  visual_gamma_correction.Set(1);
  // Sets up the window's matrices anew for each run and returns its pixels as 4 bytes each, bottom
  // row first.
  auto draw = [&] {
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, view, view, 0, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    drawer.DrawPostworked(params, 0, 0, 0);
    return ReadPixels(0, 0, view, view);
  };
  auto red = [&](const std::vector<uint8_t>& p, int px, int py) {
    return p[static_cast<size_t>(4 * (py * view + px))];
  };

  std::vector<uint8_t> shown = draw();
  EXPECT_EQ(red(shown, 20, 40), 255);
  // The points cover one pixel, so light beside it can come from nothing but the glow.
  EXPECT_GT(red(shown, 21, 40), 0) << "the glow reaches the neighbours";
  EXPECT_GT(red(shown, 20, 42), 0);
  EXPECT_EQ(drawer.glow_levels.size(), 6u);

  // Levels made anew fail: the pass logs the step and shows the plain scene.
  drawer.glow_levels.resize(1);
  // One of the six levels was kept, so the next pass has to make five. With framebuffers disabled
  // that fails, and it can alter the target format and the failure flag, hence the saved copies.
  const int format = render_target_format;
  const bool failed_before = gl_failed;
  devel_test_no_fbo.Set(1);
  testsupport::CaptureStreams cap;
  shown = draw();
  // The three globals are restored before the checks, so a failed expectation can't carry them
  // into other tests.
  devel_test_no_fbo.ResetToDefault();
  render_target_format = format;
  gl_failed = failed_before;
  EXPECT_NE(cap.Out().find(":DrawPostworked) Drawer3D::DrawInternal fail 3\n"), std::string::npos)
      << cap.Out();
  EXPECT_EQ(red(shown, 20, 40), 255);
  // Counts pixels by their red byte, one in four. Any glow that was still added would raise the
  // count above 1.
  int lit = 0;
  for (size_t i = 0; i < shown.size(); i += 4) lit += shown[i] > 0 ? 1 : 0;
  EXPECT_EQ(lit, 1) << "only the point's pixel";
  // The level that could not be made is not kept in the list, so a later pass can try again.
  EXPECT_EQ(drawer.glow_levels.size(), 1u);
  visual_gamma_correction.ResetToDefault();
}

}  // namespace
