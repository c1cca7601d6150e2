// Typed handles on shared values: several handles on one value hear every write to it.
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "glhelper/config/data.h"

namespace gu {

class DataRefAbstract {
 public:
  virtual ~DataRefAbstract() = default;
  virtual void ResetToDefault() {}
};

template <class T, class = void>
struct HasEquality : std::false_type {};
template <class T>
struct HasEquality<T, std::void_t<decltype(std::declval<const T&>() == std::declval<const T&>())>>
    : std::true_type {};

// Values without equality count every write as a change.
template <class T>
bool Same(const T& a, const T& b) {
  if constexpr (HasEquality<T>::value) {
    return static_cast<bool>(a == b);
  } else {
    return false;
  }
}

template <class T>
class DataRef : public DataRefAbstract {
 public:
  DataRef() : mOnUpdate(this) {}
  explicit DataRef(const StrongPtr<DataAbstract, true>& d) : mOnUpdate(this) { Bind(d); }
  explicit DataRef(const T& v) : mOnUpdate(this) { CreateData(v); }
  DataRef(const DataRef&) = delete;
  DataRef& operator=(const DataRef&) = delete;

  // Reads the value; through its text form when the value holds another type.
  T Get() const {
    if (!data) return T();
    if (auto* own = dynamic_cast<DataUncached<T>*>(data.get())) return own->value;
    T v = T();
    gu::FromString<T>(v, data->ToString());
    return v;
  }

  // Writes the value; a bound write always sends one change event, an unbound one none.
  void Set(const T& v) {
    if (!data) {
      CreateData(v);
      return;
    }
    if (auto* own = dynamic_cast<DataUncached<T>*>(data.get())) {
      const bool changed = !Same(own->value, v);
      own->value = v;
      own->Settle();
      own->NotifyChanged(changed);
      return;
    }
    data->FromString(gu::ToString<T>(v));
  }

  void CreateData(const T& v) { Bind(StrongPtr<DataAbstract, true>(new DataUncached<T>(v))); }

  void Bind(const StrongPtr<DataAbstract, true>& d) {
    data = d;
    mOnUpdate.Disconnect();
    if (data) data->change_event.Connect(mOnUpdate);
  }

  // The bound value, made private first when there is none.
  StrongPtr<DataAbstract, true> GetData() {
    if (!data) CreateData(T());
    return data;
  }

  void ResetToDefault() override {
    if (data) data->ResetToDefault();
  }
  virtual void OnUpdate(StrongPtr<DataAbstract, true>) { change_event.Send(*this); }
  virtual bool HasDefault() const { return data && data->HasDefault(); }

  StrongPtr<DataAbstract, true> data;
  EventSender<DataRef<T>&> change_event;
  EventReceiverFunc<DataRef<T>, StrongPtr<DataAbstract, true>, &DataRef<T>::OnUpdate> mOnUpdate;
};

template <class T>
class DataRefCached;

// The text widget's handle: keeps the text written through it until another write reaches the value.
template <>
class DataRefCached<std::string> : public DataRef<std::string> {
 public:
  DataRefCached() = default;

  std::string Get() {
    if (cache_state == 0) {
      cache = DataRef<std::string>::Get();
      cache_state = 1;
    }
    return cache;
  }

  void Set(const std::string& text) {
    cache = text;
    cache_state = 2;
    DataRef<std::string>::Set(text);
  }

  void Bind(const StrongPtr<DataAbstract, true>& d) {
    DataRef<std::string>::Bind(d);
    cache_state = 0;
  }

  void OnUpdate(StrongPtr<DataAbstract, true>) override {
    cache_state = static_cast<int32_t>(static_cast<uint32_t>(cache_state) >> 1);
    change_event.Send(*this);
  }

  std::string cache;
  int32_t cache_state = 0;
  // Carries the cached handle itself; it stands in for the inherited event.
  EventSender<DataRefCached<std::string>&> change_event;
};

}  // namespace gu
