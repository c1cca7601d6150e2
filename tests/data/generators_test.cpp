// The data generators are deterministic: a run writes again the very bytes the data folder holds from
// an earlier run (committed textures, sounds written by the build).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.h"

namespace generators_test {

const std::string kSource = VELTRANE_SOURCE_DIR;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct GeneratorCase {
  const char* name;
  const char* script;
  const char* extension;
  size_t files;
};

class DataGenerators : public ::testing::TestWithParam<GeneratorCase> {};

TEST_P(DataGenerators, WriteAgainTheBytesOfTheDataFolder) {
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

INSTANTIATE_TEST_SUITE_P(Scripts, DataGenerators,
                         ::testing::Values(GeneratorCase{"Textures", "make_textures.py", ".png", 16},
                                           GeneratorCase{"Sounds", "make_sounds.py", ".wav", 3}),
                         [](const ::testing::TestParamInfo<GeneratorCase>& p) { return p.param.name; });

}  // namespace generators_test
