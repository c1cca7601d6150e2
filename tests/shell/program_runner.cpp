/*
 * Runs a program in a forked child with its output sent to files or a pipe, and prepares the
 * folders, settings, levels and environment for such runs. Both ChildProcess constructors go
 * through Start. WaitForOutput polls the output without reaping the child, while Wait reaps it and
 * replaces the status -3, which means not yet reaped. The destructor ends a child still running
 * and hands its output to a test listener, which prints it if the test failed.
 */
#include "tests/shell/program_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

namespace shelltest {

namespace {

// Gives an empty text when the file cannot be opened, as before the child has created it.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pointers lead into the given strings, which must outlive them unchanged. The closing null is
// the end mark execve requires.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// The output of the programs the running test started; printed when the test ends failed. A failure
// often shows only after the process is gone (an expected line missing from its output), and the
// output alone tells why.
class OutputsOnFailure : public ::testing::EmptyTestEventListener {
 public:
  // Registered with GoogleTest, which owns it, at the first program a test program starts.
  static OutputsOnFailure& Get() {
    // A static initialiser runs once, so the listener is appended a single time however many
    // programs are started.
    static OutputsOnFailure* kept = [] {
      auto* listener = new OutputsOnFailure;
      ::testing::UnitTest::GetInstance()->listeners().Append(listener);
      return listener;
    }();
    return *kept;
  }

  void Keep(const std::string& text) { texts_.push_back(text); }

  void OnTestEnd(const ::testing::TestInfo& test) override {
    if (test.result()->Failed()) {
      for (const std::string& text : texts_) std::cout << text;
      std::cout << std::flush;
    }
    // Cleared after a passed test too, so that a later failure prints only its own programs.
    texts_.clear();
  }

 private:
  std::vector<std::string> texts_;
};

}  // namespace

std::string GameProgram() {
  return VELTRANE_GAME;
}

std::vector<std::string> GameEnvironment(const std::string& home, const std::vector<std::string>& extra) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "ALSOFT_DRIVERS=null", "ASAN_OPTIONS=detect_leaks=0"};
  if (!home.empty()) env.push_back("HOME=" + home);
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

