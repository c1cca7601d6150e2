// Hostile level scripts against files and memory, run in the program's Lua state with the script API:
// every file a script names is a regular file inside the data folder, up to a limit, and nothing it
// names blocks a read; the memory it makes the program take counts against its limit. Each attack ends
// with its Lua error and the state goes on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "audio/soundbuffers.h"
#include "glhelper/config/option.h"
#include "glhelper/config/stylemanager.h"
#include "glhelper/config/translation.h"
#include "scripting/gl/gldisplaylists.h"
#include "scripting/gl/gltexturememory.h"
#include "scripting/limits/timeandmemory.h"
#include "scripting/packages/rendertargetcost.h"
#include "tests/scriptapi/api_environment.h"
#include "tests/scriptapi/hostile_host.h"
#include "tests/scripting/script_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  std::string result = real ? real : "";
  std::free(real);
  return result;
}

struct FileAttack {
  std::string name;
  std::string code;
  std::string error;  // the whole message
};

// The log line of code that ended with the error.
std::string Refused(const std::string& error) {
  return hostile::ErrorLine("=script", error);
}

class HostileFilesTest : public scripttest::ScriptGlTest {
 protected:
  std::string Run(const std::string& code) { return hostile::HostErrors(*lua, code, "=script"); }

  void SetUp() override {
    ScriptGlTest::SetUp();
    outside.Write("secret.lua", "leaked = true\n");
    outside.Write("secret.glsl", "void main() {}\n");
    dir.Write("v.glsl", "void main() { gl_Position = ftransform(); }\n");
    ASSERT_EQ(mkfifo(dir.File("pipe.glsl").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.File("pipe_mod.lua").c_str(), 0600), 0);
    ASSERT_EQ(symlink(outside.File("secret.lua").c_str(), dir.File("leak_mod.lua").c_str()), 0);
    ASSERT_EQ(symlink(outside.File("secret.glsl").c_str(), dir.File("leak.glsl").c_str()), 0);
    ASSERT_EQ(truncate(dir.Write("big_mod.lua", "").c_str(), 3LL << 30), 0);
    ASSERT_EQ(truncate(dir.Write("big.glsl", "").c_str(), (1 << 20) + 1), 0);
  }

  // Runs each case twice (a refusal leaves nothing behind that changes the second), then checks the
  // state still runs scripts.
  void RunCases(const std::vector<FileAttack>& cases) {
    for (const FileAttack& c : cases) {
      SCOPED_TRACE(c.name);
      for (int i = 0; i < 2; ++i) EXPECT_EQ(Run(c.code), Refused(c.error));
      hostile::ExpectHostGoesOn(*lua);
    }
    EXPECT_EQ(Eval("leaked"), "nil");
  }

  std::string Inside() const { return "not inside " + RealPath(dir.Path()); }

  testsupport::TempDir outside;
};

TEST_F(HostileFilesTest, FilesOutsideTheDataFolderOrNotRegularAreRefused) {
  const std::string d = dir.Path();
  const std::string module = "error loading module '";
  RunCases({
      {"sound device", "NewSound{file = '/dev/zero'}",
       "script:1: NewSound : cannot open /dev/zero: not a regular file"},
      {"sound elsewhere", "NewSound{file = '/etc/passwd'}",
       "script:1: NewSound : cannot open /etc/passwd: " + Inside()},
      {"module link out", "require 'leak_mod'",
       module + "leak_mod' from file '" + d + "/leak_mod.lua':\n\tcannot open " + d +
           "/leak_mod.lua: " + Inside()},
      {"module pipe", "require 'pipe_mod'",
       module + "pipe_mod' from file '" + d + "/pipe_mod.lua':\n\tcannot open " + d +
           "/pipe_mod.lua: not a regular file"},
      {"module of 3 GB", "require 'big_mod'",
       module + "big_mod' from file '" + d + "/big_mod.lua':\n\tcannot read " + d +
           "/big_mod.lua: larger than 16777216 bytes"},
  });
}

