/*
 * Exercises the style tree, whose sections hold named slots and child sections and are reached by
 * path or by a bare name. EnterSection opens a level that makes the sections of that name active,
 * a lookup by bare name tries the innermost active section first, and LeaveSection drops the level
 * again, so the two calls have to be paired. A slot holds either a value or an event sender, both
 * shared by reference count. The later tests save trees, very deep ones too, and replace a file on
 * disk.
 */
#include "glhelper/config/stylemanager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"

namespace {

using gu::StyleManager;
using DataPtr = StrongPtr<gu::DataAbstract, true>;

// A manager with its construction line already swallowed.
struct Style : ::testing::Test {
  std::unique_ptr<StyleManager> m;
  void SetUp() override {
    testsupport::CaptureStreams cap;
    m = std::make_unique<StyleManager>();
  }
  void Load(const std::string& text) {
    std::istringstream in(text);
    m->Load(in);
  }
  std::string Save() {
    std::ostringstream out;
    m->Save(out);
    return out.str();
  }
};

TEST(StyleManagerLine, ConstructionWritesItsLine) {
  testsupport::CaptureStreams cap;
  StyleManager m;
  EXPECT_EQ(cap.Out(), "StyleManager::StyleManager\n");
}

TEST_F(Style, CascadeInnermostSectionWins) {
  Load("a{x=1;} b{a{x=2;}}");
  m->EnterSection("a");
  EXPECT_EQ(m->GetInt("x", -1), 1);
  m->EnterSection("b");
  m->EnterSection("a");
  // The four are the base section, a, b and b/a. The outer a is found again by the second
  // EnterSection("a") but is not listed twice.
  EXPECT_EQ(m->active_sections.size(), 4u);
  EXPECT_EQ(m->GetInt("x", -1), 2);
  m->LeaveSection();
  m->LeaveSection();
  // Two leaves drop b/a and then b, so the outer a answers again.
  EXPECT_EQ(m->GetInt("x", -1), 1);
  m->LeaveSection();
  EXPECT_EQ(m->GetInt("x", -1), -1);
}

TEST_F(Style, EnterActivatesNestedSameNamesInOneCall) {
  Load("a{v=1;a{v=2;a{v=3;}}}");
  m->EnterSection("a");
  // One call takes in a, a/a and a/a/a, as each section it activates is searched for the name too.
  // With the base section that makes 4.
  EXPECT_EQ(m->active_sections.size(), 4u);
  EXPECT_EQ(m->GetInt("v", 0), 3);
  m->LeaveSection();
  // An empty name still opens a level, giving the stack of sizes 2 entries, and so needs a
  // LeaveSection of its own.
  m->EnterSection("");
  EXPECT_EQ(m->styles_to_check_sizes.size(), 2u);
  m->LeaveSection();
  EXPECT_EQ(m->styles_to_check_sizes.size(), 1u);
}

TEST_F(Style, InnerEventSlotHidesOuterValue) {
  Load("x=1; inner{}");
  m->InsertEvent("inner/x");
  m->EnterSection("inner");
  // The search ends at the first slot with the name, even one that holds an event. The outer x=1
  // is therefore not reached, and the text lookup gives an empty string.
  EXPECT_TRUE(m->GetData("x") == nullptr);
  EXPECT_EQ(m->GetString("x"), "");
}

TEST_F(Style, NumberLookups) {
  Load("empty=; abc=abc; mixed=12abc; two=1 0.5; vec=3 4 ;");
  m->CurrentSection();
  EXPECT_EQ(m->GetInt("missing", 5), 5);
  EXPECT_EQ(m->GetInt("empty", 5), 5);
  // The default stands in for a missing name or an empty text only. Text without a number gives 0,
  // and 12abc is read up to its first letter.
  EXPECT_EQ(m->GetInt("abc", 5), 0);
  EXPECT_EQ(m->GetInt("mixed", 5), 12);
  math3::Color<float> c = m->GetColor("two", math3::Color<float>(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(c.r, 1.f);
  EXPECT_EQ(c.g, 0.5f);
  // The text has just two numbers, so the third component comes from the default.
  EXPECT_EQ(c.b, 0.3f);
  math3::Vec2<double> v = m->GetVec2("vec", math3::Vec2<double>(9, 9));
  EXPECT_EQ(v.x, 3);
  EXPECT_EQ(v.y, 4);
}

TEST_F(Style, PathsCreateAndFind) {
  DataPtr value(new gu::DataUncached<int>(3));
  m->InsertValue("a/b/c", value);
  EXPECT_EQ(m->GetValueAtPath("/a/b/c").get(), value.get());
  EXPECT_EQ(m->GetValueAtPath("a/b/c").get(), value.get());
  EXPECT_TRUE(m->GetValueAtPath("a/x") == nullptr);
  EXPECT_TRUE(m->GetValueAtPath("q/x") == nullptr);
  // The failed lookups above must not have created the section q or the slot a/x.
  EXPECT_EQ(m->CurrentSection()->children.count("q"), 0u);
  EXPECT_EQ(m->CurrentSection()->children["a"]->slots.count("x"), 0u);
}

// The empty name would not read back ("{" where a name belongs): its section is left out of the file.
TEST_F(Style, DoubleSlashPassesThroughEmptyName) {
  m->SetValueFromText("a//b", "1");
  EXPECT_EQ(m->GetValueAtPath("a//b")->ToString(), "1");
  EXPECT_EQ(Save(), "a{\n}\n");
}

TEST_F(Style, LevelWriteSectionIsDroppedOnLeave) {
  m->CurrentSection();
  m->EnterSection("s");
  DataPtr value(new gu::DataUncached<int>(1));
  // The tree has no section s, so the value goes to a section that belongs to the open level. Save
  // then writes x with no s around it.
  m->InsertValue("x", value);
  EXPECT_EQ(m->GetData("x").get(), value.get());
  EXPECT_EQ(Save(), "x=1;\n");
  m->LeaveSection();
  EXPECT_TRUE(m->GetData("x") == nullptr);
  // The one reference left is the test's own: the manager let go of the value along with the
  // level.
  EXPECT_EQ(value->RefCount(), 1);
}

TEST_F(Style, EventSlots) {
  auto e1 = m->InsertEvent("w/on_click");
  auto e2 = m->InsertEvent("w/on_click");
  EXPECT_EQ(e1.get(), e2.get());
  m->InsertValue("w/v", DataPtr(new gu::DataUncached<int>(1)));
  // The rule runs one way. An event over a value throws, while InsertValue below may put a value
  // over an event.
  try {
    m->InsertEvent("w/v");
    FAIL();
  } catch (const gu::ValueError& e) {
    EXPECT_STREQ(e.what(), "InsertEvent overrides value");
  }
  m->InsertValue("w/on_click", DataPtr(new gu::DataUncached<int>(2)));
  EXPECT_EQ(m->GetValueAtPath("w/on_click")->ToString(), "2");
  EXPECT_EQ(e1->RefCount(), 2);  // the slot let go of it; e1 and e2 remain
}

// A widget that fires the event found at its style path.
struct Button {
  StrongPtr<gu::GUIEventSender, true> on_click;
};

// While the event is being sent, this handler destroys the button and puts a value into the
// event's slot, which removes both owners of the sender.
struct Destroyer {
  std::unique_ptr<Button>* button;
  StyleManager* style;
  int calls = 0;
  void OnClick(gu::GUIEvent&) {
    ++calls;
    // Both receivers run this; the second reset finds the pointer already empty and does nothing.
    button->reset();
    style->InsertValue("b/on_click", DataPtr(new gu::DataUncached<int>(0)));
  }
  EventReceiverFunc<Destroyer, gu::GUIEvent&, &Destroyer::OnClick> r{this};
};

TEST_F(Style, HandlerDestroyingTheFiringWidgetIsSafe) {
  auto button = std::make_unique<Button>();
  button->on_click = m->InsertEvent("b/on_click");
  Destroyer d{&button, m.get()};
  Destroyer later{&button, m.get()};
  // The slot and the button refer to one sender, so both receivers end up on the same list.
  m->InsertEvent("b/on_click")->Connect(d.r);
  button->on_click->Connect(later.r);
  StrongPtr<gu::GUIEventSender, true> sender = button->on_click;
  // With this extra reference gone, only the slot and the button hold the sender.
  sender = nullptr;
  button->on_click->Fire();  // the last reference goes during the send
  EXPECT_EQ(d.calls, 1);
  EXPECT_EQ(later.calls, 1);
  EXPECT_EQ(button, nullptr);
}

TEST_F(Style, ReplaceValueOnlyWhereTheNameIs) {
  m->CurrentSection();
  EXPECT_FALSE(m->ReplaceValue("nothing", DataPtr(new gu::DataUncached<int>(1))));
  // A replace that fails must leave no empty slot behind.
  EXPECT_TRUE(m->CurrentSection()->slots.empty());
  m->SetValueFromText("x", "old");
  EXPECT_TRUE(m->ReplaceValue("x", DataPtr(new gu::DataUncached<int>(5))));
  EXPECT_EQ(m->GetString("x"), "5");
}

TEST_F(Style, CollectValuesOwnBeforeChildren) {
  Load("sound{b=2;a=1;sub{c=3;}z=4;} other{d=5;}");
  std::vector<DataPtr> out;
  m->CollectValues("/sound/", out);
  std::vector<std::string> texts;
  for (auto& v : out) texts.push_back(v->ToString());
  // The section's own values come first in name order (a, b, z), then c of the child section; d
  // lies outside the path.
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "4", "3"}));
  out.clear();
  // What follows the last slash is ignored, so this names the section sound as well.
  m->CollectValues("/sound/ignored", out);
  EXPECT_EQ(out.size(), 4u);
  out.clear();
  m->CollectValues("/nothing/", out);
  EXPECT_TRUE(out.empty());
}

