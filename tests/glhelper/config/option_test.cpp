/*
 * Checks settings bound to a key in a style store: their defaults, the range a number is held to
 * and the text they give the settings file. Each fixture test gets a fresh store, declares
 * settings on it and then writes through arguments, loaded text, a typed handle or the setting
 * itself. The outcome is read back from the setting, the saved text or the captured log lines. The
 * last test alone touches the program-wide stores.
 */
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
  // Building a manager writes a line to the output; the capture lives just long enough to swallow
  // it.
  void SetUp() override {
    testsupport::CaptureStreams cap;
    store = std::make_unique<gu::StyleManager>();
  }
  // args is taken by value so that argv can point into writable strings that live until the parser
  // returns. No null pointer closes argv, so the count is the only mark of its end.
  void Parse(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    store->ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  }
};

struct Counter {
  int count = 0;
  void On(gu::DataRef<int>&) { ++count; }
  // The receiver is handed this object's address, so a Counter must stay where it is while
  // connected.
  EventReceiverFunc<Counter, gu::DataRef<int>&, &Counter::On> r{this};
};

TEST_F(OptionSettings, CommandLineArguments) {
  CmdOption<int> port(7779, "connect_port", *store);
  CmdOption<std::string> record("", "record", *store);
  CmdOption<int> debug(0, "debug", *store);
  // The bare --connect_port has no value and connect_port=7000 has no dashes, so port keeps 7779.
  // An empty text after = is still a value, the later --debug wins, only the first = splits (x
  // gets a=b), and a slash in a name leads into a section.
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
  store->SetValueFromText("display/no_vsync", "0");
  EXPECT_EQ(vsync.Get(), 0);
  vsync.ResetToDefault();
  EXPECT_EQ(vsync.Get(), 1);
  // One call comes from the text write and one from the reset; the declaration came before
  // Connect.
  EXPECT_EQ(c.count, 2);
  EXPECT_TRUE(vsync.HasDefault());
}

TEST_F(OptionSettings, LaterDeclarationOwnsTheKey) {
  Option<int> first(1, "k", *store);
  Option<int> second(2, "k", *store);
  std::istringstream in("k=5;");
  store->Load(in);
  // The second declaration took over the slot for k, so the loaded 5 reaches it alone and the
  // first setting is left with its own default.
  EXPECT_EQ(first.Get(), 1);
  EXPECT_EQ(second.Get(), 5);
}

TEST_F(OptionSettings, SaveWritesEveryDeclaredSettingInByteOrder) {
  Option<int> b(2, "sound/b", *store);
  Option<float> a(0.5f, "sound/a", *store);
  Option<math3::Color<float>> color(math3::Color<float>(1, 0, 0), "visual/color", *store);
  Option<std::string> text("x;y", "Z_first", *store);
  // With an empty key the setting has no place in the file: no 3 turns up in the text expected
  // below.
  Option<int> unkeyed(3, "", *store);
  // No setting is declared for this text, yet Save has to write it back.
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
  // Both handles share gamma's data and bypass gamma.Set, so the range must be enforced by the
  // data itself. slider also converts from double to float.
  gu::DataRef<double> slider(gamma.data);
  gu::DataRef<float> field(gamma.data);
  struct Case {
    const char* what;
    std::function<void()> write;
    std::function<std::string()> held;
    const char* expected;
    const char* logged;  // empty: nothing
  };
  // The lambda keeps bare pointers, so the text must outlive the cases; nines is a named string
  // for that reason.
  auto text = [this](const char* key, const char* value) {
    return [this, key, value] { store->SetValueFromText(key, value); };
  };
  auto of = [](auto& option) { return [&option] { return option.data->ToString(); }; };
  const std::string nines(65536, '9');
  // The cases run in order on the same settings, so each starts from what the one before left. The
  // long row of nines is read as 2147483647, the largest int, and then brought down to 4000. The
  // text nan is logged as no number, while a NaN written through a handle is logged as out of
  // range; both end at the default 1.5. A setting without a given range still has the finite
  // limits of its type, so -inf becomes -3.40282e+38.
  const std::vector<Case> cases = {
      {"in range", text("visual/stars", "4000"), of(stars), "4000", ""},
      {"huge", text("visual/stars", "2000000000"), of(stars), "4000",
       "setting visual/stars=2000000000 is out of range 1..4000, 4000 used"},
      {"past the type", text("visual/stars", nines.c_str()), of(stars), "4000",
       "setting visual/stars=2147483647 is out of range 1..4000, 4000 used"},
      {"negative", text("visual/stars", "-7"), of(stars), "1",
       "setting visual/stars=-7 is out of range 1..4000, 1 used"},
      {"not a number", text("visual/stars", "abc"), of(stars), "1000",
       "setting visual/stars=abc is no number, 1000 used"},
      {"zero", text("visual/stars", "0"), of(stars), "1",
       "setting visual/stars=0 is out of range 1..4000, 1 used"},
      {"empty", text("visual/stars", ""), of(stars), "1000", "setting visual/stars= is no number, 1000 used"},
      {"float not a number", text("visual/gamma", "nan"), of(gamma), "1.5",
       "setting visual/gamma=nan is no number, 1.5 used"},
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
      // The log puts a prefix ending in ") " before the message. Searching from there to the
      // newline makes sure that the message is the whole rest of the line.
      EXPECT_NE(out.find(std::string(") ") + c.logged + "\n"), std::string::npos) << c.what << ": " << out;
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.what << ": " << out;
    } else {
      EXPECT_EQ(out, "") << c.what;
    }
  }
}

