/*
 * Checks how fonts are loaded from face files and from font lists, which are text files starting
 * with "FtLi" that name faces or further lists. ParseFontList is tested on raw bytes; the fixture
 * then loads real files through GLMTextureTTFont and compares faces, error texts and log lines.
 * File contents are shared between fonts and counted by path, which FontFileUseCount makes
 * visible. The tests need the DejaVu fonts installed in the system folder named below.
 */
#include "glhelper/gl/fontfiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "glhelper/config/vfs.h"
#include "glhelper/gl/texturefont.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"

namespace fontfiles_test {

const std::string kFontDir = "/usr/share/fonts/truetype/dejavu";
const std::string kSans = kFontDir + "/DejaVuSans.ttf";
const std::string kMono = kFontDir + "/DejaVuSansMono.ttf";

struct ParseCase {
  std::string data;
  bool is_list;
  std::vector<std::string> names;
};

TEST(ParseFontList, HeaderLinesAndNames) {
  // A list needs "FtLi" and at least one byte more; the rest of the first line is ignored. Names
  // are split at line feeds only: empty lines vanish, while blanks, carriage returns and zero
  // bytes stay in the name. The last case passes its length, 9, because a plain literal would end
  // at the zero byte.
  const std::vector<ParseCase> cases = {
      {"FtLi", false, {}},
      {"FtL", false, {}},
      {"Ftli\na", false, {}},
      {"", false, {}},
      {"FtLi\n", true, {}},
      {"FtLiX", true, {}},
      {"FtLi header only", true, {}},
      {"FtLi comment\na\n\nb", true, {"a", "b"}},
      {"FtLi\na\r\n", true, {"a\r"}},
      {"FtLi\n\n\n", true, {}},
      {"FtLi\n a \n", true, {" a "}},
      {std::string("FtLi\nx\0y\n", 9), true, {std::string("x\0y", 3)}},
  };
  for (const ParseCase& c : cases) {
    // Starts empty for each case, so the comparison also shows that data which is no list adds no
    // names.
    std::vector<std::string> names;
    const bool is_list =
        ParseFontList(reinterpret_cast<const unsigned char*>(c.data.data()), c.data.size(), names);
    EXPECT_EQ(is_list, c.is_list) << c.data;
    EXPECT_EQ(names, c.names) << c.data;
  }
}

TEST(FreeTypeLibrary, MadeOnceAndKept) {
  FT_Library library = GetFreeTypeLibrary();
  EXPECT_NE(library, nullptr);
  EXPECT_EQ(GetFreeTypeLibrary(), library);
}

// Lists are written into a temporary folder reached as "$$fonttest"; the system's faces as "$$dejavu".
class FontFiles : public ::testing::Test {
 protected:
  // The mappings belong to the shared VFS and still point at an earlier test's folder until they
  // are set again.
  void SetUp() override {
    GetVFS()->SetFolder("fonttest", dir.Path());
    GetVFS()->SetFolder("dejavu", kFontDir);
  }

  // Loads into a fresh font; returns the error text, empty when none.
  std::string Load(const std::string& name, int size = 12) {
    font = std::make_unique<GLMTextureTTFont>(name, size);
    try {
      font->LoadFaces(name);
    } catch (const FontError& e) {
      return e.what();
    }
    return "";
  }

  testsupport::TempDir dir;
  std::unique_ptr<GLMTextureTTFont> font;
};

struct LoadCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // name in the folder, contents
  std::vector<std::string> faces;                          // translated paths of the faces
  // "self" means the message about a list naming itself; its full text holds the path of l.ftli,
  // which is known only once the case folder exists.
  std::string error;
};

