/*
 * Classifies and takes apart path text by scanning its characters, and packs several names into
 * one text. Only the existence check touches the file system. Joining escapes each item and ends
 * it with a semicolon; splitting undoes this by taking the character after a backslash literally.
 */
#include "utils/paths.h"

#include <cctype>
#include <cstdio>

namespace {

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

bool HasExtension(const std::string& path) {
  for (size_t i = path.size(); i-- > 0;) {
    if (path[i] == '.') return true;
    if (IsSeparator(path[i])) return false;
  }
  return false;
}

bool IsRelativePath(const std::string& path) {
  if (path.empty()) return true;
  if (IsSeparator(path[0]) || path.compare(0, 2, "$$") == 0) return false;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsSeparator(path[i])) return true;
    // A colon right before a separator makes the path absolute: "C:/a" gives false, while "C:a"
    // runs to the end and gives true.
    if (path[i] == ':' && i + 1 < path.size() && IsSeparator(path[i + 1])) return false;
  }
  return true;
}

bool FileExists(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

std::string GetDirectory(const std::string& path) {
  size_t pos = path.find_last_of("/\\");
  return pos == std::string::npos ? std::string() : path.substr(0, pos);
}

std::string GetExtensionLower(const std::string& path) {
  size_t pos = path.rfind('.');
  if (pos == std::string::npos) return std::string();
  std::string ext = path.substr(pos + 1);
  // Without the cast a negative char would be outside the range tolower accepts.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::string& StripTrailingSeparators(std::string& text) {
  while (!text.empty() && IsSeparator(text.back())) text.pop_back();
  return text;
}

std::string gu::EscapeValue(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == ';' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string JoinEscapedList(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& item : list) out += gu::EscapeValue(item) + ';';
  return out;
}

void SplitEscapedList(const std::string& text, std::vector<std::string>& list) {
  std::string item;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      if (i + 1 < text.size()) item += text[++i];
    } else if (c == ';') {
      list.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  // Text after the last semicolon still counts as an item, but an empty rest does not: "a;;" gives
  // "a" and "".
  if (!item.empty()) list.push_back(item);
}
