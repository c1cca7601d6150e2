#include "glhelper/gl/pngwriter.h"

#include <gmock/gmock.h>
#include <png.h>

#include <fstream>
#include <string>
#include <vector>

#include "glhelper/gl/pngloader.h"
#include "tests/support/capture.h"
#include "tests/support/fs_faults.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PngWriter : public testing::Test {
 protected:
  // Writes rows of width RGB pixels with the streams captured.
  bool Write(const std::string& path, int width, std::vector<Bytes> rows) {
    std::vector<unsigned char*> pointers;
    for (Bytes& row : rows) pointers.push_back(row.data());
    testsupport::CaptureStreams cap;
    const bool written = WriteRgbPng(path, width, static_cast<int>(rows.size()), pointers.data());
    out = cap.Out();
    err = cap.Err();
    return written;
  }

  testsupport::TempDir dir;
  std::string out;
  std::string err;
};

TEST_F(PngWriter, WritesEightBitRgbRowsInTheOrderGiven) {
  std::string path = dir.File("image.png");
  EXPECT_TRUE(Write(path, 3, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}}));
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  std::string file = ReadFile(path);
  ASSERT_GT(file.size(), 29u);
  // IHDR: bit depth, colour type, compression, filter, interlace.
  EXPECT_EQ(Bytes(file.begin() + 24, file.begin() + 29), (Bytes{8, PNG_COLOR_TYPE_RGB, 0, 0, 0}));

  PngImage image;
  ASSERT_TRUE(ReadPngFile(path, &image));
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.colour_type, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(Bytes(image.pixels.get(), image.pixels.get() + 18),
            (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
}

TEST_F(PngWriter, FileThatCannotBeOpenedIsReportedAndNothingIsWritten) {
  std::string path = dir.File("no_such_folder/image.png");
  EXPECT_FALSE(Write(path, 1, {{1, 2, 3}}));
  EXPECT_EQ(err, "Cannot save \"" + path +
                     "\": creating the new file failed: No such file or directory\n"
                     "SaveScreenshot: cannot open file" +
                     path + "for writing.\n");
  EXPECT_FALSE(std::ifstream(path).good());
}

// libpng refuses an empty image at the header; no part of a file is left.
TEST_F(PngWriter, RefusedHeaderIsReportedAndLeavesNoFile) {
  std::string path = dir.File("empty.png");
  EXPECT_FALSE(Write(path, 0, {}));
  EXPECT_THAT(err, testing::StartsWith("libpng warning: Image width is zero in IHDR\n"));
  EXPECT_THAT(err, testing::EndsWith("\nSaveScreenshot: png_set_IHDR or png_write_info longjumped\n"));
  EXPECT_FALSE(std::ifstream(path).good());
}

// A small image fails only at the final flush of a full disk: reported, and the older file of the
// name stays as it was.
TEST_F(PngWriter, FailureAtTheFinalFlushIsReportedAndKeepsTheOldFile) {
  const std::string path = dir.Write("shot.png", "old picture");
  // 20 x 20 pixels that do not compress: a file of about 1,300 bytes, less than the stream buffers.
  std::vector<Bytes> rows(20, Bytes(60));
  unsigned seed = 1;
  for (Bytes& row : rows) {
    for (uint8_t& b : row) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  }
  {
    testsupport::FileSizeLimit full(1000);
    EXPECT_FALSE(Write(path, 20, rows));
  }
  EXPECT_EQ(err, "Cannot save \"" + path + "\": writing failed: File too large\n");
  EXPECT_EQ(ReadFile(path), "old picture");
}

}  // namespace
