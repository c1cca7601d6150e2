// Placeholder expansion over a table of the rules, and the tips text with the one placeholder it holds.
#include "ui/editing_tips.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editing_tips_test {

struct ExpandCase {
  const char* text;
  std::vector<std::string> args;
  const char* expanded;
};

TEST(ExpandPlaceholders, FollowsEachRule) {
  const std::vector<std::string> one = {"A"};
  // Twelve entries make 10 and 11 valid indices, so the rows below can tell a two-digit index from
  // %1 followed by a digit. %12 is the first index past the end and gives nothing.
  const std::vector<std::string> twelve = {"a0", "a1", "a2", "a3", "a4",  "a5",
                                           "a6", "a7", "a8", "a9", "a10", "a11"};
  // Text is consumed from left to right: in %%%0 the first pair gives a literal % and the third
  // sign starts %0, hence %A. A sign before any other character is dropped, but one that ends the
  // text stays.
  const ExpandCase cases[] = {
      {"plain text", one, "plain text"},
      {"", one, ""},
      {"in %0 folder", one, "in A folder"},
      {"%0%0", one, "AA"},
      {"100%%", one, "100%"},
      {"%%0", one, "%0"},
      {"%%%0", one, "%A"},
      {"ends in %", one, "ends in %"},
      {"%", {}, "%"},
      {"%%%", one, "%%"},
      {"a %x b", one, "a x b"},
      {"% 0", one, " 0"},
      {"%-1", one, "-1"},
      {"%1", one, ""},
      {"%0", {}, ""},
      {"[%11]", twelve, "[a11]"},
      {"[%12]", twelve, "[]"},
      {"%011", twelve, "a11"},
      {"%1x", twelve, "a1x"},
      {"%99999999999999999999999", one, ""},
  };
  for (const ExpandCase& c : cases) EXPECT_EQ(ExpandPlaceholders(c.text, c.args), c.expanded) << c.text;
}

TEST(EditingTips, HoldOnlyTheLevelsFolderPlaceholder) {
  const std::string tips = kEditingTips;
  // Both searches would also agree at npos if the text held no sign; the check of the expanded
  // line below rules that out.
  EXPECT_EQ(tips.find("%"), tips.find("%0"));
  EXPECT_EQ(tips.find("%", tips.find("%0") + 1), std::string::npos);
  const std::string expanded = ExpandPlaceholders(tips, {"bin/data/levels/"});
  EXPECT_NE(expanded.find("\n* Save level to bin/data/levels/ folder to add it to game\n"),
            std::string::npos);
  // The two characters of %0 go and the sixteen of the folder name come in.
  EXPECT_EQ(expanded.size(), tips.size() - 2 + 16);
  EXPECT_NE(tips.back(), '\n');
}

}  // namespace editing_tips_test
