// The script API's off-screen renders: the file names scripts may use, with and without a game view.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include "render/drawer3d.h"
#include "render/gameview.h"
#include "tests/scripting/script_fixture.h"
#include "utils/paths.h"

namespace {

using scripttest::ErrorCase;

// The renders draw for real: a GL context.
class ScriptRenderTest : public scripttest::ScriptGlTest {
 protected:
  // Both tests point the global game view at a Drawer3D local to the test body, which is gone by
  // the time the fixture is destroyed. Clearing it here keeps later tests from seeing a dangling
  // pointer.
  ~ScriptRenderTest() override { SetGameView(nullptr); }
};

// The same calls run without a game view and then with one, so the argument checks must come out
// the same whether or not there is anything to render with.
TEST_F(ScriptRenderTest, ArgumentErrors) {
  const ErrorCase cases[] = {
      {"shader_count", "GetShader('a.glsl')", "wrong number of arguments to GetShader"},
      {"screenshot_count", "RenderScreenshot('a.png', 64)", "wrong number of arguments to RenderScreenshot"},
      {"image_count", "RenderImage('a.png', 64, 64, 'a', 'b', 1)",
       "wrong number of arguments to RenderImage"},
      {"screenshot_absolute", "RenderScreenshot('/tmp/a.png', 64, 64)",
       "RenderScreenshot : the file must be a name in $$screenshots or $$userdata"},
      {"screenshot_parent", "RenderScreenshot('$$userdata/../a.png', 64, 64)",
       "RenderScreenshot : the file must be a name in $$screenshots or $$userdata"},
      {"screenshot_folder", "RenderScreenshot('$$data/a.png', 64, 64)",
       "RenderScreenshot : the file must be a name in $$screenshots or $$userdata"},
      {"screenshot_number", "RenderScreenshot({}, 64, 64)",
       "RenderScreenshot : the file must be a name in $$screenshots or $$userdata"},
      {"image_absolute", "RenderImage('/tmp/a.png', 64, 64, 'a', 'b', 1, 2)",
       "RenderImage : the file must be a name in $$screenshots or $$userdata"},
      {"image_parent", "RenderImage('../a.png', 64, 64, 'a', 'b', 1, 2)",
       "RenderImage : the file must be a name in $$screenshots or $$userdata"},
  };
  Drawer3D view;
  for (Drawer3D* game_view : {static_cast<Drawer3D*>(nullptr), &view}) {
    SetGameView(game_view);
    for (const ErrorCase& c : cases) {
      SCOPED_TRACE(c.name);
      // Run names its chunk "=script" and each case is one line long, hence the "script:1: "
      // before the message.
      EXPECT_EQ(Run(c.code), std::string("script:1: ") + c.message);
    }
  }
}

TEST_F(ScriptRenderTest, AllowedFilesWithAndWithoutAGameView) {
  Drawer3D view;
  for (Drawer3D* game_view : {static_cast<Drawer3D*>(nullptr), &view}) {
    SetGameView(game_view);
    // A bare name belongs to $$screenshots: the file is looked for below as screenshots/shot.png.
    // Without a view the call must still return without an error.
    EXPECT_EQ(Run("RenderScreenshot('shot.png', 64, 64)"), "");
    // The fixture makes no "level" folder under userdata, yet naming one must not raise an error.
    EXPECT_EQ(Run("RenderScreenshot('$$userdata/level/shot.png', 64, 64)"), "");
    EXPECT_EQ(Run("RenderImage('$$screenshots/image.png', 64, 64, 'a', 'b', 1, 2)"), "");
  }
  // Only the game view renders.
  EXPECT_TRUE(FileExists(dir.File("screenshots/shot.png")));
  EXPECT_TRUE(FileExists(dir.File("screenshots/image.png")));
}

class ScriptShaderTest : public scripttest::ScriptGlTest {};

TEST_F(ScriptShaderTest, GetShaderGivesTheCachedProgramsName) {
  dir.Write("v.glsl", "void main() { gl_Position = ftransform(); }\n");
  dir.Write("f.glsl", "void main() { gl_FragColor = vec4(1.0); }\n");
  // p and q are globals because each Run or Eval is a chunk of its own, and locals would be gone
  // before the Eval calls below.
  ASSERT_EQ(
      Run("p = GetShader('$$data/v.glsl', '$$data/f.glsl') q = GetShader('$$data/v.glsl', '$$data/f.glsl')"),
      "");
  const GLuint program = static_cast<GLuint>(std::stoi(Eval("p")));
  EXPECT_TRUE(glIsProgram(program));
  EXPECT_EQ(Eval("p == q"), "true");
}

}  // namespace
