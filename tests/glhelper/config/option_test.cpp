#include "glhelper/config/option.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

#include "tests/support/capture.h"

namespace {

// A private store per test, as the program's stores are program-wide.
struct OptionSettings : ::testing::Test {
  std::unique_ptr<gu::StyleManager> store;
  void SetUp() override {
    testsupport::CaptureStreams cap;
    store = std::make_unique<gu::StyleManager>();
  }
  void Parse(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    store->ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  }
};

struct Counter {
  int count = 0;
  void On(gu::DataRef<int>&) { ++count; }
  EventReceiverFunc<Counter, gu::DataRef<int>&, &Counter::On> r{this};
};

TEST_F(OptionSettings, CommandLineArguments) {
  CmdOption<int> port(7779, "connect_port", *store);
  CmdOption<std::string> record("", "record", *store);
  CmdOption<int> debug(0, "debug", *store);
  Parse({"prog", "--connect_port", "connect_port=7000", "--record=", "--debug=1", "--debug=0", "--x=a=b",
         "--a/b=1", "--portable"});
  EXPECT_EQ(port.Get(), 7779);
  EXPECT_EQ(record.Get(), "");
  EXPECT_EQ(debug.Get(), 0);
  EXPECT_EQ(store->GetValueAtPath("x")->ToString(), "a=b");
  EXPECT_EQ(store->GetValueAtPath("a/b")->ToString(), "1");
  Parse({"prog", "--connect_port=7000"});
  EXPECT_EQ(port.Get(), 7000);
}

TEST_F(OptionSettings, DefaultsResetAndNotify) {
  Option<int> vsync(1, "display/no_vsync", *store);
  Counter c;
  vsync.change_event.Connect(c.r);
  EXPECT_EQ(vsync.Get(), 1);
  store->SetValueFromText("display/no_vsync", "abc");
  EXPECT_EQ(vsync.Get(), 0);
  vsync.ResetToDefault();
  EXPECT_EQ(vsync.Get(), 1);
  EXPECT_EQ(c.count, 2);
  EXPECT_TRUE(vsync.HasDefault());
}

TEST_F(OptionSettings, LaterDeclarationOwnsTheKey) {
  Option<int> first(1, "k", *store);
  Option<int> second(2, "k", *store);
  std::istringstream in("k=5;");
  store->Load(in);
  EXPECT_EQ(first.Get(), 1);
  EXPECT_EQ(second.Get(), 5);
}

TEST_F(OptionSettings, SaveWritesEveryDeclaredSettingInByteOrder) {
  Option<int> b(2, "sound/b", *store);
  Option<float> a(0.5f, "sound/a", *store);
  Option<math3::Color<float>> color(math3::Color<float>(1, 0, 0), "visual/color", *store);
  Option<std::string> text("x;y", "Z_first", *store);
  Option<int> unkeyed(3, "", *store);
  std::istringstream in("extra{kept=yes;}");
  store->Load(in);
  std::ostringstream out;
  store->Save(out);
  EXPECT_EQ(out.str(),
            "Z_first=x\\;y;\n"
            "extra{\n  kept=yes;\n}\n"
            "sound{\n  a=0.5;\n  b=2;\n}\n"
            "visual{\n  color=1 0 0 ;\n}\n");
}

// A number the program cannot use is never held: whoever writes it (a file, a script, a widget's handle of
// another type), it is logged and the nearer end of the range is held, the default for no number.
TEST_F(OptionSettings, NumberSettingsHoldOnlyTheirRange) {
  Option<int> stars(1000, "visual/stars", *store, {1, 4000});
  Option<float> gamma(1.5f, "visual/gamma", *store, {0.5f, 3});
  Option<float> free(2, "visual/free", *store);
  gu::DataRef<double> slider(gamma.data);
  gu::DataRef<float> field(gamma.data);
  struct Case {
    const char* what;
    std::function<void()> write;
    std::function<std::string()> held;
    const char* expected;
    const char* logged;  // empty: nothing
  };
  auto text = [this](const char* key, const char* value) {
    return [this, key, value] { store->SetValueFromText(key, value); };
  };
  auto of = [](auto& option) { return [&option] { return option.data->ToString(); }; };
  const std::string nines(65536, '9');
  const std::vector<Case> cases = {
      {"in range", text("visual/stars", "4000"), of(stars), "4000", ""},
      {"huge", text("visual/stars", "2000000000"), of(stars), "4000",
       "setting visual/stars=2000000000 is out of range 1..4000, 4000 used"},
      {"past the type", text("visual/stars", nines.c_str()), of(stars), "4000",
       "setting visual/stars=2147483647 is out of range 1..4000, 4000 used"},
      {"negative", text("visual/stars", "-7"), of(stars), "1",
       "setting visual/stars=-7 is out of range 1..4000, 1 used"},
      {"not a number", text("visual/stars", "abc"), of(stars), "1000",
       "setting visual/stars=0 is out of range 1..4000, 1000 used"},
      {"zero", text("visual/stars", "0"), of(stars), "1",
       "setting visual/stars=0 is out of range 1..4000, 1 used"},
      {"empty", text("visual/stars", ""), of(stars), "1", ""},
      {"float not a number", text("visual/gamma", "nan"), of(gamma), "1.5",
       "setting visual/gamma=0 is out of range 0.5..3, 1.5 used"},
      {"set", [&] { stars.Set(-1); }, of(stars), "1",
       "setting visual/stars=-1 is out of range 1..4000, 1 used"},
      {"float huge", text("visual/gamma", "1e39"), of(gamma), "3",
       "setting visual/gamma=3.40282e+38 is out of range 0.5..3, 3 used"},
      {"slider", [&] { slider.Set(-2); }, of(gamma), "0.5",
       "setting visual/gamma=-2 is out of range 0.5..3, 0.5 used"},
      {"NaN", [&] { field.Set(std::nanf("")); }, of(gamma), "1.5",
       "setting visual/gamma=nan is out of range 0.5..3, 1.5 used"},
      {"infinite", [&] { free.Set(-INFINITY); }, of(free), "-3.40282e+38",
       "setting visual/free=-inf is out of range -3.40282e+38..3.40282e+38, -3.40282e+38 used"},
      {"any finite", [&] { free.Set(1e30f); }, of(free), "1e+30", ""},
  };
  for (const Case& c : cases) {
    testsupport::CaptureStreams cap;
    c.write();
    EXPECT_EQ(c.held(), c.expected) << c.what;
    const std::string out = cap.Out();
    if (*c.logged) {
      EXPECT_NE(out.find(std::string(") ") + c.logged + "\n"), std::string::npos) << c.what << ": " << out;
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.what << ": " << out;
    } else {
      EXPECT_EQ(out, "") << c.what;
    }
  }
}

TEST(SettingsStores, ProgramWideStoresAreDistinct) {
  testsupport::CaptureStreams cap;
  EXPECT_NE(&GetOptions(), &GetCmdOptions());
  EXPECT_EQ(&GetOptions(), &GetOptions());
}

}  // namespace
