// Hostile level scripts against the program's native memory and the script's own environment, run
// through the real script host with the script API installed; and the names a level can reach and the
// limits they live under, held to the inventory beside the sandbox code.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <lua.hpp>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scriptapi/scriptapi.h"
#include "scripting/gl/glcalls.h"
#include "scripting/gl/glconstants.h"
#include "scripting/gl/gldisplaylists.h"
#include "scripting/gl/gltexturememory.h"
#include "scripting/limits/boundedlibraries.h"
#include "scripting/limits/boundedparse.h"
#include "scripting/limits/boundedpatterns.h"
#include "scripting/limits/imagequota.h"
#include "scripting/limits/scriptwatchdog.h"
#include "scripting/limits/timeandmemory.h"
#include "scripting/lua/scripthooks.h"
#include "scripting/lua/scriptlog.h"
#include "scripting/packages/rendertargetcost.h"
#include "tests/scriptapi/api_environment.h"
#include "tests/scriptapi/hostile_host.h"
#include "tests/scripting/script_fixture.h"
#include "tests/support/capture.h"
#include "utils/regularfile.h"

namespace {

struct NativeAttack {
  const char* name;
  const char* code;     // a level script, loaded as the chunk "level"
  const char* message;  // its Lua error
};

class HostileNativeTest : public scripttest::ScriptGlTest,
                          public ::testing::WithParamInterface<NativeAttack> {};

TEST_P(HostileNativeTest, EndsWithItsLuaErrorAndTheHostGoesOn) {
  const NativeAttack& c = GetParam();
  EXPECT_EQ(hostile::HostErrors(*lua, c.code, "=level"), hostile::ErrorLine("=level", c.message));
  // Whatever the script left behind is collected first.
  EXPECT_EQ(hostile::HostErrors(*lua, "collectgarbage() collectgarbage()", "collect"), "");
  hostile::ExpectHostGoesOn(*lua);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileNativeTest,
    ::testing::Values(
        // Casting an object to another bound type read its vtable and wrote over it.
        NativeAttack{"ToluaCast",
                     "local fb = TextureFramebuffer:new_local(4, 4); local v = tolua.cast(fb, 'Vec3d'); "
                     "LogMessage(v[1]); v[1] = 0.5; fb:Resize(8, 8)",
                     "level:1: attempt to index global 'tolua' (a nil value)"},
        NativeAttack{"ToluaTakeOwnership", "local t = TextureFramebuffer:new(8, 8) tolua.takeownership(t)",
                     "level:1: attempt to index global 'tolua' (a nil value)"},
        NativeAttack{"ToluaLoaded", "package.loaded.tolua.releaseownership(TextureFramebuffer(8, 8))",
                     "level:1: attempt to index field 'tolua' (a nil value)"},
        // The collector freed the object behind the program's back; then a field write and a
        // second delete reached freed memory.
        NativeAttack{"ClassCollector",
                     "local t = TextureFramebuffer:new(64, 64); TextureFramebuffer['.collector'](t); "
                     "t.width = 1; t:delete()",
                     "level:1: attempt to call field '.collector' (a nil value)"},
        NativeAttack{"RawCollector", "rawget(TextureFramebuffer, '.collector')(TextureFramebuffer:new(8, 8))",
                     "level:1: attempt to call a nil value"},
        NativeAttack{"ObjectCollector", "local t = TextureFramebuffer(8, 8); t['.collector'](t)",
                     "level:1: attempt to call field '.collector' (a nil value)"},
        NativeAttack{"ObjectGc", "local t = TextureFramebuffer(8, 8); t.__gc(t); t:BindFB()",
                     "level:1: attempt to call field '__gc' (a nil value)"},
        // An accessor called on memory of another kind.
        NativeAttack{"ObjectAccessors",
                     "local get = TextureFramebuffer(8, 8)['.get'].width; get(gl.NewBuffer(64))",
                     "level:1: attempt to index field '.get' (a nil value)"},
        NativeAttack{"ClassAccessors", "TextureFramebuffer['.set'].width(TextureFramebuffer(8, 8), 1)",
                     "level:1: attempt to index field '.set' (a nil value)"},
        NativeAttack{"VectorIndex", "Vec3d['.geti'](gl.NewBuffer(64), 1)",
                     "level:1: attempt to call field '.geti' (a nil value)"},
        // The box table maps native addresses to objects.
        NativeAttack{"ObjectUbox", "for address in pairs(TextureFramebuffer(8, 8).tolua_ubox) do end",
                     "level:1: bad argument #1 to 'pairs' (table expected, got nil)"},
        // Fields that size the native object: the PNG writer took width x height x 3 bytes.
        NativeAttack{"WriteSize",
                     "local t = TextureFramebuffer:new(64, 64); t.width = 20000; t.height = 20000; "
                     "t:SaveImage('big.png')",
                     "TextureFramebuffer.width is read-only"},
        // Names of GL objects: Destroy would delete the game's own.
        NativeAttack{"WriteGlName", "local t = TextureFramebuffer:new(8, 8); t.texture = 1; t:Destroy()",
                     "TextureFramebuffer.texture is read-only"},
        NativeAttack{"UseAfterDelete", "local t = TextureFramebuffer:new(8, 8); t:delete(); t:Resize(4, 4)",
                     "level:1: invalid 'self' in function 'Resize'"},
        NativeAttack{"FieldAfterDelete", "local t = TextureFramebuffer(8, 8); t:delete(); t.filter = 9728",
                     "invalid 'self' in accessing variable 'filter'"},
        NativeAttack{"DoubleDelete", "local t = TextureFramebuffer(8, 8); t:delete(); t:delete()",
                     "level:1: invalid 'self' in function 'delete'"},
        // The collector of an object the script deleted does not free it again.
        NativeAttack{
            "DeleteThenCollect",
            "do local t = TextureFramebuffer(8, 8); t:delete() end; collectgarbage(); collectgarbage(); "
            "error('collected')",
            "level:1: collected"},
        // Userdata with a Lua finalizer: the finalizer ran outside the time limit.
        NativeAttack{
            "Newproxy",
            "do local u = newproxy(true); getmetatable(u).__gc = function() while true do end end end",
            "level:1: attempt to call global 'newproxy' (a nil value)"},
        NativeAttack{"BufferMetatable",
                     "getmetatable(gl.NewBuffer(8)).__gc = function() while true do end end",
                     "level:1: attempt to index a boolean value"},
        NativeAttack{"ObjectMetatable", "getmetatable(TextureFramebuffer(8, 8)).__gc = function() end",
                     "level:1: attempt to index a boolean value"},
        NativeAttack{"ClassMetatable", "getmetatable(TextureFramebuffer).__call = print",
                     "level:1: attempt to index a boolean value"},
        NativeAttack{"SetClassMetatable", "setmetatable(TextureFramebuffer, {})",
                     "level:1: cannot change a protected metatable"},
        NativeAttack{"StringMetatable", "getmetatable('').__index = function() return 1 end",
                     "level:1: attempt to index a boolean value"},
        NativeAttack{"SetObjectMetatable", "setmetatable(TextureFramebuffer(8, 8), {})",
                     "level:1: bad argument #1 to 'setmetatable' (table expected, got userdata)"},
        NativeAttack{"ObjectEnvironment", "getfenv(TextureFramebuffer(8, 8))",
                     "level:1: bad argument #1 to 'getfenv' (number expected, got userdata)"},
        NativeAttack{"OsSetlocale", "os.setlocale('C')",
                     "level:1: attempt to call field 'setlocale' (a nil value)"}),
    luatest::CaseName());

// A level that replaces its globals table finds none of its hooks: each hook reports that once per
// level, not at every frame.
class BrokenEnvironmentTest : public scripttest::ScriptGlTest {
 protected:
  std::string Frames(int count) {
    testsupport::CaptureStreams cap;
    for (int i = 0; i < count; ++i) {
      CallOnGameFrame(*lua, 0.1);
      CallOnAudioFrame(*lua, 0.1);
      CallDrawHUD(*lua, 64, 64, false);
      double fov = 1;
      CallOverrideFieldOfView(*lua, 1, fov);
      CallOnPreDraw(*lua, 0.1, 0.5);
      CallOnScreenFrame(*lua, 0.1, 0.5);
    }
    return luatest::WithoutLineNumbers(cap.Out());
  }
};

TEST_F(BrokenEnvironmentTest, EachHookReportsOncePerLevel) {
  const char* level =
      "for _, hook in ipairs({'on_game_frame', 'on_audio_frame', 'draw_HUD', 'override_field_of_view', "
      "'on_pre_draw', 'on_screen_frame'}) do _G[hook] = function() drawn = (drawn or 0) + 1 end end\n"
      "setfenv(0, {})";
  const std::string once =
      "(N:CallGlobal) Error 2 running lua function 'on_game_frame' : attempt to call a nil value\n"
      "(N:CallGlobal) Error 2 running lua function 'on_audio_frame' : attempt to call a nil value\n"
      "(N:CallGlobal) Error 2 running lua function 'draw_HUD' : attempt to call a nil value\n"
      "(N:CallGlobal) Error 2 running lua function 'override_field_of_view' : attempt to call a nil value\n";
  for (int entry = 0; entry < 2; ++entry) {
    SCOPED_TRACE(entry);
    ASSERT_TRUE(lua->DoString(level, "level"));
    EXPECT_EQ(Frames(3), once);
    // The two draw hooks are looked up in the table the state was built with.
    lua_getfield(L, 2, "drawn");
    EXPECT_EQ(lua_tonumber(L, -1), 6);
    lua_pop(L, 1);
    lua->Reinit();
    L = lua->State();
  }
  // A hook missing from an unbroken environment still reports at every call.
  const std::string frame =
      once +
      "(N:~LuaFunctionCaller) Error 2 running lua function 'on_pre_draw' : attempt to call a nil value\n"
      "(N:~LuaFunctionCaller) Error 2 running lua function 'on_screen_frame' : attempt to call a nil value\n";
  EXPECT_EQ(Frames(2), frame + frame);
}

const char kInventory[] = VELTRANE_SOURCE_DIR "/scripting/limits/sandbox_inventory.md";

// The names of the inventory: the first cell of each table row, in backticks; rows of expressions
// (the metatables) are not names.
std::set<std::string> InventoryNames() {
  std::ifstream in(kInventory);
  std::set<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("| `", 0) != 0) continue;
    size_t end = line.find('`', 3);
    const std::string name = line.substr(3, end - 3);
    if (end != std::string::npos && name.find('(') == std::string::npos) names.insert(name);
  }
  return names;
}

