// Shared values: reference-counted typed values that send a change event on every write.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "glhelper/config/textconvert.h"
#include "utils/autopointers.h"
#include "utils/listnode.h"

namespace gu {

// Counts the writes that changed a counted shared value (every write through text counts): whatever is
// drawn from shared values is unchanged while the count is.
inline uint64_t value_revision = 0;
// The same count without the values that the game's scene is not drawn from.
inline uint64_t scene_value_revision = 0;

class DataAbstract : public RefcountedContainer {
 public:
  ~DataAbstract() override {}

  virtual std::string ToString() const = 0;
  // What a saved file holds for the value: its text form, unless the value keeps text of its own.
  virtual std::string FileText() const { return ToString(); }
  // Sets the value from text and always sends the change event.
  virtual void FromString(const std::string& text) = 0;
  virtual void ResetToDefault() {}
  virtual bool HasDefault() const { return false; }

  // Sends the change event while holding a reference, so a receiver that drops the last handle
  // does not destroy the value in the middle of the send. A write of the value it held already sends
  // the event too, but leaves value_revision.
  void NotifyChanged(bool changed = true) {
    if (changed && counted) {
      ++value_revision;
      if (in_scene) ++scene_value_revision;
    }
    StrongPtr<DataAbstract, true> self(this);
    change_event.Send(self);
  }

  EventSender<StrongPtr<DataAbstract, true>> change_event;
  // False for a value written in every frame whatever happens (a drawing pass's switch, a frame-rate
  // or test readout): its writes leave value_revision alone.
  bool counted = true;
  // False for a value the game's scene is never drawn from (the interface's own look and layout values,
  // a choice read when a level is entered or the player dies): its writes leave scene_value_revision alone.
  bool in_scene = true;
};

template <class T>
class DataUncached : public DataAbstract {
 public:
  explicit DataUncached(const T& v) : value(v) {}
  explicit DataUncached(T&& v) : value(std::move(v)) {}

  std::string ToString() const override { return gu::ToString<T>(value); }
  void FromString(const std::string& text) override {
    gu::FromString<T>(value, text);
    Settle();
    NotifyChanged();
  }
  // Brings a value just written into what the value may hold; every write calls it before the change
  // event goes out.
  virtual void Settle() {}

  T value;
};

// The shared value of every setting.
template <class T, class Base = DataUncached<T>>
class DataWithDefault : public Base {
 public:
  explicit DataWithDefault(const T& v) : Base(v), default_value(v) {}

  void ResetToDefault() override {
    this->value = default_value;
    this->NotifyChanged();
  }
  bool HasDefault() const override { return true; }

  const T default_value;
};

}  // namespace gu
