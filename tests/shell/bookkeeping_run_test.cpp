// The built program's own work never ends it or blames a script: stray SIGUSR1 and SIGUSR2 do nothing
// from its first instant, the settings kept for an orderly end are made at most once a frame however
// many calls write a setting, and a standard output nobody reads holds no frame.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "glhelper/config/stylemanager.h"
#include "tests/shell/program_runner.h"
#include "tests/support/find_window.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_dir.h"

namespace bookkeeping_run_test {

using shelltest::ChildProcess;

static std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

static int Shell(const std::string& command) {
  return std::system(command.c_str());
}

// The lines that tell a frame went over its scripts' time or the game ended in order.
static void ExpectNoScriptBlamed(const std::string& out) {
  for (const char* blame : {"script calls skipped", "script ran longer than", "could not be stopped"})
    EXPECT_EQ(out.find(blame), std::string::npos) << blame << "\n" << out.substr(0, 20000);
}

class BookkeepingRunTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display.Name().empty());
    shelltest::WriteDisplaySettings(home, false, "game{\n  arena=0;\n}\n");
  }

  // With a limit of one second a call: a frame meets the backstop 14 seconds after its first call.
  std::unique_ptr<ChildProcess> Start(int pipe_bytes = 0) {
    std::vector<std::string> extra = shelltest::DisplayEnvironment();
    extra.push_back("VELTRANE_TEST_CALL_SECONDS=1");
    const std::vector<std::string> env = shelltest::GameEnvironment(home.Path(), extra);
    if (pipe_bytes > 0)
      return std::make_unique<ChildProcess>(folder.Program(), std::vector<std::string>{folder.Program()}, env,
                                            home.Path(), pipe_bytes);
    return std::make_unique<ChildProcess>(folder.Program(), std::vector<std::string>{folder.Program()}, env,
                                          home.Path());
  }

  static void Keys(const ChildProcess& run, const std::string& keys) {
    ASSERT_EQ(Shell(testsupport::FocusWindow("--pid " + std::to_string(run.Pid())) + " key " + keys), 0);
  }

  testsupport::PrivateDisplay display;
  shelltest::ProgramFolder folder;
  testsupport::TempDir home;
};

// Whether the process runs the program (no longer the test's fork) and catches both signals.
static bool CatchesBothSignals(pid_t pid, const std::string& program) {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  if (error || exe != std::filesystem::canonical(program, error)) return false;
  const std::string status = Read("/proc/" + std::to_string(pid) + "/status");
  const size_t at = status.find("SigCgt:");
  if (at == std::string::npos) return false;
  const unsigned long long caught = std::stoull(status.substr(at + 7), nullptr, 16);
  const unsigned long long both = (1ull << (SIGUSR1 - 1)) | (1ull << (SIGUSR2 - 1));
  return (caught & both) == both;
}

// From the moment the program catches the signals or writes its first line, whichever comes first, a
// SIGUSR1 and a SIGUSR2 every 5 ms for two seconds: the game reaches its menu and quits with status 0.
TEST_F(BookkeepingRunTest, StraySignalsDoNothingFromTheFirstInstant) {
  std::unique_ptr<ChildProcess> run = Start();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!CatchesBothSignals(run->Pid(), folder.Program()) && run->Out().empty() &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < end) {
    if (kill(run->Pid(), SIGUSR1) != 0 || kill(run->Pid(), SIGUSR2) != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(run->WaitForOutput("align_draw_calls=", 90)) << run->Out();
  Keys(*run, "shift+Escape");
  EXPECT_EQ(run->Wait(30), 0) << run->Err();
}

struct DeathCase {
  const char* name;
  int sounds;
};

class DeathRunTest : public BookkeepingRunTest, public testing::WithParamInterface<DeathCase> {};

// 15 MB of settings and sounds that die together, each death and erasure writing a setting that was
// there at the start: no frame goes over its scripts' time or meets the backstop, and the game quits.
TEST_P(DeathRunTest, SoundsDyingTogetherThatWriteASettingKeepEveryFrameInItsBudget) {
  std::string settings = "deathtest{\n  count=0;\n}\nfill{\n";
  for (int i = 0; i < 250; ++i) settings += "  k" + std::to_string(i) + "=" + std::string(60000, 'x') + ";\n";
  settings += "}\n";
  shelltest::WriteDisplaySettings(home, false, "game{\n  arena=0;\n}\n" + settings);
  const std::string sounds = std::to_string(GetParam().sounds);
  shelltest::WriteLevel(
      folder.Data(), "00_Deaths.txt", "00_deaths.lua",
      "for i = 1, " + sounds +
          " do NewSound({file = '$$data/click1.wav', pos = {0, 0, -20}, lifetime = 0.05}) end\n"
          "local deaths, erased = 0, 0\n"
          "function on_object_death()\n"
          "  deaths = deaths + 1\n"
          "  SetOption('deathtest/count', tostring(deaths))\n"
          "end\n"
          "function on_object_erased()\n"
          "  erased = erased + 1\n"
          "  SetOption('deathtest/count', tostring(erased))\n"
          "  if erased == " +
          sounds + " then LogMessage('every sound erased') end\n" + "end\n");
  std::unique_ptr<ChildProcess> run = Start();
  ASSERT_TRUE(run->WaitForOutput("align_draw_calls=", 90)) << run->Out();
  Keys(*run, "Escape");
  ASSERT_TRUE(run->WaitForOutput("every sound erased", 60)) << run->Out().substr(0, 20000);
  Keys(*run, "shift+Escape");
  EXPECT_EQ(run->Wait(60), 0);
  ExpectNoScriptBlamed(run->Out());
}

INSTANTIATE_TEST_SUITE_P(Deaths, DeathRunTest,
                         testing::Values(DeathCase{"ThreeHundred", 300}, DeathCase{"SixHundred", 600}),
                         [](const testing::TestParamInfo<DeathCase>& p) {
                           return std::string(p.param.name);
                         });

// Standard output a pipe of one page that nobody reads once the menu is up: thirty "Arena +" clicks
// (each enters a level, which logs) and twenty seconds later the game still answers Shift+Escape and
// ends with status 0, no script recorded.
TEST_F(BookkeepingRunTest, AStandardOutputNobodyReadsEndsNothing) {
  std::unique_ptr<ChildProcess> run = Start(4096);
  ASSERT_TRUE(run->WaitForOutput("align_draw_calls=", 90)) << run->Out();
  // The Game page's "Arena +" (tools/e2e_targets.txt).
  ASSERT_EQ(Shell(testsupport::FocusWindow("--pid " + std::to_string(run->Pid())) +
                  " mousemove --window \"$id\" --sync 251 43 click --repeat 30 --delay 150 1"),
            0);
  std::this_thread::sleep_for(std::chrono::seconds(20));
  Keys(*run, "shift+Escape");
  EXPECT_EQ(run->Wait(60), 0);
  gu::StyleManager saved;
  std::istringstream in(Read(home.File(".veltrane/config.101.txt")));
  ASSERT_TRUE(saved.Load(in));
  StrongPtr<gu::DataAbstract, true> frozen = saved.GetValueAtPath("misc/frozen_scripts");
  EXPECT_TRUE(!frozen || frozen->ToString().empty()) << frozen->ToString();
}

}  // namespace bookkeeping_run_test
