#include "utils/log.h"

#include <gtest/gtest.h>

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

}  // namespace