std::vector<std::string> DisplayEnvironment() {
  std::vector<std::string> env = {"LIBGL_ALWAYS_SOFTWARE=1"};
  for (const char* name : {"DISPLAY", "XAUTHORITY"}) {
    // A variable that is not set here is left out, not passed on as empty.
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  return env;
}

void WriteDisplaySettings(const testsupport::TempDir& home, bool fullscreen, const std::string& more) {
  mkdir(home.File(".veltrane").c_str(), 0755);
  home.Write(".veltrane/config.101.txt", std::string("display{\n  current{\n    fullscreen=") +
                                             (fullscreen ? "1" : "0") +
                                             ";\n  }\n  rollback{\n    fullscreen=0;\n  }\n}\n" + more);
}

void WriteLevel(const std::string& data, const std::string& level, const std::string& script,
                const std::string& code, bool alone) {
  const std::string levels = data + "/levels";
  // Read before anything is removed, since with alone the shipped level goes away with its folder.
  std::string text = ReadFile(levels + "/01_Coral_Reef.txt");
  const std::string shipped = "$$data/levels/01_coral_reef.lua";
  const size_t at = text.find(shipped);
  // A fatal check leaves only this function; the calling test carries on unless it looks for the
  // failure.
  ASSERT_NE(at, std::string::npos) << "the shipped first level names no script";
  text.replace(at, shipped.size(), "$$data/levels/" + script);
  if (alone) {
    std::filesystem::remove_all(levels);
    ASSERT_EQ(mkdir(levels.c_str(), 0755), 0);
  }
  std::ofstream(levels + "/" + level) << text;
  std::ofstream(levels + "/" + script) << code;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, const std::string& cwd)
    : program_(program) {
  Start(program, argv, env, cwd);
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, const std::string& cwd, int pipe_bytes)
    : program_(program) {
  int ends[2];
  // Close-on-exec keeps both ends out of the new program. The copy that dup2 makes as its standard
  // output does not inherit the flag and stays open.
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  fcntl(ends[1], F_SETPIPE_SZ, pipe_bytes);
  // Reading must not block, so that ReadPipe can take what is there and return.
  fcntl(ends[0], F_SETFL, O_NONBLOCK);
  out_pipe_ = ends[0];
  pipe_write_ = ends[1];
  Start(program, argv, env, cwd);
  // The parent's copy is closed once the child has its own; while it stayed open, the pipe would
  // never report its end.
  close(pipe_write_);
  pipe_write_ = -1;
}

void ChildProcess::Start(const std::string& program, const std::vector<std::string>& argv,
                         const std::vector<std::string>& env, const std::string& cwd) {
  OutputsOnFailure::Get();
  // Copies, because execve wants writable pointers. All texts are built before the fork, which
  // leaves the child only system calls to make.
  std::vector<std::string> args = argv;
  std::vector<std::string> vars = env;
  std::vector<char*> arg_ptrs = Pointers(args);
  std::vector<char*> env_ptrs = Pointers(vars);
  const std::string out = files_.File("out");
  const std::string err = files_.File("err");
  pid_ = fork();
  if (pid_ == 0) {
    int o = pipe_write_ >= 0 ? pipe_write_ : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Status 126 tells a failed setup from 127, a program that could not be executed. _exit is
    // used so that the child does not run the test program's exit handlers or flush its copied
    // buffers.
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    // In a process group of its own the child is not hit by signals meant for the test's group,
    // such as Ctrl+C in a terminal.
    setpgid(0, 0);
    execve(program.c_str(), arg_ptrs.data(), env_ptrs.data());
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  // With no time allowed, a child that has already ended gives its real status and one still
  // running is killed at once.
  if (status_ == -3 && pid_ > 0) Wait(0);
  const std::string name =
      program_ + " (pid " + std::to_string(pid_) + ", status " + std::to_string(status_) + ")";
  // The text is copied now because the output files belong to this object and go with it.
  OutputsOnFailure::Get().Keep("---- standard output of " + name + ":\n" + Out() + "---- error stream of " +
                               name + ":\n" + Err() + "---- end of " + name + "\n");
  if (out_pipe_ >= 0) close(out_pipe_);
}

void ChildProcess::ReadPipe() {
  char chunk[65536];
  // Ends when the pipe is empty for the moment, where read gives -1, or at its end, where it gives
  // 0.
  for (ssize_t n; (n = read(out_pipe_, chunk, sizeof chunk)) > 0;)
    piped_.append(chunk, static_cast<size_t>(n));
}

bool ChildProcess::WaitForOutput(const std::string& text, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (out_pipe_ >= 0) ReadPipe();
    if (Out().find(text) != std::string::npos) return true;
    siginfo_t info{};
    // WNOWAIT leaves an ended child to be reaped, so that Wait can still get its status. While the
    // child runs, si_pid stays 0 and does not match.
    if (status_ != -3 || (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                          info.si_pid == pid_)) {
      // Ended: one last look.
      if (out_pipe_ >= 0) ReadPipe();
      // The child may have written the text between the look above and its end.
      return Out().find(text) != std::string::npos;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

int ChildProcess::Wait(double seconds) {
  // A child can be reaped only once, so later calls return the status kept from the first.
  if (status_ != -3) return status_;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int raw = 0;
  while (waitpid(pid_, &raw, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= end) {
      kill(pid_, SIGKILL);
      // Reaps the killed child so that no zombie stays. The status is set to -1 here, not to the
      // -2 of a child that some other signal ended.
      waitpid(pid_, &raw, 0);
      status_ = -1;
      return status_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -2;
  return status_;
}

std::string ChildProcess::Out() const {
  // With a pipe this holds only what WaitForOutput has read so far.
  return out_pipe_ >= 0 ? piped_ : ReadFile(files_.File("out"));
}

std::string ChildProcess::Err() const {
  return ReadFile(files_.File("err"));
}

// For /b/game the copy is named game. A path without a slash is kept whole, because npos + 1 wraps
// to 0. dir_ must be declared before program_, which is built from it.
ProgramFolder::ProgramFolder(const std::string& program)
    : program_(dir_.File(program.substr(program.rfind('/') + 1))) {
  {
    // The block closes both streams, so the copy is complete and no longer open for writing when
    // it is run.
    std::ifstream in(program, std::ios::binary);
    std::ofstream out(program_, std::ios::binary);
    out << in.rdbuf();
  }
  // A file made by a stream has no execute permission.
  chmod(program_.c_str(), 0755);
  const std::filesystem::path shipped = std::string(VELTRANE_SOURCE_DIR) + "/data";
  std::filesystem::create_directory(Data());
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(shipped)) {
    const std::string name = entry.path().filename();
    // Settings files lying in the source's data folder are left out, so they cannot influence a
    // run.
    if (name.rfind("config.", 0) == 0) continue;
    std::filesystem::copy(entry.path(), Data() + "/" + name, std::filesystem::copy_options::recursive);
  }
}

}  // namespace shelltest
