// The section parser of the style file format, behind StyleManager::Load.
#include <utility>
#include <vector>

#include "glhelper/stylemanager.h"
#include "glhelper/stylereader.h"

namespace gu {
namespace {

// Far deeper than any real file; keeps a hostile file from building a tree whose recursive
// destruction and saving would exhaust the stack.
constexpr size_t kMaxDepth = 1000;

}  // namespace

void StyleManager::Load(std::istream& in) {
  StyleReader reader(in);
  // Open bodies, outermost first; a body ends at "}" or at the end of the input.
  std::vector<StrongPtr<StyleEntry, true>> bodies{CurrentSection()};
  for (;;) {
    StyleToken t = reader.Take();
    if (t.kind == StyleToken::kEnd) return;
    if (t.kind == StyleToken::kClose) {
      bodies.pop_back();
      if (bodies.empty()) return;
      continue;
    }
    if (t.kind != StyleToken::kWord) {
      StyleReader::Error(t, "Identifier expected");
      continue;
    }
    std::string name = std::move(t.text);
    StyleToken u = reader.Take();
    if (u.kind == StyleToken::kValue) {
      const StyleToken& v = reader.Current();
      if (v.kind != StyleToken::kSemicolon) StyleReader::Error(v, "Semicolon expected");
      reader.Advance();
      bodies.back()->slots[name].SetFromText(u.text);
      continue;
    }
    StrongPtr<StyleEntry, true> section = bodies.back();
    while (u.kind == StyleToken::kSlash) {
      section = GetChildSection(section, name, true);
      name = reader.Take().text;
      u = reader.Take();
    }
    if (u.kind != StyleToken::kOpen) {
      StyleReader::Error(u, "{ expected");
      continue;
    }
    if (bodies.size() >= kMaxDepth) {
      StyleReader::Error(u, "Sections nested too deeply");
      return;
    }
    bodies.push_back(GetChildSection(section, name, true));
  }
}

}  // namespace gu
