// Where the stereo layouts put their views, the menu drawn over the scene through the scene framebuffer
// or directly, and the off-screen renders: their PNG size and the GL state they leave behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "glhelper/gl/glstate.h"
#include "glhelper/gl/pngloader.h"
#include "glhelper/gu/gu_manager.h"
#include "render/drawer3d.h"
#include "settings/settings.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "tests/support/temp_dir.h"

namespace drawer3d_layouts_test {

// Channels are ints from 0 to 255, so sums such as red plus blue and differences in the checks
// can't wrap as bytes would.
struct Rgb {
  int r, g, b;
};

// Each view marks its own left quarter, full height, in the colour of its eye; the scene it renders off
// screen is the left half of the picture in white.
class MarkerView : public Drawer3D {
 public:
  // One record for each InternalDraw call: the size the layout handed over and the eye it asked
  // for.
  struct View {
    double width, height;
    int eye;
  };

  void InternalDraw(gu::DrawParams& params, int eye, int) override {
    views.push_back({params.size.x, params.size.y, eye});
    // Stands in for the camera pass, which would otherwise supply the scene framebuffer. It is
    // made on the first view and resized after that, since one layout can draw views of several
    // sizes over time.
    if (with_scene_fb) {
      if (!scene_fb)
        scene_fb = StrongPtr<TextureFramebuffer>(
            new TextureFramebuffer(static_cast<int>(params.size.x), static_cast<int>(params.size.y), true,
                                   GL_RGB16F_ARB, GL_RGB, GL_HALF_FLOAT_ARB));
      scene_fb->Resize(static_cast<int>(params.size.x), static_cast<int>(params.size.y));
      viewport_width = static_cast<int>(params.size.x);
      viewport_height = static_cast<int>(params.size.y);
      // A resize may leave the scene's framebuffer bound.
      BindCurrentFramebuffer();
    }
    // The marker is a quarter of params.size, so its width on the window tells the view's width:
    // 16 pixels for a 64 wide view, 8 for 32 and 4 for 16.
    const Rgb c = Colour(eye);
    glColor3f(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f);
    glBegin(GL_QUADS);
    glVertex2d(0, 0);
    glVertex2d(params.size.x / 4, 0);
    glVertex2d(params.size.x / 4, params.size.y);
    glVertex2d(0, params.size.y);
    glEnd();
  }

  void DrawScene() override {
    // With both matrices at identity the vertices are clip coordinates, so x from -1 to 0 is the
    // left half at any picture size. The matrices are left at identity afterwards.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glVertex2d(-1, -1);
    glVertex2d(0, -1);
    glVertex2d(0, 1);
    glVertex2d(-1, 1);
    glEnd();
  }

  // -1 red, +1 green, others blue of rising strength.
  static Rgb Colour(int eye) {
    if (eye == -1) return {255, 0, 0};
    if (eye == 1) return {0, 255, 0};
    // Eyes 0, 2 and 3 give blue 60, 180 and 240. Eye 4 would give 300, past what a channel holds,
    // so the formula serves eyes up to 3.
    return {0, 0, 60 + 60 * eye};
  }