TEST_F(FontFiles, ListsLoadTheirFacesInOrderOrFail) {
  const std::string sans = "$$dejavu/DejaVuSans.ttf";
  const std::string mono = "$$dejavu/DejaVuSansMono.ttf";
  // Faces follow the order of the lines, with an inner list expanded where it is named: mono, then
  // the inner sans and mono, then sans. A list with a header alone loads nothing and is no error.
  // Four bytes do not make a list, so that file goes to FreeType as a font and is rejected there.
  const std::vector<LoadCase> cases = {
      {"last line without line feed", {{"l.ftli", "FtLi\n" + sans + "\n" + mono}}, {kSans, kMono}, ""},
      {"empty lines skipped", {{"l.ftli", "FtLi x\n\n" + sans + "\n\n"}}, {kSans}, ""},
      {"header only", {{"l.ftli", "FtLi fonts\n"}}, {}, ""},
      {"inner list in place",
       {{"l.ftli", "FtLi\n" + mono + "\n$$fonttest/inner.ftli\n" + sans},
        {"inner.ftli", "FtLi\n" + sans + "\n" + mono + "\n"}},
       {kMono, kSans, kMono, kSans},
       ""},
      {"four bytes are no list", {{"l.ftli", "FtLi"}}, {}, "FreeType2 error code: 85"},
      {"not a font", {{"l.ftli", std::string(200, 'x')}}, {}, "FT_Err_Unknown_File_Format"},
      {"empty file", {{"l.ftli", ""}}, {}, "Cannot open file"},
      {"missing face", {{"l.ftli", "FtLi\n$$fonttest/none.ttf\n"}}, {}, "Cannot open file"},
      {"folder as face", {{"l.ftli", "FtLi\n$$fonttest\n"}}, {}, "Cannot open file"},
      {"device as face", {{"l.ftli", "FtLi\n/dev/zero\n"}}, {}, "Cannot open file"},
      {"error after a face keeps it",
       {{"l.ftli", "FtLi\n" + sans + "\n$$fonttest/none.ttf\n"}},
       {kSans},
       "Cannot open file"},
      {"list naming itself", {{"l.ftli", "FtLi\n" + sans + "\n$$fonttest/l.ftli\n"}}, {kSans}, "self"},
      {"lists naming each other",
       {{"l.ftli", "FtLi\n$$fonttest/b.ftli\n"}, {"b.ftli", "FtLi\n$$fonttest/l.ftli\n"}},
       {},
       "self"},
  };
  for (const LoadCase& c : cases) {
    // Lists stay cached by path for the whole run, so using one folder for the whole table could
    // bring back the contents of an earlier l.ftli.
    testsupport::TempDir case_dir;
    GetVFS()->SetFolder("fonttest", case_dir.Path());
    for (const auto& f : c.files) case_dir.Write(f.first, f.second);
    std::string error;
    {
      testsupport::CaptureStreams cap;
      error = Load("$$fonttest/l.ftli");
    }
    if (c.error == "self") {
      // When two lists name each other, the message gives the outer l.ftli, the one reached a
      // second time, and not b.ftli.
      EXPECT_EQ(error, "Font list names itself: " + case_dir.File("l.ftli")) << c.what;
    } else {
      EXPECT_EQ(error, c.error) << c.what;
    }
    // Checked after failures too: an error ends the loading but keeps the faces already made.
    EXPECT_EQ(font->face_files, c.faces) << c.what;
    EXPECT_EQ(font->faces.size(), c.faces.size()) << c.what;
  }
}

TEST_F(FontFiles, EachLoadIsLoggedWithItsTranslatedPath) {
  dir.Write("l.ftli", "FtLi\n$$fonttest/inner.ftli\n$$dejavu/DejaVuSans.ttf\n");
  dir.Write("inner.ftli", "FtLi\n$$dejavu/DejaVuSansMono.ttf\n");
  testsupport::CaptureStreams cap;
  EXPECT_EQ(Load("$$fonttest/l.ftli"), "");
  // Loading goes depth first: the inner list and its face are logged before the second line of the
  // outer list is taken up.
  EXPECT_EQ(cap.Out(), "Loading font " + dir.File("l.ftli") + "\nLoading font " + dir.File("inner.ftli") +
                           "\nLoading font " + kMono + "\nLoading font " + kSans + "\n");
  EXPECT_EQ(cap.Err(), "");
}

TEST_F(FontFiles, EmptyNameLoadsNothingAndEmptyPathFailsWithoutTheDisk) {
  // Mapping the folder to an empty path makes "$$nowhere" translate to an empty string although
  // the name itself is not empty.
  GetVFS()->SetFolder("nowhere", "");
  testsupport::CaptureStreams cap;
  EXPECT_EQ(Load(""), "");
  EXPECT_TRUE(font->faces.empty());
  EXPECT_EQ(Load("$$nowhere"), "Cannot open file");
  // One line for two loads: the empty name returns before logging, while the empty path is logged
  // and then fails.
  EXPECT_EQ(cap.Out(), "Loading font \n");
}

TEST_F(FontFiles, HugeFilesAreRefusedUnread) {
  const std::string huge = dir.Write("huge.ttf", "");
  // 600L << 20 is 629145600 bytes, above the limit of 536870912 that the log text in the next test
  // names.
  ASSERT_EQ(truncate(huge.c_str(), 600L << 20), 0);  // sparse: takes no disk
  testsupport::CaptureStreams cap;
  EXPECT_EQ(Load("$$fonttest/huge.ttf"), "Cannot open file");
  EXPECT_EQ(FontFileUseCount(huge), 0);
}

