// The Lua self-test with a test.lua in the working folder, which lies outside the data folder.
#include "scripting/lua/testlua.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"

namespace {

class TestLuaTest : public luatest::LuaTest {
 protected:
  TestLuaTest() {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer)) cwd = buffer;
    EXPECT_EQ(chdir(work.Path().c_str()), 0);
  }
  ~TestLuaTest() override { EXPECT_EQ(chdir(cwd.c_str()), 0); }

  std::string RunTestLua() {
    testsupport::CaptureStreams cap;
    TestLua();
    return luatest::WithoutLineNumbers(cap.Out());
  }

  std::string cwd;
  // The working folder: the user's, not the data folder.
  testsupport::TempDir work;
};

TEST_F(TestLuaTest, LogsWhatTheCallsAndReadsGive) {
  work.Write(
      "test.lua",
      "function foofunc(a, b, text, yes, no)\n"
      "  return 'first ' .. a .. b .. text .. tostring(yes), 'second ' .. tostring(no)\n"
      "end\n"
      "foo = {wtf = function(a, b, text) foo.append = text .. ' ' .. (a + b) .. ' ' .. foo[1] .. ' ' .. "
      "foo.bar[4] end}\n"
      "read_table_test = {10, 20.5, 30, name = 'rt'}\n");
  EXPECT_EQ(RunTestLua(),
            "(N:expr2) expr2\n"
            "(N:expr1) expr1\n"
            "VFS translate '" +
                dir.File("init.lua") +
                "' unchanged\n"
                "VFS translate 'test.lua' unchanged\n"
                "(N:TestLua) result: 'second false', 'first 12 bla bla bla true'\n"
                "(N:TestLua) result: 'second false', 'first 12 bla bla bla true'\n"
                "(N:TestLua) read test: wtf call success 3 bla1 bar4\n"
                "(N:TestLua) read test2: 10 20.5 30 rt\n");
}

// A test.lua that cannot be read (missing, a folder, a pipe that would block) is named in the log, and
// the self-test goes on without it.
TEST_F(TestLuaTest, WithoutTestLuaTheErrorsAreLoggedAndItGoesOn) {
  struct Case {
    const char* name;
    const char* why;
  };
  for (const Case& c : {Case{"missing", "No such file or directory"}, Case{"folder", "Is a directory"},
                        Case{"fifo", "not a regular file"}}) {
    const std::string file = work.File("test.lua");
    if (std::string(c.name) == "folder") {
      ASSERT_EQ(mkdir(file.c_str(), 0755), 0);
    } else if (std::string(c.name) == "fifo") {
      ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
    }
    const std::string out = RunTestLua();
    EXPECT_NE(out.find("(N:DoFile) Error 6 loading lua file 'test.lua' : cannot open test.lua: " +
                       std::string(c.why) + "\n"),
              std::string::npos)
        << c.name << "\n"
        << out;
    EXPECT_NE(out.find("(N:TestLua) read test2: 0 0 0 \n"), std::string::npos) << out;
    std::remove(file.c_str());
  }
}

}  // namespace
