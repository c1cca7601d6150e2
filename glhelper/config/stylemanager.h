// The style tree: named sections of shared values and widget event senders, with the style cascade.
#pragma once

#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "glhelper/config/dataref.h"
#include "glhelper/config/guievent.h"
#include "glhelper/config/packedtext.h"
#include "glhelper/config/stylememory.h"
#include "utils/autopointers.h"
#include "utils/paths.h"

namespace gu {

class ValueError : public std::runtime_error {
 public:
  explicit ValueError(const std::string& text) : std::runtime_error(text) {}
};

struct StyleSlot {
  enum Kind { kEmpty = 0, kValue = 1, kEvent = 2 };

  // The shared value, making an empty slot a value slot; null for an event slot.
  StrongPtr<DataAbstract, true> GetValue();
  // Converts the text into the held value, or stores it as a new text value.
  void SetFromText(const std::string& text);
  // The event sender, made in an empty slot; null for a value slot.
  StrongPtr<GUIEventSender, true> GetEvent();
  void PutValue(const StrongPtr<DataAbstract, true>& value);

  StrongPtr<RefcountedContainer, true> object;
  int32_t kind = kEmpty;

 private:
  // A text value as loaded, made a shared value when first asked for: most loaded values never are,
  // and a file's load then costs a fraction of the memory.
  PackedText text_;
};

class StyleEntry : public RefcountedContainer {
 public:
  using Sections = std::map<std::string, StrongPtr<StyleEntry, true>, std::less<std::string>,
                            StyleAllocator<std::pair<const std::string, StrongPtr<StyleEntry, true>>>>;
  using Slots = std::map<std::string, StyleSlot, std::less<std::string>,
                         StyleAllocator<std::pair<const std::string, StyleSlot>>>;

  ~StyleEntry() override {}
  static void* operator new(size_t bytes) { return StyleAllocate(bytes); }
  static void operator delete(void* block, size_t bytes) { StyleDeallocate(block, bytes); }

  // Appends the section's own values in name order, then those of its children, recursively.
  void CollectValues(std::vector<StrongPtr<DataAbstract, true>>& out);

  Sections children;
  Slots slots;
  bool in_cascade = false;
};

class StyleManager {
 public:
  // Far deeper than any real file. No section lies this many levels below the loaded one after Load,
  // and Save leaves out every one that does: its indentation alone grows with the square of the depth.
  static constexpr size_t kMaxDepth = 1000;

  StyleManager();
  virtual ~StyleManager() {}
  StyleManager(const StyleManager&) = delete;
  StyleManager& operator=(const StyleManager&) = delete;

  StrongPtr<StyleEntry, true> CurrentSection();
  void EnterSection(const std::string& name);
  void LeaveSection();

  // Lookups by plain name, innermost active section first.
  StrongPtr<DataAbstract, true> GetData(const std::string& name);
  std::string GetString(const std::string& name);
  int GetInt(const std::string& name, int default_value);
  math3::Vec2<double> GetVec2(const std::string& name, math3::Vec2<double> default_value);
  math3::Color<float> GetColor(const std::string& name, math3::Color<float> default_value);
  StrongPtr<GUIEventSender, true> GetEvent(const std::string& name);
  bool ReplaceValue(const std::string& name, const StrongPtr<DataAbstract, true>& value);

  // Operations by "/"-separated path.
  void InsertValue(const std::string& path, const StrongPtr<DataAbstract, true>& value);
  template <class T>
  void InsertRef(const std::string& path, DataRef<T>& ref) {
    if (!ref.data) ref.CreateData(T());
    InsertValue(path, ref.data);
  }
  StrongPtr<GUIEventSender, true> InsertEvent(const std::string& path);
  StrongPtr<DataAbstract, true> GetValueAtPath(const std::string& path);
  void CollectValues(const std::string& path, std::vector<StrongPtr<DataAbstract, true>>& out);
  void SetValueFromText(const std::string& path, const std::string& text);

  // Reads a style text into the current section; errors go to the error stream, and the result is
  // false when there were any.
  bool Load(std::istream& in);
  // Writes the current section, all it can: a section kMaxDepth or more levels below it, or a value or
  // section whose name would not read back, is left out with an error line.
  bool Save(std::ostream& out);
  // Saves the current section into the file at a real path, which is replaced only once everything
  // was written; false, with the reason logged and the old file kept, when anything failed.
  bool SaveToFile(const std::string& path);
  // Sets a value from every "--name=value" argument after the program name.
  void ParseCommandLine(int argc, char** argv);

  static StrongPtr<StyleEntry, true> GetChildSection(const StrongPtr<StyleEntry, true>& section,
                                                     const std::string& name, bool create);

  struct ActiveSection {
    StrongPtr<StyleEntry, true> section;
    bool own;
  };
  std::vector<ActiveSection> active_sections;
  std::vector<int32_t> styles_to_check_sizes;
  // Sent with each value InsertValue puts in a slot.
  EventSender<StrongPtr<DataAbstract, true>> value_inserted;

 private:
  // The slot found by the cascade, or null.
  StyleSlot* FindSlot(const std::string& name);
  // The section that holds the slot named by the last part of a path, created on the way.
  StyleSlot& CreateSlotAtPath(const std::string& path);
  // The existing section that a path's parts before its last "/" name, or null; last gets the rest.
  StrongPtr<StyleEntry, true> FindSectionOfPath(const std::string& path, std::string& last);
};

// One style section, active while the scope lasts.
class StyleSectionScope {
 public:
  StyleSectionScope(StyleManager& style, const std::string& name) : style_(style) {
    style_.EnterSection(name);
  }
  ~StyleSectionScope() { style_.LeaveSection(); }
  StyleSectionScope(const StyleSectionScope&) = delete;
  StyleSectionScope& operator=(const StyleSectionScope&) = delete;

 private:
  StyleManager& style_;
};

}  // namespace gu
