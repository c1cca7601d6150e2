#include "glhelper/config/option.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "tests/support/capture.h"

namespace {

// A private store per test, as the program's stores are program-wide.
struct Settings : ::testing::Test {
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

TEST_F(Settings, CommandLineArguments) {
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

TEST_F(Settings, DefaultsResetAndNotify) {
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

TEST_F(Settings, LaterDeclarationOwnsTheKey) {
  Option<int> first(1, "k", *store);
  Option<int> second(2, "k", *store);
  std::istringstream in("k=5;");
  store->Load(in);
  EXPECT_EQ(first.Get(), 1);
  EXPECT_EQ(second.Get(), 5);
}

TEST_F(Settings, SaveWritesEveryDeclaredSettingInByteOrder) {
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

TEST(SettingsStores, ProgramWideStoresAreDistinct) {
  testsupport::CaptureStreams cap;
  EXPECT_NE(&GetOptions(), &GetCmdOptions());
  EXPECT_EQ(&GetOptions(), &GetOptions());
}

}  // namespace
