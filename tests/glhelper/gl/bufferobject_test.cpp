/*
 * Checks the life of a BufferObject: the GL name is made when Id() is first called, kept for later
 * calls and deleted with the object. Each step is read from the lines on standard error.
 */
#include "glhelper/gl/bufferobject.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/capture.h"
#include "tests/support/display_harness.h"

namespace {

// Derived buffers fill and bind the name themselves.
class FloatBuffer : public BufferObject {
 public:
  // Calling Id() here is what creates the GL name.
  explicit FloatBuffer(const std::vector<float>& values) {
    glBindBuffer(GL_ARRAY_BUFFER, Id());
    glBufferData(GL_ARRAY_BUFFER, values.size() * sizeof(float), values.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
};

using BufferObjectTest = testsupport::DisplayTest;

TEST_F(BufferObjectTest, CreateFillBindDeleteWithLogLines) {
  const std::vector<float> values = {1.5f, -2.0f, 3.25f};
  GLuint id = 0;
  testsupport::CaptureStreams cap;
  {
    FloatBuffer buffer(values);
    id = buffer.Id();
    ASSERT_NE(id, 0u);
    glBindBuffer(GL_ARRAY_BUFFER, id);
    std::vector<float> read(values.size());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, read.size() * sizeof(float), read.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(read, values);
    EXPECT_TRUE(glIsBuffer(id));
  }
  // The block above has destroyed the buffer, so its name must be gone. One glGenBuffers line in
  // the log shows that repeated Id() calls made one name.
  EXPECT_FALSE(glIsBuffer(id));
  EXPECT_EQ(cap.Err(), "glGenBuffers: success\nglDeleteBuffers: success\n");
  EXPECT_EQ(cap.Out(), "");
}

TEST_F(BufferObjectTest, OlderPendingErrorIsDiscardedNotBlamedOnTheBuffer) {
  // 0xFFFF is no valid capability, so an error stays pending, which a check after glGenBuffers
  // would otherwise pick up.
  glEnable(0xFFFF);
  testsupport::CaptureStreams cap;
  BufferObject buffer;
  EXPECT_NE(buffer.Id(), 0u);
  EXPECT_EQ(cap.Err(), "glGenBuffers: success\n");
}

// Building and destroying an unused buffer makes no GL call, so it needs no context.
TEST(BufferObjectWithoutContext, UnusedBufferMakesNoGLCall) {
  testsupport::CaptureStreams cap;
  {
    BufferObject buffer;
    EXPECT_FALSE(buffer.HasName());
  }
  EXPECT_EQ(cap.Err(), "");
}

}  // namespace
