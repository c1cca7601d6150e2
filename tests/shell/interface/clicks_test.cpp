// The synthetic input of the interface tests: labels found on shown pages only, and clicks landing on
// the widget under the label.
#include "tests/ui/clicks.h"

#include <gtest/gtest.h>

#include "glhelper/gu/gu_node.h"
#include "shell/gutest.h"
#include "tests/shell/interface/interface_fixture.h"

namespace clicks_test {

using uitest::InterfaceTest;

// The shared fixture under this file's name.
using ClicksTest = InterfaceTest;

TEST_F(ClicksTest, ClicksOnThePageButtonsSelectTheirNotebookPages) {
  WriteStyle("font_size=14;\n");
  Build();
  gu::UIManager& manager = gui->mUIManager;
  EXPECT_EQ(uitest::FindShownLabel(manager, "Libraries used: see readme.html"), nullptr);
  ASSERT_TRUE(uitest::ClickLabel(manager, "About"));
  EXPECT_EQ(gui->mSelectedPage.Get(), 8);
  EXPECT_NE(uitest::FindShownLabel(manager, "Libraries used: see readme.html"), nullptr);
  ASSERT_TRUE(uitest::ClickLabel(manager, "Editing Tips"));
  EXPECT_EQ(gui->mSelectedPage.Get(), 6);
  EXPECT_FALSE(uitest::ClickLabel(manager, "no such label"));
}

}  // namespace clicks_test
