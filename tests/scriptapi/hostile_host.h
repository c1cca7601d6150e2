// Hostile level scripts run as the program runs a level's code (LuaMachine::DoString: under the time
// limit, the end of the outermost call closing what the script left open), read from the log the host
// writes; and the check that the host goes on after each of them.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <time.h>

#include <lua.hpp>
#include <string>

#include "scripting/limits/scriptwatchdog.h"
#include "scripting/lua/luamachine.h"
#include "scripting/lua/scripthooks.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/scripting/script_fixture.h"
#include "tests/support/capture.h"

namespace hostile {

// Runs the code under the chunk name; the log it wrote without line numbers, "" when it ran.
inline std::string HostLog(LuaMachine& lua, const std::string& code, const std::string& chunk) {
  testsupport::CaptureStreams capture;
  lua.DoString(code, chunk);
  return luatest::WithoutLineNumbers(capture.Out());
}

// The CPU time the calling thread used so far, in seconds.
inline double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// HostLog of code that the time limit of the given seconds stops: it must end within that limit and
// the grace the watchdog gives a stopped call (kGraceFactor times the limit), counted in the thread's
// own CPU time, which a busy machine does not lengthen. Later, the call ran unbounded, whatever error
// it ended with.
inline std::string StoppedHostLog(LuaMachine& lua, const std::string& code, const std::string& chunk,
                                  double seconds) {
  const double start = ThreadSeconds();
  std::string log = HostLog(lua, code, chunk);
  EXPECT_LT(ThreadSeconds() - start, seconds * (1 + kGraceFactor)) << "ended late: " << code;
  return log;
}

// The end of HostLog that reports the code's failure, its last line (a message may hold line breaks):
// what runs before it (render targets, file names) may log too.
inline std::string HostErrors(LuaMachine& lua, const std::string& code, const std::string& chunk) {
  const std::string log = "\n" + HostLog(lua, code, chunk);
  const size_t at = log.rfind("\n(N:DoString) ");
  return at == std::string::npos ? "" : log.substr(at + 1);
}

// The one line the host logs for code of the chunk that ended with the Lua error message.
inline std::string ErrorLine(const std::string& chunk, const std::string& message) {
  return "(N:DoString) Error 2 running lua string '" + chunk + "' : " + message + "\n";
}

// Code that fills the memory of a host state with texture images, leaving about room bytes: four of
// them (counted 16 bytes a texel: three of 256 MiB, the last sized to what is left) in `fill`, read
// from the buffer `b`.
inline std::string FillLeaving(size_t room) {
  return "b = gl.NewBuffer(4096 * 4096) fill = gl.GenTextures(4) "
         "local left = 2^30 - (collectgarbage('count') * 1024 - 2^24) - 4 * 2048 - 3 * 2^28 - " +
         std::to_string(room) +
         " for i = 1, 4 do gl.BindTexture('TEXTURE_2D', fill[i]) "
         "gl.TexImage2D('TEXTURE_2D', 0, 'ALPHA8', 4096, i < 4 and 4096 or math.floor(left / 2^16), 0, "
         "'ALPHA', 'UNSIGNED_BYTE', b) end";
}

// The host still runs scripts, the bound classes, the bounded library calls and the hooks; no display
// list is left recording, and the state's stack is as it was built (slot 2 its globals).
inline void ExpectHostGoesOn(LuaMachine& lua) {
  EXPECT_EQ(HostErrors(lua,
                       "local fb = TextureFramebuffer:new(4, 4) fb:Resize(8, 8) fb:delete()\n"
                       "after = string.find('abc', 'b.') + #table.concat({'x', 'y'})\n"
                       "hooked = 0 function on_game_frame(dt) hooked = hooked + 1 end",
                       "next"),
            "");
  CallOnGameFrame(lua, 0.1);
  EXPECT_EQ(scripttest::Eval(lua.State(), "after, hooked"), "4 1");
  GLint recording = -1;
  glGetIntegerv(GL_LIST_INDEX, &recording);
  EXPECT_EQ(recording, 0);
  EXPECT_EQ(lua_gettop(lua.State()), 2);
}

}  // namespace hostile
