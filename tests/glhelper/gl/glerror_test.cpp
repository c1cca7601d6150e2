/*
 * Checks the GL error helpers by raising known errors on purpose and comparing what reaches
 * standard error. CheckGLError logs and counts each error by place and kind, CheckGLErrorThrow
 * also throws and sets gl_failed, and the last tests cover the texts and exception types, which
 * need no GL context.
 */
#include "glhelper/gl/glerror.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <type_traits>

#include "tests/support/capture.h"
#include "tests/support/display_harness.h"

namespace {

// GL calls that leave one known error pending.
void InvalidEnum() {
  glEnable(0xFFFF);
}
void InvalidValue() {
  // GL rejects widths of zero or less with GL_INVALID_VALUE.
  glLineWidth(-1.0f);
}

// The repetition table lives for the whole run, so every test uses places of its own.
class GLErrorTest : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    testsupport::DisplayTest::SetUp();
    // GL may hold several error flags and each call clears just one, so the loop runs until none
    // is left. A leftover error would be charged to the first check of the test.
    while (glGetError() != GL_NO_ERROR) {
    }
    ResetGLErrorRepetitions();
    gl_failed = false;
  }
};

TEST_F(GLErrorTest, SameMessagePrintedTwentyTimesThenClosedThenSilent) {
  std::ostringstream expected;
  testsupport::CaptureStreams cap;
  // 25 errors give 20 numbered lines, 0 to 19, then one closing line, then silence for the last
  // four. The return value reports the error each time, logged or not.
  for (int i = 0; i < 25; ++i) {
    InvalidEnum();
    EXPECT_EQ(CheckGLError("repeat_place", true), static_cast<GLenum>(GL_INVALID_ENUM));
  }
  for (int i = 0; i < 20; ++i) {
    expected << "[" << (i < 10 ? " " : "") << i << "]:repeat_place: error invalid enumerant\n";
  }
  expected << "repeat_place: error invalid enumerant (20 repetitions, not logging it anymore)\n";
  EXPECT_EQ(cap.Err(), expected.str());
  EXPECT_EQ(cap.Out(), "");
}

TEST_F(GLErrorTest, CountedPerPlaceAndPerError) {
  struct Step {
    std::function<void()> fail;
    std::string where;
    std::string line;
  };
  // The counter belongs to the pair of place and error. The last step prints 2 for place_a, since
  // the failures at place_b and with another error in between do not advance it.
  const std::vector<Step> steps = {
      {InvalidEnum, "place_a", "[ 0]:place_a: error invalid enumerant\n"},
      {InvalidEnum, "place_a", "[ 1]:place_a: error invalid enumerant\n"},
      {InvalidEnum, "place_b", "[ 0]:place_b: error invalid enumerant\n"},
      {InvalidValue, "place_a", "[ 0]:place_a: error invalid value\n"},
      {InvalidEnum, "place_a", "[ 2]:place_a: error invalid enumerant\n"},
  };
  std::string expected;
  testsupport::CaptureStreams cap;
  for (const Step& s : steps) {
    s.fail();
    CheckGLError(s.where, false);
    expected += s.line;
  }
  EXPECT_EQ(cap.Err(), expected);
}

TEST_F(GLErrorTest, SuccessLineOnlyWhenAsked) {
  testsupport::CaptureStreams cap;
  EXPECT_EQ(CheckGLError("glGenBuffers", true), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(CheckGLError("glGenBuffers", false), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(cap.Err(), "glGenBuffers: success\n");
  EXPECT_EQ(cap.Out(), "");
}

TEST_F(GLErrorTest, ThrowingCheckLogsFirstThenThrowsAndMarksFailure) {
  EXPECT_EQ(CheckGLErrorThrow("quiet_place", false), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_FALSE(gl_failed);
  testsupport::CaptureStreams cap;
  InvalidValue();
  // The next line finds the message already written, so the error is logged even when the
  // exception is caught and dropped.
  EXPECT_THROW(CheckGLErrorThrow("throw_place", true), GLException);
  EXPECT_EQ(cap.Err(), "[ 0]:throw_place: error invalid value\n");
  EXPECT_TRUE(gl_failed);
  EXPECT_NO_THROW(ThrowIfGLError(GL_NO_ERROR));
  // A check without an error neither throws nor clears gl_failed; the mark stays until code resets
  // it, as SetUp does.
  EXPECT_TRUE(gl_failed);
}

TEST(GLErrorText, GluTextsAndUnknownCodes) {
  EXPECT_EQ(GLErrorText(GL_INVALID_ENUM), "invalid enumerant");
  EXPECT_EQ(GLErrorText(GL_OUT_OF_MEMORY), "out of memory");
  EXPECT_EQ(GLErrorText(0x1234), "unknown GL error 0x1234");
}

TEST(GLExceptions, DeriveFromRuntimeErrorWithTheirTexts) {
  static_assert(std::is_base_of<std::runtime_error, GLException>::value, "");
  static_assert(std::is_base_of<std::runtime_error, graphics_error>::value, "");
  GLException e;
  // A thrown exception may be copied, so the copy has to keep the text.
  GLException copy(e);
  EXPECT_STREQ(copy.what(), "Uncaught opengl error.");

  testsupport::CaptureStreams cap;
  // The constructor itself writes the message, so it is logged even though this object is not
  // thrown.
  graphics_error g("no framebuffer");
  EXPECT_STREQ(g.what(), "no framebuffer");
  EXPECT_EQ(cap.Err(), "graphics_error: no framebuffer\n");
  EXPECT_EQ(cap.Out(), "");
}

}  // namespace
