#include "world/levellists.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

#include "glhelper/config/globalsmanager.h"
#include "glhelper/config/stylemanager.h"
#include "glhelper/config/translation.h"
#include "glhelper/config/vfs.h"
#include "settings/settings.h"
#include "utils/directoryreader.h"
#include "utils/log.h"
#include "utils/regularfile.h"
#include "world/levelfile.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

// The lower-cased text after the last '.'; empty without one or when the '.' is last.
std::string Extension(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::set<std::string> LevelExtensions() {
  std::set<std::string> ext = {"txt"};
  if (devel_devel_mode_enabled.Get() != 0) ext.insert("devel_txt");
  return ext;
}

}  // namespace

FileList::FileList(const std::string& folder_path, const std::set<std::string>& exts)
    : folder(folder_path), extensions(exts) {}

void FileList::LoadList() {
  names.clear();
  gu::DirectoryReader reader(GetVFS()->Translate(folder));
  VLOG("Files:");
  for (std::string entry = reader.NextEntry(); !entry.empty(); entry = reader.NextEntry()) {
    if (!extensions.count(Extension(entry))) continue;
    names.push_back(entry);
    VLOG(entry);
    // Registers the name's text with the interface translation.
    DisplayName(entry);
  }
  std::sort(names.begin(), names.end());
}

std::string FileList::DisplayName(const std::string& name) {
  const size_t underscore = name.find('_');
  const size_t start = underscore == std::string::npos ? 0 : underscore + 1;
  const size_t dot = name.rfind('.');
  const size_t end = dot != std::string::npos && dot >= start ? dot : name.size();
  std::string shown = name.substr(start, end - start);
  std::replace(shown.begin(), shown.end(), '_', ' ');
  return TranslateText(shown.c_str());
}

std::string FileList::EntryPath(const std::string& name) {
  return folder + "/" + name;
}

std::string FileList::PathAt(int index) {
  if (index < 0 || static_cast<size_t>(index) >= names.size())
    throw std::out_of_range("vector::_M_range_check");
  return EntryPath(names[static_cast<size_t>(index)]);
}

Levels::Levels() : FileList("$$data/levels/", LevelExtensions()) {
  LoadList();
}

void Levels::EnterLevel(const std::string& name) {
  const std::string path = GetVFS()->Translate(EntryPath(name));
  VLOG("entering level " << path);
  std::string text;
  if (!ReadLevelText(path, text)) return;
  current = name;
  std::istringstream in(text);
  LoadLevelFile(in, path);
  const auto entered = std::find(names.begin(), names.end(), name);
  if (entered != names.end()) PrepareNeighbour(static_cast<int>(entered - names.begin()));
}

// Read whole before parsing: a file that fails half way must not load as a shorter level.
bool ReadLevelText(const std::string& path, std::string& text) {
  std::string why;
  if (utils::ReadRegularFile(path, utils::kTextFileLimit, &text, &why)) return true;
  utils::ErrLine("error loading level '" + path + "'");
  return false;
}

namespace {

// Reads the level file at a real path over params: true for an old level file (no transform), whose
// arena is built at once on entry. Quiet: a file that cannot be read reports itself when entered.
bool BuildsAtOnce(const std::string& path, GeneratorParams& params) {
  std::string text;
  std::string why;
  if (!utils::ReadRegularFile(path, utils::kTextFileLimit, &text, &why)) return false;
  gu::StyleManager style;
  std::istringstream in(text);
  style.Load(in);
  return !ReadLevelFile(style, params).has_transform;
}

}  // namespace

void Levels::PrepareNeighbour(int index) {
  const int count = static_cast<int>(names.size());
  SceneFractal& arena = GetWorld()->arena;
  for (int step : {1, -1}) {
    const int other = ((index + step) % count + count) % count;
    if (other == index) return;
    // The level's map is read over the current one, as entering it does.
    GeneratorParams params = arena.params;
    if (BuildsAtOnce(GetVFS()->Translate(EntryPath(names[static_cast<size_t>(other)])), params)) {
      arena.PrepareBuildNow(params);
      return;
    }
  }
}

void LoadLevelFile(std::istream& in, const std::string& path) {
  gu::StyleManager style;
  style.Load(in);
  LogUnreadLevelValues(style, path);
  GetWorld()->LoadLevel(style, 5.0f);
}

MusicVisualizers::MusicVisualizers() : FileList("$$data/music_visualizers/", {"lua"}) {
  LoadList();
}

Levels* GlobLevels() {
  static GlobalObjectHolder<Levels> holder;
  return holder.Get();
}

MusicVisualizers* GlobMusicVisualizers() {
  static GlobalObjectHolder<MusicVisualizers> holder;
  return holder.Get();
}
