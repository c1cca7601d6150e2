// Standard output goes to a file (/dev/null unless named) while this lives: the server's log lines stay
// out of the figures.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <iostream>

class QuietStdout {
 public:
  explicit QuietStdout(const char* path = "/dev/null") : saved_(dup(1)) {
    std::cout.flush();
    int file = open(path, O_WRONLY | O_CLOEXEC | O_CREAT | O_TRUNC, 0644);
    dup2(file, 1);
    close(file);
  }
  ~QuietStdout() {
    std::cout.flush();
    dup2(saved_, 1);
    close(saved_);
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_;
};
