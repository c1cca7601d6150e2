// Captures what the process writes to standard output and standard error, at the descriptor level.
#pragma once

#include <string>

namespace testsupport {

class CaptureStreams {
 public:
  CaptureStreams();
  ~CaptureStreams();
  CaptureStreams(const CaptureStreams&) = delete;
  CaptureStreams& operator=(const CaptureStreams&) = delete;

  // Ends the capture (once) and returns what was written.
  std::string Out();
  std::string Err();

 private:
  void Stop();

  int savedOut_ = -1;
  int savedErr_ = -1;
  std::string outPath_;
  std::string errPath_;
  std::string out_;
  std::string err_;
  bool stopped_ = false;
};

// The standard output the captures hide while one is active, -1 when none is: the test main writes
// failures there, which a test would otherwise read and drop with what it captured.
int UncapturedOut();

}  // namespace testsupport
