// The TrueType texture fonts by file name and size, and the built-in default font that stands in for them.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "glhelper/gl/texturefont.h"

class TTFontManager {
 public:
  TTFontManager() = default;
  ~TTFontManager();
  TTFontManager(const TTFontManager&) = delete;
  TTFontManager& operator=(const TTFontManager&) = delete;

  // The font of a key, built and loaded at its first request; never null. An empty name, and a font
  // that fails to load, give the default font. A failure is reported once and remembered, so later
  // requests of the key neither retry nor report it until ReleaseFont forgets it.
  GLMTextureFont* GetFont(const std::string& name, int size, int variant);
  // Deletes the font of a key, or forgets its failure; an absent key changes nothing.
  void ReleaseFont(const std::string& name, int size, int variant);

  // Null where the last load failed.
  std::map<std::string, std::unique_ptr<GLMTextureTTFont>> fonts;
  // The font of the last BeginText; null until then.
  GLMTextureFont* current = nullptr;
};

// The name, a zero byte, the four bytes of the size from the lowest, then the variant's bytes from the
// lowest as long as what remains of it is not 0.
std::string FontKey(const std::string& name, int size, int variant);

// Both are built during static initialisation and destroyed with the other program-wide objects.
TTFontManager* GetTTFontManager();
GLMTextureFont* GetDefaultFont();
