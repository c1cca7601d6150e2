/*
 * Points descriptors 1 and 2 at temporary files and reads the files back when the capture stops.
 * Captures can nest: each puts back the descriptors it found, so an inner one has to stop before
 * the outer one. The first to start also keeps a copy of the real output for UncapturedOut.
 */
#include "tests/support/capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace testsupport {
namespace {

std::string MakeTempFile() {
  std::string name = ScratchFolder() + "/capture_XXXXXX";
  int fd = mkstemp(name.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  close(fd);
  return name;
}

int Redirect(int target, const std::string& path) {
  int saved = dup(target);
  int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
  dup2(fd, target);
  close(fd);
  return saved;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Captures active, and a copy of the standard output from before the outermost of them.
int active = 0;
int uncaptured_out = -1;

}  // namespace

int UncapturedOut() {
  return uncaptured_out;
}

CaptureStreams::CaptureStreams() : outPath_(MakeTempFile()), errPath_(MakeTempFile()) {
  // Text buffered before the capture has to go to the old destination, or it would turn up in the
  // file.
  std::cout.flush();
  std::cerr.flush();
  fflush(stdout);
  fflush(stderr);
  savedOut_ = Redirect(1, outPath_);
  savedErr_ = Redirect(2, errPath_);
  // A separate duplicate, because Stop closes savedOut_.
  if (active++ == 0) uncaptured_out = dup(savedOut_);
}

CaptureStreams::~CaptureStreams() {
  Stop();
}

void CaptureStreams::Stop() {
  if (stopped_) return;
  stopped_ = true;
  // Buffered text must reach the files before the descriptors are switched back.
  std::cout.flush();
  std::cerr.flush();
  fflush(stdout);
  fflush(stderr);
  dup2(savedOut_, 1);
  dup2(savedErr_, 2);
  close(savedOut_);
  close(savedErr_);
  if (--active == 0) {
    close(uncaptured_out);
    uncaptured_out = -1;
  }
  out_ = ReadAll(outPath_);
  err_ = ReadAll(errPath_);
  std::remove(outPath_.c_str());
  std::remove(errPath_.c_str());
}

std::string CaptureStreams::Out() {
  Stop();
  return out_;
}

std::string CaptureStreams::Err() {
  Stop();
  return err_;
}

}  // namespace testsupport
