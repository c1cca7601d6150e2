// Runs the built game program as a child process with an exact argument vector, environment and working
// folder, its output caught in files; a test that fails prints the output of every program it ran.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace shelltest {

// The game program of this build.
std::string GameProgram();

// An environment without DISPLAY (no window can open): PATH, the given HOME (unset when empty), quiet
// audio and no leak checking (the window and GL libraries leak at exit), then the extra entries.
std::vector<std::string> GameEnvironment(const std::string& home, const std::vector<std::string>& extra = {});

// The test run's display for the program: software GL, DISPLAY and XAUTHORITY as this process has them.
std::vector<std::string> DisplayEnvironment();

// Writes the user settings file of a HOME: the current display mode fullscreen or windowed, the trusted
// (rollback) one windowed, then the settings in more. Makes the settings folder when it is missing.
void WriteDisplaySettings(const testsupport::TempDir& home, bool fullscreen, const std::string& more = "");

// Writes into a data folder the level levels/<level>: the shipped first level, its script
// levels/<script> holding code. With alone, the shipped levels are removed first.
void WriteLevel(const std::string& data, const std::string& level, const std::string& script,
                const std::string& code, bool alone = false);

class ChildProcess {
 public:
  // argv is passed exactly as given: it may be empty or start with an empty text. Once the process is
  // gone its output is kept until the running test ends, and printed if the test failed.
  ChildProcess(const std::string& program, const std::vector<std::string>& argv,
               const std::vector<std::string>& env, const std::string& cwd);
  // The same with the standard output a pipe that holds pipe_bytes (at least a page), which only
  // WaitForOutput reads: once the test stops waiting, the pipe fills and the program's next write there
  // waits, as on a paused terminal.
  ChildProcess(const std::string& program, const std::vector<std::string>& argv,
               const std::vector<std::string>& env, const std::string& cwd, int pipe_bytes);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // True once the standard output holds the text; false after the timeout.
  bool WaitForOutput(const std::string& text, double seconds);
  // The exit status; -1 when the process had to be killed after the timeout, -2 when killed by a signal.
  int Wait(double seconds);
  std::string Out() const;
  std::string Err() const;
  pid_t Pid() const { return pid_; }

 private:
  void Start(const std::string& program, const std::vector<std::string>& argv,
             const std::vector<std::string>& env, const std::string& cwd);
  // Takes what the pipe holds now into piped_.
  void ReadPipe();

  testsupport::TempDir files_;
  std::string program_;
  pid_t pid_ = -1;
  int status_ = -3;
  int out_pipe_ = -1;  // the read end, when the standard output is a pipe
  int pipe_write_ = -1;
  std::string piped_;
};

// A program folder of its own: a copy of the game program beside a copy of the shipped data, so that
// settings and lock files the program writes there stay in the test. Copies, not links: what scripts
// name is read only where it really lies inside the data folder.
class ProgramFolder {
 public:
  // A copy of the given program, under its own file name.
  explicit ProgramFolder(const std::string& program = GameProgram());
  const std::string& Program() const { return program_; }
  const std::string& Folder() const { return dir_.Path(); }
  std::string Data() const { return dir_.File("data"); }

 private:
  testsupport::TempDir dir_;
  std::string program_;
};

}  // namespace shelltest
