/*
 * Exercises textures and framebuffers against a real GL context, checking the GL objects, the log
 * lines and the flags left after success and failure. A framebuffer is a texture with an fbo and
 * an optional depth buffer, so its construction first runs the texture's steps and its destruction
 * ends with them. Standard error carries the result of each GL step and standard output the names
 * of the calls, and the tests compare both in order. The globals render_target_format and
 * gl_failed outlive a failed allocation, so SetUp puts them back before each test.
 */
#include "glhelper/gl/texture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "glhelper/config/option.h"
#include "glhelper/config/vfs.h"
#include "glhelper/gl/glerror.h"
#include "glhelper/gl/pngloader.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "tests/support/temp_dir.h"

namespace texture_test {

// The program declares this setting; textures read it from the settings store by its key.
Option<int> devel_test_no_fbo(0, "devel/test_no_fbo", GetOptions());

using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// A final newline adds no empty line, and empty text gives an empty list.
static Lines SplitLines(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Standard output's lines, with the "(line:function) " prefix of log lines dropped.
static Lines Unprefixed(const std::string& out) {
  Lines lines = SplitLines(out);
  for (std::string& line : lines) {
    size_t close = line.find(") ");
    // Turns "(12:Resize) text" into "text". On an empty line line[0] reads the terminating null
    // character, so nothing is erased.
    if (line[0] == '(' && close != std::string::npos) line.erase(0, close + 2);
  }
  return lines;
}

// The error-stream lines of a texture that has a size and succeeds at the first try. A texture
// without a size skips the glTexImage2D and glTexParameteri lines.
const Lines kTextureMade = {"glGenTextures: success", "glBindTexture: success", "glTexImage2D: success",
                            "glTexParameteri: success", "creating half-float texture: success"};

static Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each test starts from the program's initial render-target state, and files go to "$$data/".
class TextureTest : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    // The base set-up goes before the GL calls below, which need a current context.
    DisplayTest::SetUp();
    // A failed allocation lowers the format to GL_RGB and sets gl_failed; left that way, a later
    // test would start at low quality and find another internal format than it expects.
    render_target_format = GL_RGB16F_ARB;
    gl_failed = false;
    devel_test_no_fbo.Set(0);
    GetVFS()->SetFolder("data", dir.Path());
    // glGetError hands back one recorded error per call, so it is called until none is left; an
    // old error would otherwise be reported by the first step a test checks.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Expected error lines begin with "[ 0]:", which counts left over from an earlier test could
    // change.
    ResetGLErrorRepetitions();
  }

  // Runs after the test's local objects are gone but before dir is removed, and leaves no binding
  // or setting for the next test.
  void TearDown() override {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    devel_test_no_fbo.Set(0);
  }

  static GLint Integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
  }

  // Leaves texture 0 bound, whatever was bound before the call.
  static GLint Level0(GLuint texture, GLenum name) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
  }

  // An attachment parameter of the bound framebuffer.
  static GLint Attachment(GLenum attachment, GLenum name) {
    GLint value = 0;
    glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, attachment, name, &value);
    return value;
  }

  // Like Level0, it unbinds when done, so the renderbuffer binding has to be read before calling
  // it.
  static GLint Renderbuffer(GLuint renderbuffer, GLenum name) {
    GLint value = 0;
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, renderbuffer);
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, name, &value);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    return value;
  }

  // Texture names 1..512 that GL knows, to show that a failed construction leaves none behind.
  static std::vector<GLuint> LiveTextures() {
    std::vector<GLuint> names;
    for (GLuint n = 1; n <= 512; ++n) {
      // GL counts a name as a texture only after its first bind, so a name that was generated and
      // never bound is not listed.
      if (glIsTexture(n)) names.push_back(n);
    }
    return names;
  }

  // A quad over the whole viewport at depth z, in one colour.
  static void Quad(float z, float r, float g, float b) {
    // The corners lie at -1 and 1, so the matrices must be identity for the quad to fill the
    // viewport. With the default depth range z = -0.5 then becomes depth 0.25 and z = 0.5 becomes
    // 0.75, so the smaller z is the nearer one.
    glColor3f(r, g, b);
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, z);
    glVertex3f(1, -1, z);
    glVertex3f(1, 1, z);
    glVertex3f(-1, 1, z);
    glEnd();
  }

  testsupport::TempDir dir;
};

