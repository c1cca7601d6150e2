#include "utils/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/capture.h"

namespace {

TEST(Log, PrefixedLineCarriesLineAndFunction) {
  testsupport::CaptureStreams cap;
  int line = __LINE__ + 1;
  VLOG("value " << 42);
  EXPECT_EQ(cap.Out(), "(" + std::to_string(line) + ":TestBody) value 42\n");
  EXPECT_EQ(cap.Err(), "");
}

TEST(Log, PlainLinesGoToTheirStreams) {
  testsupport::CaptureStreams cap;
  utils::OutLine("to out");
  utils::ErrLine("to err");
  EXPECT_EQ(cap.Out(), "to out\n");
  EXPECT_EQ(cap.Err(), "to err\n");
}

// While a thread works for a script its lines go to the sink, with what names the work; before,
// after, past the sink and on other threads they are written as ever.
TEST(Log, LinesOfAScriptsWorkGoToTheSink) {
  static std::vector<std::string> got;
  got.clear();
  utils::SetScriptLineSink([](const std::string& text, bool error_stream, const char* what) {
    got.push_back(std::string(error_stream ? "err " : "out ") + what + ": " + text);
  });
  testsupport::CaptureStreams cap;
  utils::OutLine("before");
  utils::BeginScriptLines("on_game_frame");
  utils::OutLine("one");
  utils::BeginScriptLines("inner");
  utils::ErrLine("two");
  std::thread([] { utils::OutLine("other thread"); }).join();
  utils::EndScriptLines();
  utils::WriteLine("past the sink", false);
  utils::EndScriptLines();
  utils::ErrLine("after");
  utils::EndScriptLines();
  utils::OutLine("unbalanced end");
  utils::SetScriptLineSink(nullptr);
  EXPECT_EQ(got, (std::vector<std::string>{"out on_game_frame: one", "err on_game_frame: two"}));
  EXPECT_EQ(cap.Out(), "before\nother thread\npast the sink\nunbalanced end\n");
  EXPECT_EQ(cap.Err(), "after\n");
}

// Standard output a pipe of one page whose reader stopped (a pager nobody scrolls): more than a
// megabyte of lines never holds the thread that logs them; what the pipe did not take waits, up to a
// megabyte, and the lines past that are dropped and counted in a line of their own once the pipe takes
// lines again. The lines that come out are the first ones, in order.
TEST(Log, AStreamThatTakesNothingHoldsNoThread) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  ASSERT_GE(fcntl(ends[1], F_SETPIPE_SZ, 4096), 4096);
  const int saved = dup(STDOUT_FILENO);
  ASSERT_EQ(dup2(ends[1], STDOUT_FILENO), STDOUT_FILENO);
  constexpr int kLines = 12000;
  const std::string fill(100, 'x');
  std::atomic<bool> written{false};
  std::thread writer([&] {
    for (int i = 0; i < kLines; ++i) utils::OutLine(std::to_string(i) + " " + fill);
    written.store(true);
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!written.load() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const bool held_nothing = written.load();
  // The reader comes back: it takes everything, and each line logged sends what waits.
  ASSERT_EQ(fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
  std::string got;
  auto read_all = [&] {
    char buffer[65536];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
      got.append(buffer, static_cast<size_t>(n));
  };
  while (!written.load()) read_all();
  writer.join();
  // Until the last line logged came out, through a pipe of the usual size (a pipe of one page takes one
  // write before it is read): nothing waits any more.
  ASSERT_GE(fcntl(ends[1], F_SETPIPE_SZ, 65536), 65536);
  for (int i = 0; i < 100000; ++i) {
    read_all();
    const std::string line = "back " + std::to_string(i) + "\n";
    utils::OutLine(line.substr(0, line.size() - 1));
    read_all();
    if (got.size() >= line.size() && got.compare(got.size() - line.size(), line.size(), line) == 0) break;
  }
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(ends[0]);
  close(ends[1]);
  ASSERT_TRUE(held_nothing) << "the lines held the thread that logged them";
  // The lines logged while the pipe took too little to make room are dropped too ("back" lines).
  std::smatch note;
  ASSERT_TRUE(std::regex_search(
      got, note,
      std::regex(R"(\n\(\d+:WriteLine\) (\d+) log lines dropped: the stream took no more\nback (\d+)\n)")))
      << got.substr(got.size() > 2000 ? got.size() - 2000 : 0);
  const std::string lines = got.substr(0, static_cast<size_t>(note.position(0)) + 1);
  int count = 0;
  for (size_t at = 0; at < lines.size(); at = lines.find('\n', at) + 1) {
    ASSERT_EQ(lines.substr(at, lines.find('\n', at) - at), std::to_string(count) + " " + fill);
    ++count;
  }
  EXPECT_GT(count, 5000);
  EXPECT_EQ(count + std::stoi(note[1]), kLines + std::stoi(note[2]));
}

}  // namespace