// The state a level script runs in, built with the program's own start-up script.
class LevelNamesTest : public scripttest::ScriptGlTest {
 protected:
  void SetUp() override {
    ScriptGlTest::SetUp();
    if (HasFatalFailure()) return;
    std::ifstream init(VELTRANE_SOURCE_DIR "/data/init.lua");
    dir.Write("init.lua",
              std::string(std::istreambuf_iterator<char>(init), std::istreambuf_iterator<char>()));
    lua->Reinit();
    L = lua->State();
  }
};

// Walks the globals and each table in them (and the modules require has loaded): every name, with
// "!" after a name whose value has a metatable a script can get. The gl table's numbers are its
// constants, checked apart.
const char kWalk[] = R"(
  local names = {}
  local function add(name, value)
    local meta = getmetatable(value)
    names[#names + 1] = name .. (type(meta) == 'table' and '!' or '')
  end
  for k, v in pairs(_G) do
    add(k, v)
    if type(v) == 'table' and v ~= _G then
      for k2, v2 in pairs(v) do
        if not (v == gl and type(v2) == 'number') then add(k .. '.' .. k2, v2) end
      end
    end
  end
  for k, v in pairs(package.loaded) do add('package.loaded.' .. k, v) end
  table.sort(names)
  return table.concat(names, '\n')
)";

