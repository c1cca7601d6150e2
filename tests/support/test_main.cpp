#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/capture.h"

namespace {

// A failure reported while the test captures its output is printed into the capture, which the test
// reads and drops: it is written where the run's output goes as well.
class CapturedFailurePrinter : public ::testing::EmptyTestEventListener {
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    const int out = testsupport::UncapturedOut();
    if (out < 0 || !result.failed()) return;
    const std::string text = std::string(result.file_name() ? result.file_name() : "unknown file") + ":" +
                             std::to_string(result.line_number()) +
                             ": Failure (while the output was captured)\n" + result.message() + "\n";
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = write(out, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Death tests fork; "threadsafe" re-executes the program, which works with the GL and clipboard threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::testing::UnitTest::GetInstance()->listeners().Append(new CapturedFailurePrinter);
  return RUN_ALL_TESTS();
}
