/*
 * Keeps a tree of named sections whose slots hold shared values or event senders, and finds slots
 * in two ways. Plain names go through FindSlot, which searches active_sections from the back, so
 * the section activated last wins. Paths are walked down the tree, without that cascade, by
 * CreateSlotAtPath or FindSectionOfPath. EnterSection and LeaveSection grow and shrink the cascade
 * and must be paired; styles_to_check_sizes holds the length active_sections had when each level
 * began. Saving walks the tree below the current section and writes only what can be loaded again.
 */
#include "glhelper/config/stylemanager.h"

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <utility>

#include "glhelper/config/stylereader.h"
#include "utils/check.h"
#include "utils/log.h"
#include "utils/safefile.h"

namespace gu {
namespace {

// Splits a path at every "/"; the last part names the slot.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    // The last part is added even when empty, so callers may use parts.back() unchecked: "a//b"
    // gives "a", "" and "b", and "" gives one empty part.
    if (slash == std::string::npos) {
      parts.push_back(path.substr(start));
      return parts;
    }
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
}

// A name the reader would not read back as written ("}" would end the load there) is left out.
bool Writable(const std::string& name, const char* what) {
  if (IsStyleWord(name)) return true;
  utils::ErrLine(std::string(what) + " not saved: its name \"" + name + "\" cannot be read back");
  return false;
}

// The section's own values, in name order.
void SaveValues(StyleEntry& section, std::ostream& out, const std::string& pad) {
  for (auto& [name, slot] : section.slots) {
    StrongPtr<DataAbstract, true> value = slot.GetValue();
    // The value is tested first, so an event slot is passed over without an error line about its
    // name.
    if (!value || !Writable(name, "Value")) continue;
    out << pad << name << "=" << EscapeValue(value->FileText()) << ";\n";
  }
}

}  // namespace

StrongPtr<DataAbstract, true> StyleSlot::GetValue() {
  // Asking is enough to fix the kind: an empty slot read here becomes a value slot, and GetEvent
  // then returns null for it.
  if (kind == kEmpty) kind = kValue;
  if (kind != kValue) return nullptr;
  if (text_.Held()) {
    object = new DataUncached<std::string>(text_.Text());
    text_.Reset();
  }
  return StrongPtr<DataAbstract, true>(dynamic_cast<DataAbstract*>(object.get()));
}

void StyleSlot::SetFromText(const std::string& text) {
  if (kind == kEmpty) kind = kValue;
  if (kind != kValue) return;
  // An existing value is changed in place, so everyone who shares the object sees the new text. An
  // event slot was left untouched above.
  if (auto* value = dynamic_cast<DataAbstract*>(object.get())) {
    value->FromString(text);
    return;
  }
  // Held as text until asked for: the same as a new text value that nobody has seen yet.
  object = nullptr;
  text_ = PackedText(text);
}

StrongPtr<GUIEventSender, true> StyleSlot::GetEvent() {
  if (kind == kEmpty) kind = kEvent;
  if (kind != kEvent) return nullptr;
  if (!object) object = static_cast<RefcountedContainer*>(new GUIEventSender());
  return StrongPtr<GUIEventSender, true>(dynamic_cast<GUIEventSender*>(object.get()));
}

void StyleSlot::PutValue(const StrongPtr<DataAbstract, true>& value) {
  kind = kValue;
  object = static_cast<RefcountedContainer*>(value.get());
  // Text still held here would make the next GetValue replace the new object with the old text.
  text_.Reset();
}

void StyleEntry::CollectValues(std::vector<StrongPtr<DataAbstract, true>>& out) {
  for (auto& entry : slots) {
    StrongPtr<DataAbstract, true> value = entry.second.GetValue();
    if (value) out.push_back(value);
  }
  for (auto& entry : children) entry.second->CollectValues(out);
}

StyleManager::StyleManager() {
  utils::OutLine("StyleManager::StyleManager");
}

// Returns the level's own section, made on first request and placed last so that it wins lookups.
// Above the base level it is linked to no parent, so LeaveSection drops it from the manager; the
// base level's own section is the root.
StrongPtr<StyleEntry, true> StyleManager::CurrentSection() {
  if (styles_to_check_sizes.empty()) {
    styles_to_check_sizes.push_back(0);
    active_sections.clear();
  }
  // Differing sizes mean the level has at least one active section, which is what makes back()
  // valid here.
  if (static_cast<size_t>(styles_to_check_sizes.back()) != active_sections.size() &&
      active_sections.back().own)
    return active_sections.back().section;
  StrongPtr<StyleEntry, true> section(new StyleEntry());
  active_sections.push_back({section, true});
  return section;
}

