// The game view: the root of the widget tree, whose drawing runs the game's frame through its host (the
// shell's frame driver), and the drawing state the objects read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "glhelper/config/dataref.h"
#include "glhelper/gl/texture.h"
#include "glhelper/gu/gu_overlay.h"
#include "render/composite.h"
#include "render/restframe.h"
#include "render/stepclock.h"
#include "utils/color.h"
#include "utils/listnode.h"
#include "utils/pose.h"
#include "utils/quaternion.h"
#include "utils/vec.h"
#include "world/objectview.h"
#include "world/player.h"

// While the game rests the loop waits for input between frames: until the next moving picture is
// due, at least the visualizer's frame and at most the longest wait (the network and the music's
// stream are served in each frame).
constexpr double kRestFrameSeconds = 1.0 / 30;
constexpr double kRestLongestWait = 0.1;
// The share of one core that pictures moving by themselves may take while the game rests.
constexpr double kRestCpuShare = 0.15;

class Drawer3D : public gu::OverlayNode, public ObjectView {
 public:
  // A bare drawing state outside any widget tree, for drawing objects without a game view.
  Drawer3D();
  // The game view: takes the world's player, loads "waypoints.txt", binds its style values, takes the
  // points of expiring bullets into the music-driven background and registers as the program's game view.
  explicit Drawer3D(gu::UIManager& ui);
  ~Drawer3D() override;