  // In the order of the calls. Nothing here empties it, so a test that draws several times clears
  // it itself.
  std::vector<View> views;
  bool with_scene_fb = false;
};

// A menu widget: a yellow square from (40, 40) to (56, 56) of the view.
class TestWidget : public gu::UINode {
 public:
  explicit TestWidget(gu::UIManager* owner) : gu::UINode(owner) {}
  math3::Vec2<double> GetPriority() override { return {0, 0}; }
  void Draw(gu::DrawParams& params) override {
    // The size is reported for every draw_flag, while GL calls and the draw count are kept for
    // kDraw. A pass that merely measures therefore leaves draws unchanged.
    params.used_size = {56, 56};
    if (params.draw_flag != gu::DrawParams::kDraw) return;
    ++draws;
    glColor4f(1, 1, 0, 1);
    glBegin(GL_QUADS);
    glVertex2d(40, 40);
    glVertex2d(56, 40);
    glVertex2d(56, 56);
    glVertex2d(40, 56);
    glEnd();
  }
  int draws = 0;
};

// One suite: the programs the renders build belong to the suite's GL context.
class Drawer3dLayoutsTest : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    // The base class goes first because ScreenSpace already issues GL calls.
    DisplayTest::SetUp();
    GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
    ScreenSpace();
  }
  void TearDown() override {
    // The settings are globals that outlive the fixture, so a layout or menu mode left behind
    // would change the next test.
    display_stereo_type.ResetToDefault();
    display_stereo_swap_eyes.ResetToDefault();
    ui_pager.Set(1);
    // The widget stays null in tests that never call AddWidget.
    if (widget) widget->Disconnect();
  }

  // The interface's screen coordinates of the window, origin top left.
  static void ScreenSpace() {
    // The viewport is set here too, because some tests move it away from the window's full size.
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Passing kHeight as the bottom and 0 as the top makes y grow downwards, as the widget's
    // coordinates expect.
    glOrtho(0, kWidth, kHeight, 0, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }

  static gu::DrawParams Params(int width = kWidth, int height = kHeight) {
    gu::DrawParams p;
    p.size = {static_cast<double>(width), static_cast<double>(height)};
    // Clip bounds this wide cut nothing from the window, so a missing pixel can't be put down to
    // clipping.
    p.clip_low = {-1e20, -1e20};
    p.clip_high = {1e20, 1e20};
    p.draw_flag = gu::DrawParams::kDraw;
    return p;
  }

  void AddWidget() {
    // The fixture keeps its own reference beside the view's child list, so a test can read draws
    // and TearDown can disconnect the widget.
    widget = StrongPtr<TestWidget>(new TestWidget(&manager));
    view.InsertChildren(widget.get(), nullptr);
  }

  // The window pixel at x, y from the top left.
  static Rgb Pixel(int x, int y) {
    // GL counts rows from the bottom: y = 48 in the 64 pixel high window is GL row 15.
    const std::vector<uint8_t> p = ReadPixels(x, kHeight - 1 - y, 1, 1);
    return {p[0], p[1], p[2]};
  }

  // The PNG at a virtual path; width 0 when there is none.
  static PngImage Load(const std::string& path) {
    PngImage image;
    // The result of the read is not returned, so callers assert the width and height before they
    // index any pixels.
    testsupport::CaptureStreams quiet;
    ReadPngFile(GetVFS()->Translate(path), &image);
    return image;
  }
  // The first channel of pixel x, y from the top left of an RGB image.
  static int Red(const PngImage& image, int x, int y) { return image.pixels[image.row_bytes * y + 3 * x]; }

  // The GL state a render must leave as it found it.
  struct State {
    // framebuffer is GL's own binding and current is what GetCurrentFramebuffer reports. Both are
    // compared, as a render that brought back just one of them would leave the two at odds.
    GLint viewport[4];
    GLint framebuffer;
    GLuint current;
    bool operator==(const State& o) const {
      return viewport[0] == o.viewport[0] && viewport[1] == o.viewport[1] && viewport[2] == o.viewport[2] &&
             viewport[3] == o.viewport[3] && framebuffer == o.framebuffer && current == o.current;
    }
  };
  static State Now() {
    State s;
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &s.framebuffer);
    s.current = GetCurrentFramebuffer();
    return s;
  }

  static std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> names;
    // Directory order is unspecified, so comparing the result with a list is sound for a single
    // file but would need sorting for more.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    return names;
  }

  // Members are destroyed in reverse order, so the manager, whose address the widget was given,
  // outlives both the widget and the view.
  gu::UIManager manager;
  MarkerView view;
  testsupport::TempDir dir;
  StrongPtr<TestWidget> widget;
};

