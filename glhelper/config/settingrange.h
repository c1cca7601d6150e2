// The range of a number setting: a value written outside it is logged and replaced by the nearer end,
// one that is no number by the default, so that no file, script or widget gives the program a value
// it cannot use.
#pragma once

#include <limits>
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

  // Text that holds no number reads as 0 (the store's rule), which stands for the default where the
  // range lacks it.
  void FromString(const std::string& text) override {
    auto in = ClassicIn(text);
    T read = T();
    no_number_ = !(in >> read) && read == T();
    DataWithDefault<T>::FromString(text);
    no_number_ = false;
  }

  void Settle() override {
    T& v = this->value;
    if (range.Holds(v)) return;
    const T used = no_number_ || v != v ? this->default_value : v < range.low ? range.low : range.high;
    VLOG("setting " << key << "=" << ToString<T>(v) << " is out of range " << ToString<T>(range.low) << ".."
                    << ToString<T>(range.high) << ", " << ToString<T>(used) << " used");
    v = used;
  }

  const std::string key;
  const Range<T> range;

 private:
  bool no_number_ = false;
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
