/*
 * Runs Lua code in states whose file and process access has been cut, and compares errors and
 * printed output as exact text. Scripts and modules are written below the fixture's data folder
 * first, then a LuaMachine is built, which runs init.lua from there, and then code goes in through
 * DoFile, DoString or Eval. One parameterized test covers what must fail; the others cover what
 * must keep working, the refusal of precompiled chunks and of files that are not regular, and the
 * stack balance of the removal itself. Precompiled supplies the binary chunks for the file-based
 * tests.
 */
#include "scripting/limits/fileaccess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "scripting/lua/luamachine.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"

namespace fileaccess_test {

using luatest::Eval;
using luatest::WithoutLineNumbers;

struct ForbiddenCase {
  const char* name;
  const char* code;     // a level script line; "@D" stands for the data folder
  const char* message;  // Lua's error after "<script>:1: "
};

// The search resumes behind the inserted text, so a data path that itself contains "@D" is not
// expanded again and the loop ends. With data "/tmp/x", "@D/keep.txt" becomes "/tmp/x/keep.txt"
// and the next search starts at index 6.
static std::string InData(std::string text, const std::string& data) {
  for (size_t at = text.find("@D"); at != std::string::npos; at = text.find("@D", at + data.size()))
    text.replace(at, 2, data);
  return text;
}

class FileAccessTest : public luatest::LuaTest, public ::testing::WithParamInterface<ForbiddenCase> {};

// The files the cases aim at really exist, so a failure comes from the missing function or loader
// and not from a missing target. Each case is a single line of code, which is why the expected
// position is always ":1: ".
TEST_P(FileAccessTest, ALevelScriptCannotReachFilesOrProcesses) {
  const ForbiddenCase& c = GetParam();
  std::string keep = Write("keep.txt", "return 'read'");
  Write("cmod.so", "not a library");
  std::string level = Write("levels/01_try.lua", InData(c.code, Data()));
  LuaMachine m;
  // Capturing starts after the machine is built, so only the output of DoFile is compared, and it
  // must match as a whole.
  testsupport::CaptureStreams cap;
  EXPECT_FALSE(m.DoFile("$$data/levels/01_try.lua"));
  EXPECT_EQ(WithoutLineNumbers(cap.Out()), "(N:DoFile) Error 2 running lua file '" + level +
                                               "' : " + luatest::ChunkName(level) +
                                               ":1: " + InData(c.message, Data()) + "\n");
  // The program goes on, and nothing was touched.
  EXPECT_TRUE(m.DoString("after = 1", "next"));
  // Two values is the height a freshly built state has, as corelua_test.cpp also expects, so
  // neither the failed run nor the good one left anything behind.
  EXPECT_EQ(lua_gettop(m.State()), 2);
  // keep.txt is the target of the remove and rename cases, made.txt what the open, touch and
  // rename cases would create.
  EXPECT_TRUE(std::filesystem::exists(keep));
  EXPECT_FALSE(std::filesystem::exists(dir.File("made.txt")));
}

// Lua's wording shows how much is gone: "index global 'io'" means the whole table, "call field
// 'execute'" means os is still there without that function. The binary cases get nil and a message
// back from the loader, so they pass the message to error(), which adds the script position and
// gives it the same form as the rest. In BinaryLoad the reader hands out its string once and then
// nil, which ends the chunk. The require cases list each place searched, so a loader added or
// dropped changes their messages.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileAccessTest,
    ::testing::Values(
        ForbiddenCase{"IoOpen", "io.open('@D/made.txt', 'w')", "attempt to index global 'io' (a nil value)"},
        ForbiddenCase{"OsExecute", "os.execute('touch @D/made.txt')",
                      "attempt to call field 'execute' (a nil value)"},
        ForbiddenCase{"OsRemove", "os.remove('@D/keep.txt')", "attempt to call field 'remove' (a nil value)"},
        ForbiddenCase{"OsRename", "os.rename('@D/keep.txt', '@D/made.txt')",
                      "attempt to call field 'rename' (a nil value)"},
        ForbiddenCase{"OsExit", "os.exit(3)", "attempt to call field 'exit' (a nil value)"},
        ForbiddenCase{"OsGetenv", "os.getenv('HOME')", "attempt to call field 'getenv' (a nil value)"},
        ForbiddenCase{"OsTmpname", "os.tmpname()", "attempt to call field 'tmpname' (a nil value)"},
        ForbiddenCase{"Loadlib", "package.loadlib('libc.so.6', 'puts')",
                      "attempt to call field 'loadlib' (a nil value)"},
        ForbiddenCase{"Loadfile", "loadfile('@D/keep.txt')",
                      "attempt to call global 'loadfile' (a nil value)"},
        ForbiddenCase{"Dofile", "dofile('@D/keep.txt')", "attempt to call global 'dofile' (a nil value)"},
        ForbiddenCase{"RequireIo", "require('io')",
                      "module 'io' not found:\n\tno field package.preload['io']\n\tno file '@D/io.lua'"},
        ForbiddenCase{"BinaryLoadstring", "error(select(2, loadstring(string.dump(function() end))))",
                      "binary chunks are refused"},
        ForbiddenCase{"BinaryLoad",
                      "local s = string.dump(function() end); "
                      "error(select(2, load(function() local p = s; s = nil; return p end)))",
                      "binary chunks are refused"},
        ForbiddenCase{"DebugRegistry", "debug.getregistry()",
                      "attempt to call field 'getregistry' (a nil value)"},
        ForbiddenCase{"DebugFromRequire", "require('debug').getupvalue(require, 1)",
                      "attempt to call field 'getupvalue' (a nil value)"},
        ForbiddenCase{
            "CModule", "require('cmod')",
            "module 'cmod' not found:\n\tno field package.preload['cmod']\n\tno file '@D/cmod.lua'"},
        // require looks only below the data folder, whatever a script does to package.
        ForbiddenCase{"RequireElsewhere", "package.path = '/etc/?' require('passwd')",
                      "module 'passwd' not found:\n\tno field package.preload['passwd']\n\tno file "
                      "'@D/passwd.lua'"},
        ForbiddenCase{"RequireParent", "require('../keep')",
                      "module '../keep' not found:\n\tno field package.preload['../keep']\n\tno module "
                      "'../keep': names are letters, digits, '_' and '-' joined by '.'"},
        ForbiddenCase{"RequireAbsolute", "require('/etc/passwd')",
                      "module '/etc/passwd' not found:\n\tno field package.preload['/etc/passwd']\n\tno "
                      "module '/etc/passwd': names are letters, digits, '_' and '-' joined by '.'"}),
    luatest::CaseName());