TEST_F(Drawer3dLayoutsTest, EachLayoutPlacesItsViews) {
  const Rgb black{0, 0, 0}, red{255, 0, 0}, green{0, 255, 0};
  const Rgb centre = MarkerView::Colour(0);
  // The views are listed in the order they are drawn, with the eye each one gets. Swapping changes
  // the eyes and leaves the places alone.
  struct Case {
    int type, swap;
    std::vector<MarkerView::View> views;
    // Expected colour at x = 2, 6, ..., 62 in the middle row.
    std::vector<Rgb> row;
  };
  // A single 64 wide view has its marker over x = 0 to 15, which covers the samples at 2, 6, 10
  // and 14.
  const std::vector<Rgb> mono = {centre, centre, centre, centre, black, black, black, black,
                                 black,  black,  black,  black,  black, black, black, black};
  // In type 6 the mirrored left marker covers x = 24 to 31, samples 26 and 30. In type 7 the right
  // half is the mirrored one, so its marker covers 56 to 63, samples 58 and 62. Type 128 has four
  // views of 16 pixels with one sample on each marker.
  const Case cases[] = {
      {0, 0, {{64, 64, 0}}, mono},
      {1, 0, {{64, 64, 0}}, mono},
      {2, 0, {{64, 64, 0}}, mono},
      {3, 0, {{64, 64, 0}}, mono},
      {4, 0, {{64, 64, 0}}, mono},
      {5,
       0,
       {{32, 64, -1}, {32, 64, 1}},
       {red, red, black, black, black, black, black, black, green, green, black, black, black, black, black,
        black}},
      {5,
       1,
       {{32, 64, 1}, {32, 64, -1}},
       {green, green, black, black, black, black, black, black, red, red, black, black, black, black, black,
        black}},
      // The left half mirrored about its centre line.
      {6,
       0,
       {{32, 64, -1}, {32, 64, 1}},
       {black, black, black, black, black, black, red, red, green, green, black, black, black, black, black,
        black}},
      {7,
       0,
       {{32, 64, -1}, {32, 64, 1}},
       {red, red, black, black, black, black, black, black, black, black, black, black, black, black, green,
        green}},
      {128,
       0,
       {{16, 64, 0}, {16, 64, 1}, {16, 64, 2}, {16, 64, 3}},
       {MarkerView::Colour(0), black, black, black, MarkerView::Colour(1), black, black, black,
        MarkerView::Colour(2), black, black, black, MarkerView::Colour(3), black, black, black}},
  };
  for (const Case& c : cases) {
    display_stereo_type.Set(c.type);
    display_stereo_swap_eyes.Set(c.swap);
    view.views.clear();
    ScreenSpace();
    gu::DrawParams p = Params();
    view.DrawLayout(p);
    // An assertion, because the loop below indexes both lists by the expected count.
    ASSERT_EQ(view.views.size(), c.views.size()) << c.type;
    for (size_t i = 0; i < c.views.size(); ++i) {
      EXPECT_EQ(view.views[i].width, c.views[i].width) << c.type << " view " << i;
      EXPECT_EQ(view.views[i].height, c.views[i].height) << c.type << " view " << i;
      EXPECT_EQ(view.views[i].eye, c.views[i].eye) << c.type << " view " << i;
    }
    for (size_t i = 0; i < c.row.size(); ++i) {
      // Samples sit in the middle of 4 pixel cells, away from the marker edges, which fall on
      // multiples of 4.
      const int x = 2 + 4 * static_cast<int>(i);
      const Rgb got = Pixel(x, 32);
      EXPECT_NEAR(got.r, c.row[i].r, 2) << "type " << c.type << " swap " << c.swap << " x " << x;
      EXPECT_NEAR(got.g, c.row[i].g, 2) << "type " << c.type << " swap " << c.swap << " x " << x;
      EXPECT_NEAR(got.b, c.row[i].b, 2) << "type " << c.type << " swap " << c.swap << " x " << x;
    }
  }
}