TEST_F(TextureTest, TextureIsMadeResizedAndDestroyed) {
  testsupport::CaptureStreams cap;
  StrongPtr<Texture> t(new Texture(4, 2, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE));
  EXPECT_EQ(Unprefixed(cap.Out()), (Lines{"Texture::Texture"}));
  EXPECT_EQ(SplitLines(cap.Err()), kTextureMade);
  EXPECT_TRUE(t->good);
  EXPECT_EQ(t->filter, GL_LINEAR);
  EXPECT_EQ(Level0(t->texture, GL_TEXTURE_WIDTH), 4);
  EXPECT_EQ(Level0(t->texture, GL_TEXTURE_HEIGHT), 2);
  EXPECT_EQ(Level0(t->texture, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB8);
  EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), 0);

  {
    testsupport::CaptureStreams same;
    // Asking for the size it already has prints nothing and leaves good alone, unlike the real
    // resize below.
    t->Resize(4, 2);
    EXPECT_EQ(same.Out(), "");
    EXPECT_EQ(same.Err(), "");
    EXPECT_TRUE(t->good);
  }
  {
    testsupport::CaptureStreams resized;
    t->Resize(8, 16);
    EXPECT_EQ(Unprefixed(resized.Out()), (Lines{"Texture::Resize(8,16)"}));
    EXPECT_EQ(resized.Err(), "Resizing framebuffer texture: success\n");
  }
  EXPECT_TRUE(t->good);
  EXPECT_EQ(Level0(t->texture, GL_TEXTURE_WIDTH), 8);
  EXPECT_EQ(Level0(t->texture, GL_TEXTURE_HEIGHT), 16);

  t->BindTexture();
  EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(t->texture));
  glBindTexture(GL_TEXTURE_2D, 0);

  // The name is copied because the object is gone once the pointer is cleared, and glIsTexture
  // still needs it.
  GLuint name = t->texture;
  testsupport::CaptureStreams released;
  // t holds the only reference, so clearing it runs the destructor within the capture.
  t = nullptr;
  EXPECT_EQ(Unprefixed(released.Out()), (Lines{"Texture::~Texture()"}));
  EXPECT_EQ(released.Err(), "destroying texture: success\n");
  EXPECT_FALSE(glIsTexture(name));
}

// A destroyed texture is an empty shell: a resize is logged but changes nothing, and binding does nothing.
TEST_F(TextureTest, ResizeAfterDestroyLeavesTheSizeAndGoodFalse) {
  Texture t(4, 4, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE);
  t.Destroy();
  EXPECT_EQ(t.texture, 0u);
  // Destroy clears the name but not the flag; it is the later Resize that finds no texture and
  // sets good to false.
  EXPECT_TRUE(t.good);
  testsupport::CaptureStreams cap;
  t.Resize(16, 16);
  EXPECT_EQ(Unprefixed(cap.Out()), (Lines{"Texture::Resize(16,16)"}));
  EXPECT_EQ(cap.Err(), "");
  EXPECT_FALSE(t.good);
  EXPECT_EQ(t.width, 4);
  EXPECT_EQ(t.height, 4);
  // Another texture is bound first, so a BindTexture that bound name 0 would show up as a changed
  // binding.
  GLuint other = 0;
  glGenTextures(1, &other);
  glBindTexture(GL_TEXTURE_2D, other);
  t.BindTexture();
  EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(other));
  glDeleteTextures(1, &other);
}

