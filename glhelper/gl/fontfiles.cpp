#include "glhelper/gl/fontfiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "glhelper/config/vfs.h"
#include "glhelper/gl/texturefont.h"
#include "utils/log.h"
#include "utils/regularfile.h"

namespace {

// Larger files are refused rather than read whole: no face file comes near it, and a list may name
// anything, such as a device that reports an enormous size.
constexpr long kLargestFontFile = 512L << 20;

struct FontFile {
  std::unique_ptr<FT_Byte[]> data;
  size_t size = 0;
  int use_count = 0;
};

// Never destroyed: a font released late in shut-down must still find its entry.
std::map<std::string, FontFile>& FontFiles() {
  static auto* files = new std::map<std::string, FontFile>();
  return *files;
}

struct FileCloser {
  void operator()(FILE* f) const { fclose(f); }
};

// The cached file of a path, read on its first use; counts one more user.
FontFile& AcquireFontFile(const std::string& path) {
  auto cached = FontFiles().find(path);
  if (cached != FontFiles().end()) {
    ++cached->second.use_count;
    return cached->second;
  }
  // Folders and devices are no font files: reading their "size" would allocate nonsense or block.
  std::string why;
  std::unique_ptr<FILE, FileCloser> file(utils::OpenRegularStream(path, &why));
  long size = 0;
  if (file) {
    fseek(file.get(), 0, SEEK_END);
    size = ftell(file.get());
    if (size < 0)
      why = std::strerror(errno);
    else if (size == 0)
      why = "empty";
    else if (size > kLargestFontFile)
      why = "larger than " + std::to_string(kLargestFontFile) + " bytes";
  }
  if (!why.empty()) {
    utils::OutLine("Cannot open font file " + path + ": " + why);
    throw FontError("Cannot open file");
  }
  fseek(file.get(), 0, SEEK_SET);
  FontFile& entry = FontFiles()[path];
  entry.use_count = 1;
  entry.data = std::make_unique<FT_Byte[]>(size);
  entry.size = fread(entry.data.get(), 1, size, file.get());
  return entry;
}

void ReleaseFontFile(const std::string& path) {
  auto cached = FontFiles().find(path);
  if (cached != FontFiles().end() && --cached->second.use_count <= 0) FontFiles().erase(cached);
}

}  // namespace

FT_Library GetFreeTypeLibrary() {
  static FT_Library library = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (FT_Init_FreeType(&library)) {
      utils::ErrLine("FT_Init_FreeType failed!");
      library = nullptr;
    }
  }
  return library;
}

bool ParseFontList(const unsigned char* data, size_t size, std::vector<std::string>& names) {
  if (size <= 4 || std::memcmp(data, "FtLi", 4) != 0) return false;
  const char* p = reinterpret_cast<const char*>(data);
  const char* end = p + size;
  const char* line_end = static_cast<const char*>(std::memchr(p, '\n', size));
  p = line_end ? line_end + 1 : end;
  while (p < end) {
    line_end = static_cast<const char*>(std::memchr(p, '\n', end - p));
    if (!line_end) line_end = end;
    if (line_end > p) names.emplace_back(p, line_end);
    p = line_end + 1;
  }
  return true;
}

#if VELTRANE_TEST_SEAMS
int FontFileUseCount(const std::string& path) {
  auto cached = FontFiles().find(path);
  return cached == FontFiles().end() ? 0 : cached->second.use_count;
}
#endif

void GLMTextureTTFont::LoadFaces(const std::string& list_name) {
  std::vector<std::string> open_lists;
  LoadFaces(list_name, open_lists);
}

void GLMTextureTTFont::LoadFaces(const std::string& list_name, std::vector<std::string>& open_lists) {
  if (list_name.empty()) return;
  const std::string path = GetVFS()->Translate(list_name);
  utils::OutLine("Loading font " + path);
  FT_Library library = GetFreeTypeLibrary();
  if (path.empty()) throw FontError("Cannot open file");
  const FontFile& file = AcquireFontFile(path);
  std::vector<std::string> names;
  // A list's own entry stays counted for the rest of the run.
  if (ParseFontList(file.data.get(), file.size, names)) {
    if (std::find(open_lists.begin(), open_lists.end(), path) != open_lists.end()) {
      throw FontError("Font list names itself: " + path);
    }
    open_lists.push_back(path);
    for (const std::string& inner : names) LoadFaces(inner, open_lists);
    open_lists.pop_back();
    return;
  }
  FT_Face face = nullptr;
  const FT_Error error =
      FT_New_Memory_Face(library, file.data.get(), static_cast<FT_Long>(file.size), 0, &face);
  if (error) {
    // No face holds the data, so the file leaves the cache again.
    ReleaseFontFile(path);
    if (error == FT_Err_Unknown_File_Format) throw FontError("FT_Err_Unknown_File_Format");
    throw FontError("FreeType2 error code: " + std::to_string(error));
  }
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(nominal_size) * 64, 72, 72);
  faces.push_back(face);
  face_files.push_back(path);
}

void GLMTextureTTFont::ReleaseFaces() {
  for (FT_Face face : faces) FT_Done_Face(face);
  faces.clear();
  for (const std::string& path : face_files) ReleaseFontFile(path);
  face_files.clear();
}