TEST_F(Drawer3dLayoutsTest, TheMenuShowsOverTheSceneInEveryLayout) {
  AddWidget();
  view.with_scene_fb = true;
  struct Case {
    int type, mode;
    bool menu;
  };
  // Modes 1 and 2 show the menu and mode 0 hides it; the stereo types repeat mode 1 with views 32
  // and 16 wide.
  for (const Case& c :
       {Case{0, 1, true}, Case{1, 2, true}, Case{0, 0, false}, Case{5, 1, true}, Case{128, 1, true}}) {
    display_stereo_type.Set(c.type);
    ui_pager.Set(c.mode);
    ScreenSpace();
    gu::DrawParams p = Params();
    std::string out;
    {
      // The capture ends with this block, before the checks, so that their failure messages aren't
      // swallowed with the log.
      testsupport::CaptureStreams quiet;
      view.DrawLayout(p);
      out = quiet.Out();
    }
    // The middle of the yellow square in window coordinates. It is expected at this same pixel
    // even where each view is narrower than 48.
    const Rgb menu = Pixel(48, 48);
    EXPECT_EQ(menu.r > 200 && menu.g > 200 && menu.b < 50, c.menu)
        << c.type << " " << c.mode << " " << menu.r << "," << menu.g << "," << menu.b;
    // The scene next to the menu stays.
    EXPECT_GT(Pixel(2, 48).b + Pixel(2, 48).r, 50) << c.type << " " << c.mode;
    // This pixel is clear of the menu and of the markers: they end at x = 16 for one view, at 8 in
    // the left half of type 5, and at 20 in the second view of type 128.
    EXPECT_LT(Pixel(30, 30).r + Pixel(30, 30).g, 10) << c.type << " " << c.mode;
    // The direct path logs a DrawGUI line, so its absence shows that the menu went through the
    // scene framebuffer.
    EXPECT_EQ(out.find("DrawGUI"), std::string::npos) << out;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Drawer3dLayoutsTest, WithoutASceneFramebufferTheMenuIsDrawnDirectly) {
  AddWidget();
  ui_pager.Set(1);
  std::string out;
  // The output of three frames is gathered in one string, so a report repeated on a later frame
  // would show up.
  for (int frame = 0; frame < 3; ++frame) {
    ScreenSpace();
    gu::DrawParams p = Params();
    {
      testsupport::CaptureStreams capture;
      view.DrawLayout(p);
      out += capture.Out();
    }
    const Rgb menu = Pixel(48, 48);
    EXPECT_TRUE(menu.r > 200 && menu.g > 200) << frame;
  }
  EXPECT_EQ(widget->draws, 3);
  const std::string line = ":DrawGUI) Drawer3D::DrawGUI test_fb does not exist, the menu is drawn directly\n";
  EXPECT_NE(out.find(line), std::string::npos) << out;
  // The first and last occurrence coincide. The check before it is needed, since two failed
  // searches would be equal as well.
  EXPECT_EQ(out.find(line), out.rfind(line)) << "reported once";
}

TEST_F(Drawer3dLayoutsTest, AScreenshotIsTheWholeFrameAtItsOwnSize) {
  GetVFS()->SetFolder("screenshots", dir.Path());
  AddWidget();
  view.with_scene_fb = true;
  ui_pager.Set(1);
  // An odd offset and size, so that a render which put back the full window's viewport instead of
  // the caller's would be noticed.
  glViewport(3, 5, 50, 40);
  const State before = Now();
  {
    testsupport::CaptureStreams quiet;
    view.RenderScreenshot("$$screenshots/shot.png", 120, 80);
  }
  EXPECT_TRUE(Now() == before);
  const PngImage image = Load("$$screenshots/shot.png");
  ASSERT_EQ(image.width, 120);
  ASSERT_EQ(image.height, 80);
  ASSERT_EQ(view.views.size(), 1u);
  EXPECT_EQ(view.views[0].width, 120);
  // The view's marker over the left quarter, the menu square at (40, 40) to (56, 56), black elsewhere.
  EXPECT_GT(image.pixels[image.row_bytes * 10 + 3 * 5 + 2], 30);
  // The menu keeps its pixel coordinates in the larger picture; it is not stretched from the
  // window's 64 pixels to 120.
  EXPECT_GT(Red(image, 48, 48), 200);
  EXPECT_EQ(Red(image, 100, 10), 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Drawer3dLayoutsTest, AnImageIsTheSceneAloneAndAnEmptyNameSavesNothing) {
  GetVFS()->SetFolder("screenshots", dir.Path());
  AddWidget();
  ui_pager.Set(1);
  glViewport(3, 5, 50, 40);
  const State before = Now();
  {
    testsupport::CaptureStreams quiet;
    view.RenderImage("$$screenshots/image.png", 90, 30, "", "", 0, 0);
    // Rendered before the state is compared, so the render that saves nothing must restore the GL
    // state too.
    view.RenderImage("", 90, 30, "", "", 0, 0);
  }
  EXPECT_TRUE(Now() == before);
  EXPECT_EQ(Files(dir.Path()), std::vector<std::string>{"image.png"});
  const PngImage image = Load("$$screenshots/image.png");
  ASSERT_EQ(image.width, 90);
  ASSERT_EQ(image.height, 30);
  // The scene's white left half; no view, no HUD and no menu.
  EXPECT_GT(Red(image, 10, 15), 200);
  // The white half ends at x = 45, so 80 is well to its right.
  EXPECT_LT(Red(image, 80, 15), 60);
  // InternalDraw was never called: the picture comes from DrawScene without passing through a
  // view.
  EXPECT_TRUE(view.views.empty());
  EXPECT_EQ(widget->draws, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace drawer3d_layouts_test