TEST_F(Style, InsertRefSharesOneValue) {
  gu::DataRef<int> ref;
  m->InsertRef("p/v", ref);
  EXPECT_EQ(ref.Get(), 0);
  m->SetValueFromText("p/v", "12");
  EXPECT_EQ(ref.Get(), 12);
}

TEST_F(Style, StrayLeaveAtBaseLevelKeepsTheTree) {
  Load("x=1;");
  // Only the base level is open here, and leaving it must not take the loaded values along.
  m->LeaveSection();
  EXPECT_EQ(m->GetString("x"), "1");
}

// Paths of the command line make sections as deep as they like. Save leaves out what lies deeper than
// the parser builds (its indentation alone would run to gigabytes), with no overflow of the stack, and
// writes everything else: one such setting never costs the others.
TEST_F(Style, SaveLeavesOutSectionsDeeperThanTheParserBuilds) {
  std::string path;
  for (int i = 0; i < 40000; ++i) path += "a/";
  std::string arg = "--" + path + "x=1";
  std::string kept = "--b/y=2";
  char* argv[] = {const_cast<char*>("program"), arg.data(), kept.data()};
  m->ParseCommandLine(3, argv);
  testsupport::CaptureStreams cap;
  std::ostringstream out;
  // Leaving out the deep part does not count as a failure; a single line on the error stream tells
  // of it.
  EXPECT_TRUE(m->Save(out));
  EXPECT_EQ(cap.Err(), "Section not saved: \"a\" lies 1000 levels deep or more\n");
  EXPECT_EQ(out.str().find("x="), std::string::npos);
  StyleManager again;
  std::istringstream in(out.str());
  EXPECT_TRUE(again.Load(in));
  EXPECT_EQ(again.GetValueAtPath("b/y")->ToString(), "2");
}

