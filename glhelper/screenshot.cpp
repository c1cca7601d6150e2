// The window context's screenshot, kept beside the PNG writer it feeds rather than in the main loop.
#include <GL/glew.h>

#include "glhelper/baseglutils.h"
#include "glhelper/pngwriter.h"
#include "glhelper/vfs.h"

void ContextWrapper::SaveScreenshot(const std::string& file_name) {
  std::string path = GetVFS()->Translate(file_name);
  glReadBuffer(GL_BACK);
  SavePixelsAsPng(path, width, height);
}
