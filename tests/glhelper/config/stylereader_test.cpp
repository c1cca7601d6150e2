/*
 * Checks how settings text is read: the tree it makes, seen by saving it again, and the error
 * lines with their positions. Most tests go through LoadAndSave, which loads a text, saves the
 * result and returns the saved text, the captured errors and what Load returned. The table tests
 * feed each text twice, whole and one byte per read, so that no result may depend on where a chunk
 * ends. The rest cover the nesting limit, the cap on error lines and how those lines are written.
 */
#include "glhelper/config/stylereader.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "glhelper/config/stylemanager.h"
#include "tests/support/capture.h"

namespace {

struct Loaded {
  std::string saved;
  std::string errors;
  bool ok = false;  // what Load returned
};

// Hands out one byte per read, so every byte of the input ends a chunk of the reader.
class TrickleBuf : public std::streambuf {
 public:
  explicit TrickleBuf(std::string text) : text_(std::move(text)) {}

 protected:
  int_type underflow() override {
    // eback is null until the first setg. After that gptr stands just past the byte that was read,
    // so its distance from the start of the text is the next index: with "ab", the second call
    // finds offset 1 and serves b.
    if (eback()) next_ = static_cast<size_t>(gptr() - text_.data());
    if (next_ >= text_.size()) return traits_type::eof();
    char* p = &text_[next_];
    setg(p, p, p + 1);
    // The conversion goes through unsigned char, so a byte such as 0xff is not mistaken for the
    // end of the input.
    return traits_type::to_int_type(*p);
  }

