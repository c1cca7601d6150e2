// The window context's screenshot, kept beside the PNG writer it feeds rather than in the main loop.
#include <GL/glew.h>

#include "glhelper/config/vfs.h"
#include "glhelper/gl/pngwriter.h"
#include "glhelper/window/baseglutils.h"

void ContextWrapper::SaveScreenshot(const std::string& file_name) {
  std::string path = GetVFS()->Translate(file_name);
  glReadBuffer(GL_BACK);
  SavePixelsAsPng(path, width, height);
}