// Activates each child called name of the sections already active, outermost first. With b/x=3,
// a/x=1 and a/b/x=2 under the root, entering a and then b activates a, b and a/b in that order, so
// x is 2. An empty name opens a level that adds nothing but still needs its LeaveSection.
void StyleManager::EnterSection(const std::string& name) {
  styles_to_check_sizes.push_back(static_cast<int32_t>(active_sections.size()));
  if (name.empty()) return;
  // The length is read afresh: sections activated here are searched too.
  for (size_t i = 0; i < active_sections.size(); ++i) {
    auto it = active_sections[i].section->children.find(name);
    // The flag keeps a section from being active twice, as when the same name is entered again
    // inside itself.
    if (it == active_sections[i].section->children.end() || it->second->in_cascade) continue;
    it->second->in_cascade = true;
    active_sections.push_back({it->second, false});
  }
}

void StyleManager::LeaveSection() {
  VCHECK(!styles_to_check_sizes.empty(), "!styles_to_check_sizes.empty()");
  // The base level keeps the root: a stray leave there would lose the whole tree.
  if (styles_to_check_sizes.size() == 1) return;
  size_t n = static_cast<size_t>(styles_to_check_sizes.back());
  // Flags are cleared before the entries go; a section left flagged could not be entered again.
  for (size_t i = n; i < active_sections.size(); ++i) active_sections[i].section->in_cascade = false;
  active_sections.resize(n);
  styles_to_check_sizes.pop_back();
}

StyleSlot* StyleManager::FindSlot(const std::string& name) {
  for (size_t i = active_sections.size(); i-- > 0;) {
    auto& slots = active_sections[i].section->slots;
    auto it = slots.find(name);
    // The first match ends the search whatever its kind, so an inner event slot hides an outer
    // value of that name.
    if (it != slots.end()) return &it->second;
  }
  return nullptr;
}

StrongPtr<DataAbstract, true> StyleManager::GetData(const std::string& name) {
  StyleSlot* slot = FindSlot(name);
  return slot ? slot->GetValue() : nullptr;
}

std::string StyleManager::GetString(const std::string& name) {
  StrongPtr<DataAbstract, true> value = GetData(name);
  return value ? value->ToString() : std::string();
}

