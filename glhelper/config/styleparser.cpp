// The section parser of the style file format, behind StyleManager::Load.
#include <utility>
#include <vector>

#include "glhelper/config/stylemanager.h"
#include "glhelper/config/stylereader.h"

namespace gu {
namespace {

// Counts every section below the loaded one, those that a path such as a/b/c creates included.
constexpr size_t kMaxDepth = StyleManager::kMaxDepth;

struct Body {
  StrongPtr<StyleEntry, true> section;
  size_t depth;
};

}  // namespace

bool StyleManager::Load(std::istream& in) {
  StyleReader reader(in);
  // Open bodies, outermost first; a body ends at "}" or at the end of the input.
  std::vector<Body> bodies{{CurrentSection(), 0}};
  for (;;) {
    StyleToken t = reader.Take();
    if (t.kind == StyleToken::kEnd) return reader.ErrorCount() == 0;
    if (t.kind == StyleToken::kClose) {
      bodies.pop_back();
      if (!bodies.empty()) continue;
      // A closing brace at the outermost level ends the load; say so when input is left unread.
      if (reader.Current().kind != StyleToken::kEnd)
        reader.Error(t, "Unmatched }, the rest of the input is not read");
      return reader.ErrorCount() == 0;
    }
    if (t.kind != StyleToken::kWord) {
      reader.Error(t, "Identifier expected");
      continue;
    }
    std::string name = std::move(t.text);
    StyleToken u = reader.Take();
    if (u.kind == StyleToken::kValue) {
      const StyleToken& v = reader.Current();
      if (v.kind != StyleToken::kSemicolon) reader.Error(v, "Semicolon expected");
      reader.Advance();
      bodies.back().section->slots[std::move(name)].SetFromText(u.text);
      continue;
    }
    StrongPtr<StyleEntry, true> section = bodies.back().section;
    size_t depth = bodies.back().depth;
    while (u.kind == StyleToken::kSlash) {
      if (++depth >= kMaxDepth) {
        reader.Error(u, "Sections nested too deeply");
        return false;
      }
      section = GetChildSection(section, name, true);
      name = reader.Take().text;
      u = reader.Take();
    }
    if (u.kind != StyleToken::kOpen) {
      reader.Error(u, "{ expected");
      continue;
    }
    if (depth + 1 >= kMaxDepth) {
      reader.Error(u, "Sections nested too deeply");
      return false;
    }
    bodies.push_back({GetChildSection(section, name, true), depth + 1});
  }
}

}  // namespace gu