// A shader file scripts may not read goes as one that cannot be read: the reason logged, the number 0
// returned, and the script goes on.
TEST_F(HostileFilesTest, RefusedShaderFilesGiveTheNumberOfAMissingOne) {
  const std::string d = dir.Path();
  const std::vector<FileAttack> cases = {
      // error: what the call logs.
      {"missing", "p = GetShader('$$data/v.glsl', '$$data/none.glsl')",
       "Shader '$$data/none.glsl' could not be read\n"},
      {"pipe", "p = GetShader('$$data/pipe.glsl', '$$data/v.glsl')",
       "(N:GetShader) GetShader : cannot open " + d + "/pipe.glsl: not a regular file\n"},
      {"device", "p = GetShader('/dev/zero', '/dev/zero')",
       "(N:GetShader) GetShader : cannot open /dev/zero: not a regular file\n"
       "(N:GetShader) GetShader : cannot open /dev/zero: not a regular file\n"},
      {"elsewhere", "p = GetShader('$$data/v.glsl', '/etc/passwd')",
       "(N:GetShader) GetShader : cannot open /etc/passwd: " + Inside() + "\n"},
      {"link out", "p = GetShader('$$data/leak.glsl', '$$data/v.glsl')",
       "(N:GetShader) GetShader : cannot open " + d + "/leak.glsl: " + Inside() + "\n"},
      {"too large", "p = GetShader('$$data/v.glsl', '$$data/big.glsl')",
       "(N:GetShader) GetShader : cannot read " + d + "/big.glsl: larger than 1048576 bytes\n"},
  };
  for (const FileAttack& c : cases) {
    SCOPED_TRACE(c.name);
    // The lines about the shader files, without the folders' notes.
    std::istringstream log(hostile::HostLog(*lua, "p = nil " + c.code + " after = true", "=script"));
    std::string lines;
    for (std::string line; std::getline(log, line);) {
      if (line.find("VFS translate") == std::string::npos) lines += line + "\n";
    }
    EXPECT_EQ(lines, c.error);
    EXPECT_EQ(Eval("p, after"), "0 true");
  }
  hostile::ExpectHostGoesOn(*lua);
}

// A level file may name its script: only one inside the data folder runs.
TEST_F(HostileFilesTest, LevelScriptsOutsideTheDataFolderDoNotRun) {
  for (const std::string& file : {outside.File("secret.lua"), dir.File("leak_mod.lua")}) {
    SCOPED_TRACE(file);
    testsupport::CaptureStreams cap;
    EXPECT_FALSE(lua->DoFile(file));
    EXPECT_THAT(cap.Out(), testing::HasSubstr("Error 6 loading lua file '" + file + "' : cannot open " +
                                              file + ": " + Inside() + "\n"));
  }
  EXPECT_EQ(Eval("leaked"), "nil");
  dir.Write("level.lua", "level_ran = true\n");
  EXPECT_TRUE(lua->DoFile("$$data/level.lua"));
  EXPECT_EQ(Eval("level_ran"), "true");
}

// The sound cache keeps a file under one name however a script spells its path, so no spelling decodes
// the file once more.
TEST_F(HostileFilesTest, ASoundFileIsCachedOnceHoweverItsPathIsSpelled) {
  dir.Write("sounds/tone.wav", "not a wave");
  // The store outlives the test: a run before cached the file.
  GetBuffersStore()->sounds.erase("$$data/sounds/tone.wav");
  const size_t before = GetBuffersStore()->sounds.size();
  testsupport::CaptureStreams quiet;
  EXPECT_EQ(Run("NewSound{file = '$$data/sounds/tone.wav'} NewSound{file = '$$data/./sounds/tone.wav'} "
                "NewSound{file = '$$data//sounds/../sounds/tone.wav'}"),
            "");
  EXPECT_EQ(GetBuffersStore()->sounds.size(), before + 1);
  EXPECT_EQ(GetBuffersStore()->sounds.count("$$data/sounds/tone.wav"), 1u);
  EXPECT_EQ(GetWorld()->objects->objects.size(), 3u);
  GetWorld()->objects->Clear();
}

