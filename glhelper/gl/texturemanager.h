// Image textures loaded once per file name and kept for the rest of the run.
#pragma once

#include <GL/glew.h>

#include <map>
#include <string>

// One GL texture with the size of the image loaded into it; owns its GL name.
class GLMTexture {
 public:
  GLMTexture();
  virtual ~GLMTexture();
  GLMTexture(const GLMTexture&) = delete;
  GLMTexture& operator=(const GLMTexture&) = delete;

  void Bind();
  // Loads a PNG file into this texture; the size stays 0 when the file is refused.
  bool LoadFromFile(const std::string& file_name);

  GLuint id = 0;
  int width = 0;
  int height = 0;
};

class GLMTextureManager {
 public:
  GLMTextureManager() = default;
  ~GLMTextureManager();
  GLMTextureManager(const GLMTextureManager&) = delete;
  GLMTextureManager& operator=(const GLMTextureManager&) = delete;

  // The entry of that name, created and loaded on the first request; a failed load is not retried.
  // Names are keys as given, so two spellings of one file are two textures.
  GLMTexture& GetTexture(const std::string& file_name);
  GLuint GetTextureId(const std::string& file_name);

  std::map<std::string, GLMTexture> textures;
};

GLMTextureManager* GetGLMTextureManager();
