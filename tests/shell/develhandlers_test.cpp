// The developer page: its log lines, the join code kept out of them, the Lua command line and the
// crash button.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "tests/network/loopback.h"
#include "tests/shell/handlers_fixture.h"

namespace {

using shelltest::HandlersTest;

// The shared fixture under this file's name.
using DevelHandlersTest = HandlersTest;

// On a port the system gave as free: the listener that starts is this test's own (its line names the
// port, and nothing listens there once the buttons have disconnected).
TEST_F(DevelHandlersTest, NetworkButtonsLogTheirNamesButNeverTheJoinCode) {
  const int port = nettest::Listener(false).port;
  const std::string p = std::to_string(port);
  listen_port.Set(port);
  connect_port.Set(port);
  struct Case {
    void (GUTest::*handler)(gu::GUIEvent&);
    std::string line;
  };
  const std::vector<Case> cases = {
      {&GUTest::OnListen, ":OnListen) OnListen\n"},
      {&GUTest::OnConnect, ":OnConnect) OnConnect\n"},
      {&GUTest::OnDisconnect, ":OnDisconnect) OnDisconnect\n"},
  };
  devel_join_code.Set("quietword");
  std::string written;
  for (const Case& c : cases) {
    testsupport::CaptureStreams capture;
    (gui.get()->*c.handler)(event);
    const std::string out = capture.Out();
    const std::string err = capture.Err();
    written += out;
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    EXPECT_EQ(out.find("quietword"), std::string::npos) << out;
    EXPECT_EQ(err.find("quietword"), std::string::npos) << err;
  }
  EXPECT_NE(written.find(":Start) Listening on port " + p + "\n"), std::string::npos) << written;
  EXPECT_EQ(nettest::ConnectRaw(port), -1);
  devel_join_code.ResetToDefault();
  listen_port.ResetToDefault();
  connect_port.ResetToDefault();
}

TEST_F(DevelHandlersTest, TheLuaCommandRunsAndCountsAlsoWhenItFails) {
  struct Case {
    std::string command;
    bool fails;
  };
  const std::vector<Case> cases = {{"from_command = 'ran'", false}, {"error('boom')", true}};
  for (const Case& c : cases) {
    devel_lua_command.Set(c.command);
    testsupport::CaptureStreams capture;
    gui->OnRunLuaCommand(event);
    const std::string out = capture.Out() + capture.Err();
    EXPECT_NE(out.find(":OnRunLuaCommand) OnRunLuaCommand\n"), std::string::npos) << out;
    EXPECT_NE(out.find(":SetAchievement) found_top_secret_controls\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("boom") != std::string::npos, c.fails) << out;
  }
  GetCoreLua()->DoString("function probe() return from_command end", "probe");
  std::string ran;
  GetCoreLua()->CallGlobal("probe") >> ran;
  EXPECT_EQ(ran, "ran");
  devel_lua_command.ResetToDefault();
}

// Without a crash handler (the sanitizer builds, and this test program) the process ends as on any
// segmentation fault: killed by the signal, or reported by the sanitizer with status 1.
bool EndedAsOnAFault(int status) {
  return (WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) ||
         (WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

TEST_F(DevelHandlersTest, TheCrashButtonEndsTheProcess) {
  EXPECT_EXIT(gui->CrashAndBurn(event), EndedAsOnAFault, "");
}

}  // namespace