// What a script names outlives its state only as a file of the data folder, once: a sound or shader
// name that leads nowhere and a text without translation are kept nowhere, so no state, however many
// times the level is entered with a fresh memory budget, makes the program keep more.
TEST_F(HostileFilesTest, NamesThatLeadNowhereAreKeptNowhere) {
  const size_t sounds = GetBuffersStore()->sounds.size();
  const std::string kept = dir.File("kept.lang");
  for (int state = 0; state < 3; ++state) {
    SCOPED_TRACE(state);
    // 16 MiB of names each time, 256 KiB each.
    EXPECT_EQ(Run("local long = string.rep('n', 256 * 1024 - 16) "
                  "for i = 1, 64 do NewSound{file = long .. i} end "
                  "for i = 1, 4 do _T(long .. i) end"),
              "");
    GetWorld()->objects->Clear();
    EXPECT_EQ(GetBuffersStore()->sounds.size(), sounds);
    ASSERT_TRUE(SaveLanguageFile(kept));
    struct stat st;
    ASSERT_EQ(stat(kept.c_str(), &st), 0);
    EXPECT_LT(st.st_size, 1 << 20);
    testsupport::CaptureStreams quiet;
    lua.reset();
    lua.reset(new LuaMachine());
    L = lua->State();
  }
  // A shader that leads nowhere is read again at each request, its failure logged each time; one file
  // gives one program however its path is spelled. The names above used the log's allowance, as much
  // of it as the machine's pace let refill: its lines start with it full.
  SetScriptLogClock(nullptr);
  const std::string twice = hostile::HostLog(*lua,
                                             "GetShader('$$data/v.glsl', '$$data/none.glsl') "
                                             "GetShader('$$data/v.glsl', '$$data/none.glsl')",
                                             "=script");
  EXPECT_NE(twice.find("could not be read\n"), twice.rfind("could not be read\n")) << twice;
  dir.Write("kept_v.glsl", "void main() { gl_Position = ftransform(); }\n");
  dir.Write("kept_f.glsl", "void main() { gl_FragColor = vec4(1.0); }\n");
  std::string same, program;
  {
    testsupport::CaptureStreams quiet;
    same = Eval(
        "GetShader('$$data/kept_v.glsl', '$$data/kept_f.glsl') == "
        "GetShader('$$data/./kept_v.glsl', '$$data//kept_f.glsl')");
    program = Eval("GetShader('$$data/kept_v.glsl', '$$data/kept_f.glsl')");
  }
  EXPECT_EQ(same, "true");
  EXPECT_NE(program, "0");
}

// The script the player picked runs from anywhere, but only a regular source file within the limit, and
// what it requires still comes from inside the data folder.
TEST_F(HostileFilesTest, AScriptThePlayerChoseRunsFromAnywhereAsASourceFile) {
  const std::string chosen =
      outside.Write("chosen.lua", "chosen_ran = true\nlocal ok\nok, required = pcall(require, 'leak_mod')\n");
  testsupport::CaptureStreams quiet;
  EXPECT_TRUE(lua->DoFile(chosen, ScriptOrigin::ChosenByPlayer));
  EXPECT_EQ(Eval("chosen_ran, leaked"), "true nil");
  EXPECT_EQ(Eval("required"), "error loading module 'leak_mod' from file '" + dir.File("leak_mod.lua") +
                                  "':\n\tcannot open " + dir.File("leak_mod.lua") + ": " + Inside());

  const std::string pipe = outside.File("pipe.lua"), big = outside.File("big.lua");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(truncate(outside.Write("big.lua", "").c_str(), 3LL << 30), 0);
  const std::string bytecode = outside.Write("bytecode.lua", "\x1bLua\x51");
  struct Case {
    std::string file;
    std::string error;  // the logged line
  };
  const std::vector<Case> cases = {
      {pipe, "Error 6 loading lua file '" + pipe + "' : cannot open " + pipe + ": not a regular file"},
      {"/dev/zero", "Error 6 loading lua file '/dev/zero' : cannot open /dev/zero: not a regular file"},
      {big, "Error 6 loading lua file '" + big + "' : cannot read " + big + ": larger than 16777216 bytes"},
      {bytecode, "Error 3 loading lua file '" + bytecode + "' : binary chunks are refused"},
  };
  for (const Case& c : cases) {
    testsupport::CaptureStreams cap;
    EXPECT_FALSE(lua->DoFile(c.file, ScriptOrigin::ChosenByPlayer));
    EXPECT_THAT(cap.Out(), testing::HasSubstr(c.error + "\n"));
  }
  EXPECT_EQ(Run("after = 1"), "");
}

