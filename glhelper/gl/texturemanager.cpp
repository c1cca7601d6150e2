/*
 * Hands out GL textures loaded from PNG files, one per file name. The first request for a name
 * creates the map entry, which generates the GL texture, and then loads the file into it; later
 * requests find that entry.
 */
#include "glhelper/gl/texturemanager.h"

#include "glhelper/config/globalsmanager.h"
#include "glhelper/gl/pngloader.h"
#include "utils/log.h"

GLMTexture::GLMTexture() {
  glGenTextures(1, &id);
}

GLMTexture::~GLMTexture() {
  glDeleteTextures(1, &id);
}

void GLMTexture::Bind() {
  glBindTexture(GL_TEXTURE_2D, id);
}

bool GLMTexture::LoadFromFile(const std::string& file_name) {
  VLOG("GLMTexture::LoadFromFile(" << file_name << ")");
  Bind();
  return LoadPngTexture(this, file_name.c_str());
}

GLMTextureManager::~GLMTextureManager() {
  VLOG("GLMTextureManager::~GLMTextureManager()");
}

GLMTexture& GLMTextureManager::GetTexture(const std::string& file_name) {
  auto found = textures.find(file_name);
  if (found != textures.end()) return found->second;
  GLMTexture& texture = textures.try_emplace(file_name).first->second;
  // The result is not looked at: the entry stays after a failed load too, and the file is not
  // tried again.
  texture.LoadFromFile(file_name);
  return texture;
}

GLuint GLMTextureManager::GetTextureId(const std::string& file_name) {
  return GetTexture(file_name).id;
}

GLMTextureManager* GetGLMTextureManager() {
  static GlobalObjectHolder<GLMTextureManager> holder;
  return holder.Get();
}
