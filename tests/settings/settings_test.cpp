/*
 * Holds the settings declared in code against the shipped defaults file, then presses them with
 * partial files and extreme texts. The tests share the process-wide stores behind GetOptions() and
 * GetCmdOptions(), and settings such as input_keys_turn_up are values inside them. A test that
 * writes a setting therefore puts it back, as the comparison with the defaults file and the checks
 * of default values need untouched stores whatever the order of the tests.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/capture.h"

namespace {

const std::string kDefaults = std::string(VELTRANE_SOURCE_DIR) + "/data/default_config.txt";

// Binary mode keeps line ends as they are, so the comparison is byte for byte. A file that can't
// be opened gives an empty string, which then shows up as a mismatch.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SettingsCatalogue, FreshStoreSavesExactlyTheDefaultsFile) {
  std::ostringstream out;
  GetOptions().Save(out);
  EXPECT_EQ(out.str(), ReadFile(kDefaults));
}

// Every value of the defaults file is a declared setting whose own type reads it back unchanged.
TEST(SettingsCatalogue, DefaultsFileHoldsOnlyCatalogueKeysOfTheRightType) {
  // Held by pointer so that the capture can end before the walk, whose failure messages then reach
  // the real streams.
  auto cap = std::make_unique<testsupport::CaptureStreams>();
  gu::StyleManager file;
  std::ifstream in(kDefaults, std::ios::binary);
  file.Load(in);
  EXPECT_EQ(cap->Err(), "");
  cap.reset();
  int checked = 0;
  // Joins section names into the path the store is asked for: turn_up in keys in input becomes
  // "input/keys/turn_up". A failed ASSERT in here leaves only the current call of the lambda, so
  // its callers go on with the other sections.
  std::function<void(gu::StyleEntry&, const std::string&)> walk = [&](gu::StyleEntry& section,
                                                                      const std::string& prefix) {
    for (auto& [name, slot] : section.slots) {
      std::string key = prefix + name;
      StrongPtr<gu::DataAbstract, true> setting = GetOptions().GetValueAtPath(key);
      ASSERT_TRUE(setting != nullptr) << key;
      EXPECT_TRUE(setting->HasDefault()) << key;
      std::string text = slot.GetValue()->ToString();
      // Kept so that the shared store is as before once the file's text has been tried on it.
      std::string before = setting->ToString();
      setting->FromString(text);
      EXPECT_EQ(setting->ToString(), text) << key;
      setting->FromString(before);
      ++checked;
    }
    for (auto& [name, child] : section.children) walk(*child, prefix + name + "/");
  };
  walk(*file.CurrentSection(), "");
  // Guards against a walk that silently visits too little. The number has to follow when the
  // defaults file gains or loses a value.
  EXPECT_EQ(checked, 106);
}

TEST(SettingsCatalogue, SettingsFileReplacesOnlyWhatItNames) {
  // Names a single key, so the controller's turn_up must keep its default through the load.
  std::istringstream in("input{keys{turn_up=W;}}");
  GetOptions().Load(in);
  EXPECT_EQ(input_keys_turn_up.Get().GetKey(), 'W');
  EXPECT_EQ(input_controller_turn_up.Get().ToString(), "Axis 2");
  input_keys_turn_up.ResetToDefault();
  EXPECT_EQ(input_keys_turn_up.Get().ToString(), "Down");
}

TEST(SettingsCatalogue, CommandLineDefaultsAndStateValues) {
  EXPECT_EQ(override_dt.Get(), -1.f);
  EXPECT_EQ(listen_port.Get(), 7779);
  EXPECT_EQ(connect_host.Get(), "localhost");
  // ui_pager can be read as a variable but is found by path in neither store.
  EXPECT_TRUE(GetOptions().GetValueAtPath("ui_pager") == nullptr);
  EXPECT_TRUE(GetCmdOptions().GetValueAtPath("ui_pager") == nullptr);
  EXPECT_EQ(ui_pager.Get(), 1);
  EXPECT_EQ(param_abf.Get(), 30.0);
  // The music pause state and the playing file are shared values from the start.
  EXPECT_EQ(pause_music_button.Get(), 0);
  EXPECT_TRUE(pause_music_button.data != nullptr);
  EXPECT_EQ(current_music_file.Get(), "");
  EXPECT_TRUE(current_music_file.data != nullptr);
}

// Every number setting of both stores, written the extremes a hand-edited file or a script can give,
// holds a finite value of its range afterwards, and no number value of the stores is without a range.
TEST(SettingsCatalogue, EveryNumberSettingHoldsOnlyItsRange) {
  // 2000000000 still fits a 32-bit int, 1e39 is beyond the largest float (about 3.4e38), and the
  // long rows of nines overflow both types. The rest are not finite or not numbers at all.
  const std::vector<std::string> extremes = {"2000000000",
                                             "-2000000000",
                                             "0",
                                             "-1",
                                             "nan",
                                             "-nan",
                                             "inf",
                                             "-inf",
                                             "abc",
                                             "",
                                             "1e39",
                                             "-1e39",
                                             std::string(65536, '9'),
                                             "-" + std::string(65535, '9'),
                                             std::string(65536, 'x')};
  int checked = 0;
  for (gu::StyleManager* store : {&GetOptions(), &GetCmdOptions()}) {
    std::vector<StrongPtr<gu::DataAbstract, true>> values;
    store->CollectValues("", values);
    for (const auto& value : values) {
      auto* whole = dynamic_cast<gu::DataUncached<int>*>(value.get());
      auto* fraction = dynamic_cast<gu::DataUncached<float>*>(value.get());
      if (!whole && !fraction) {
        // The range checks below know only int and float, so a double setting must fail here
        // instead of being skipped as text.
        EXPECT_EQ(dynamic_cast<gu::DataUncached<double>*>(value.get()), nullptr) << value->ToString();
        continue;
      }
      auto* whole_ranged = dynamic_cast<gu::DataInRange<int>*>(value.get());
      auto* fraction_ranged = dynamic_cast<gu::DataInRange<float>*>(value.get());
      ASSERT_TRUE(whole_ranged || fraction_ranged) << value->ToString();
      // The value is not reset between texts, so each one is read on top of what the last one
      // left.
      for (const std::string& text : extremes) {
        testsupport::CaptureStreams cap;
        value->FromString(text);
        if (whole_ranged) {
          EXPECT_TRUE(whole_ranged->range.Holds(whole->value))
              << whole_ranged->key << " " << text.substr(0, 20);
        } else {
          // Only the float can hold nan or an infinity, hence the extra check that the int does
          // without.
          EXPECT_TRUE(std::isfinite(fraction->value) && fraction_ranged->range.Holds(fraction->value))
              << fraction_ranged->key << " " << text.substr(0, 20);
        }
      }
      value->ResetToDefault();
      ++checked;
    }
  }
  EXPECT_EQ(checked, 68);
}

TEST(SettingsCatalogue, ControlPairsActOnTheSettings) {
  // Writing one side of the pair sets the other to the opposite direction, so "Axis 6" on the left
  // gives "-Axis 6" on the right. Both sides are reset afterwards because both were changed.
  input_controller_roll_left.Set(gu::CtrlBinding(std::string("Axis 6")));
  EXPECT_EQ(input_controller_roll_right.Get().ToString(), "-Axis 6");
  input_controller_roll_left.ResetToDefault();
  input_controller_roll_right.ResetToDefault();
  EXPECT_EQ(input_controller_roll_right.Get().ToString(), "-Axis 4");
}

}  // namespace
