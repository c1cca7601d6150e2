// The built program with a level, sorting first, whose every frame queues far more drawing than a frame
// may: the drawing is refused at the frame's bound, logged, and the frames go on (unpriced, the first
// frame's drawing held the game for minutes, or the watchdog ended it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/shell/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using shelltest::ChildProcess;

const char kFramesDrawn[] = "thirty frames drawn";
// Each frame the level's draw runs over the whole window (matrices of none), and a refusal ends the hook
// with its error once the matrices are back.
const char kFrameHook[] =
    "local frames = 0\n"
    "function on_screen_frame()\n"
    "  frames = frames + 1\n"
    "  if frames == 30 then LogMessage('thirty frames drawn') end\n"
    "  gl.MatrixMode(gl.PROJECTION) gl.PushMatrix() gl.LoadIdentity()\n"
    "  gl.MatrixMode(gl.MODELVIEW) gl.PushMatrix() gl.LoadIdentity()\n"
    "  local drawn, message = pcall(draw)\n"
    "  gl.PopMatrix() gl.MatrixMode(gl.PROJECTION) gl.PopMatrix() gl.MatrixMode(gl.MODELVIEW)\n"
    "  if not drawn then error(message, 0) end\n"
    "end\n";

// Five surface maps of order 30 with automatic normals and a grid of 400 x 400: a mesh of it, unpriced,
// held one call for minutes and the watchdog ended the game (status 3).
const char kFiveMaps[] =
    "local p = {}\n"
    "for i = 1, 900 do p[i] = {i % 7 / 7, i % 5 / 5, i % 3 / 3, 1} end\n"
    "for _, m in ipairs({gl.MAP2_VERTEX_4, gl.MAP2_COLOR_4, gl.MAP2_NORMAL, gl.MAP2_INDEX,\n"
    "                    gl.MAP2_TEXTURE_COORD_4}) do\n"
    "  gl.Map(m, 0, 1, 0, 1, 30, p) gl.Enable(m)\n"
    "end\n"
    "gl.Enable(gl.AUTO_NORMAL) gl.MapGrid(400, 0, 1, 400, 0, 1)\n";

struct DrawCase {
  const char* name;
  std::string level_script;
  const char* refused;  // the refusal the hook's error begins with
};

class DrawWorkRunTest : public testing::TestWithParam<DrawCase> {};

TEST_P(DrawWorkRunTest, TheDrawingIsRefusedAndTheFramesGoOn) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no display";
  const DrawCase& c = GetParam();
  shelltest::ProgramFolder folder;
  shelltest::WriteLevel(folder.Data(), "00_Hostile.txt", "00_hostile.lua",
                        std::string(kFrameHook) + c.level_script);
  testsupport::TempDir home;
  shelltest::WriteDisplaySettings(home, false, "game{\n  arena=0;\n}\n");
  ChildProcess run(folder.Program(), {folder.Program(), "--nosound"},
                   shelltest::GameEnvironment(home.Path(), shelltest::DisplayEnvironment()), home.Path());
  ASSERT_TRUE(run.WaitForOutput(kFramesDrawn, 120));
  // Still running two seconds on: the wait ends by killing it.
  EXPECT_EQ(run.Wait(2), -1) << run.Err();
  const std::string out = run.Out();
  EXPECT_NE(
      out.find(std::string(c.refused) + " : a frame draws at most 1048576 units of work, and this call needs "
                                        "more than the "),
      std::string::npos)
      << out;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, DrawWorkRunTest,
    testing::Values(
        DrawCase{"ListOfFullViewRects",
                 "local list = gl.GenLists(1)\n"
                 "gl.NewList(list, gl.COMPILE)\n"
                 "for i = 1, 400000 do gl.Rect(-1, -1, 1, 1) end\n"
                 "gl.EndList()\n"
                 "function draw() gl.CallList(list) end\n",
                 "gl.CallList"},
        DrawCase{"ImmediateFullViewRects",
                 "function draw() for i = 1, 150000 do gl.Rect(-1, -1, 1, 1) end end\n", "gl.Rect"},
        DrawCase{
            "EvaluatorMeshInAFrameHook",
            "function draw()\n" + std::string(kFiveMaps) + "gl.EvalMesh(gl.POINT, 0, 399, 0, 399)\nend\n",
            "gl.EvalMesh"},
        // The level's own chunk ends with the refusal; its hooks defined before it run.
        DrawCase{"EvaluatorMeshAtTheTop",
                 "function draw() end\n" + std::string(kFiveMaps) + "gl.EvalMesh(gl.POINT, 0, 399, 0, 399)\n",
                 "gl.EvalMesh"},
        // 8192 x 4096 texels into a compressed format, mipmaps generated: 7.59 s of CPU unpriced.
        DrawCase{"CompressedMipmappedUpload",
                 "local t = gl.GenTextures(1)[1]\n"
                 "gl.BindTexture(gl.TEXTURE_2D, t) gl.TexParameter(gl.TEXTURE_2D, 0x8191, 1)\n"
                 "local buf = gl.NewBuffer(8192 * 4096 * 4)\n"
                 "function draw()\n"
                 "  gl.BindTexture(gl.TEXTURE_2D, t)\n"
                 "  gl.TexImage2D(gl.TEXTURE_2D, 0, 0x84EE, 8192, 4096, 0, gl.RGBA, gl.UNSIGNED_BYTE, buf)\n"
                 "end\n",
                 "gl.TexImage2D"},
        // A 4096 x 4096 image: 8.54 s of CPU in the PNG writer unpriced.
        DrawCase{"LargeImageSaved",
                 "local target = TextureFramebuffer:new(4096, 4096)\n"
                 "function draw() target:SaveImage('fill1.png') end\n",
                 "TextureFramebuffer:SaveImage"}),
    [](const testing::TestParamInfo<DrawCase>& draw) { return std::string(draw.param.name); });

}  // namespace
