// The script API's off-screen renders: the file names scripts may use, with and without a game view.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "render/drawer3d.h"
#include "render/gameview.h"
#include "scripting/limits/timeandmemory.h"
#include "tests/scriptapi/api_environment.h"
#include "tests/scripting/script_fixture.h"
#include "tests/support/capture.h"
#include "utils/paths.h"

namespace {

using scripttest::ErrorCase;

// The renders draw for real: a GL context.
class ScriptApiRenderTest : public scripttest::ScriptGlTest {
 protected:
  ~ScriptApiRenderTest() override { SetGameView(nullptr); }
};

TEST_F(ScriptApiRenderTest, ArgumentErrors) {
  const char* shot =
      "RenderScreenshot : the file must be a plain name; images go into $$userdata/script_images, never "
      "through a link";
  const char* image =
      "RenderImage : the file must be a plain name; images go into $$userdata/script_images, never through "
      "a link";
  const ErrorCase cases[] = {
      {"shader_count", "GetShader('a.glsl')", "wrong number of arguments to GetShader"},
      {"screenshot_count", "RenderScreenshot('a.png', 64)", "wrong number of arguments to RenderScreenshot"},
      {"image_count", "RenderImage('a.png', 64, 64, 'a', 'b', 1)",
       "wrong number of arguments to RenderImage"},
      {"screenshot_absolute", "RenderScreenshot('/tmp/a.png', 64, 64)", shot},
      {"screenshot_parent", "RenderScreenshot('$$userdata/../a.png', 64, 64)", shot},
      {"screenshot_folder", "RenderScreenshot('$$data/a.png', 64, 64)", shot},
      {"screenshot_number", "RenderScreenshot({}, 64, 64)", shot},
      {"screenshot_settings_folder", "RenderScreenshot('$$userdata/level/shot.png', 64, 64)", shot},
      {"image_absolute", "RenderImage('/tmp/a.png', 64, 64, 'a', 'b', 1, 2)", image},
      {"image_parent", "RenderImage('../a.png', 64, 64, 'a', 'b', 1, 2)", image},
      {"screenshot_empty", "RenderScreenshot('', 64, 64)", shot},
      {"screenshot_pixels", "RenderScreenshot('a.png', 4097, 4096.5)",
       "RenderScreenshot : an image holds at most 16777216 pixels, not 4097 x 4096"},
      {"image_pixels", "RenderImage('', 8192, 2049, 'a', 'b', 1, 2)",
       "RenderImage : an image holds at most 16777216 pixels, not 8192 x 2049"},
      {"screenshot_side", "RenderScreenshot('a.png', 20000, 20000)",
       "RenderScreenshot : width and height must lie between 0 and 8192"},
      {"saved_pixels", "local fb = TextureFramebuffer:new(4097, 4096) fb:SaveImage('a.png')",
       "TextureFramebuffer:SaveImage : an image holds at most 16777216 pixels, not 4097 x 4096"},
  };
  Drawer3D view;
  for (Drawer3D* game_view : {static_cast<Drawer3D*>(nullptr), &view}) {
    SetGameView(game_view);
    for (const ErrorCase& c : cases) {
      SCOPED_TRACE(c.name);
      // Each in a frame of its own: the render target of a case takes half a frame's work.
      BeginScriptFrame();
      EXPECT_EQ(Run(c.code), std::string("script:1: ") + c.message);
    }
  }
}

// Every name lands in the scripts' own folder under the user's folder, never beside the program.
TEST_F(ScriptApiRenderTest, AllowedFilesWithAndWithoutAGameView) {
  Drawer3D view;
  for (Drawer3D* game_view : {static_cast<Drawer3D*>(nullptr), &view}) {
    SetGameView(game_view);
    // Each render draws the scene: a quarter of a frame's work.
    BeginScriptFrame();
    EXPECT_EQ(Run("RenderScreenshot('shot.png', 64, 64)"), "");
    EXPECT_EQ(Run("RenderScreenshot('$$userdata/config.101.txt', 64, 64)"), "");
    EXPECT_EQ(Run("RenderImage('$$screenshots/image.png', 64, 64, 'a', 'b', 1, 2)"), "");
  }
  // Only the game view renders.
  EXPECT_TRUE(FileExists(dir.File("userdata/script_images/shot.png")));
  EXPECT_TRUE(FileExists(dir.File("userdata/script_images/config.101.txt")));
  EXPECT_TRUE(FileExists(dir.File("userdata/script_images/image.png")));
  EXPECT_FALSE(FileExists(dir.File("screenshots/image.png")));
  EXPECT_FALSE(FileExists(dir.File("userdata/config.101.txt")));
}

// An empty name renders the scene and saves nothing, quietly: no error, no refusal logged.
TEST_F(ScriptApiRenderTest, AnEmptyImageNameSavesNothing) {
  Drawer3D view;
  SetGameView(&view);
  testsupport::CaptureStreams cap;
  EXPECT_EQ(Run("RenderImage('', 96, 64, 'a', 'b', 0, 0)"), "");
  EXPECT_EQ(cap.Out().find("RenderImage"), std::string::npos) << cap.Out();
  ASSERT_TRUE(view.scene_fb);
  EXPECT_EQ(view.scene_fb->width, 96) << "rendered";
  EXPECT_FALSE(FileExists(dir.File("userdata/script_images")));
}

// A link in place of the folder or of the file is not written through, nor replaced.
TEST_F(ScriptApiRenderTest, LinksAreNeverWrittenThrough) {
  Drawer3D view;
  SetGameView(&view);
  dir.Write("outside/.keep", "");
  dir.Write("program", "the program");
  ASSERT_EQ(mkdir(dir.File("userdata/script_images").c_str(), 0775), 0);
  ASSERT_EQ(symlink(dir.File("program").c_str(), dir.File("userdata/script_images/shot.png").c_str()), 0);
  const std::string refused =
      "script:1: RenderScreenshot : the file must be a plain name; images go into "
      "$$userdata/script_images, never through a link";
  EXPECT_EQ(Run("RenderScreenshot('shot.png', 64, 64)"), refused);
  std::ifstream program(dir.File("program"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(program), {}), "the program");
  ASSERT_EQ(mkfifo(dir.File("userdata/script_images/pipe.png").c_str(), 0600), 0);
  EXPECT_EQ(Run("RenderScreenshot('pipe.png', 64, 64)"), refused);
  ASSERT_EQ(rename(dir.File("userdata/script_images").c_str(), dir.File("userdata/old").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("outside").c_str(), dir.File("userdata/script_images").c_str()), 0);
  EXPECT_EQ(Run("RenderScreenshot('new.png', 64, 64)"), refused);
  EXPECT_FALSE(FileExists(dir.File("outside/new.png")));
}

// The PNG writer works inside the call: an image it would take past the frame's work is refused before
// any work (a 4096 x 4096 one of noise took 8.54 s of CPU), and no file is begun; a smaller one is saved.
TEST_F(ScriptApiRenderTest, ImageSavingIsPricedByItsPixels) {
  ASSERT_EQ(Run("big = TextureFramebuffer:new(4096, 4096) small = TextureFramebuffer:new(256, 128)"), "");
  BeginScriptFrame();
  EXPECT_EQ(
      Run("big:SaveImage('big.png')"),
      "script:1: TextureFramebuffer:SaveImage : a frame draws at most 1048576 units of work, and this call "
      "needs more than the 1048576 left");
  EXPECT_FALSE(FileExists(dir.File("userdata/script_images")));
  EXPECT_EQ(Run("big:delete() small:SaveImage('small.png') small:delete()"), "");
  EXPECT_TRUE(FileExists(dir.File("userdata/script_images/small.png")));
  Drawer3D view;
  SetGameView(&view);
  EXPECT_EQ(Run("RenderScreenshot('shot.png', 2048, 1024)"),
            "script:1: RenderScreenshot : a frame draws at most 1048576 units of work, and this call needs "
            "more than the 1032192 left");
  EXPECT_FALSE(FileExists(dir.File("userdata/script_images/shot.png")));
}

// Each render draws the scene whatever its size (up to 0.22 s of CPU): the fourth of a frame is refused.
TEST_F(ScriptApiRenderTest, RendersArePricedByTheSceneAndTheirPixels) {
  Drawer3D view;
  SetGameView(&view);
  BeginScriptFrame();
  EXPECT_EQ(
      Run("made = 0 for i = 1, 10 do RenderImage('', 1, 1, 'a', 'b', 0, 0) made = i end"),
      "script:1: RenderImage : a frame draws at most 1048576 units of work, and this call needs more than "
      "the 262141 left");
  EXPECT_EQ(Eval("made"), "3");
}

// Making a render target makes its storage (an 8192 x 8192 one took 0.84 s of CPU): made and deleted over
// and over, the third of 4096 x 4096 in a frame is refused.
TEST_F(ScriptApiRenderTest, RenderTargetsArePricedByTheirPixels) {
  BeginScriptFrame();
  EXPECT_EQ(Run("made = 0 for i = 1, 10 do TextureFramebuffer:new(4096, 4096):delete() made = i end"),
            "TextureFramebuffer:new : a frame draws at most 1048576 units of work, and this call needs more "
            "than the 0 left");
  EXPECT_EQ(Eval("made"), "2");
}

class ScriptApiShaderTest : public scripttest::ScriptGlTest {};

TEST_F(ScriptApiShaderTest, GetShaderGivesTheCachedProgramsName) {
  dir.Write("v.glsl", "void main() { gl_Position = ftransform(); }\n");
  dir.Write("f.glsl", "void main() { gl_FragColor = vec4(1.0); }\n");
  ASSERT_EQ(
      Run("p = GetShader('$$data/v.glsl', '$$data/f.glsl') q = GetShader('$$data/v.glsl', '$$data/f.glsl')"),
      "");
  const GLuint program = static_cast<GLuint>(std::stoi(Eval("p")));
  EXPECT_TRUE(glIsProgram(program));
  EXPECT_EQ(Eval("p == q"), "true");
}

}  // namespace