TEST_F(LevelNamesTest, ALevelSeesExactlyTheInventory) {
  ASSERT_EQ(luaL_loadstring(L, kWalk), 0);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
  std::istringstream walked(lua_tostring(L, -1));
  lua_pop(L, 1);
  std::set<std::string> seen;
  for (std::string name; std::getline(walked, name);) seen.insert(name);
  const std::set<std::string> listed = InventoryNames();
  for (const std::string& name : seen) EXPECT_TRUE(listed.count(name)) << "not in the inventory: " << name;
  for (const std::string& name : listed) EXPECT_TRUE(seen.count(name)) << "not reachable: " << name;

  std::map<std::string, double> numbers;
  lua_getglobal(L, "gl");
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    if (lua_type(L, -1) == LUA_TNUMBER) numbers[lua_tostring(L, -2)] = lua_tonumber(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  EXPECT_EQ(numbers.size(), kGlConstantCount);
  for (size_t i = 0; i < kGlConstantCount; ++i) {
    EXPECT_EQ(numbers[kGlConstants[i].name], kGlConstants[i].value) << kGlConstants[i].name;
  }
}

// Numbers as the inventory writes them: 8192, 16,384, 16 MiB.
std::string Plain(double n) {
  std::ostringstream out;
  out.precision(17);
  out << n;
  return out.str();
}

std::string Grouped(uint64_t n) {
  std::string text = std::to_string(n);
  for (int i = static_cast<int>(text.size()) - 3; i > 0; i -= 3) text.insert(i, ",");
  return text;
}

std::string Bytes(uint64_t n) {
  const std::pair<int, const char*> units[] = {{30, " GiB"}, {20, " MiB"}, {10, " KiB"}};
  for (const auto& [shift, unit] : units) {
    if (n >= (uint64_t{1} << shift) && n % (uint64_t{1} << shift) == 0) {
      return Plain(static_cast<double>(n >> shift)) + unit;
    }
  }
  return Grouped(n) + " bytes";
}

// A power of two as the inventory writes it: 2^20.
std::string Power(int64_t n) {
  int exponent = 0;
  while ((int64_t{1} << exponent) < n) ++exponent;
  return (int64_t{1} << exponent) == n ? "2^" + std::to_string(exponent) : std::to_string(n);
}

// The most choice points the pattern matcher's block holds within the memory limit: it doubles, and
// while it copies the old block lives beside the new one.
uint64_t MostChoices() {
  uint64_t room = kInlineChoices;
  while (3 * room * kChoiceBytes <= kLuaMemoryLimit) room *= 2;
  return room;
}

// Each number of the inventory in the phrase that gives it, made from the constant it states; every
// occurrence of a phrase is that constant.
std::vector<std::string> ConstantPhrases() {
  const uint64_t choices = MostChoices();
  return {
      // Time.
      "`kLuaCallSeconds` (" + Plain(kLuaCallSeconds) + " s)",
      "script ran longer than " + Plain(kLuaCallSeconds) + " seconds",
      Plain(kLuaCallSeconds * kWallFactor) + " s on the wall clock",
      "running " + Plain(kLuaCallSeconds * kGraceFactor) + " s after its time was up",
      Plain(kLuaCallSeconds * kFrameFactor) + " s after its first call",
      Plain(kLuaCallSeconds * kGraceFactor) + " s after its calls'",
      "parts of " + Bytes(kParsePieceBytes),
      "more than " + Bytes(kMaxStringWork),
      "passes " + Bytes(kMaxStringWork),
      "pass " + Bytes(kMaxStringWork) + " (counted",
      "C stack of " + Grouped(LUAI_MAXCSTACK) + " values",
      "below -" + Grouped(kMaxTracebackLines),
      "a level is at least -" + Plain(kMaxTracebackLines) + ", not L",
      "a call does at most " + Plain(kMaxStringWork) + " bytes of work",
      "a chunk holds at most " + Plain(kMaxStringWork) + " bytes",
      "the text it gives, at most " + Plain(kDateConversionBytes) + " bytes",
      "the text it gives, at most " + Plain(kFormatConversionBytes) + " bytes",
      "every " + Grouped(kStepsPerCheck) + " of them",
      Plain(kMaxCaptures) + " captures",
      "every " + Grouped(kMovesPerCheck) + " moves",
      "each " + Bytes(kBytesPerCompare) + " of the shorter",
      "flag every " + Grouped(kComparesPerCheck) + ", so",
      "units per " + Plain(kPixelsPerUnit),
      "one per " + Plain(kPixelsPerUnit) + " pixels",
      "at most " + Grouped(kMaxFrameDrawWork) + " units of work (`kMaxFrameDrawWork`, " +
          Grouped(kMaxFrameDrawWork * kPixelsPerUnit) + " pixels)",
      "a frame draws at most " + Plain(kMaxFrameDrawWork) + " units of work",
      "anisotropy is at most " + Plain(kGlMaxAnisotropy),
      "(" + Plain(kMaxNesting) + " deep",
      "(" + Plain(kGlListNumberBytes) + " a number)",
      Power(kMaxMeshPoints) + " points (`kMaxMeshPoints`)",
      "at most " + Power(kMaxHitBuffer) + " entries",
      "at most " + Grouped(scriptapi::kMaxSolidCorners) + " corner frames",
      "at most " + Plain(scriptapi::kMaxSolidCorners) + " corner frames, not C x 4^S",
      "at most " + Grouped(static_cast<uint64_t>(kMaxScriptImagePixels)) + " pixels",
      "at most " + Plain(kMaxScriptImagePixels) + " pixels, not W x H",
      // Memory.
      "`kLuaMemoryLimit` (" + Bytes(kLuaMemoryLimit) + ")",
      "take " + Bytes(kHostBytes) + " more",
      "capped at " + Grouped(scriptapi::kMaxScriptWorldObjects),
      "holds " + Grouped(scriptapi::kMaxScriptWorldObjects) + " objects",
      "at most " + Plain(scriptapi::kMaxScriptWorldObjects) + " objects a script adds to",
      "(" + Plain(kChoiceBytes) + " bytes each",
      "at most " + Grouped(choices) + " open at once within the " + Bytes(kLuaMemoryLimit) + " limit",
      "other memory passes " + Bytes(kLuaMemoryLimit - 3 * (choices / 2) * kChoiceBytes),
      Plain(kGlTexelBytes) + " bytes a texel",
      "recorded counts " + Plain(kGlListCallBytes) + " bytes",
      Plain(kGlListNameBytes) + " bytes a name of the range",
      "name counts " + Plain(kGlListNameBytes) + " bytes",
      Grouped(kGlTextureNameBytes) + " bytes",
      "between 0 and " + Plain(kMaxScriptImageSide),
      Bytes(kScriptImageBytes) + " and " + Plain(kRenderPixelBytes) + " bytes a pixel",
      Bytes(kScriptImageBytes) + " (its empty GL objects) and " + Plain(kFramebufferPixelBytes) +
          " bytes a pixel",
      Bytes(kScriptImageBytes) + " and " + Plain(kFramebufferPixelBytes) + " bytes a pixel",
      Bytes(kScriptImageBytes) + " and " + Plain(kSavedPixelBytes) + " bytes a pixel",
      "at most " + Plain(scriptapi::kMaxSettingDepth) + " sections deep",
      "at most " + Grouped(scriptapi::kMaxSettingBytes) + " bytes (",
      "at most " + Plain(scriptapi::kMaxSettingBytes) + " bytes\"",
      "at most " + Grouped(scriptapi::kMaxSettings) + " values",
      "at most " + Plain(scriptapi::kMaxSettings) + " values\"",
      Grouped(scriptapi::kMaxSettingsBytes) + " bytes in all",
      "at most " + Plain(scriptapi::kMaxSettingsBytes) + " bytes\"",
      // What scripts write.
      "at most " + Bytes(kMaxScriptImageFolderBytes) + " in all (`kMaxScriptImageFolderBytes`",
      "in whole " + Bytes(kScriptImageBlockBytes) + " blocks",
      "script_images holds at most " + Plain(kMaxScriptImageFolderBytes) + " bytes, and",
      // The log.
      "cut to " + Grouped(kScriptLogTextBytes) + " bytes",
      "cut to " + Plain(kScriptLogTextBytes) + "]",
      "one source " + Plain(kScriptLogBurstLines) + " times at once",
      "then once " + (kScriptLogSecondsPerLine == 1
                          ? "a second"
                          : "every " + Plain(kScriptLogSecondsPerLine) + " seconds"),
      "at most " + Bytes(kScriptLogBytesPerSecond) + " a second",
      // Files.
      "at most " + Bytes(utils::kScriptFileLimit) + " (`utils::kScriptFileLimit`)",
      "larger than " + Plain(utils::kScriptFileLimit) + " bytes\". |",
      "at most " + Bytes(utils::kShaderFileLimit) + " (`utils::kShaderFileLimit`)",
      "larger than " + Plain(utils::kShaderFileLimit) + " bytes\" and",
      // A vertex and a fragment file.
      "at most " + Bytes(2 * utils::kShaderFileLimit) + ";",
      "at most " + Bytes(utils::kSoundFileLimit) + " (`utils::kSoundFileLimit`)",
      LUA_VERSION,
  };
}

// Numbers of the inventory that are no constant of the program: how Lua reads a value, a result, an
// example, a rule's own arithmetic, the version the gl table reports.
const char* const kOtherPhrases[] = {
    "`setfenv(0, t)`",
    "32-bit integer, so `2^31`",
    "a few keys make 2^29",
    "an empty string 1 for each repetition",
    "times 4 for each subdivision",
    "gives 0 without",
    "the string \"1.3\"",
    "a range like `-2^31` to 7999",
    "counted in 64 bits",
    "(±2^31, ±2^53, the infinities, NaN, -0 and",
    "Error 4 writing",
};

// Every number the inventory states is the constant it names: a phrase made from each constant is
// found, and once they and the few numbers that are no limit are taken out, no number is left.
TEST(InventoryNumbersTest, EveryNumberIsTheConstantItStates) {
  std::ifstream in(kInventory);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  auto take_out = [&text](const std::string& phrase) {
    size_t found = 0;
    for (size_t at = text.find(phrase); at != std::string::npos; at = text.find(phrase, at), ++found) {
      text.replace(at, phrase.size(), "@");
    }
    EXPECT_GT(found, 0u) << "not in the inventory: " << phrase;
  };
  for (const std::string& phrase : ConstantPhrases()) take_out(phrase);
  for (const char* phrase : kOtherPhrases) take_out(phrase);

  const std::regex number("(^|[^A-Za-z0-9_])([0-9][0-9,.^]*[0-9]|[0-9])");
  for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it) {
    const size_t at = it->position(2);
    ADD_FAILURE() << "a number no constant accounts for: " << it->str(2) << " in \""
                  << text.substr(at < 40 ? 0 : at - 40, 80) << "\"";
  }
}

}  // namespace
