// Settings: typed handles whose shared values with defaults sit in the settings or command-line store.
#pragma once

#include <iostream>  // the stores log while settings are built during static initialisation
#include <string>

#include "glhelper/config/dataref.h"
#include "glhelper/config/settingrange.h"
#include "glhelper/config/stylemanager.h"

// The settings store and the command-line store.
gu::StyleManager& GetOptions();
gu::StyleManager& GetCmdOptions();

// Applies "--name=value" arguments to the command-line store.
void ParseCommandLine(int argc, char** argv);

template <class T>
class Option : public gu::DataRef<T> {
 public:
  Option(const T& default_value, const std::string& key, gu::StyleManager& store, bool in_scene = true)
      : Option(default_value, key, store, gu::SettingRange<T>(), in_scene) {}
  // A number setting holds only values in its range (every finite one when none is given).
  Option(const T& default_value, const std::string& key, gu::StyleManager& store,
         const gu::SettingRange<T>& held, bool in_scene = true)
      : range(held) {
    this->Bind(StrongPtr<gu::DataAbstract, true>(gu::NewSettingValue(default_value, key, held)));
    this->data->in_scene = in_scene;
    if (!key.empty()) store.InsertValue(key, this->data);
  }

  const gu::SettingRange<T> range;
};

template <class T>
class CmdOption : public Option<T> {
 public:
  using Option<T>::Option;
};