class FileAccessKeptTest : public luatest::LuaTest {};

TEST_F(FileAccessKeptTest, LuaModulesStillLoadAndHarmlessFunctionsStay) {
  Write("cmod.so", "not a library");
  Write("mymod.lua", "return {answer = 42}");
  // Has to be written before the machine is built, since init.lua runs during construction. It
  // shows that a loader appended there is still consulted by a later require.
  Write("init.lua",
        "table.insert(package.loaders, function(name)\n"
        "  if name == 'made_by_init' then return function() return 'from init' end end\n"
        "end)\n");
  LuaMachine m;
  lua_State* L = m.State();
  EXPECT_EQ(Eval(L, "require('mymod').answer"), "42");
  EXPECT_EQ(Eval(L, "require('made_by_init')"), "from init");
  // Two loaders are left after the removal, as RemovalKeepsTheStack checks, and init.lua appended
  // a third.
  EXPECT_EQ(Eval(L, "#package.loaders"), "3");
  for (const char* kept :
       {"os.time", "os.clock", "os.date", "os.difftime", "loadstring", "require", "print"}) {
    EXPECT_EQ(Eval(L, std::string("type(") + kept + ")"), "function") << kept;
  }
}

// A module file holding a precompiled chunk, as lua_dump writes it.
static std::string Precompiled(const char* source) {
  // A plain state without the restrictions compiles the source; the chunk is left on top of the
  // stack, where lua_dump expects it, and is never run.
  lua_State* L = luaL_newstate();
  luaL_loadstring(L, source);
  std::string out;
  lua_dump(
      L,
      [](lua_State*, const void* p, size_t n, void* ud) {
        // lua_dump may call the writer several times, so each block is appended, and by length
        // because the bytes can include zeros. Returning 0 tells it to go on.
        static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
        return 0;
      },
      &out);
  lua_close(L);
  return out;
}

