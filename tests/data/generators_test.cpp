// The data generators are deterministic: a run writes again the very bytes the data folder holds from
// an earlier run (committed textures, sounds written by the build). The player's page is made from the
// README.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.h"

namespace generators_test {

const std::string kSource = VELTRANE_SOURCE_DIR;

static std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct GeneratorCase {
  const char* name;
  const char* script;
  const char* extension;
  size_t files;
};

class Generators : public ::testing::TestWithParam<GeneratorCase> {};

TEST_P(Generators, WriteAgainTheBytesOfTheDataFolder) {
  const GeneratorCase& c = GetParam();
  testsupport::TempDir dir;
  const std::string command =
      std::string(VELTRANE_PYTHON) + " " + kSource + "/tools/" + c.script + " " + dir.Path();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    EXPECT_EQ(entry.path().extension(), c.extension);
    const std::string bytes = ReadAll(entry.path().string());
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == ReadAll(kSource + "/data/" + name)) << "not what data/ holds";
    ++files;
  }
  EXPECT_EQ(files, c.files);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Generators,
                         ::testing::Values(GeneratorCase{"Textures", "make_textures.py", ".png", 25},
                                           GeneratorCase{"Sounds", "make_sounds.py", ".wav", 3}),
                         [](const ::testing::TestParamInfo<GeneratorCase>& p) { return p.param.name; });

// The player's page keeps the README's title, opening and player's parts, in HTML, and leaves the rest.
TEST(ReadmeHtml, HoldsThePlayersPartsOfTheReadme) {
  testsupport::TempDir dir;
  {
    std::ofstream readme(dir.File("README.md"));
    readme << "# game\n\nFlies <fast> &\nfar.\n\n## Playing\n\nKeys:\n\n- `W` thrusts,\n  Space shoots.\n"
              "- M pauses.\n\n    tools/run.sh\n\n## Building\n\nNot for players.\n\n## Libraries used\n\n"
              "- Lua 5.1.\n";
  }
  const std::string command = std::string(VELTRANE_PYTHON) + " " + kSource + "/tools/make_readme_html.py " +
                              dir.File("README.md") + " " + dir.File("readme.html");
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(
      ReadAll(dir.File("readme.html")),
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>game</title>\n</head>\n"
      "<body>\n<h1>game</h1>\n<p>Flies &lt;fast&gt; &amp; far.</p>\n<h2>Playing</h2>\n<p>Keys:</p>\n<ul>\n"
      "<li><code>W</code> thrusts, Space shoots.</li>\n<li>M pauses.</li>\n</ul>\n<pre>tools/run.sh</pre>\n"
      "<h2>Libraries used</h2>\n<ul>\n<li>Lua 5.1.</li>\n</ul>\n</body>\n</html>\n");
}

// The build writes the page beside the programs from the README as it is now.
TEST(ReadmeHtml, TheBuildsPageIsInStepWithTheReadme) {
  testsupport::TempDir dir;
  const std::string command = std::string(VELTRANE_PYTHON) + " " + kSource + "/tools/make_readme_html.py " +
                              kSource + "/README.md " + dir.File("readme.html");
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string page = ReadAll(dir.File("readme.html"));
  EXPECT_NE(page.find("<h2>Libraries used</h2>"), std::string::npos);
  EXPECT_NE(page.find("<h2>Playing</h2>"), std::string::npos);
  EXPECT_EQ(ReadAll(std::string(VELTRANE_BINARY_DIR) + "/readme.html"), page);
}

}  // namespace generators_test