// Native memory counts against the limit: the textures' images at 16 bytes a texel (these take 1 in the
// driver), render targets and rendered images before they are made, and every call compiled into a
// display list with its arguments. What a script deletes is given back.
TEST_F(HostileFilesTest, NativeMemoryCountsAgainstTheLimit) {
  const std::string texture = "memory limit exceeded in call to function 'gl.TexImage2D'";
  RunCases({
      {"textures",
       "b = b or gl.NewBuffer(4096 * 4096) t = t or gl.GenTextures(8) for i = 1, 8 do "
       "gl.BindTexture('TEXTURE_2D', t[i]) "
       "gl.TexImage2D('TEXTURE_2D', 0, 'ALPHA8', 4096, 4096, 0, 'ALPHA', 'UNSIGNED_BYTE', b) end",
       "script:1: " + texture},
      {"render target too large", "TextureFramebuffer:new(20000, 20000)",
       "TextureFramebuffer:new : width and height must lie between 0 and 8192"},
      {"render target over the limit", "TextureFramebuffer:new(8192, 8192, true)",
       "TextureFramebuffer:new : memory limit exceeded"},
      {"resized over the limit", "f = f or TextureFramebuffer:new(4, 4) f:Resize(8192, 8192)",
       "script:1: TextureFramebuffer:Resize : memory limit exceeded"},
      {"local render target", "TextureFramebuffer:new_local(8192, -1)",
       "TextureFramebuffer:new_local : width and height must lie between 0 and 8192"},
      {"screenshot too large", "RenderScreenshot('a.png', 9000, 1)",
       "script:1: RenderScreenshot : width and height must lie between 0 and 8192"},
      {"image over the limit", "RenderImage('a.png', 4096, 4096, 'a', 'b', 0, 0)",
       "script:1: RenderImage : memory limit exceeded"},
      {"display list",
       "p = p or gl.NewBuffer(64 * 1024 * 1024) l = l or gl.GenLists(1) "
       "gl.NewList(l, 'COMPILE') "
       "for i = 1, 100 do gl.ReadPixelsRaw(0, 0, 1, 1, 'RGBA', 'UNSIGNED_BYTE', p) end",
       "script:1: memory limit exceeded in call to function 'gl.ReadPixelsRaw'"},
  });
  // The list left open ended with the call that opened it.
  EXPECT_EQ(Eval("gl.Get('LIST_INDEX')"), "0");
  EXPECT_EQ(Eval("gl.GetError()"), "NO_ERROR");
  // Deleted, they count no more.
  ASSERT_EQ(Run("gl.DeleteTextures(t) f:delete() gl.DeleteLists(l, 1) p = nil collectgarbage()"), "");
  EXPECT_EQ(Run("t = gl.GenTextures(3) for i = 1, 3 do gl.BindTexture('TEXTURE_2D', t[i]) "
                "gl.TexImage2D('TEXTURE_2D', 0, 'ALPHA8', 4096, 4096, 0, 'ALPHA', 'UNSIGNED_BYTE', b) end "
                "f = TextureFramebuffer:new(16, 16)"),
            "");
}