// A file that cannot be read as a font is named with the reason on the log, after its loading line.
TEST_F(FontFiles, AFileThatCannotBeReadIsLoggedWithItsReason) {
  dir.Write("empty.ttf", "");
  const std::string huge = dir.Write("huge.ttf", "");
  ASSERT_EQ(truncate(huge.c_str(), 600L << 20), 0);  // sparse: takes no disk
  // /dev/zero has no end, so the file type has to be checked before reading. The link shows that
  // the target is judged, not the link.
  ASSERT_EQ(symlink("/dev/zero", dir.File("zero").c_str()), 0);
  struct Case {
    std::string name, path, reason;
  };
  const std::vector<Case> cases = {
      {"$$fonttest/none.ttf", dir.File("none.ttf"), "No such file or directory"},
      {"$$fonttest", dir.Path(), "Is a directory"},
      {"$$fonttest/zero", dir.File("zero"), "not a regular file"},
      {"$$fonttest/empty.ttf", dir.File("empty.ttf"), "empty"},
      {"$$fonttest/huge.ttf", huge, "larger than 536870912 bytes"},
  };
  for (const Case& c : cases) {
    testsupport::CaptureStreams cap;
    EXPECT_EQ(Load(c.name), "Cannot open file") << c.name;
    // The whole output is compared, so the reason must follow the loading line and nothing else
    // may be printed.
    EXPECT_EQ(cap.Out(),
              "Loading font " + c.path + "\nCannot open font file " + c.path + ": " + c.reason + "\n");
    EXPECT_EQ(cap.Err(), "");
  }
}

TEST_F(FontFiles, CarriageReturnStaysPartOfTheName) {
  ASSERT_EQ(symlink(kSans.c_str(), dir.File("face\r").c_str()), 0);
  // The carriage return after "FtLi" belongs to the ignored rest of the header line, but the one
  // after the name is kept and matches the link "face\r".
  dir.Write("crlf.ftli", "FtLi\r\n$$fonttest/face\r\n");
  dir.Write("lf.ftli", "FtLi\n$$fonttest/face\n");
  testsupport::CaptureStreams cap;
  EXPECT_EQ(Load("$$fonttest/crlf.ftli"), "");
  EXPECT_EQ(font->face_files, std::vector<std::string>{dir.File("face\r")});
  // Without the carriage return the name is "face", which does not exist in the folder.
  EXPECT_EQ(Load("$$fonttest/lf.ftli"), "Cannot open file");
}

TEST_F(FontFiles, FontsShareFileDataAndTheLastOneFreesIt) {
  dir.Write("l.ftli", "FtLi\n$$dejavu/DejaVuSans.ttf\n");
  testsupport::CaptureStreams cap;
  auto small = std::make_unique<GLMTextureTTFont>("$$fonttest/l.ftli", 10);
  auto large = std::make_unique<GLMTextureTTFont>("$$fonttest/l.ftli", 30);
  small->LoadFaces(small->name);
  large->LoadFaces(large->name);
  ASSERT_EQ(small->faces.size(), 1u);
  ASSERT_EQ(large->faces.size(), 1u);
  // stream->base is where the file's bytes lie in memory, so equal addresses mean one shared copy.
  // The faces must differ, because FreeType keeps the active size in the face and the two fonts
  // use 10 and 30.
  EXPECT_EQ(small->faces[0]->stream->base, large->faces[0]->stream->base);
  EXPECT_NE(small->faces[0], large->faces[0]);
  EXPECT_EQ(small->faces[0]->size->metrics.y_ppem, 10);
  EXPECT_EQ(large->faces[0]->size->metrics.y_ppem, 30);
  EXPECT_EQ(FontFileUseCount(kSans), 2);
  small.reset();
  EXPECT_EQ(FontFileUseCount(kSans), 1);
  large.reset();
  EXPECT_EQ(FontFileUseCount(kSans), 0);
  // The list itself stays cached for the rest of the run.
  EXPECT_EQ(FontFileUseCount(dir.File("l.ftli")), 2);
}

TEST_F(FontFiles, FailedFaceFilesLeaveTheCache) {
  std::ifstream in(kSans, std::ios::binary);
  // The first 256 bytes of a real font start like a valid file but lack the tables they refer to.
  std::string head(256, '\0');
  in.read(&head[0], head.size());
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"text.ttf", std::string(200, 'x')},
      {"cut.ttf", head},
  };
  testsupport::CaptureStreams cap;
  for (const auto& c : cases) {
    dir.Write(c.first, c.second);
    const std::string error = Load("$$fonttest/" + c.first);
    EXPECT_FALSE(error.empty());
    // How far FreeType gets with broken data decides the error, so either the named text or a
    // message with a code is accepted.
    EXPECT_TRUE(error == "FT_Err_Unknown_File_Format" || error.rfind("FreeType2 error code: ", 0) == 0)
        << error;
    EXPECT_EQ(FontFileUseCount(dir.File(c.first)), 0) << c.first;
  }
  // A second load of the same bad file must fail the same way, not find something left by the
  // first.
  EXPECT_EQ(Load("$$fonttest/text.ttf"), "FT_Err_Unknown_File_Format");
}

TEST_F(FontFiles, FaceSizeIsTheNominalSize) {
  testsupport::CaptureStreams cap;
  EXPECT_EQ(Load("$$dejavu/DejaVuSans.ttf", 17), "");
  ASSERT_EQ(font->faces.size(), 1u);
  EXPECT_EQ(font->faces[0]->size->metrics.y_ppem, 17);
}

}  // namespace fontfiles_test