// A failed first allocation is tried again at low quality, and later render targets start there.
TEST_F(TextureTest, FailedAllocationFallsBackToLowQuality) {
  testsupport::CaptureStreams cap;
  // GL refuses 0x1234 as an internal format with GL_INVALID_VALUE. The second try uses GL_RGB and
  // succeeds, so the object is good although gl_failed is set.
  Texture t(4, 4, 0x1234, GL_RGB, GL_UNSIGNED_BYTE);
  EXPECT_EQ(SplitLines(cap.Err()),
            (Lines{"glGenTextures: success", "glBindTexture: success",
                   "[ 0]:glTexImage2D: error " + GLErrorText(GL_INVALID_VALUE),
                   "glTexImage2D, second try at low quality: success", "glTexParameteri: success",
                   "creating half-float texture: success"}));
  EXPECT_TRUE(t.good);
  EXPECT_EQ(t.internal_format, GL_RGB);
  // The global changes as well as the texture's own format, which is how later render targets come
  // to start at the lower quality.
  EXPECT_EQ(render_target_format, GL_RGB);
  EXPECT_TRUE(gl_failed);
  EXPECT_EQ(Level0(t.texture, GL_TEXTURE_WIDTH), 4);
}

TEST_F(TextureTest, NoFboSettingMakesFramebufferConstructionThrowAndLeavesNothing) {
  devel_test_no_fbo.Set(1);
  std::vector<GLuint> before = LiveTextures();
  testsupport::CaptureStreams cap;
  // The exception leaves the Texture constructor itself, and C++ runs no destructor for an object
  // whose constructor did not finish. The constructor therefore has to release the texture, which
  // gives the "destroying texture" line without a "Texture::~Texture()" line.
  EXPECT_THROW(TextureFramebuffer(8, 8, true), GLException);
  EXPECT_EQ(Unprefixed(cap.Out()), (Lines{"Texture::Texture"}));
  EXPECT_EQ(SplitLines(cap.Err()), (Lines{"glGenTextures: success", "glBindTexture: success",
                                          "glTexImage2D: success", "destroying texture: success"}));
  EXPECT_EQ(render_target_format, GL_RGB);
  EXPECT_TRUE(gl_failed);
  EXPECT_EQ(LiveTextures(), before);
}

TEST_F(TextureTest, NoFboSettingLeavesSizelessTargetsAlone) {
  devel_test_no_fbo.Set(1);
  // With a size of 0 by 0 no storage is requested, so the setting has no allocation to fail and
  // the format stays as it was.
  TextureFramebuffer fb(0, 0, false);
  EXPECT_TRUE(fb.good);
  EXPECT_EQ(render_target_format, GL_RGB16F_ARB);
}

