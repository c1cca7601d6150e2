// Path-text helpers and the escaped ";"-list that stores several file names in one text.
#pragma once

#include <string>
#include <vector>

// True when a "." occurs in the last path component.
bool HasExtension(const std::string& path);
bool IsRelativePath(const std::string& path);
// The file can be opened for reading.
bool FileExists(const std::string& path);
// The text before the last "/" or backslash; empty when there is none.
std::string GetDirectory(const std::string& path);
// The text after the last "." anywhere in the path, lower-cased.
std::string GetExtensionLower(const std::string& path);
std::string& StripTrailingSeparators(std::string& text);

namespace gu {
// A backslash before every ";" and every backslash.
std::string EscapeValue(const std::string& text);
}  // namespace gu

// Each item with ";" and backslashes escaped, each followed by ";".
std::string JoinEscapedList(const std::vector<std::string>& list);
// Appends the items of a joined text to the list.
void SplitEscapedList(const std::string& text, std::vector<std::string>& list);
