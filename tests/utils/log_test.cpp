#include "utils/log.h"

#include <gtest/gtest.h>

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

}  // namespace
