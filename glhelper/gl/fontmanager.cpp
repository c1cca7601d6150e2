/*
 * Hands out fonts by name, size and variant from a map that owns them, loading each on demand and
 * falling back to the default font. Callers get bare pointers, so a font from the map is valid
 * only until ReleaseFont drops its key or the manager is destroyed.
 */
#include "glhelper/gl/fontmanager.h"

#include <cstdint>

#include "glhelper/config/globalsmanager.h"
#include "glhelper/gl/fontfiles.h"
#include "utils/log.h"

namespace {

GlobalObjectHolder<GLMTextureFont> gDefaultFont;
GlobalObjectHolder<TTFontManager> gFontManager;

// Built before main, the default font first, so both are registered ahead of the globals that are
// built on first access; their constructors make no GL call.
[[maybe_unused]] const bool gFontsBuilt = (gDefaultFont.Get(), gFontManager.Get(), true);

}  // namespace

TTFontManager::~TTFontManager() {
  current = nullptr;
  fonts.clear();
}

GLMTextureFont* TTFontManager::GetFont(const std::string& name, int size, int variant) {
  if (name.empty()) return GetDefaultFont();
  // The null entry goes in before loading, so a FontError leaves it behind as the mark of a failed
  // key.
  auto [entry, added] = fonts.try_emplace(FontKey(name, size, variant));
  if (!added) return entry->second ? entry->second.get() : GetDefaultFont();
  auto font = std::make_unique<GLMTextureTTFont>(name, size);
  try {
    font->DoLoadFont();
    font->loaded = true;
  } catch (const FontError& e) {
    utils::ErrLine(std::string("Font load failed (") + e.what() + ")");
    utils::ErrLine("Substituted default font ");
    return GetDefaultFont();
  }
  entry->second = std::move(font);
  return entry->second.get();
}

void TTFontManager::ReleaseFont(const std::string& name, int size, int variant) {
  auto entry = fonts.find(FontKey(name, size, variant));
  if (entry == fonts.end()) return;
  // current owns nothing and would dangle once the entry is erased.
  if (current == entry->second.get()) current = nullptr;
  fonts.erase(entry);
}

std::string FontKey(const std::string& name, int size, int variant) {
  std::string key = name;
  key.push_back('\0');
  const auto whole_size = static_cast<uint32_t>(size);
  for (int shift = 0; shift < 32; shift += 8) key.push_back(static_cast<char>((whole_size >> shift) & 0xff));
  // Unsigned, so a negative variant also shifts down to 0 and ends the loop. Variant 0 adds no
  // bytes, 256 adds 0 and 1.
  for (auto rest = static_cast<uint32_t>(variant); rest != 0; rest >>= 8) {
    key.push_back(static_cast<char>(rest & 0xff));
  }
  return key;
}

TTFontManager* GetTTFontManager() {
  return gFontManager.Get();
}

GLMTextureFont* GetDefaultFont() {
  return gDefaultFont.Get();
}
