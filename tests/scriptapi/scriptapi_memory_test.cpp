// The script API's calls at the script's memory limit: one that Lua refuses there keeps nothing counted
// and leaks nothing (this program runs with leak checking on), and the state goes on.
#include <gtest/gtest.h>

#include <cstring>
#include <lua.hpp>
#include <string>

#include "glhelper/config/vfs.h"
#include "scripting/limits/timeandmemory.h"
#include "tests/scriptapi/api_environment.h"
#include "tests/scripting/script_fixture.h"

namespace {

class ScriptApiMemoryTest : public scripttest::ScriptTest {
 protected:
  ScriptApiMemoryTest() {
    GetVFS()->SetFolder("userdata", dir.Path() + "/userdata");
    Write("userdata/.keep", "");
  }

  // Counts all of the state's memory limit but `left` bytes, with the collector stopped so that
  // nothing frees room behind the test; gives back the bytes counted here.
  size_t Fill(size_t left) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCSTOP, 0);
    size_t filled = 0;
    for (size_t b = kLuaMemoryLimit; b > 0; b >>= 1) {
      while (ChargeScriptMemory(L, b)) filled += b;
    }
    RefundScriptMemory(ScriptMemoryAccount(L), left);
    return filled - left;
  }
};

TEST_F(ScriptApiMemoryTest, ACallRefusedAtTheLimitKeepsNothing) {
  struct Case {
    const char* name;
    const char* call;
    size_t left;
    const char* message;
  } cases[] = {
      // Room for the charge of an 8 x 8 render, or for the text made of a number, not for both.
      {"RenderImage text", "RenderImage('image_with_a_long_name.png', 8, 8, 1, 2, 0, 0)", 8 * 8 * 64,
       "script:1: RenderImage : memory limit exceeded"},
      {"RenderScreenshot name", "RenderScreenshot(123456789012345678, 8, 8)", 8 * 8 * 64,
       "script:1: RenderScreenshot : memory limit exceeded"},
      {"GetShader fragment", "GetShader('shaders/a_vertex_shader_with_a_long_name.vert', 5)", 0,
       "not enough memory"},
      // Room for the frames, not for their tables.
      {"PolyhedraTransforms", "PolyhedraTransforms(0, 7)", size_t{8} << 20, "not enough memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(luaL_loadbuffer(L, c.call, std::strlen(c.call), "=script"), 0);
    const size_t filled = Fill(c.left);
    // Run as the program runs a script's call: between calls the program itself may go past the limit.
    EXPECT_NE(BudgetedPcall(L, 0, 0, 0), 0);
    EXPECT_STREQ(lua_tostring(L, -1), c.message);
    lua_pop(L, 1);
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_TRUE(ChargeScriptMemory(L, c.left));
    RefundScriptMemory(ScriptMemoryAccount(L), filled + c.left);
    lua_gc(L, LUA_GCRESTART, 0);
    EXPECT_EQ(Run("ok = #PolyhedraTransforms(0, 1)"), "");
    EXPECT_EQ(Eval("ok"), "48");
  }
}

}  // namespace