TEST_F(TextureTest, FramebufferWithDepthIsMadeResizedAndDestroyed) {
  // A framebuffer of the test's own is bound first, to show that construction and Resize put back
  // the previous binding and not simply 0.
  GLuint outer = 0;
  glGenFramebuffersEXT(1, &outer);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, outer);
  testsupport::CaptureStreams cap;
  auto fb = std::make_unique<TextureFramebuffer>(8, 4, true);
  EXPECT_EQ(Unprefixed(cap.Out()), (Lines{"Texture::Texture", "TextureFramebuffer::TextureFramebuffer"}));
  // The depth storage is made and attached before the colour texture, and completeness is checked
  // after both, since an fbo without attachments is incomplete.
  const Lines framebuffer_made = {
      "glGenFramebuffersEXT: success",      "glBindFramebufferEXT: success",
      "glGenRenderbuffersEXT: success",     "glBindRenderbufferEXT: success",
      "glRenderbufferStorageEXT: success",  "glFramebufferRenderbufferEXT: success",
      "glFramebufferTexture2DEXT: success", "glCheckFramebufferStatusEXT: success",
      "creating framebuffer: success"};
  EXPECT_EQ(SplitLines(cap.Err()), kTextureMade + framebuffer_made);
  EXPECT_TRUE(fb->good);
  // Both bindings are read before Level0 and Renderbuffer are called, because those change
  // bindings themselves.
  EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING_EXT), static_cast<GLint>(outer));
  EXPECT_EQ(Integer(GL_RENDERBUFFER_BINDING_EXT), 0);
  EXPECT_EQ(Level0(fb->texture, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB16F_ARB);
  EXPECT_EQ(Renderbuffer(fb->depthbuffer, GL_RENDERBUFFER_INTERNAL_FORMAT_EXT), GL_DEPTH_COMPONENT32);

  // Colour and depth must change size together; both are checked below, along with the restored
  // outer binding.
  fb->Resize(16, 8);
  EXPECT_TRUE(fb->good);
  EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING_EXT), static_cast<GLint>(outer));
  EXPECT_EQ(Level0(fb->texture, GL_TEXTURE_WIDTH), 16);
  EXPECT_EQ(Renderbuffer(fb->depthbuffer, GL_RENDERBUFFER_WIDTH_EXT), 16);
  EXPECT_EQ(Renderbuffer(fb->depthbuffer, GL_RENDERBUFFER_HEIGHT_EXT), 8);

  // The depth buffer works: a far quad drawn after a near one stays hidden.
  fb->BindFB();
  EXPECT_TRUE(TextureFramebuffer::CheckFramebufferComplete());
  // Binding a framebuffer does not change the viewport in GL, so it is set here to the new 16 by 8
  // size.
  glViewport(0, 0, 16, 8);
  // The depth buffer has to be cleared too: its contents are undefined after allocation, and the
  // near quad could fail the depth test.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  Quad(-0.5f, 1, 0, 0);
  Quad(0.5f, 0, 1, 0);
  glDisable(GL_DEPTH_TEST);
  Bytes pixel(3);
  // The pixel in the middle is covered by both quads, so red means that the depth test rejected
  // the later green one.
  glReadPixels(8, 4, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel.data());
  EXPECT_EQ(pixel, (Bytes{255, 0, 0}));

  // Copied before the reset, as the names are asked about after the object is gone.
  GLuint names[3] = {fb->texture, fb->fbo, fb->depthbuffer};
  testsupport::CaptureStreams released;
  fb.reset();
  EXPECT_EQ(Unprefixed(released.Out()),
            (Lines{"TextureFramebuffer::~TextureFramebuffer()", "Texture::~Texture()"}));
  // "destroying texture" comes twice: once while the framebuffer's destructor releases its parts,
  // and once more from the base destructor that follows it.
  EXPECT_EQ(SplitLines(released.Err()),
            (Lines{"destroying texture: success", "destroying framebuffer: success",
                   "destroying texture: success"}));
  EXPECT_FALSE(glIsTexture(names[0]));
  EXPECT_FALSE(glIsFramebufferEXT(names[1]));
  EXPECT_FALSE(glIsRenderbufferEXT(names[2]));
  glDeleteFramebuffersEXT(1, &outer);
}

TEST_F(TextureTest, FramebufferWithoutDepthAttachesNone) {
  TextureFramebuffer fb(4, 4, false, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE);
  EXPECT_EQ(fb.depthbuffer, 0u);
  // A resize goes through the attachment steps again, so the missing depth buffer is checked after
  // it and not only after construction.
  fb.Resize(8, 8);
  EXPECT_TRUE(fb.good);
  fb.BindFB();
  EXPECT_EQ(Attachment(GL_DEPTH_ATTACHMENT_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT), GL_NONE);
  EXPECT_EQ(Attachment(GL_COLOR_ATTACHMENT0_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT),
            static_cast<GLint>(fb.texture));
}

// Without a size there is nothing to check; the first real size allocates and attaches both buffers.
TEST_F(TextureTest, SizelessFramebufferSkipsTheCheckUntilResized) {
  testsupport::CaptureStreams cap;
  TextureFramebuffer fb(0, 0, true);
  // Names for the texture, fbo and renderbuffer are generated at once, but no line for storage or
  // attachment appears, as those wait for a size.
  EXPECT_EQ(SplitLines(cap.Err()),
            (Lines{"glGenTextures: success", "glBindTexture: success", "creating half-float texture: success",
                   "glGenFramebuffersEXT: success", "glBindFramebufferEXT: success",
                   "glGenRenderbuffersEXT: success", "Size not set, not checking for completeness.",
                   "creating framebuffer: success"}));
  EXPECT_TRUE(fb.good);
  EXPECT_NE(fb.depthbuffer, 0u);

  // The object starts out good without having been checked, so this is where storage, attachments
  // and completeness are first put to the test.
  fb.Resize(4, 4);
  EXPECT_TRUE(fb.good);
  fb.BindFB();
  EXPECT_EQ(Attachment(GL_DEPTH_ATTACHMENT_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT),
            static_cast<GLint>(fb.depthbuffer));
  EXPECT_EQ(Attachment(GL_COLOR_ATTACHMENT0_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT),
            static_cast<GLint>(fb.texture));
  EXPECT_EQ(Renderbuffer(fb.depthbuffer, GL_RENDERBUFFER_WIDTH_EXT), 4);
}