// The copies OpenGL keeps of the gl array calls count too: with textures counted up to about 1 MiB
// below the limit, an array of a million numbers is refused, and accepted once the textures are gone.
TEST_F(HostileFilesTest, KeptArraysCountAgainstTheLimit) {
  ASSERT_EQ(
      Run("b = gl.NewBuffer(4096 * 4096) v = {} for i = 1, 1e6 do v[i] = i end "
          "t = gl.GenTextures(4) "
          "local room = 2^30 - collectgarbage('count') * 1024 - 4 * 2048 - 3 * 2^28 - 2^20 "
          "for i = 1, 4 do gl.BindTexture('TEXTURE_2D', t[i]) "
          "gl.TexImage2D('TEXTURE_2D', 0, 'ALPHA8', 4096, i < 4 and 4096 or math.floor(room / 2^16), 0, "
          "'ALPHA', 'UNSIGNED_BYTE', b) end"),
      "");
  for (const char* array : {"VertexPointer", "ColorPointer", "TexCoordPointer"}) {
    EXPECT_EQ(Run(std::string("gl.") + array + "(v, 4)"),
              Refused(std::string("script:1: memory limit exceeded in call to function 'gl.") + array + "'"));
  }
  EXPECT_EQ(Run("gl.DeleteTextures(t) gl.VertexPointer(v, 4) gl.VertexPointer(nil) v = nil b = nil"), "");
  hostile::ExpectHostGoesOn(*lua);
}

// A texture call OpenGL refuses leaves the level counting what OpenGL still holds there: a refused
// small image (border 2) after a large one gives nothing back, and the error stays for gl.GetError. One
// it accepts gives back the difference.
TEST_F(HostileFilesTest, ARefusedTextureCallKeepsTheImageCounted) {
  const std::string load =
      "b = b or gl.NewBuffer(4096 * 4096) t = t or gl.GenTextures(12) for i = 1, 12 do "
      "gl.BindTexture('TEXTURE_2D', t[i]) "
      "gl.TexImage2D('TEXTURE_2D', 0, 'ALPHA8', 4096, 4096, 0, 'ALPHA', 'UNSIGNED_BYTE', b) "
      "gl.TexImage2D('TEXTURE_2D', 0, 'ALPHA8', 1, 1, %d, 'ALPHA', 'UNSIGNED_BYTE', b) end";
  char code[512];
  std::snprintf(code, sizeof code, load.c_str(), 0);
  ASSERT_EQ(Run(code), "");
  EXPECT_EQ(Eval("gl.GetError()"), "NO_ERROR");
  ASSERT_EQ(Run("gl.DeleteTextures(t) t = nil"), "");
  std::snprintf(code, sizeof code, load.c_str(), 2);
  RunCases({{"refused after a large image", code,
             "script:1: memory limit exceeded in call to function 'gl.TexImage2D'"}});
  ASSERT_EQ(Run("gl.BindTexture('TEXTURE_2D', t[1]) "
                "gl.TexImage2D('TEXTURE_2D', 0, 'ALPHA8', 1, 1, 2, 'ALPHA', 'UNSIGNED_BYTE', b)"),
            "");
  EXPECT_EQ(Eval("gl.GetError()"), "INVALID_VALUE");
  EXPECT_EQ(Eval("gl.GetError()"), "NO_ERROR");
  EXPECT_EQ(Eval("gl.GetTexLevelParameter('TEXTURE_2D', 0, 'TEXTURE_WIDTH')"), "4096");
}

