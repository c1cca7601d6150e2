/*
 * Checks LanguageTables by writing small language files into a temporary folder, loading them and
 * comparing both the translations and the exact log lines. Most loads go through the fixture's
 * Load helper, which captures the output streams and passes the text to Logged, so a missing or
 * extra log line fails a test just as a wrong translation does. The parameterized cases cover the
 * file syntax; the later tests cover failing loads, saving and the program-wide functions. The
 * folder mapping "lang" sits in the VFS shared by the process, so the fixture sets it anew for its
 * own folder.
 */
#include "glhelper/config/translation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "glhelper/config/vfs.h"
#include "tests/support/capture.h"
#include "tests/support/fs_faults.h"
#include "tests/support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

// The logged lines without their "(line:function) " prefix, each checked to come from function.
Lines Logged(const std::string& out, const std::string& function) {
  Lines lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    // "(" digits ":" function ") " text
    const std::size_t colon = line.find_first_not_of("0123456789", 1);
    // The first ") " ends the prefix, so the text after it may hold parentheses of its own.
    const std::size_t close = line.find(") ");
    // For "(12:Load) x" colon is 3 and close is 8, which gives the function "Load" and the text
    // "x". colon > 1 demands at least one digit, and the test against npos must come before
    // line[colon] is read.
    const bool prefixed = line.size() > 1 && line[0] == '(' && colon > 1 && colon != std::string::npos &&
                          line[colon] == ':' && close != std::string::npos && close > colon;
    if (!prefixed) {
      // A malformed line fails the test but does not stop the loop, so the remaining lines are
      // still checked and returned.
      ADD_FAILURE() << "unprefixed line: " << line;
      continue;
    }
    EXPECT_EQ(line.substr(colon + 1, close - colon - 1), function) << line;
    lines.push_back(line.substr(close + 2));
  }
  return lines;
}

// Binary mode keeps line ends as they are on disk. A file that does not open gives an empty string
// rather than an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Language files live in a temporary folder reached as "$$lang/".
class Translation : public testing::Test {
 protected:
  Translation() { GetVFS()->SetFolder("lang", dir.Path()); }

  // Loads a file holding contents and returns the log lines.
  Lines Load(const std::string& contents, bool expectedResult = true) {
    // Each call writes to the same file name, so when a test loads twice, entries of the first
    // load can only survive in tables.
    dir.Write("test.lang", contents);
    testsupport::CaptureStreams cap;
    EXPECT_EQ(tables.LoadLanguageFile("$$lang/test.lang"), expectedResult);
    EXPECT_EQ(cap.Err(), "");
    return Logged(cap.Out(), "LoadLanguageFile");
  }

  testsupport::TempDir dir;
  LanguageTables tables;
};

struct LoadCase {
  const char* name;
  std::string contents;
  std::vector<std::pair<std::string, std::string>> translations;  // asked text, shown text
  Lines log;  // between the loading line and the count line
  // Entries read from the file, not distinct texts: later_entry_replaces defines "A" twice and
  // expects 2.
  int count;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) {
  *os << c.name;
}

class LoadLanguage : public Translation, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadLanguage, EntriesAndLogLines) {
  const LoadCase& c = GetParam();
  Lines expectedLog = {"Loading language file \"$$lang/test.lang\""};
  expectedLog.insert(expectedLog.end(), c.log.begin(), c.log.end());
  expectedLog.push_back("loaded " + std::to_string(c.count) + " translation entries");

  // The load has to come before the lookups below, as it fills the tables they ask.
  EXPECT_EQ(Load(c.contents), expectedLog);
  for (const auto& [asked, shown] : c.translations) {
    // A pair with equal halves, such as "junk" and "junk", states that the text has no translation
    // and is shown as it is.
    EXPECT_EQ(tables.TranslateText(asked.c_str()), shown) << "asked for " << testing::PrintToString(asked);
  }
}