TEST_F(FileAccessKeptTest, RequireRefusesPrecompiledModules) {
  std::string file = Write("binmod.lua", Precompiled("return 1"));
  LuaMachine m;
  lua_State* L = m.State();
  // pcall gives false and then the message, so select(2, ...) leaves just the message to compare.
  EXPECT_EQ(Eval(L, "select(2, pcall(require, 'binmod'))"),
            "error loading module 'binmod' from file '" + file + "':\n\tbinary chunks are refused");
}

TEST_F(FileAccessKeptTest, TextChunksStillLoad) {
  std::string shebang = Write("shebang.lua", "#!/usr/bin/lua\nerror('on line two')\n");
  std::string broken = Write("broken.lua", "return (");
  LuaMachine m;
  lua_State* L = m.State();
  EXPECT_EQ(Eval(L, "loadstring('return 1 + 1')()"), "2");
  // The reader yields 'return ' and '3', then its function ends without a value, which load takes
  // as the end of the source: the chunk is "return 3".
  EXPECT_EQ(Eval(L, "load(coroutine.wrap(function() coroutine.yield('return ') coroutine.yield('3') end))()"),
            "3");
  EXPECT_EQ(Eval(L, "type(debug.traceback)"), "function");
  // The skipped first line still counts.
  EXPECT_EQ(Eval(L, "select(2, pcall(require, 'shebang'))"), luatest::ChunkName(shebang) + ":2: on line two");
  EXPECT_EQ(Eval(L, "select(2, pcall(require, 'broken'))"),
            "error loading module 'broken' from file '" + broken + "':\n\t" + luatest::ChunkName(broken) +
                ":1: unexpected symbol near '<eof>'");
}

// Works on a bare state instead of a LuaMachine, so the steps can be checked one by one. The C
// searchers have to be looked up while package.loaders still holds them, because the removal is
// given what was found.
TEST_F(FileAccessKeptTest, RemovalKeepsTheStack) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  LuaCSearchers searchers = FindCSearchers(L);
  EXPECT_NE(searchers.c, nullptr);
  EXPECT_NE(searchers.all_in_one, nullptr);
  // A marker below the removal's own work: a height of 1 afterwards means that it popped exactly
  // what it pushed.
  lua_pushnumber(L, 1);
  RemoveFileAccess(L, searchers, dir.File("?.lua"));
  EXPECT_EQ(lua_gettop(L), 1);
  // Stock Lua 5.1 has four loaders; without the two C searchers, 2 remain. io must also leave
  // package.loaded, or require('io') would still return it.
  EXPECT_EQ(Eval(L, "#package.loaders .. ' ' .. type(io) .. ' ' .. type(package.loaded.io)"), "2 nil nil");
  lua_close(L);
}

// Level and visualizer files load through DoFile: a precompiled one, a pipe or a folder is refused at
// once with its reason, and the state goes on.
TEST_F(FileAccessKeptTest, LevelFilesMustBeRegularSourceFiles) {
  std::string binary = Write("levels/binary.lua", Precompiled("return 1"));
  std::string pipe = dir.File("levels/pipe.lua");
  // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Writing a file below folder.lua is what creates the folder; the next line cuts "/.keep" off
  // again to get the folder's own path.
  std::string folder = Write("levels/folder.lua/.keep", "");
  folder = folder.substr(0, folder.size() - std::string("/.keep").size());
  LuaMachine m;
  // The numbers are Lua 5.1's status codes: 3 for a chunk that does not compile, 6 for a file that
  // cannot be opened or read.
  const struct {
    std::string file;
    std::string line;
  } cases[] = {
      {binary, "Error 3 loading lua file '" + binary + "' : binary chunks are refused"},
      {pipe, "Error 6 loading lua file '" + pipe + "' : cannot open " + pipe + ": not a regular file"},
      {folder, "Error 6 loading lua file '" + folder + "' : cannot open " + folder + ": Is a directory"},
  };
  for (const auto& c : cases) {
    // A fresh capture for each file keeps one case's output out of the next comparison.
    testsupport::CaptureStreams cap;
    EXPECT_FALSE(m.DoFile(c.file));
    EXPECT_EQ(WithoutLineNumbers(cap.Out()),
              "VFS translate '" + c.file + "' unchanged\n(N:DoFile) " + c.line + "\n");
  }
  EXPECT_TRUE(m.DoString("after = 1", "next"));
}

}  // namespace fileaccess_test