// A texture that cannot be a colour attachment makes the framebuffer incomplete.
TEST_F(TextureTest, IncompleteFramebufferIsReportedAndConstructionThrows) {
  std::vector<GLuint> before = LiveTextures();
  testsupport::CaptureStreams cap;
  // A depth format is valid for a texture but not for a colour attachment, so the texture is made
  // and the failure comes only at the completeness check. By then the Texture base is finished and
  // its destructor runs, which adds the last "destroying texture" line.
  EXPECT_THROW(TextureFramebuffer(4, 4, false, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_FLOAT),
               GLException);
  Lines err = SplitLines(cap.Err());
  // With fewer than seven lines err.end() - 7 would point before the start of the vector, so the
  // test stops here in that case.
  ASSERT_GE(err.size(), 7u);
  EXPECT_EQ(Lines(err.end() - 7, err.end()),
            (Lines{"glFramebufferTexture2DEXT: success", "glCheckFramebufferStatusEXT: success",
                   "framebuffer not complete, status:", "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT",
                   "destroying texture: success", "destroying framebuffer: success",
                   "destroying texture: success"}));
  EXPECT_TRUE(gl_failed);
  EXPECT_EQ(LiveTextures(), before);
}

TEST_F(TextureTest, CompletenessCheckNamesTheStatus) {
  GLuint fbo = 0;
  glGenFramebuffersEXT(1, &fbo);
  // The check looks at the bound framebuffer, and this new one has no attachments at all.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
  testsupport::CaptureStreams cap;
  EXPECT_FALSE(TextureFramebuffer::CheckFramebufferComplete());
  EXPECT_EQ(cap.Err(),
            "glCheckFramebufferStatusEXT: success\nframebuffer not complete, status:\n"
            "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT\n");
  glDeleteFramebuffersEXT(1, &fbo);
}

// Maps numbers to text without calling GL, so it uses no fixture. An unlisted status is printed in
// decimal: 0x8CD8 is 36056.
TEST(FramebufferStatus, EveryStatusHasItsLine) {
  const std::vector<std::pair<GLenum, std::string>> cases = {
      {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT"},
      {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT, "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT"},
      {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT, "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS"},
      {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT, "GL_FRAMEBUFFER_INCOMPLETE_FORMATS"},
      {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT, "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER"},
      {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT, "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER"},
      {GL_FRAMEBUFFER_UNSUPPORTED_EXT, "GL_FRAMEBUFFER_UNSUPPORTED"},
      {0x8CD8, "Unknown framebuffer status 36056"},
      {0, "Unknown framebuffer status 0"},
  };
  for (const auto& [status, line] : cases) EXPECT_EQ(FramebufferStatusText(status), line) << status;
}

TEST_F(TextureTest, SaveImageWritesRgbTopRowFirstAndLeavesTheFramebufferBound) {
  TextureFramebuffer fb(2, 2, false, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE);
  fb.BindFB();
  // GL rows bottom first.
  const Bytes gl_rows = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
  glViewport(0, 0, 2, 2);
  // A row is 2 * 3 = 6 bytes. At GL's default alignment of 4 it would be read as 8, shifting the
  // second row and running past the 12 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // With identity matrices this is the bottom left corner, where glDrawPixels starts.
  glRasterPos2f(-1, -1);
  glDrawPixels(2, 2, GL_RGB, GL_UNSIGNED_BYTE, gl_rows.data());
  // Unbound on purpose: SaveImage has to bind the framebuffer itself to read it, and the check
  // below shows that it stays bound.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

  testsupport::CaptureStreams cap;
  fb.SaveImage(std::string("$$data/image.png"));
  EXPECT_EQ(cap.Out(), "");
  EXPECT_EQ(cap.Err(), "");
  EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING_EXT), static_cast<GLint>(fb.fbo));

  PngImage image;
  ASSERT_TRUE(ReadPngFile(dir.File("image.png"), &image));
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.colour_type, PNG_COLOR_TYPE_RGB);
  // The 2 * 2 * 3 = 12 bytes hold GL's second row first: blue and {10, 20, 30} on top, then red
  // and green.
  EXPECT_EQ(Bytes(image.pixels.get(), image.pixels.get() + 12),
            (Bytes{0, 0, 255, 10, 20, 30, 255, 0, 0, 0, 255, 0}));
}