// An entry is source lines, a line "=", translation lines and a line ";". One separator line after
// it is dropped: an empty line or a "#" comment passes quietly, "junk" is logged as stray. In
// two_blank_lines only the first empty line is dropped, so the second joins the next source text,
// "\nC", and plain "C" stays untranslated. A file that ends inside a translation still yields that
// entry; one that ends earlier yields none.
const LoadCase kLoadCases[] = {
    {"one_entry", "Hello\n=\nBonjour\n;\n\n", {{"Hello", "Bonjour"}}, {}, 1},
    {"crlf_line_ends",
     "Hello\r\n=\r\nBonjour\r\n;\r\n\r\nNo\r\n=\r\nNon\r\n;\r\n\r\n",
     {{"Hello", "Bonjour"}, {"No", "Non"}},
     {},
     2},
    {"crlf_multi_line",
     "Two\r\nlines\r\n=\r\nDeux\r\nlignes\r\n;\r\n# done\r\n",
     {{"Two\nlines", "Deux\nlignes"}},
     {},
     1},
    {"multi_line", "Line one\nLine two\n=\nUn\nDeux\n;\n\n", {{"Line one\nLine two", "Un\nDeux"}}, {}, 1},
    {"comment_separator", "A\n=\nB\n;\n# note\nC\n=\nD\n;\n\n", {{"A", "B"}, {"C", "D"}}, {}, 2},
    {"stray_separator",
     "A\n=\nB\n;\njunk\nC\n=\nD\n;\n",
     {{"A", "B"}, {"C", "D"}, {"junk", "junk"}},
     {"Stray string in translation file! "},
     2},
    {"empty_file", "", {}, {}, 0},
    {"two_blank_lines", "A\n=\nB\n;\n\n\nC\n=\nD\n;\n", {{"C", "C"}, {"\nC", "D"}}, {}, 2},
    {"ends_inside_translation", "A\n=\nB\nmore", {{"A", "B\nmore"}}, {}, 1},
    {"ends_before_translation", "A\n=\n", {{"A", "A"}}, {}, 0},
    {"ends_in_source", "A\nB\n", {{"A", "A"}, {"A\nB", "A\nB"}}, {}, 0},
    {"later_entry_replaces", "A\n=\nB\n;\n\nA\n=\nC\n;\n\n", {{"A", "C"}}, {}, 2},
    {"utf8_texts",
     "Sound\n=\nSon \xC3\xA0 \xE2\x82\xAC\n;\n\n",
     {{"Sound", "Son \xC3\xA0 \xE2\x82\xAC"}},
     {},
     1},
};

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Files, LoadLanguage, testing::ValuesIn(kLoadCases),
                         [](const testing::TestParamInfo<LoadCase>& p) { return std::string(p.param.name); });

// A missing file, and a folder or a pipe in its place (which must not block), fail alike.
TEST_F(Translation, MissingFileFailsAndLeavesTablesAlone) {
  const char* text = "Hello";
  ASSERT_EQ(mkdir(dir.File("folder.lang").c_str(), 0755), 0);
  // Nothing opens the other end of this pipe, so a plain blocking open for reading would hang the
  // test.
  ASSERT_EQ(mkfifo(dir.File("pipe.lang").c_str(), 0600), 0);
  for (const std::string name : {"missing.lang", "folder.lang", "pipe.lang"}) {
    SCOPED_TRACE(name);
    testsupport::CaptureStreams cap;
    EXPECT_FALSE(tables.LoadLanguageFile("$$lang/" + name));
    EXPECT_EQ(Logged(cap.Out(), "LoadLanguageFile"),
              (Lines{"Loading language file \"$$lang/" + name + "\"", "Language file does not exist"}));
    // Both sides are const char*, so this compares addresses: an untranslated text returns the
    // caller's own pointer.
    EXPECT_EQ(tables.TranslateText(text), text);
  }
}

TEST_F(Translation, FilesAddToTheTable) {
  Load("A\n=\nB\n;\n\n");
  Load("C\n=\nD\n;\n\n");
  EXPECT_STREQ(tables.TranslateText("A"), "B");
  EXPECT_STREQ(tables.TranslateText("C"), "D");
}

// Missing texts come back as the very pointer given and are written once each, after the
// translated entries, both groups in byte order; the saved file reads back into the same table.
TEST_F(Translation, SavedFileListsUntranslatedTextsAndReadsBack) {
  // "Quit" stands before "Hello" here so that the saved file can only match if saving sorts the
  // entries.
  Load("Quit\n=\nQuitter\n;\n\nHello\n=\nBonjour\n;\n\n");
  const char* missing[] = {"Zoom", "Back", "Zoom", "Two\nlines"};
  for (const char* text : missing) EXPECT_EQ(tables.TranslateText(text), text);

  testsupport::CaptureStreams cap;
  ASSERT_TRUE(tables.SaveLanguageFile("$$lang/saved.lang"));
  EXPECT_EQ(cap.Out(), "");
  EXPECT_EQ(ReadFile(dir.File("saved.lang")),
            "Hello\n=\nBonjour\n;\n\n"
            "Quit\n=\nQuitter\n;\n\n"
            "Back\n=\nBack\n;\n\n"
            "Two\nlines\n=\nTwo\nlines\n;\n\n"
            "Zoom\n=\nZoom\n;\n\n");

  // Fresh tables ensure that the texts below come from the saved file and not from the first load.
  LanguageTables reread;
  ASSERT_TRUE(reread.LoadLanguageFile("$$lang/saved.lang"));
  EXPECT_STREQ(reread.TranslateText("Hello"), "Bonjour");
  EXPECT_STREQ(reread.TranslateText("Quit"), "Quitter");
  for (const char* text : missing) {
    const char* shown = reread.TranslateText(text);
    // Addresses are compared here and contents on the next line. A different pointer with the same
    // text shows that the saved file turned the missing text into an entry that translates to
    // itself.
    EXPECT_NE(shown, text) << "now a table entry";
    EXPECT_STREQ(shown, text);
  }
}

