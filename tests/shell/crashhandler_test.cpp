// The crash handler in its own process: a small program faulting on a second thread, and the game
// program stopped with SIGSEGV under the test display. Built without sanitizers the handler lists the
// frames twice and ends with status 1; in a sanitizer build it is absent and the sanitizer reports.
#include "shell/crashhandler.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/shell/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using shelltest::ChildProcess;

constexpr char kMark[] = "Backtrace:\n";

#if VELTRANE_CRASH_HANDLER
// The handler's listing at the end of the error stream: the frames, "Backtrace:", the same frames again.
// Empty when the stream does not end so.
std::string TwiceListedFrames(const std::string& err) {
  const size_t at = err.rfind(kMark);
  if (at == std::string::npos) return "";
  const std::string frames = err.substr(at + sizeof kMark - 1);
  if (frames.empty() || frames.back() != '\n' || at < frames.size()) return "";
  const size_t first = at - frames.size();
  if (err.compare(first, frames.size(), frames) != 0 || (first > 0 && err[first - 1] != '\n')) return "";
  return frames;
}
#endif

// The probe faulting on a second thread, and the crash button's deliberate fault.
TEST(CrashHandlerTest, TheProbesFaultsEndAsFaults) {
  struct Case {
    const char* flag;          // the probe's switch, none for a fault on a second thread
    const char* own_function;  // a frame of the probe's own the listing must name
  } cases[] = {
      {nullptr, "FaultOnSecondThread"},
      {"--on-purpose", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag ? c.flag : "second thread");
    testsupport::TempDir cwd;
    std::vector<std::string> args = {VELTRANE_CRASH_PROBE};
    if (c.flag) args.push_back(c.flag);
    ChildProcess run(VELTRANE_CRASH_PROBE, args, shelltest::GameEnvironment(""), cwd.Path());
    ASSERT_EQ(run.Wait(30), 1) << run.Err();
    const std::string err = run.Err();
#if VELTRANE_CRASH_HANDLER
    const std::string frames = TwiceListedFrames(err);
    EXPECT_EQ(err, frames + kMark + frames);
    EXPECT_NE(frames.find("CrashBacktrace"), std::string::npos) << frames;
    if (c.own_function) {
      EXPECT_NE(frames.find(c.own_function), std::string::npos) << frames;
    }
#else
    EXPECT_EQ(err.find(kMark), std::string::npos) << err;
    EXPECT_NE(err.find("AddressSanitizer"), std::string::npos) << err;
#endif
  }
}

// A save half written when the fault comes leaves no file behind where the handler runs.
TEST(CrashHandlerTest, ACrashLeavesNoHalfWrittenSave) {
  testsupport::TempDir cwd;
  testsupport::TempDir folder;
  ChildProcess run(VELTRANE_CRASH_PROBE, {VELTRANE_CRASH_PROBE, "--saving", folder.Path()},
                   shelltest::GameEnvironment(""), cwd.Path());
  ASSERT_EQ(run.Wait(30), 1) << run.Err();
#if VELTRANE_CRASH_HANDLER
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << run.Err();
#else
  EXPECT_NE(run.Err().find("AddressSanitizer"), std::string::npos) << run.Err();
#endif
}

TEST(CrashHandlerTest, TheRunningGameStoppedWithSIGSEGV) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no display";
  shelltest::ProgramFolder folder;
  testsupport::TempDir home;
  shelltest::WriteDisplaySettings(home, false);
  ChildProcess run(folder.Program(), {folder.Program(), "--nosound"},
                   shelltest::GameEnvironment(home.Path(), shelltest::DisplayEnvironment()), home.Path());
  ASSERT_TRUE(run.WaitForOutput("user interface created, entering event loop", 60));
  ASSERT_EQ(kill(run.Pid(), SIGSEGV), 0);
  const int status = run.Wait(30);
  const std::string err = run.Err();
#if VELTRANE_CRASH_HANDLER
  EXPECT_EQ(status, 1);
  const std::string frames = TwiceListedFrames(err);
  EXPECT_NE(frames.find("CrashBacktrace"), std::string::npos) << err;
#else
  EXPECT_NE(status, 0);
  EXPECT_EQ(err.find(kMark), std::string::npos) << err;
  EXPECT_NE(err.find("AddressSanitizer"), std::string::npos) << err;
#endif
}

}  // namespace
