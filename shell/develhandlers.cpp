// The developer page: network, the Lua command line and the crash test.
#include <GL/glew.h>

#include "network/connection.h"
#include "network/network.h"
#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "shell/crashhandler.h"
#include "shell/gutest.h"
#include "utils/log.h"
#include "world/leaderboards.h"

void GUTest::OnConnect(gu::GUIEvent&) {
  VLOG("OnConnect");
  // The join code itself is never logged.
  GetNetwork()->Connect(connect_host.Get(), connect_port.Get(), HashJoinCode(devel_join_code.Get()));
}

void GUTest::OnListen(gu::GUIEvent&) {
  VLOG("OnListen");
  GetNetwork()->Listen(listen_port.Get());
}

void GUTest::OnDisconnect(gu::GUIEvent&) {
  VLOG("OnDisconnect");
  GetNetwork()->Disconnect();
}

void GUTest::OnRunLuaCommand(gu::GUIEvent&) {
  VLOG("OnRunLuaCommand");
  GetCoreLua()->DoString(devel_lua_command.Get(), "user command");
  SetAchievement("found_top_secret_controls");
}

void GUTest::CrashAndBurn(gu::GUIEvent&) {
  VLOG("CrashAndBurn");
  CrashOnPurpose();
}
