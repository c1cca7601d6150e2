/*
 * Makes 2D textures of a given size and framebuffers that draw into them. A framebuffer object is
 * itself a texture: the base constructor creates the storage, then the derived one attaches it as
 * the colour target, with a depth renderbuffer on request. Constructors turn a GL error into a
 * GLException after deleting what they made. The good flag ties the methods together: Resize
 * clears it until the new storage is in place, and binding or saving does nothing while it is
 * false.
 */
#include "glhelper/gl/texture.h"

#include "glhelper/config/option.h"
#include "glhelper/config/vfs.h"
#include "glhelper/gl/glerror.h"
#include "glhelper/gl/pngwriter.h"
#include "utils/log.h"

// It is the default argument of the TextureFramebuffer constructor, evaluated at each call, so a
// change here reaches the next framebuffer made without an explicit format.
int render_target_format = GL_RGB16F_ARB;

namespace {

// The framebuffer and renderbuffer bound when a framebuffer operation began, bound again at its end.
struct SavedBindings {
  SavedBindings() {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &renderbuffer);
  }
  void Restore() const {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, renderbuffer);
  }
  GLint framebuffer = 0;
  GLint renderbuffer = 0;
};

}  // namespace

// The names come back without the EXT suffix. GL returns status 0 when the check itself fails,
// which gives "Unknown framebuffer status 0".
std::string FramebufferStatusText(GLenum status) {
  switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT:
      return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:
      return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
      return "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS";
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
      return "GL_FRAMEBUFFER_INCOMPLETE_FORMATS";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT:
      return "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT:
      return "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER";
    case GL_FRAMEBUFFER_UNSUPPORTED_EXT:
      return "GL_FRAMEBUFFER_UNSUPPORTED";
    default:
      return "Unknown framebuffer status " + std::to_string(status);
  }
}

Texture::Texture(int w, int h, int format, int comps, int pixel_type)
    : width(w), height(h), internal_format(format), components(comps), type(pixel_type) {
  VLOG("Texture::Texture");
  try {
    // Discards an error left by earlier GL calls, so that the check below does not take it for its
    // own.
    glGetError();
    glGenTextures(1, &texture);
    CheckGLErrorThrow("glGenTextures", true);
    glBindTexture(GL_TEXTURE_2D, texture);
    CheckGLErrorThrow("glBindTexture", true);
    filter = GL_LINEAR;
    good = true;
    if (w != 0) {
      // The program's test setting, read by its key, skips the first allocation to try the fallback.
      bool no_fbo = gu::DataRef<int>(GetOptions().GetValueAtPath("devel/test_no_fbo")).Get() != 0;
      if (!no_fbo) Allocate(GL_UNSIGNED_BYTE);
      // The GL check stands first so that it runs in the test setting too; the other order would
      // skip it there.
      if (CheckGLError("glTexImage2D", true) != GL_NO_ERROR || no_fbo) {
        // The lower format is stored globally as well as in this object, so later targets that use
        // the default do not start with the format that failed.
        render_target_format = GL_RGB;
        this->internal_format = GL_RGB;
        gl_failed = true;
        // In the test setting the constructor gives up here, with the format already lowered and
        // without the second try.
        if (no_fbo) throw GLException();
        Allocate(GL_UNSIGNED_BYTE);
        CheckGLErrorThrow("glTexImage2D, second try at low quality", true);
      }
      ApplyFilter();
      CheckGLError("glTexParameteri", true);
    }
    CheckGLError("creating half-float texture", true);
    glBindTexture(GL_TEXTURE_2D, 0);
  } catch (const GLException&) {
    // The destructor does not run for an object whose constructor throws, so the texture has to be
    // deleted here.
    Texture::Destroy();
    throw;
  }
}

Texture::~Texture() {
  VLOG("Texture::~Texture()");
  Texture::Destroy();
}

// Works on whichever texture is bound and reads the width and height members, so both must be set
// before the call. As no data is passed, the precision of the storage comes from internal_format,
// not from pixel_type.
void Texture::Allocate(int pixel_type) {
  glTexImage2D(GL_TEXTURE_2D, 0, internal_format, width, height, 0, components, pixel_type, nullptr);
}

// GL's default minifying filter reads mipmaps. Only level 0 is allocated here, so without this
// call the texture would count as incomplete.
void Texture::ApplyFilter() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

void Texture::Resize(int new_width, int new_height) {
  if (new_width == width && new_height == height) return;
  // Cleared before anything can throw, so a failed resize leaves the object unusable for binding.
  // A call with the current size returns earlier and leaves the flag alone.
  good = false;
  VLOG("Texture::Resize(" << new_width << "," << new_height << ")");
  if (texture == 0) return;
  width = new_width;
  height = new_height;
  glGetError();
  glBindTexture(GL_TEXTURE_2D, texture);
  Allocate(type);
  ApplyFilter();
  glBindTexture(GL_TEXTURE_2D, 0);
  CheckGLErrorThrow("Resizing framebuffer texture", true);
  good = true;
}