// Text is read as the stream reads a number: the number it begins with, blanks before it skipped. Text
// that begins with no number takes the default, logged, also where the range holds 0 (which a failed
// read leaves); the settings file keeps that text until the setting is written again.
TEST_F(OptionSettings, TextThatBeginsWithNoNumberTakesTheDefault) {
  Option<int> count(3, "count", *store, {-10, 10});
  Option<float> volume(0.75f, "volume", *store, {0, 2});
  Option<double> scale(2.5, "scale", *store);
  struct Case {
    std::string text;
    const char* count;  // what each holds after the text, an empty one its default (logged)
    const char* volume;
    const char* scale;
  };
  // The type decides how far a text is read. ".5" begins no int but is 0.5 for the others; "1e" is
  // 1 for the int, while a float wants digits after the e; "0x10" stops at the x and gives 0.
  // Where volume shows 2 for a 5 or a 7, its range has cut the number, and "1e-400" is too small
  // for a double and becomes 0.
  const Case cases[] = {
      {"abc", "", "", ""},   {"", "", "", ""},          {"  ", "", "", ""},      {"-", "", "", ""},
      {"nan", "", "", ""},   {"inf", "", "", ""},       {"x1", "", "", ""},      {".5", "", "0.5", "0.5"},
      {"1e", "1", "", ""},   {"1x", "1", "1", "1"},     {"0x10", "0", "0", "0"}, {" 5", "5", "2", "5"},
      {"5 ", "5", "2", "5"}, {"0", "0", "0", "0"},      {"-0", "0", "-0", "-0"}, {"1,5", "1", "1", "1"},
      {"+7", "7", "2", "7"}, {"1e-400", "1", "0", "0"},
  };
  const struct {
    const char* key;
    gu::DataAbstract* value;
    const char* fallback;
    // Points to the member of Case with this setting's expected text, so one loop can serve all
    // three settings.
    const char* Case::*held;
  } settings[] = {{"count", count.data.get(), "3", &Case::count},
                  {"volume", volume.data.get(), "0.75", &Case::volume},
                  {"scale", scale.data.get(), "2.5", &Case::scale}};
  for (const Case& c : cases) {
    for (const auto& [key, value, fallback, held] : settings) {
      const char* expected = c.*held;
      SCOPED_TRACE(std::string(key) + " \"" + c.text + "\"");
      // A value other than the default first: a text that is no number must not keep it.
      store->SetValueFromText(key, "1");
      testsupport::CaptureStreams cap;
      store->SetValueFromText(key, c.text);
      const std::string out = cap.Out();
      if (*expected) {
        EXPECT_EQ(value->ToString(), expected);
        EXPECT_EQ(value->FileText(), expected);
      } else {
        EXPECT_EQ(value->ToString(), fallback);
        // Here the two forms part: the program sees the default, while the file form still has the
        // raw text.
        EXPECT_EQ(value->FileText(), c.text);
        const std::string line =
            std::string("setting ") + key + "=" + c.text + " is no number, " + fallback + " used";
        EXPECT_NE(out.find(") " + line + "\n"), std::string::npos) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
      }
    }
  }
}

// The settings file saved without a change gives back the player's text, and so does every later
// start; any write of the setting replaces it, even one of the value it holds.
TEST_F(OptionSettings, TheFileKeepsTextThatHoldsNoNumberUntilTheSettingIsWritten) {
  Option<float> volume(0.8f, "sound/sound_volume", *store, {0, 2});
  gu::DataRef<double> slider(volume.data);
  const struct {
    const char* what;
    std::function<void()> write;
    const char* saved;  // what the file holds after it
  } cases[] = {
      {"no write", nullptr, "abc"},
      {"the default set", [&] { volume.Set(0.8f); }, "0.8"},
      {"a slider", [&] { slider.Set(0.5); }, "0.5"},
      {"a text", [&] { store->SetValueFromText("sound/sound_volume", "1.25"); }, "1.25"},
      {"a reset", [&] { volume.ResetToDefault(); }, "0.8"},
      {"other text that is no number", [&] { store->SetValueFromText("sound/sound_volume", "x;y"); },
       "x\\;y"},
  };
  // All cases share one store. Loading abc at the start of each pass undoes the write of the pass
  // before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      testsupport::CaptureStreams cap;
      std::istringstream in("sound{\n  sound_volume=abc;\n}\n");
      // Load still succeeds, since a value that holds no number is not a parsing error.
      ASSERT_TRUE(store->Load(in));
      EXPECT_EQ(volume.Get(), 0.8f);
      // The nullptr in the first case makes an empty function, which would throw if called.
      if (c.write) c.write();
    }
    std::ostringstream out;
    store->Save(out);
    EXPECT_EQ(out.str(), std::string("sound{\n  sound_volume=") + c.saved + ";\n}\n");
    // The next start reads the file and saves it unchanged.
    std::istringstream back(out.str());
    {
      testsupport::CaptureStreams cap;
      ASSERT_TRUE(store->Load(back));
    }
    std::ostringstream again;
    store->Save(again);
    EXPECT_EQ(again.str(), out.str());
  }
}

TEST(SettingsStores, ProgramWideStoresAreDistinct) {
  // A store that is first built by these calls would write its construction line.
  testsupport::CaptureStreams cap;
  EXPECT_NE(&GetOptions(), &GetCmdOptions());
  EXPECT_EQ(&GetOptions(), &GetOptions());
}

}  // namespace