int StyleManager::GetInt(const std::string& name, int default_value) {
  std::string text = GetString(name);
  // A missing value and an empty one both give the default, but text without a leading number
  // gives 0.
  if (text.empty()) return default_value;
  return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

math3::Vec2<double> StyleManager::GetVec2(const std::string& name, math3::Vec2<double> default_value) {
  std::istringstream s(GetString(name));
  s.imbue(std::locale::classic());
  // With no text the stream is at its end and both defaults stay. "5" sets x and leaves y at its
  // default, while "5 abc" sets y to 0, because a failed conversion stores zero.
  s >> default_value.x >> default_value.y;
  return default_value;
}

math3::Color<float> StyleManager::GetColor(const std::string& name, math3::Color<float> default_value) {
  std::istringstream s(GetString(name));
  s.imbue(std::locale::classic());
  s >> default_value.r >> default_value.g >> default_value.b;
  return default_value;
}

StrongPtr<GUIEventSender, true> StyleManager::GetEvent(const std::string& name) {
  StyleSlot* slot = FindSlot(name);
  return slot ? slot->GetEvent() : nullptr;
}

bool StyleManager::ReplaceValue(const std::string& name, const StrongPtr<DataAbstract, true>& value) {
  StyleSlot* slot = FindSlot(name);
  if (!slot) return false;
  slot->PutValue(value);
  return true;
}

StrongPtr<StyleEntry, true> StyleManager::GetChildSection(const StrongPtr<StyleEntry, true>& section,
                                                          const std::string& name, bool create) {
  auto& children = section->children;
  auto it = children.lower_bound(name);
  if (it != children.end() && it->first == name) return it->second;
  if (!create) return nullptr;
  return children.emplace_hint(it, name, new StyleEntry())->second;
}

StyleSlot& StyleManager::CreateSlotAtPath(const std::string& path) {
  std::vector<std::string> parts = SplitPath(path);
  StrongPtr<StyleEntry, true> section = CurrentSection();
  for (size_t i = 0; i + 1 < parts.size(); ++i) section = GetChildSection(section, parts[i], true);
  // The reference stays valid after the local pointer goes, since the parent's map or
  // active_sections still holds the section.
  return section->slots[parts.back()];
}

void StyleManager::InsertValue(const std::string& path, const StrongPtr<DataAbstract, true>& value) {
  CreateSlotAtPath(path).PutValue(value);
  value_inserted.Send(value);
}

StrongPtr<GUIEventSender, true> StyleManager::InsertEvent(const std::string& path) {
  StrongPtr<GUIEventSender, true> sender = CreateSlotAtPath(path).GetEvent();
  // The path's sections exist by now even when this throws. Repeated calls for an event slot
  // return the same sender.
  if (!sender) throw ValueError("InsertEvent overrides value");
  return sender;
}

StrongPtr<StyleEntry, true> StyleManager::FindSectionOfPath(const std::string& path, std::string& last) {
  std::vector<std::string> parts;
  StrongPtr<StyleEntry, true> section;
  // A leading "/" starts at the root once a level is open.
  if (!path.empty() && path[0] == '/' && !active_sections.empty()) {
    section = active_sections.front().section;
    parts = SplitPath(path.substr(1));
  } else {
    section = CurrentSection();
    parts = SplitPath(path);
  }
  for (size_t i = 0; i + 1 < parts.size() && section; ++i)
    section = GetChildSection(section, parts[i], false);
  last = parts.back();
  return section;
}

StrongPtr<DataAbstract, true> StyleManager::GetValueAtPath(const std::string& path) {
  std::string name;
  StrongPtr<StyleEntry, true> section = FindSectionOfPath(path, name);
  if (!section) return nullptr;
  auto it = section->slots.find(name);
  return it == section->slots.end() ? nullptr : it->second.GetValue();
}

void StyleManager::CollectValues(const std::string& path, std::vector<StrongPtr<DataAbstract, true>>& out) {
  std::string ignored;
  StrongPtr<StyleEntry, true> section = FindSectionOfPath(path, ignored);
  // The part after the last "/" is ignored: "a/b/" collects from a/b, but "a/b" collects from a.
  if (section) section->CollectValues(out);
}

void StyleManager::SetValueFromText(const std::string& path, const std::string& text) {
  CreateSlotAtPath(path).SetFromText(text);
}

void StyleManager::ParseCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.compare(0, 2, "--") != 0) continue;
    size_t eq = arg.find('=');
    if (eq == std::string::npos) continue;
    // Only the first "=" splits: "--a/b=x=y" sets b in section a to "x=y". The prefix puts eq at 2
    // or later, so eq - 2 cannot wrap.
    SetValueFromText(arg.substr(2, eq - 2), arg.substr(eq + 1));
  }
}

bool StyleManager::Save(std::ostream& out) {
  StrongPtr<StyleEntry, true> root = CurrentSection();
  SaveValues(*root, out, "");
  // Each open section with the child to write next; the depth of the tree is not the stack's.
  struct Open {
    StyleEntry* section;
    StyleEntry::Sections::iterator next;
  };
  std::vector<Open> open{{root.get(), root->children.begin()}};
  while (!open.empty()) {
    Open& top = open.back();
    if (top.next == top.section->children.end()) {
      open.pop_back();
      if (!open.empty()) out << std::string(2 * (open.size() - 1), ' ') << "}\n";
      continue;
    }
    const std::string pad(2 * (open.size() - 1), ' ');
    // The iterator moves on before the push_back below, which may reallocate the stack and leave
    // top dangling.
    auto& [name, child] = *top.next++;
    if (!Writable(name, "Section")) continue;
    // The reader would refuse it, and its indentation alone grows with the square of the depth.
    if (open.size() >= kMaxDepth) {
      utils::ErrLine("Section not saved: \"" + name + "\" lies " + std::to_string(kMaxDepth) +
                     " levels deep or more");
      continue;
    }
    out << pad << name << "{\n";
    SaveValues(*child, out, pad + "  ");
    open.push_back({child.get(), child->children.begin()});
  }
  return true;
}

bool StyleManager::SaveToFile(const std::string& path) {
  std::ostringstream out;
  // The whole text is built in memory first, so the file is not touched until the tree has been
  // walked.
  return Save(out) && utils::WriteFileSafely(path, out.str());
}

}  // namespace gu