void Texture::Destroy() {
  glGetError();
  if (texture != 0) glDeleteTextures(1, &texture);
  CheckGLError("destroying texture", true);
  // With the name zeroed a second call deletes nothing, which matters because destructors call
  // this again after an explicit Destroy.
  texture = 0;
}

void Texture::BindTexture() {
  if (good) glBindTexture(GL_TEXTURE_2D, texture);
}

TextureFramebuffer::TextureFramebuffer(int w, int h, bool depth, int format, int comps, int pixel_type)
    : Texture(w, h, format, comps, pixel_type) {
  VLOG("TextureFramebuffer::TextureFramebuffer");
  // Taken before the new framebuffer is bound, so that Restore goes back to the caller's target.
  SavedBindings saved;
  try {
    glGetError();
    glGenFramebuffersEXT(1, &fbo);
    CheckGLErrorThrow("glGenFramebuffersEXT", true);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    CheckGLErrorThrow("glBindFramebufferEXT", true);
    if (depth) {
      glGenRenderbuffersEXT(1, &depthbuffer);
      CheckGLErrorThrow("glGenRenderbuffersEXT", true);
      // With width 0 the renderbuffer gets a name but no storage and no attachment; Resize
      // supplies both later.
      if (w != 0) {
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depthbuffer);
        CheckGLErrorThrow("glBindRenderbufferEXT", true);
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT32, w, h);
        CheckGLErrorThrow("glRenderbufferStorageEXT", true);
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                     depthbuffer);
        CheckGLErrorThrow("glFramebufferRenderbufferEXT", true);
      }
    }
    if (w != 0) {
      glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
      CheckGLErrorThrow("glFramebufferTexture2DEXT", true);
      // An incomplete framebuffer need not raise a GL error, so the status is asked for
      // separately.
      if (!CheckFramebufferComplete()) {
        gl_failed = true;
        throw GLException();
      }
    } else {
      utils::ErrLine("Size not set, not checking for completeness.");
    }
    saved.Restore();
    CheckGLErrorThrow("creating framebuffer", true);
    good = true;
  } catch (const GLException&) {
    // The Texture part is already complete, so its destructor still runs after this and finds the
    // texture name at 0.
    TextureFramebuffer::Destroy();
    throw;
  }
}

TextureFramebuffer::~TextureFramebuffer() {
  VLOG("TextureFramebuffer::~TextureFramebuffer()");
  TextureFramebuffer::Destroy();
}

void TextureFramebuffer::Resize(int new_width, int new_height) {
  // Repeated from Texture::Resize, which returns silently for an unchanged size; without it the
  // attachments would be redone for nothing.
  if (new_width == width && new_height == height) return;
  Texture::Resize(new_width, new_height);
  if (!good) return;
  // Not good again until the attachments match the new size.
  good = false;
  SavedBindings saved;
  if (depthbuffer != 0) {
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depthbuffer);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, width, height);
    CheckGLErrorThrow("Resizing depthbuffer", true);
  }
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
  // A depthbuffer of 0 detaches, so a target without depth passes through here too. For a
  // framebuffer made with width 0 this is the first time its depth buffer is attached.
  glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depthbuffer);
  CheckGLErrorThrow("Re-binding texture to framebuffer", true);
  if (!CheckFramebufferComplete()) {
    gl_failed = true;
    throw GLException();
  }
  saved.Restore();
  CheckGLErrorThrow("unbinding", true);
  good = true;
}

void TextureFramebuffer::Destroy() {
  Texture::Destroy();
  glGetError();
  if (fbo != 0) glDeleteFramebuffersEXT(1, &fbo);
  if (depthbuffer != 0) glDeleteRenderbuffersEXT(1, &depthbuffer);
  CheckGLError("destroying framebuffer", true);
  fbo = 0;
  depthbuffer = 0;
}

void TextureFramebuffer::BindFB() {
  if (!good) return;
  glGetError();
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
  CheckGLErrorThrow("glBindFramebufferEXT", false);
}

void TextureFramebuffer::SaveImage(const char* file_name) {
  if (!good) return;
  // The failed bind has been reported; saving reports failures and goes on.
  try {
    // SavePixelsAsPng is given only a name and a size, so the framebuffer to save must be bound
    // beforehand.
    BindFB();
  } catch (const GLException&) {
    return;
  }
  SavePixelsAsPng(GetVFS()->Translate(file_name), width, height);
}

void TextureFramebuffer::SaveImage(const std::string& file_name) {
  SaveImage(file_name.c_str());
}

bool TextureFramebuffer::CheckFramebufferComplete() {
  GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  CheckGLError("glCheckFramebufferStatusEXT", true);
  if (status == GL_FRAMEBUFFER_COMPLETE_EXT) return true;
  utils::ErrLine("framebuffer not complete, status:");
  utils::ErrLine(FramebufferStatusText(status));
  return false;
}