  void Draw(gu::DrawParams& params) override;
  bool OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
               const MouseState& previous) override;
  bool TakesFocus() override { return true; }
  bool IsTraversable() override { return false; }
  void OnChar(char) override {}
  void OnKey(int key, int action) override;
  // The views of the frame's stereo layout, then the interface over them.
  void DrawLayout(gu::DrawParams& params);
  // The interface through the scene framebuffer with a faint glow of itself; the ints are unused.
  void DrawGUI(gu::DrawParams params, int, int, int);
  // One view of the scene with its HUD; eye is the camera of the frame layout (0 the centre, -1 or
  // +1 a stereo half, 0 to 3 a quarter view).
  virtual void InternalDraw(gu::DrawParams& params, int eye, int view);
  // One camera pass: the scene into scene_fb, the in-scene HUD, then post-processing onto the screen.
  void DrawPostworked(gu::DrawParams& params, int eye, int pattern, int stereo_type);
  // Camera, projection and culling planes for a view of width x height pixels; eye_offset moves the
  // eye along the view's right axis, frustum_shift (pixels) skews the frustum, rotation turns the view
  // in its own frame.
  void PrepareDraw3D(int width, int height, float eye_offset, float frustum_shift,
                     const math3::Quaternion<double>& rotation);
  // The 3D content in its fixed order of passes.
  virtual void DrawScene();
  // DrawScene, or while the game rests the scene kept from an earlier frame with the same camera and
  // the same inputs; eye and stereo_type as DrawPostworked has them.
  void DrawSceneOrKept(int eye, int stereo_type);
  // True while the picture cannot change but through input or the music: the game paused in the
  // game view or under the menu, without the free camera.
  bool Rests() const;
  // The analysed music goes on, so the visualizer's light changes from frame to frame.
  static bool MusicMoves();
  // The world's particles as points between their last two positions, with the point program in use.
  void DrawDynamicPoints();
  // The built-in HUD; post_pass is true for the pass drawn into the scene before post-processing.
  void DrawHUD(bool post_pass);
  // Fills glow_levels from scene_fb by repeated blurred halving; throws GLException when a level
  // cannot be made or bound.
  void BuildGlowPyramid();
  // Adds the levels back up into level 1 weighted by inner and leaves the last step (level 1 onto level
  // 0, weighted by last) to the composite in glow_tail; with the upscale blur of the Radeon workaround,
  // or when the composite's programs failed to build, the last step is a pass onto level 0 here and the
  // tail stays empty. Ends with the screen's framebuffer bound.
  void ApplyGlow(const math3::Color<float>& last, const math3::Color<float>& inner);
  // Parts of the HUD: health bar with the status icons and bonus dials, the aim-assistance circle, the
  // radar disc and the pause message.
  void DrawStatusLine(bool post_pass);
  void DrawStatusIcons(bool post_pass);
  void DrawAimCircle();
  void DrawRadar();
  void DrawPauseMessage(bool post_pass);
  // The eye of the HUD: the player's visual pose, or the origin without a player.
  math3::Pose<double> EyePose() const;
  // The world's waypoints as camera-facing markers, the current one in green; nothing calls it.
  void DrawWaypoints();
  // The four textured corners of waypoint index's marker, inside the caller's GL_QUADS.
  void DrawWaypointQuad(int index);
  // A textured ground grid of grid_extent in the plane z = 0 with "+x" and "+y" labels; nothing
  // calls it.
  void DrawGrid();

  // The frame entry: the host runs the frame; without one the view only draws. update is false for a
  // redraw that must not advance the game.
  void Draw(gu::DrawParams& params, bool update);
  // Starts a frame's drawing: whether it leaves a pending level change to the next frame and whether it
  // is drawn while the game rests. Resting, moves the pictures that move by themselves on and returns how
  // long the loop may wait for input after this frame; otherwise forgets the kept pictures and returns 0.
  double BeginFrame(bool enter_level_later, bool resting);
  // Draws the frame (nothing in a view under 4 x 4 pixels), or while the game rests shows the frame kept
  // from before; a GLException abandons it.
  void DrawFrame(gu::DrawParams& params, double dt);
  void ResetCamera();
  // The editor's seed stepping: the previous or next seed whose generator params are accepted.
  void PrevFractal();
  void NextFractal();
  void CycleHUDMode();
  void ToggleRadar();
  void OnParamChanged(gu::DataRef<double>&) {}
  void OnBrightnessChanged(gu::DataRef<double>&) {}

  // Tests the sphere against frustum_planes.
  bool SphereInFrustum(const math3::Vec3<float>& centre, double radius) const override;
  // frustum_planes from clip_matrix.
  void ComputeFrustumPlanes();

  // The HUD's markers of the objects.
  void DrawHUDText(const math3::Vec3<double>& position, const std::string& label, const std::string& icon,
                   const math3::Vec3<double>& icon_direction, bool icon_at_point, double min_distance,
                   int icon_size, bool draw_marker, const math3::Color<float>& icon_color,
                   bool text_at_point) override;
  void DrawHUDBox(const math3::Vec3<double>& position, const std::string& box_texture,
                  const math3::Vec3<float>& direction, const math3::Color<float>& color,
                  const std::string& edge_texture, float world_size, float limit) override;
  void DrawImpactBlob(const math3::Color<float>& color, const math3::Vec3<double>& point) override;

  // A whole frame as the screen would show it, without advancing the game, saved as a PNG of
  // width x height.
  void RenderScreenshot(const std::string& file, int width, int height);
  // The scene alone, with glow and tone mapping, saved as a PNG of width x height; an empty file name
  // saves nothing. The two texts are not used.
  void RenderImage(const std::string& file, int width, int height, const std::string& text1,
                   const std::string& text2, double eye_offset, double frustum_shift);

  gu::DataRef<int> draw_to_screen_fb;
  // The fixed-step clock: prev_step_time, sim_time, target_time and interp_weight; published to the
  // objects as interp_weight, step_clock (sim_time) and frame_time (target_time).
  StepClock clock;
  // Camera state of the last prepared view. Matrices are stored row by row ([row][column]).
  double projection_matrix[4][4] = {};
  double view_matrix[4][4] = {};
  double clip_matrix[4][4] = {};
  // Left, right, bottom, top, near, far: (a, b, c, d) with (a, b, c) of unit length.
  float frustum_planes[6][4] = {};
  double focal_length = 1.0;
  int viewport_height = 0;
  // x, y, width, height: the centred square two thirds the size of the view's shorter side.
  int square_viewport[4] = {};
  double point_size_factor = 1.0;
  // The scene's half-float target; null when it cannot be made (the scene then goes to the screen).
  StrongPtr<TextureFramebuffer> scene_fb;
  // Level 0 is scene_fb; each further level half the size of the one before, kept between frames.
  std::vector<StrongPtr<TextureFramebuffer>> glow_levels;
  // What the composite still adds onto level 0; emptied when a pyramid is built, set by ApplyGlow.
  GlowTail glow_tail;
  bool paused = false;
  // Width and depth of the ground grid.
  math3::Vec2<double> grid_extent{100, 100};
  gu::DataRef<double> param_a;
  gu::DataRef<double> param_b;
  gu::DataRef<double> param_c;
  gu::DataRef<double> param_brightness;
  gu::DataRef<int> param_seed;
  EventReceiverFunc<Drawer3D, gu::DataRef<double>&, &Drawer3D::OnParamChanged> mOnParamChanged{this};
  EventReceiverFunc<Drawer3D, gu::DataRef<double>&, &Drawer3D::OnBrightnessChanged> mOnBrightnessChanged{
      this};

 private:
  // Steps the seed by delta until the generator params drawn from it pass, then rebuilds the arena.
  void StepFractal(int delta);
  // What a kept picture of this frame depends on; the values' revision and the camera part are left empty.
  RestKey CurrentRestKey(int width, int height);
  // Draws the frame, or while the game rests shows the frame kept from before; then the frame hooks.
  void DrawOrShowKept(gu::DrawParams& params, double dt);
  // A hook call of the frame drawn last, made again over its kept picture: override_field_of_view
  // (through UpdateFieldOfView) with the field of view it left, or draw_HUD with its numbers and answer.
  struct FrameHookCall {
    bool field_of_view;
    double fov;
    int width;
    int height;
    bool post_pass;
    bool handled;
  };
  // Eases field_of_view towards its target, then lets override_field_of_view replace it; noted while a
  // frame is drawn.
  void UpdateFieldOfView();
  // draw_HUD, noted while a frame is drawn; true when the hook drew the HUD itself.
  bool CallHUDHook(int width, int height, bool post_pass);
  // The state the HUD drawn into the scene is drawn in: pixels from the top left, added.
  void SetSceneHUDState();
  // Makes the hook calls of the frame drawn last again, over its kept picture; false when a hook drew or
  // its answer (the field of view, draw_HUD's) changed, so the picture no longer shows this frame.
  bool CallFrameHooksAgain();
  // Moves the pictures that move by themselves while the game rests on by a frame, within the budget;
  // returns how long the loop may wait for input after this frame.
  double AdvanceRestAnimation();
  bool game_view = false;
  // An unusable override_field_of_view result has been reported.
  bool bad_fov_logged = false;
  // The menu has been drawn without a scene framebuffer (reported once).
  bool menu_drawn_directly = false;
  // This frame is drawn while the game rests: the loop waits between frames, and what was drawn is
  // kept for the frames after it.
  bool resting_ = false;
  // Count the rest frames that show the visualizer moved by the music, and the pause message's pulse.
  uint64_t music_frames_ = 0;
  uint64_t pulse_frames_ = 0;
  RestBudget rest_budget_{kRestCpuShare};
  FrameCopy kept_scene_{gu::scene_value_revision};
  FrameCopy kept_frame_{gu::value_revision};
  // The hook calls of the frame drawn last (noted while noting_hooks_), and whether one of them drew
  // (made a gl call): a picture that shows a hook's drawing is not kept.
  std::vector<FrameHookCall> frame_hooks_;
  bool noting_hooks_ = false;
  bool hooks_drew_ = false;
  // This frame leaves a pending level change for the next frame: it shows the interface over an empty
  // screen, without the scene, the HUD or their post-processing.
  bool enter_level_later_ = false;
};

// How many seeds PrevFractal and NextFractal try before they give up.
constexpr int kMaxFractalTries = 100000;