// A text asked for before the file that translates it was loaded keeps its translation through a
// save and a reload.
TEST_F(Translation, SaveKeepsTranslationOfTextAskedBeforeLoading) {
  // This records "Hello" as missing before its translation exists. If the save also listed it as
  // untranslated, the file would end with "Hello" translated to itself, and since later entries
  // replace earlier ones, a reload would lose "Bonjour".
  tables.TranslateText("Hello");
  Load("Hello\n=\nBonjour\n;\n\n");
  ASSERT_TRUE(tables.SaveLanguageFile("$$lang/saved.lang"));
  EXPECT_EQ(ReadFile(dir.File("saved.lang")), "Hello\n=\nBonjour\n;\n\n");
}

TEST_F(Translation, SaveThatCannotWriteReportsFailure) {
  tables.TranslateText("Hello");
  struct Target {
    std::string path;
    std::string why;
  };
  // The two paths fail at different stages: the first at opening, while /dev/full opens normally
  // and refuses the data with a disk-full error.
  const Target targets[] = {
      {"$$lang/no_such_folder/out.lang", "the file does not open"},
      {"/dev/full", "writing fails"},
  };
  for (const Target& t : targets) {
    testsupport::CaptureStreams cap;
    EXPECT_FALSE(tables.SaveLanguageFile(t.path)) << t.why;
    EXPECT_NE(cap.Out().find("Cannot write language file \"" + t.path + "\""), std::string::npos)
        << cap.Out();
  }
}

// A save that fails part-way, here at the final flush of a full disk, keeps the old file whole.
TEST_F(Translation, FailedSaveKeepsTheOldFile) {
  const std::string old = "Old\n=\nVieux\n;\n\n";
  const std::string path = dir.Write("kept.lang", old);
  // An untranslated text of n characters takes 2n + 7 bytes in the file. Ten texts of 14
  // characters and ninety of 15 make 3680 bytes, well past the limit of 1000 set below.
  for (int i = 0; i < 100; ++i) tables.TranslateText(("Missing text " + std::to_string(i)).c_str());
  testsupport::CaptureStreams cap;
  {
    // The limit has a block of its own so that it covers the save alone.
    testsupport::FileSizeLimit full(1000);
    EXPECT_FALSE(tables.SaveLanguageFile("$$lang/kept.lang"));
  }
  // The failure shows on both streams: the log line names the path as it was given, the error line
  // names the translated path and the system's reason.
  EXPECT_EQ(Logged(cap.Out(), "SaveLanguageFile"), Lines{"Cannot write language file \"$$lang/kept.lang\""});
  EXPECT_EQ(cap.Err(), "Cannot save \"" + path + "\": writing failed: File too large\n");
  EXPECT_EQ(ReadFile(path), old);
}

// The program-wide functions share one pair of tables.
TEST_F(Translation, ProgramTables) {
  // The shared tables outlive this test, so its texts are worded to be unlike those of other
  // tests.
  dir.Write("program.lang", "Program text\n=\nTexte du programme\n;\n\n");
  testsupport::CaptureStreams cap;
  ASSERT_TRUE(LoadLanguageFile("$$lang/program.lang"));
  EXPECT_STREQ(TranslateText("Program text"), "Texte du programme");
  const char* missing = "Program text without translation";
  EXPECT_EQ(TranslateText(missing), missing);
  ASSERT_TRUE(SaveLanguageFile("$$lang/out.lang"));
  // Only a part of the file is searched for, because the shared tables may hold entries from
  // elsewhere in the same run.
  EXPECT_NE(ReadFile(dir.File("out.lang")).find("Program text without translation\n=\n"), std::string::npos);
}

}  // namespace
