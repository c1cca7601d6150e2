// The choosable levels and music visualizers: the sorted file names of one data folder each, with the
// names shown to the player.
#pragma once

#include <iosfwd>
#include <set>
#include <string>
#include <vector>

class FileList {
 public:
  // folder: a virtual path ending in "/"; extensions in lower case.
  FileList(const std::string& folder, const std::set<std::string>& extensions);
  virtual ~FileList() = default;
  FileList(const FileList&) = delete;
  FileList& operator=(const FileList&) = delete;

  // Scans the folder again; a folder that cannot be opened lists nothing.
  virtual void LoadList();
  // The text between the first '_' and the last '.', '_' shown as blanks, translated.
  virtual std::string DisplayName(const std::string& name);
  // The folder, "/" and the name.
  virtual std::string EntryPath(const std::string& name);
  // EntryPath of the index-th name; throws std::out_of_range outside the list.
  virtual std::string PathAt(int index);

  std::string folder;
  std::set<std::string> extensions;
  // In ascending byte order.
  std::vector<std::string> names;
  // The level last entered; empty until then.
  std::string current;
};

// "$$data/levels/": "txt" files, and "devel_txt" ones when devel mode is on at construction.
class Levels : public FileList {
 public:
  Levels();

  // Logs "entering level " and the real path, then loads the file into the current world. A file that
  // cannot be read is reported on the error stream and the current level stays. Then the arena of the
  // level after it in the list, else of the one before, is built ahead when that level builds its arena
  // at once on entry (an old level file), so that entering it costs no wait.
  void EnterLevel(const std::string& name);

 private:
  void PrepareNeighbour(int index);
};

// The whole file at a real path; false, with "error loading level '" path "'" on the error stream, when
// it cannot be read to its end.
bool ReadLevelText(const std::string& path, std::string& text);

// Parses the level file read from path and loads it into the current world, giving the arena 5 seconds
// to grow in; a value that is missing or not a number is logged with the path.
void LoadLevelFile(std::istream& in, const std::string& path);

// "$$data/music_visualizers/": "lua" files.
class MusicVisualizers : public FileList {
 public:
  MusicVisualizers();
};

// Both built and scanned on first access.
Levels* GlobLevels();
// Registered with the globals manager.
MusicVisualizers* GlobMusicVisualizers();