 private:
  // The read window of the stream points into this string, so it must not change once reading has
  // begun.
  std::string text_;
  size_t next_ = 0;
};

// Loads a text into a fresh manager and saves it back; trickle feeds the text one byte at a time.
Loaded LoadAndSave(const std::string& text, gu::StyleManager* keep = nullptr, bool trickle = false) {
  Loaded r;
  // Opened before the manager is built, as the constructor writes a line, and still open during
  // Save, so errors holds the lines of both Load and Save.
  testsupport::CaptureStreams cap;
  gu::StyleManager own;
  // A caller passes keep to fill a manager it has prepared or to load into the same one several
  // times; own then stays unused.
  gu::StyleManager& m = keep ? *keep : own;
  TrickleBuf trickled(text);
  std::istringstream whole(text);
  // The stream does not own its buffer. Both buffers are declared before it and so outlive it.
  std::istream in(trickle ? static_cast<std::streambuf*>(&trickled) : whole.rdbuf());
  r.ok = m.Load(in);
  std::ostringstream out;
  m.Save(out);
  r.saved = out.str();
  r.errors = cap.Err();
  return r;
}

TEST(StyleReaderFormat, WorkedExample) {
  const std::string input =
      "/* example */\n"
      "display {\n"
      "  no_vsync = 1;          // value with a leading blank\n"
      "  current/fullscreen{ }\n"
      "}\n"
      "music{playlist=a.ogg\\;b.ogg;}\n";
  Loaded r = LoadAndSave(input);
  EXPECT_EQ(r.errors, "");
  // The blank before = is dropped and the one after it belongs to the value. The path
  // current/fullscreen becomes two nested sections, and the escaped semicolon is escaped again on
  // the way out.
  EXPECT_EQ(r.saved,
            "display{\n"
            "  no_vsync= 1;\n"
            "  current{\n"
            "    fullscreen{\n"
            "    }\n"
            "  }\n"
            "}\n"
            "music{\n"
            "  playlist=a.ogg\\;b.ogg;\n"
            "}\n");
}

TEST(StyleReaderFormat, RegisteredValueConvertsText) {
  testsupport::CaptureStreams cap;
  gu::StyleManager m;
  // The slot holds an int before the text arrives, so " 1" is converted and saved as 1. Without a
  // registered value the leading blank would be kept, as in the worked example.
  m.InsertValue("display/no_vsync", StrongPtr<gu::DataAbstract, true>(new gu::DataUncached<int>(0)));
  std::istringstream in("display{no_vsync = 1;}");
  m.Load(in);
  std::ostringstream out;
  m.Save(out);
  EXPECT_EQ(out.str(), "display{\n  no_vsync=1;\n}\n");
}

struct FormatCase {
  const char* name;
  std::string input;
  std::string saved;
  // Empty if the load is to succeed, since Load must return true in just those cases. The column
  // is where a token begins and "got" shows its text. A value's token begins at its = but is shown
  // without it: game/arena=2; is reported at column 11, the place of the =, with got 2.
  std::string errors;
};

class StyleFormatCases : public ::testing::TestWithParam<FormatCase> {};

// Also fed byte by byte: a token split across the reader's chunks reads the same.
TEST_P(StyleFormatCases, LoadThenSave) {
  const FormatCase& c = GetParam();
  for (bool trickle : {false, true}) {
    Loaded r = LoadAndSave(c.input, nullptr, trickle);
    EXPECT_EQ(r.saved, c.saved) << trickle;
    EXPECT_EQ(r.errors, c.errors) << trickle;
    EXPECT_EQ(r.ok, c.errors.empty()) << trickle;
  }
}

std::string Repeat(const std::string& text, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += text;
  return r;
}

// Far longer than one chunk of the reader, with CR LF line ends, escapes, comments and a value
// running over many lines, then an error whose position counts all of it.
const std::string kLongText = Repeat("s{ a=x\\\\y\\;z;\r\n /* c\r\n */ b = 1 2 ;\r\n}\r\n", 900) +
                              "t=" + Repeat("line\r\n", 3000) + ";\n\r ;";

INSTANTIATE_TEST_SUITE_P(
    Cases, StyleFormatCases,
    ::testing::Values(
        FormatCase{"OneLine", "a=1;b=2;", "a=1;\nb=2;\n", ""},
        FormatCase{"CommentsBetween", "a=1;\n// c\n/* d */\nb=2;", "a=1;\nb=2;\n", ""},
        FormatCase{"BlanksKept", "key = some text ;", "key= some text ;\n", ""},
        FormatCase{"Escapes", "name=a\\;b\\\\c;", "name=a\\;b\\\\c;\n", ""},
        FormatCase{"EscapedOtherByte", "n=\\x\\\ny;", "n=x\ny;\n", ""},
        FormatCase{"MultiLineValue", "text=first\nsecond;", "text=first\nsecond;\n", ""},
        FormatCase{"CommentMarkersInValue", "path=/home//x;", "path=/home//x;\n", ""},
        FormatCase{"SlashStarSlashIsComment", "/*/ a=1;", "a=1;\n", ""},
        FormatCase{"ValueWithPath", "game/arena=2;", "game{\n}\n",
                   " parsing error at line 1 , column 11 got 2 message:{ expected\n"
                   " parsing error at line 1 , column 13 got ; message:Identifier expected\n"},
        FormatCase{"DashInName", "my-key=1;", "",
                   " parsing error at line 1 , column 3 got -key message:{ expected\n"
                   " parsing error at line 1 , column 7 got 1 message:Identifier expected\n"
                   " parsing error at line 1 , column 9 got ; message:Identifier expected\n"},
        FormatCase{"DashFirst", "-key=1;", "-key=1;\n", ""},
        FormatCase{"PathSection", "a/b/c{x=1;}", "a{\n  b{\n    c{\n      x=1;\n    }\n  }\n}\n", ""},
        FormatCase{"BraceAfterSlash", "a/{x=1;}", "a{\n}\n",
                   " parsing error at line 1 , column 4 got x message:{ expected\n"
                   " parsing error at line 1 , column 5 got 1 message:Identifier expected\n"
                   " parsing error at line 1 , column 7 got ; message:Identifier expected\n"},
        FormatCase{"CutOffValue", "x=abc", "x=abc;\n",
                   " parsing error at EOF got  message:Semicolon expected\n"},
        FormatCase{"TrailingBackslash", "x=abc\\", "x=abc;\n",
                   " parsing error at EOF got  message:Semicolon expected\n"},
        FormatCase{"Empty", "", "", ""}, FormatCase{"OnlyComments", " \t// x\n/* y */\r\n", "", ""},
        FormatCase{"OuterCloseEndsLoad", "a=1;}b=2;", "a=1;\n",
                   " parsing error at line 1 , column 5 got } message:Unmatched }, the rest of "
                   "the input is not read\n"},
        FormatCase{"OuterCloseAtEndIsQuiet", "a=1;}\n", "a=1;\n", ""},
        FormatCase{"MissingCloseAtEnd", "s{a=1;", "s{\n  a=1;\n}\n", ""},
        FormatCase{"StrayOpen", "s{ { x=1; } y=2; }", "y=2;\ns{\n  x=1;\n}\n",
                   " parsing error at line 1 , column 4 got { message:Identifier expected\n"},
        FormatCase{"SectionsMerge", "s{a=1;b=1;} s{a=2;}", "s{\n  a=2;\n  b=1;\n}\n", ""},
        FormatCase{"LongerThanAChunk", kLongText,
                   "t=" + Repeat("line\r\n", 3000) + ";\ns{\n  a=x\\\\y\\;z;\n  b= 1 2 ;\n}\n",
                   " parsing error at line 6602 , column 2 got ; message:Identifier expected\n"}),
    [](const ::testing::TestParamInfo<FormatCase>& p) { return std::string(p.param.name); });

struct PositionCase {
  const char* name;
  std::string input;
  std::string error;
};

class StylePositions : public ::testing::TestWithParam<PositionCase> {};

TEST_P(StylePositions, LinesAndColumns) {
  for (bool trickle : {false, true}) {
    // Each pass uses a manager of its own, so sections made by the first cannot hide an error in
    // the second.
    const Loaded r = LoadAndSave(GetParam().input, nullptr, trickle);
    EXPECT_EQ(r.errors, GetParam().error);
    EXPECT_EQ(r.ok, GetParam().error.empty());
  }
}

// CR LF and LF CR are one line end, CR CR is two. A line comment runs on to the LF, so in
// LineCommentInCrFile the y=1; is part of it and the lone CR adds no line. With 998 names and x a
// path makes 999 sections, which is allowed. The 1000th is refused at the byte after its name,
// column 2000 in all three failing cases: 999 * 2 + 1 bytes come before it, or 500 braces and 500
// path parts make up the count. Reading stops there, hence the single line.
INSTANTIATE_TEST_SUITE_P(
    Cases, StylePositions,
    ::testing::Values(PositionCase{"Lf", "\n\n  ;",
                                   " parsing error at line 3 , column 3 got ; message:Identifier expected\n"},
                      PositionCase{"CrLf", "\r\n\r\n;",
                                   " parsing error at line 3 , column 1 got ; message:Identifier expected\n"},
                      PositionCase{"LfCr", "\n\r\n\r;",
                                   " parsing error at line 3 , column 1 got ; message:Identifier expected\n"},
                      PositionCase{"CrCr", "\r\r;",
                                   " parsing error at line 3 , column 1 got ; message:Identifier expected\n"},
                      PositionCase{"CrAlone", "a=1;\rb=2;\r ;",
                                   " parsing error at line 3 , column 2 got ; message:Identifier expected\n"},
                      PositionCase{"Utf8CountsBytes", "\xc3\xa9 ;",
                                   " parsing error at line 1 , column 2 got \xa9 message:{ expected\n"
                                   " parsing error at line 1 , column 4 got ; message:Identifier expected\n"},
                      PositionCase{"LineCommentInCrFile", "// x\ry=1;\n;",
                                   " parsing error at line 2 , column 1 got ; message:Identifier expected\n"},
                      PositionCase{"BlockCommentCounts", "/* a\n bc */ ;",
                                   " parsing error at line 2 , column 8 got ; message:Identifier expected\n"},
                      // The nesting limit counts the sections that a path makes: a long a/a/a/... path
                      // used to build a tree deep enough to overflow the stack when saved or destroyed.
                      PositionCase{"DeepestPathAllowed", Repeat("a/", 998) + "x{}", ""},
                      PositionCase{"PathThenBraceTooDeep", Repeat("a/", 999) + "x{}",
                                   " parsing error at line 1 , column 2000 got { message:Sections nested too "
                                   "deeply\n"},
                      PositionCase{"LongPathValue", Repeat("a/", 100000) + "x=1;",
                                   " parsing error at line 1 , column 2000 got / message:Sections nested too "
                                   "deeply\n"},
                      PositionCase{"PathInsideNestedBodies", Repeat("a{", 500) + Repeat("b/", 500) + "x{}",
                                   " parsing error at line 1 , column 2000 got / message:Sections nested too "
                                   "deeply\n"}),
    [](const ::testing::TestParamInfo<PositionCase>& p) { return std::string(p.param.name); });

TEST(StyleReaderFormat, SaveSkipsEventsAndEmptyManagerWritesNothing) {
  testsupport::CaptureStreams cap;
  gu::StyleManager m;
  std::ostringstream empty;
  m.Save(empty);
  EXPECT_EQ(empty.str(), "");
  // Section b ends up with an event and a value, and only the value may reach the file.
  m.InsertEvent("b/on_click");
  m.SetValueFromText("b/v", "1");
  std::ostringstream out;
  m.Save(out);
  EXPECT_EQ(out.str(), "b{\n  v=1;\n}\n");
}

// After the first 100 error lines of a load the rest are only counted; parsing goes on, so the values
// around the errors load all the same. The next load counts afresh.
TEST(StyleReaderFormat, ErrorLinesStopAtTheCapAndParsingGoesOn) {
  const std::string errors = Repeat(";", 150);
  gu::StyleManager m;
  // Two runs of 150 stray semicolons make 300 errors: 100 are shown and 200 counted. Values
  // before, between and after the runs show that parsing reached the end.
  Loaded r = LoadAndSave("a=1;" + errors + "b=2;" + errors + "c{d=3;}", &m);
  EXPECT_EQ(r.saved, "a=1;\nb=2;\nc{\n  d=3;\n}\n");
  std::string expected;
  // a=1; fills columns 1 to 4, so the shown errors run from column 5 to column 104.
  for (int column = 5; column < 105; ++column) {
    expected += " parsing error at line 1 , column " + std::to_string(column) +
                " got ; message:Identifier expected\n";
  }
  expected += " parsing errors not shown: 200\n";
  EXPECT_EQ(r.errors, expected);
  // It has to be the same manager, as a new one could not show that the count starts over.
  EXPECT_EQ(LoadAndSave(";", &m).errors,
            " parsing error at line 1 , column 1 got ; message:Identifier expected\n");
}

// Lines of threads that log at once never mix, and a flood of errors costs one write each.
TEST(StyleReaderFormat, EachErrorLineIsOneWrite) {
  int packets[2];
  // This kind of socket keeps the bounds between writes, so each write to descriptor 2 arrives as
  // one recv. A pipe would run them together.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, packets), 0);
  // Keeps the real error stream so that it can be put back after the load.
  const int saved = dup(2);
  dup2(packets[0], 2);
  {
    gu::StyleManager m;
    std::istringstream in("x=1;;\n;}");
    m.Load(in);
  }
  // Put back before any check runs, or the test's own failure report would go into the socket.
  dup2(saved, 2);
  close(saved);
  close(packets[0]);
  std::vector<std::string> writes;
  char buffer[4096];
  // MSG_DONTWAIT ends the loop once the queue is empty instead of waiting. A packet longer than
  // the buffer would be cut off, and the lines expected here are far shorter than 4096 bytes.
  for (ssize_t n; (n = recv(packets[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
    writes.emplace_back(buffer, n);
  close(packets[1]);
  EXPECT_EQ(writes, (std::vector<std::string>{
                        " parsing error at line 1 , column 5 got ; message:Identifier expected\n",
                        " parsing error at line 2 , column 1 got ; message:Identifier expected\n"}));
}

TEST(StyleReaderFormat, HostileNestingStopsWithError) {
  std::string deep;
  // Here the depth comes from braces alone, 5000 of them and none closed, where the position cases
  // above reach the limit with the help of paths.
  for (int i = 0; i < 5000; ++i) deep += "a{";
  Loaded r = LoadAndSave(deep + "x=1;");
  EXPECT_NE(r.errors.find("message:Sections nested too deeply\n"), std::string::npos);
}

}  // namespace