TEST_F(Style, DeepestTreeTheParserBuildsSavesAndReadsBack) {
  std::string path;
  // Makes kMaxDepth - 2 sections, and x below adds one more. Together with the base section that
  // fills kMaxDepth levels: for a limit of 1000, 998 times s and then x.
  for (size_t i = 1; i + 1 < StyleManager::kMaxDepth; ++i) path += "s/";
  Load(path + "x{v=1;}");
  const std::string saved = Save();
  // Save indents by two blanks for each section around the value.
  EXPECT_NE(saved.find(std::string(2 * (StyleManager::kMaxDepth - 1), ' ') + "v=1;\n"), std::string::npos);
  testsupport::CaptureStreams cap;
  StyleManager again;
  std::istringstream in(saved);
  again.Load(in);
  std::ostringstream out;
  EXPECT_TRUE(again.Save(out));
  EXPECT_EQ(out.str(), saved);
  EXPECT_EQ(cap.Err(), "");
}

TEST_F(Style, SaveToFileReplacesTheFileOrKeepsIt) {
  testsupport::TempDir dir;
  const std::string path = dir.Write("settings.txt", "old=1;\n");
  Load("display{no_vsync=1;}");
  ASSERT_TRUE(m->SaveToFile(path));
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "display{\n  no_vsync=1;\n}\n");

  testsupport::CaptureStreams cap;
  // The parent of this path is a regular file, so creating the file fails whatever rights the user
  // has.
  const std::string unwritable = path + "/settings.txt";
  EXPECT_FALSE(m->SaveToFile(unwritable));
  EXPECT_EQ(cap.Err(), "Cannot save \"" + unwritable + "\": creating the new file failed: Not a directory\n");
}

TEST(StyleManagerDeath, LeaveWithoutAnyLevelStops) {
  // A new manager has no level at all, not even the base one that the stray leave above could
  // drop, so the check ends the process. The text is a regular expression, hence the escaped
  // parentheses.
  EXPECT_DEATH(
      {
        StyleManager m;
        m.LeaveSection();
      },
      "!styles_to_check_sizes.empty\\(\\)");
}

}  // namespace