// Each texture name, display-list name and render target counts what the driver keeps for it: with
// 16 MiB left, a flood of each ends with its memory error after at most 16 MiB of them, and what the
// script deletes is given back for the next flood.
TEST_F(HostileFilesTest, FloodsOfNativeObjectsStopAtTheLimit) {
  // The floods' errors are read from the log, which the program's lines for thousands of render
  // targets would fill: here a second passes between two lines.
  static double seconds = 0;
  SetScriptLogClock([] { return seconds += 1; });
  const size_t room = size_t{16} << 20;
  ASSERT_EQ(Run(hostile::FillLeaving(room)), "");
  ASSERT_EQ(Run("b = nil collectgarbage()"), "");
  // Each flood keeps what it made in `made` (sized beforehand: the script allocates nothing more), `n`
  // the objects.
  struct Flood {
    std::string name;
    std::string make;  // one step
    std::string free;  // of made[i]
    std::string error;
    size_t bytes;  // counted for each object
    int per_step;
  };
  const std::vector<Flood> floods = {
      {"texture names", "made[k] = gl.GenTextures(64)", "gl.DeleteTextures(made[i])",
       "script:1: memory limit exceeded in call to function 'gl.GenTextures'", kGlTextureNameBytes, 64},
      {"bound texture names", "made[k] = 1e6 + k gl.BindTexture('TEXTURE_2D', made[k])",
       "gl.DeleteTextures({made[i]})", "script:1: memory limit exceeded in call to function 'gl.BindTexture'",
       kGlTextureNameBytes, 1},
      {"display-list names", "made[k] = gl.GenLists(1000)", "gl.DeleteLists(made[i], 1000)",
       "script:1: memory limit exceeded in call to function 'gl.GenLists'", kGlListNameBytes, 1000},
      {"render targets", "made[k] = TextureFramebuffer:new(0, 0)", "made[i]:delete()",
       "TextureFramebuffer:new : memory limit exceeded", kScriptImageBytes, 1},
  };
  for (const Flood& flood : floods) {
    SCOPED_TRACE(flood.name);
    const std::string most = std::to_string(room / flood.bytes / flood.per_step + 8);
    for (int i = 0; i < 2; ++i) {
      // Freed inside the same chunk: the state at its limit could not load another.
      EXPECT_EQ(
          Run("made = {} for k = 1, " + most +
              " do made[k] = false end k = 0 "
              "local _, e = pcall(function() while k < " +
              most + " do k = k + 1 " + flood.make + " end end) n = k - 1 for i = 1, n do " + flood.free +
              " end made = nil collectgarbage() "
              "error(e, 0)"),
          Refused(flood.error));
      const double made = std::stod(Eval("n")) * flood.per_step;
      EXPECT_LE(made, static_cast<double>(room + (1 << 17)) / flood.bytes);
      EXPECT_GE(made, static_cast<double>(room) / 2 / flood.bytes);
    }
  }
  SetScriptLogClock(nullptr);
  hostile::ExpectHostGoesOn(*lua);
}

// Display lists the script deleted, or the part of a range it deleted, are not deleted again when its
// state closes: the game's own list made since under one of those names survives the close.
TEST_F(HostileFilesTest, ListsAScriptDeletedAreNotDeletedAgainAtTheClose) {
  ASSERT_EQ(Run("whole = gl.GenLists(3) gl.DeleteLists(whole, 3) part = gl.GenLists(10) "
                "gl.DeleteLists(part + 3, 4)"),
            "");
  const auto whole = static_cast<GLuint>(std::stoul(Eval("whole")));
  const auto part = static_cast<GLuint>(std::stoul(Eval("part")));
  for (GLuint list : {whole + 1, part + 4}) {
    glNewList(list, GL_COMPILE);
    glEndList();
  }
  lua.reset();
  EXPECT_TRUE(glIsList(whole + 1));
  EXPECT_TRUE(glIsList(part + 4));
  EXPECT_FALSE(glIsList(part + 2));
  EXPECT_FALSE(glIsList(part + 7));
  glDeleteLists(whole + 1, 1);
  glDeleteLists(part + 4, 1);
}

// Fills the state's memory to the byte but for the bytes in upvalue 2; upvalue 1 holds the total.
int FillLeaving(lua_State* L) {
  auto* filled = static_cast<size_t*>(lua_touserdata(L, lua_upvalueindex(1)));
  const auto room = static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(2)));
  for (size_t bytes = kLuaMemoryLimit; bytes > 0; bytes >>= 1) {
    while (ChargeScriptMemory(L, bytes)) *filled += bytes;
  }
  RefundScriptMemory(ScriptMemoryAccount(L), room);
  *filled -= room;
  return 0;
}

