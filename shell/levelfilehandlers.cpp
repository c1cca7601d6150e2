// The editor's file buttons: load and save levels, render images with their level beside them, and
// choose the level's script.
#include <GL/glew.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "glhelper/config/stylemanager.h"
#include "glhelper/config/vfs.h"
#include "render/drawer3d.h"
#include "render/gameview.h"
#include "settings/settings.h"
#include "shell/filepicker.h"
#include "shell/gutest.h"
#include "shell/leveldescription.h"
#include "shell/screenshots.h"
#include "utils/log.h"
#include "world/leaderboards.h"
#include "world/levellists.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

const std::vector<FileFilter>& LevelFilters() {
  static const std::vector<FileFilter> filters = {{"Text files (*.txt)", "*.txt"}, {"All files", "*"}};
  return filters;
}

// The level and image dialogs share the remembered folder; until a choice was accepted in either, each
// opens in the folder its files belong in rather than in the chooser's recently used files.
std::string PickLevelOrImage(const std::string& title, const std::vector<FileFilter>& filters, bool save,
                             const char* start_folder) {
  std::string folder = last_file_folder.empty() ? GetVFS()->Translate(start_folder) : last_file_folder;
  const std::string path = FilePickerDialog(title, filters, save, folder);
  if (!path.empty()) last_file_folder = folder;
  return path;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// ".txt" unless the file name, after the last "/" or "\", has a "." already.
std::string WithLevelExtension(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  return name.find('.', start) == std::string::npos ? name + ".txt" : name;
}

std::string WithImageExtension(const std::string& name) {
  return EndsWith(name, ".png") || EndsWith(name, ".PNG") ? name : name + ".png";
}

// The path's components, without empty ones (repeated or trailing separators) and ".".
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

// "$$data/" and the rest for a path below the data folder, compared component by component so that a
// sibling such as "data2" keeps its real path; any other path (also one that climbs out with "..")
// unchanged.
std::string InDataFolder(const std::string& path, const std::string& data) {
  if (path.empty() || data.empty() || (path[0] == '/') != (data[0] == '/')) return path;
  const std::vector<std::string> parts = Components(path), folder = Components(data);
  if (parts.size() <= folder.size() || !std::equal(folder.begin(), folder.end(), parts.begin())) return path;
  std::string rest;
  for (size_t i = folder.size(); i < parts.size(); ++i) {
    if (parts[i] == "..") return path;
    rest += (rest.empty() ? "" : "/") + parts[i];
  }
  return "$$data/" + rest;
}

// The running level, written so that the old file survives a failed save.
bool SaveLevel(const std::string& path) {
  gu::StyleManager style;
  DescribeLevel(*GetWorld(), style);
  return style.SaveToFile(path);
}

}  // namespace

void GUTest::OnLoadLevel(gu::GUIEvent&) {
  const std::string path = PickLevelOrImage("Load level", LevelFilters(), false, "$$data/levels");
  if (path.empty()) return;
  std::string text;
  if (!ReadLevelText(path, text)) return;
  std::istringstream in(text);
  LoadLevelFile(in, path);
  UpdateParamsView();
}

void GUTest::OnSaveLevelAs(gu::GUIEvent&) {
  const std::string name = PickLevelOrImage("Save level as", LevelFilters(), true, "$$data/levels");
  if (!name.empty()) {
    const std::string path = WithLevelExtension(name);
    if (MayWriteChosenFile(name, path) && SaveLevel(path)) SetAchievement("saved_a_custom_level");
  }
  // A level saved into the levels folder becomes choosable at once.
  GlobLevels()->LoadList();
}

void GUTest::OnSaveImageAs(gu::GUIEvent&) {
  const std::string chosen =
      PickLevelOrImage("Save PNG image as", {{"PNG images (*.png)", "*.png"}}, true, "$$screenshots");
  if (chosen.empty()) return;
  const std::string name = WithImageExtension(chosen);
  if (!MayWriteChosenFile(chosen, name)) return;
  if (editor_use_custom_res.Get() != 0) {
    if (Drawer3D* view = GetGameView())
      view->RenderImage(name, editor_custom_res_x.Get(), editor_custom_res_y.Get(), "", "", 0, 0);
  } else {
    TakeScreenshot(name);
  }
  SaveLevel(name + ".veltrane.txt");
  SetAchievement("rendered_image");
}

void GUTest::OnChooseScript(gu::GUIEvent&) {
  static std::string folder = GetVFS()->Translate("$$data/levels");
  std::string path =
      FilePickerDialog("Choose script", {{"Lua files (*.lua)", "*.lua"}, {"All files", "*"}}, false, folder);
  if (path.empty()) return;
  path = InDataFolder(path, GetVFS()->Translate("$$data"));

  World* world = GetWorld();
  world->script_file = path;
  world->chosen_script = path;
  world->OnScriptChanged();
  // The running level with the new script: an empty description would also drop the arena.
  gu::StyleManager level;
  DescribeLevel(*world, level);
  world->LoadLevel(level, 0);
  SetAchievement("messed_with_lua");
}
