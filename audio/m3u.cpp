#include "audio/m3u.h"

#include <utility>

#include "glhelper/config/vfs.h"
#include "utils/log.h"
#include "utils/paths.h"
#include "utils/regularfile.h"
#include "utils/safefile.h"

std::string ReadM3ULine(FILE* file, size_t most) {
  std::string line;
  while (line.size() < most) {
    const int c = std::fgetc(file);
    if (c == EOF || c == '\r' || c == '\n') break;
    line += static_cast<char>(c);
  }
  return line;
}

namespace {

// Why the text is no path when it is at most kMaxPathBytes long and holds no byte that no_byte names.
template <class NoByte>
std::string WhyNo(const std::string& text, NoByte no_byte) {
  if (text.size() > kMaxPathBytes) return "longer than " + std::to_string(kMaxPathBytes) + " bytes";
  for (unsigned char c : text) {
    if (no_byte(c)) {
      static const char kDigits[] = "0123456789abcdef";
      return std::string("it holds the control byte 0x") + kDigits[c >> 4] + kDigits[c & 15];
    }
  }
  return "";
}

}  // namespace

std::string WhyNoPath(const std::string& text) {
  return WhyNo(text, [](unsigned char c) { return c == 0; });
}

std::string WhyNoPlaylistLine(const std::string& line) {
  return WhyNo(line, [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; });
}

namespace {

// Whether the budget lets one more line be logged; the first line refused says so.
bool MayLog(int* log_lines) {
  if (!log_lines) return true;
  if (*log_lines > 0) {
    --*log_lines;
    return true;
  }
  if (*log_lines == 0) {
    VLOG_AS("LoadM3U", "M3U: no more entries logged");
    *log_lines = -1;
  }
  return false;
}

}  // namespace

namespace {

// The entry lines of the file in order; empty, with the reason in *why, for a file that is no playlist.
std::vector<std::string> ReadEntryLines(FILE* file, std::string* why) {
  std::vector<std::string> lines;
  size_t number = 0;
  // A read error would never reach the end of the file.
  while (!std::feof(file) && !std::ferror(file)) {
    std::string line = ReadM3ULine(file, kMaxM3UBytes + 1);
    ++number;
    const long read = std::ftell(file);
    if (read < 0 || static_cast<size_t>(read) > kMaxM3UBytes || line.size() > kMaxM3UBytes) {
      *why = "larger than " + std::to_string(kMaxM3UBytes) + " bytes";
    } else if (line.find('\0') != std::string::npos) {
      *why = "line " + std::to_string(number) + " holds a NUL byte";
    } else if (line.empty() || line[0] == '#') {
      continue;
    } else if (lines.size() == kMaxM3UEntries) {
      *why = "more than " + std::to_string(kMaxM3UEntries) + " entries";
    } else {
      const std::string no_path = WhyNoPlaylistLine(line);
      if (no_path.empty()) {
        lines.push_back(std::move(line));
        continue;
      }
      *why = "line " + std::to_string(number) + " is no path: " + no_path;
    }
    return {};
  }
  return lines;
}

}  // namespace

void ReadM3UEntries(FILE* file, const std::string& path, std::vector<std::string>& entries, int* log_lines) {
  std::string folder = GetDirectory(path);
  // A playlist named without a folder lies in the working folder.
  if (folder.empty()) folder = ".";
  std::string why;
  std::vector<std::string> lines = ReadEntryLines(file, &why);
  if (!why.empty()) {
    utils::ErrLine("M3U: " + path + " is not a playlist: " + why + "; nothing of it is queued");
    return;
  }
  for (std::string& line : lines) {
    if (MayLog(log_lines)) VLOG_AS("LoadM3U", "M3U entry " << line);
    if (IsRelativePath(line)) {
      line = folder + "/" + line;
      if (MayLog(log_lines)) VLOG_AS("LoadM3U", "rel, abs=" << line);
    }
    entries.push_back(line);
  }
}

void LoadM3U(const std::string& path, std::vector<std::string>& entries, int* log_lines) {
  std::string why;
  FILE* file = utils::OpenRegularStream(GetVFS()->Translate(path), &why);
  if (!file) return;
  ReadM3UEntries(file, path, entries, log_lines);
  std::fclose(file);
}

namespace {

// The name on one log line, its line breaks written as escapes.
std::string Shown(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

}  // namespace

std::string M3UFileName(const std::string& path) {
  return GetExtensionLower(path) == "m3u" ? path : path + ".m3u";
}

bool SaveM3U(const std::string& path, const std::vector<std::string>& files) {
  const std::string target = M3UFileName(path);
  std::string text;
  for (const std::string& f : files) {
    // A line break would end the entry there: the rest would read back as another entry.
    if (f.find_first_of("\r\n") != std::string::npos) {
      utils::ErrLine("M3U: skipped a file name holding a line break: " + Shown(f));
      continue;
    }
    text += GetVFS()->Translate(f) + "\n";
  }
  return utils::WriteFileSafely(GetVFS()->Translate(target), text);
}