// A script may leave any pixel-store state: the program's own read uses packed rows and leaves it.
TEST_F(TextureTest, SaveImageReadsPackedRowsWhateverThePixelStoreHolds) {
  TextureFramebuffer fb(2, 2, false, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE);
  fb.BindFB();
  // One colour everywhere makes a stray byte show, whichever row it lands in.
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  // A read that obeyed these values would skip 512 rows and place its rows 4096 pixels apart,
  // instead of filling 12 consecutive bytes.
  const std::vector<std::pair<GLenum, GLint>> hostile = {
      {GL_PACK_ALIGNMENT, 8},   {GL_PACK_ROW_LENGTH, 4096}, {GL_PACK_SKIP_ROWS, 512},
      {GL_PACK_SKIP_PIXELS, 9}, {GL_PACK_IMAGE_HEIGHT, 77}, {GL_PACK_SKIP_IMAGES, 3}};
  for (const auto& [name, value] : hostile) glPixelStorei(name, value);

  testsupport::CaptureStreams cap;
  fb.SaveImage(std::string("$$data/image.png"));
  EXPECT_EQ(cap.Err(), "");
  PngImage image;
  ASSERT_TRUE(ReadPngFile(dir.File("image.png"), &image));
  EXPECT_EQ(Bytes(image.pixels.get(), image.pixels.get() + 12),
            (Bytes{0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0}));
  for (const auto& [name, value] : hostile) EXPECT_EQ(Integer(name), value) << name;
  // Back to GL's defaults, an alignment of 4 and 0 for the others, so that later reads are not
  // affected.
  for (const auto& [name, value] : hostile) glPixelStorei(name, name == GL_PACK_ALIGNMENT ? 4 : 0);
}

TEST_F(TextureTest, SaveImageReportsAFileThatCannotBeOpened) {
  TextureFramebuffer fb(2, 2, false, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE);
  testsupport::CaptureStreams cap;
  fb.SaveImage("$$data/no_such_folder/image.png");
  // Both messages quote the real path that "$$data/" stands for, and the failed save is reported
  // without an exception.
  const std::string path = dir.File("no_such_folder/image.png");
  EXPECT_EQ(cap.Err(), "Cannot save \"" + path +
                           "\": creating the new file failed: No such file or directory\n"
                           "SaveScreenshot: cannot open file" +
                           path + "for writing.\n");
}

// A framebuffer that is not good binds nothing and saves nothing.
TEST_F(TextureTest, FramebufferThatIsNotGoodDoesNothing) {
  TextureFramebuffer fb(2, 2, false, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE);
  // Destroy alone leaves good set; the Resize after it clears the flag, which gives the state this
  // test needs.
  fb.Destroy();
  fb.Resize(4, 4);
  ASSERT_FALSE(fb.good);
  testsupport::CaptureStreams cap;
  fb.BindFB();
  fb.SaveImage("$$data/image.png");
  EXPECT_EQ(cap.Err(), "");
  // Construction put back the default framebuffer, so a binding other than 0 could only come from
  // BindFB or SaveImage.
  EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING_EXT), 0);
  EXPECT_FALSE(std::ifstream(dir.File("image.png")).good());
}

}  // namespace texture_test
