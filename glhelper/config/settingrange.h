// The range of a number setting: a value written outside it is logged and replaced by the nearer end,
// text that holds no number by the default, so that no file, script or widget gives the program a value
// it cannot use. Text that held no number is saved back as it was until the setting is written again.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "glhelper/config/data.h"
#include "glhelper/config/textconvert.h"
#include "utils/check.h"
#include "utils/log.h"

namespace gu {

// By default every finite value of the type.
template <class T>
struct Range {
  T low = std::numeric_limits<T>::lowest();
  T high = std::numeric_limits<T>::max();

  bool Holds(const T& v) const { return v >= low && v <= high; }
};

// Settings of other types have no range.
struct NoRange {};

template <class T>
using SettingRange = std::conditional_t<std::is_arithmetic_v<T>, Range<T>, NoRange>;

// The shared value of a number setting.
template <class T>
class DataInRange : public DataWithDefault<T> {
 public:
  DataInRange(const T& v, std::string name, const Range<T>& held)
      : DataWithDefault<T>(v), key(std::move(name)), range(held) {
    VCHECK(range.Holds(v), "a setting's default lies in its range");
  }

  // Reads the number the text begins with, as the stream reads it (" 5" and "1x" read 5 and 1; a number
  // too large for T reads as T's nearer end). Text that begins with no number (empty too) gives the
  // default, logged; the value keeps the text for the file until it is written again.
  void FromString(const std::string& text) override {
    auto in = ClassicIn(text);
    T read = T();
    // A failed read leaves 0; one past T's ends leaves the end.
    if (in >> read || read != T()) {
      this->value = read;
      Settle();
    } else {
      this->value = this->default_value;
      unread_ = text;
      VLOG("setting " << key << "=" << text << " is no number, " << ToString<T>(this->default_value)
                      << " used");
    }
    this->NotifyChanged();
  }

  std::string FileText() const override { return unread_ ? *unread_ : this->ToString(); }

  void ResetToDefault() override {
    unread_.reset();
    DataWithDefault<T>::ResetToDefault();
  }

  // Follows every write but a reset and a read of no number: the kept text goes, a value outside the
  // range is logged and replaced by the nearer end, NaN by the default.
  void Settle() override {
    unread_.reset();
    T& v = this->value;
    if (range.Holds(v)) return;
    const T used = v != v ? this->default_value : v < range.low ? range.low : range.high;
    VLOG("setting " << key << "=" << ToString<T>(v) << " is out of range " << ToString<T>(range.low) << ".."
                    << ToString<T>(range.high) << ", " << ToString<T>(used) << " used");
    v = used;
  }

  const std::string key;
  const Range<T> range;

 private:
  // The text of the last read that held no number, until the next write.
  std::optional<std::string> unread_;
};

// The shared value of a setting of type T, held to its range.
template <class T>
DataWithDefault<T>* NewSettingValue(const T& v, const std::string& key, const SettingRange<T>& range) {
  if constexpr (std::is_arithmetic_v<T>) {
    return new DataInRange<T>(v, key, range);
  } else {
    return new DataWithDefault<T>(v);
  }
}

}  // namespace gu