// A render target whose charge fits but whose box does not (the heap full but for the charge and a few
// bytes, found by trying): the target its constructor made is deleted as the call fails with the
// refusal, not lost with its GL objects.
TEST_F(HostileFilesTest, ARenderTargetTheScriptNeverGotIsDeleted) {
  ASSERT_EQ(
      Run("ok, e = 0, 0 function attack() fill() ok, e = pcall(TextureFramebuffer.new, TextureFramebuffer, "
          "0, 0) end"),
      "");
  bool reached = false;
  for (size_t slack = 0; slack <= 256 && !reached; slack += 8) {
    size_t filled = 0;
    lua_pushlightuserdata(L, &filled);
    lua_pushinteger(L, static_cast<lua_Integer>(kScriptImageBytes + slack));
    lua_pushcclosure(L, FillLeaving, 2);
    lua_setglobal(L, "fill");
    std::string log;
    {
      testsupport::CaptureStreams cap;
      lua->CallGlobal("attack");
      log = cap.Out();
    }
    RefundScriptMemory(ScriptMemoryAccount(L), filled);
    const bool made = log.find("TextureFramebuffer::TextureFramebuffer\n") != std::string::npos;
    if (Eval("ok") == "true") {
      ASSERT_EQ(Run("e:delete()"), "");
    }
    if (!made || Eval("ok") == "true") continue;
    reached = true;
    EXPECT_NE(log.find("TextureFramebuffer::~TextureFramebuffer()"), std::string::npos) << log;
    EXPECT_EQ(Eval("e"), "TextureFramebuffer:new : memory limit exceeded");
  }
  EXPECT_TRUE(reached);
  hostile::ExpectHostGoesOn(*lua);
}

// Settings a script keeps are bounded in number, depth and size; whatever it was refused, the settings
// still save whole and read back.
class HostileSettingsTest : public scripttest::ScriptGlTest {
 protected:
  std::string Run(const std::string& code) { return hostile::HostErrors(*lua, code, "=script"); }
};

TEST_F(HostileSettingsTest, SettingsFloodsAreRefusedAndTheRestSaves) {
  const std::vector<FileAttack> cases = {
      {"deep name", "SetOption(string.rep('d/', 1000) .. 'x', '1')",
       "script:1: SetOption : names are at most 16 sections deep"},
      {"long value", "SetOption('flood/long', string.rep('x', 65536))",
       "script:1: SetOption : a setting's name and value hold at most 65536 bytes"},
      {"number", "for i = 1, 30000 do SetOption('flood/n' .. i, '1') end",
       "script:1: SetOption : the settings hold at most 20000 values"},
      {"bytes", "for i = 1, 300 do SetOption('flood/n' .. i, string.rep('x', 65000)) end",
       "script:1: SetOption : the settings hold at most 16777216 bytes"},
  };
  for (const FileAttack& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.code), Refused(c.error));
    EXPECT_EQ(Run("SetOption('game/arena', '2')"), "");
    hostile::ExpectHostGoesOn(*lua);
  }
  // A shorter value gives room back.
  EXPECT_EQ(Run("SetOption('flood/n1', 'x') SetOption('flood/n1', string.rep('y', 60000))"), "");
  testsupport::CaptureStreams cap;
  std::ostringstream saved;
  ASSERT_TRUE(GetOptions().Save(saved));
  EXPECT_EQ(cap.Err(), "");
  EXPECT_LT(saved.str().size(), size_t{20} << 20);
  gu::StyleManager again;
  std::istringstream in(saved.str());
  EXPECT_TRUE(again.Load(in));
  EXPECT_EQ(again.GetValueAtPath("game/arena")->ToString(), "2");
  ASSERT_NE(again.GetValueAtPath("flood/n19000"), nullptr);
  EXPECT_EQ(again.GetValueAtPath("flood/n19000")->ToString(), "1");
  EXPECT_EQ(again.GetValueAtPath("flood/n2")->ToString(), std::string(65000, 'x'));
  EXPECT_EQ(again.GetValueAtPath("flood/n1")->ToString(), std::string(60000, 'y'));
}

}  // namespace
