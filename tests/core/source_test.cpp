#include "core/source.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_names.h"
#include "support/paths.h"

namespace {

std::vector<std::string> Work_lines(const Compiler& c) { return c.lists.workfile.Lines(); }

std::string Lower_case(std::string text) {
  for (char& ch : text) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return text;
}

TEST(Source, MergesNestedIncludesFoundIgnoringLetterCase) {
  Compiler c;
  c.paths.source_file_path = Fixture_path("merge/main.bas");
  c.paths.program_folder = Fixture_path("merge/no-such-folder/");
  c.paths.include_folder = Fixture_path("merge/inc/");
  ASSERT_TRUE(Load_and_merge_source(c)) << c.source.load_error_text;

  const std::vector<std::string> expected = {
      "[][][0]FILE_REF S 1,main.bas",
      "[][][0]DEVICE 16F84",
      "[][][1]include \"lib.BAS\"",
      "[1][LIB.BAS][0]FILE_REF S 2,LIB.BAS",
      "[1][LIB.BAS][0]SYMBOL LED = PORTB.0",
      "[1][LIB.BAS][1]  INCLUDE \"nested.bas\" ' from the include folder",
      "[2][NESTED.BAS][0]FILE_REF S 3,NESTED.BAS",
      "[2][NESTED.BAS][0]' nested",
      "[2][NESTED.BAS][1]FILE_REF E 3,NESTED.BAS",
      "[1][LIB.BAS][2]HIGH LED",
      "[1][LIB.BAS][3]FILE_REF E 2,LIB.BAS",
      "[][][2]X = 1",
      "[][][3]INCLUDE_COUNT = 1",
      "[][][4]END",
      "[][][5]",
      "[][][0]FILE_REF E 1,main.bas",
  };
  EXPECT_EQ(Work_lines(c), expected);
  EXPECT_EQ(c.source.source_file_count, 3);
  EXPECT_EQ(c.source.source_file_names[0], "");
  EXPECT_EQ(c.source.source_file_names[1], Fixture_path("merge/Lib.Bas"));
  EXPECT_EQ(c.source.source_file_names[2], Fixture_path("merge/inc/nested.bas"));
}

// A compile of main.bas in a fresh folder holding `files` (name, text).
struct Folder {
  Compiler c;
  std::string dir = Make_temp_dir("merge");
  explicit Folder(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, text] : files) Write_file(dir + "/" + name, text);
    c.paths.source_file_path = dir + "/main.bas";
  }
  ~Folder() { std::filesystem::remove_all(dir); }
};

TEST(Source, WorkFileShapes) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"empty main file", {{"main.bas", ""}},
       {"[][][0]FILE_REF S 1,main.bas", "[][][0]", "[][][0]FILE_REF E 1,main.bas"}},
      {"byte-order marks", {{"main.bas", bom + "INCLUDE \"B.BAS\"\r\n"}, {"b.bas", bom + "X = 1"}},
       {"[][][0]FILE_REF S 1,main.bas", "[][][0]INCLUDE \"B.BAS\"", "[1][B.BAS][0]FILE_REF S 2,B.BAS",
        "[1][B.BAS][0]X = 1", "[1][B.BAS][1]FILE_REF E 2,B.BAS", "[][][1]", "[][][0]FILE_REF E 1,main.bas"}},
      {"empty include file, the same file twice side by side",
       {{"main.bas", "Include \"e.bas\"\nINCLUDE \"e.bas\"\nINCLUDE_SIZE = 1\n"}, {"e.bas", ""}},
       {"[][][0]FILE_REF S 1,main.bas", "[][][0]Include \"e.bas\"", "[1][E.BAS][0]FILE_REF S 2,E.BAS",
        "[1][E.BAS][0]FILE_REF E 2,E.BAS", "[][][1]INCLUDE \"e.bas\"", "[2][E.BAS][0]FILE_REF S 3,E.BAS",
        "[2][E.BAS][0]FILE_REF E 3,E.BAS", "[][][2]INCLUDE_SIZE = 1", "[][][3]", "[][][0]FILE_REF E 1,main.bas"}},
      // A page break before INCLUDE is read as a blank; Ctrl-Z marks after a file's last line
      // end make no line of it.
      {"a form feed before INCLUDE, Ctrl-Z marks after the last line end",
       {{"main.bas", "\f INCLUDE \"b.bas\"\r\n\x1a"}, {"b.bas", "X = 1\r\n\x1a\x1a\r\n"}},
       {"[][][0]FILE_REF S 1,main.bas", "[][][0]\f INCLUDE \"b.bas\"", "[1][B.BAS][0]FILE_REF S 2,B.BAS",
        "[1][B.BAS][0]X = 1", "[1][B.BAS][1]FILE_REF E 2,B.BAS", "[][][1]", "[][][0]FILE_REF E 1,main.bas"}},
  };
  for (const auto& k : cases) {
    Folder f(k.files);
    EXPECT_TRUE(Load_and_merge_source(f.c)) << k.name << ": " << f.c.source.load_error_text;
    EXPECT_EQ(Work_lines(f.c), k.lines) << k.name;
  }
}

TEST(Source, LoadErrors) {
  std::string twenty_includes;
  for (int i = 0; i < 20; ++i) twenty_includes += "INCLUDE \"a.bas\"\n";
  const std::string long_name = std::string(100, 'L') + ".BAS";
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    std::string error;
  };
  const Case cases[] = {
      {{{"main.bas", "INCLUDE lib.bas\nEND"}}, "\tQuotes missing in INCLUDE directive!"},
      {{{"main.bas", "INCLUDE LIB\nEND"}}, "\tQuotes missing in INCLUDE directive!"},
      {{{"main.bas", "INCLUDE\"a.bas\"\nEND"}}, "\tQuotes missing in INCLUDE directive!"},
      {{{"main.bas", "INCLUDE\nEND"}}, "\tQuotes missing in INCLUDE directive!"},
      {{{"main.bas", "INCLUDE \"none.bas\"\nEND"}}, "\tInclude file NONE.BAS Cannot be found!"},
      {{{"main.bas", "INCLUDE \"it's.bas\nEND"}}, "\tInclude file IT' Cannot be found!"},
      {{{"main.bas", "INCLUDE \"MAIN.BAS\"\nEND"}}, "\tInclude file MAIN.BAS includes itself!"},
      {{{"main.bas", "INCLUDE \"a.bas\"\nEND"}, {"a.bas", "INCLUDE \"b.bas\""}, {"b.bas", "INCLUDE \"A.BAS\""}},
       "\tInclude file A.BAS includes itself!"},
      {{{"main.bas", twenty_includes + "END"}, {"a.bas", "X = 1"}},
       "\tInclude file A.BAS exceeds the limit of 19 include files!"},
      {{{"main.bas", "INCLUDE \"" + long_name + "\"\nEND"}, {long_name, ""}}, "\tInclude file path "},
  };
  for (const auto& k : cases) {
    Folder f(k.files);
    EXPECT_FALSE(Load_and_merge_source(f.c)) << k.files[0].second;
    EXPECT_EQ(f.c.source.load_error_text.substr(0, k.error.size()), k.error) << k.files[0].second;
    const auto lines = Work_lines(f.c);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "[][][0]FILE_REF E 1,main.bas") << "the main end marker is still appended";
    EXPECT_EQ(lines[lines.size() - 3].substr(lines[lines.size() - 3].size() - 3), "END")
        << "the main file's last line stays";
  }
}

TEST(Source, UnreadableMainFile) {
  Compiler c;
  c.paths.source_file_path = Fixture_path("merge/nothere.bas");
  EXPECT_FALSE(Load_and_merge_source(c));
  EXPECT_EQ(c.source.load_error_text, "\tSource file nothere.bas cannot be opened!");
}

// A compile whose work file holds `lines`, fetching line `index` in pass `pass`.
Compiler Fetching(const std::vector<std::string>& lines, std::int32_t index, std::int32_t pass = 3) {
  Compiler c;
  c.driver.pass_number = pass;
  c.paths.source_file_path = "/src/Blink.bas";
  for (const auto& line : lines) c.lists.workfile.Append(line);
  c.driver.line_limit = static_cast<std::int32_t>(lines.size());
  c.driver.line_index = index;
  return c;
}

TEST(Source, FetchSplitsThePrefix) {
  struct Case {
    std::string line;
    bool usable;
    int file_number;
    std::string file_name;
    int line_number;
    std::string text, original, raw;
  };
  const Case cases[] = {
      {"[][][0]FILE_REF S 1,Blink.bas", true, 0, "Blink.bas", 0, "FILE_REF S 1,BLINK.BAS", "FILE_REF S 1,Blink.bas",
       "FILE_REF S 1,Blink.bas"},
      {"[1][LIB.BAS][3]  \tHigh Led  \t", true, 1, "LIB.BAS", 3, "HIGH LED", "High Led", "  \tHigh Led  \t"},
      {"[12][X.BAS][1234] 'caf\xE9 \xF7 \xFF \xC9", true, 12, "X.BAS", 1234, "'CAF\xC9 \xF7 \xFF \xC9",
       "'caf\xE9 \xF7 \xFF \xC9", " 'caf\xE9 \xF7 \xFF \xC9"},
      {"[][][7] \t ", false, 0, "Blink.bas", 7, "", "", " \t "},
      {"[][][8]", false, 0, "Blink.bas", 8, "", "", ""},
  };
  for (const auto& k : cases) {
    Compiler c = Fetching({k.line}, 0);
    EXPECT_EQ(Fetch_source_line(c), k.usable) << k.line;
    EXPECT_EQ(c.source.current_file_number, k.file_number) << k.line;
    EXPECT_EQ(c.source.current_file_name, k.file_name) << k.line;
    EXPECT_EQ(c.source.current_line_number, k.line_number) << k.line;
    EXPECT_EQ(c.scan.line_text, k.text) << k.line;
    EXPECT_EQ(c.scan.line_original, k.original) << k.line;
    EXPECT_EQ(c.scan.raw_line_text, k.raw) << k.line;
    EXPECT_EQ(c.scan.line_length, static_cast<std::int32_t>(k.text.size())) << k.line;
  }
}

TEST(Source, FetchAtTheLimitKeepsThePreviousOrigin) {
  Compiler c = Fetching({"[1][LIB.BAS][4]X = 1", "[][][9]Y = 2"}, 0);
  c.driver.line_limit = 1;
  ASSERT_TRUE(Fetch_source_line(c));
  c.driver.line_index = 1;
  EXPECT_FALSE(Fetch_source_line(c));
  EXPECT_EQ(c.scan.line_text, "");
  EXPECT_EQ(c.scan.line_original, "");
  EXPECT_EQ(c.source.current_file_name, "LIB.BAS");
  EXPECT_EQ(c.source.current_line_number, 4);
}

TEST(Source, LinesLongerThan250AreCutWithAWarningInPassFour) {
  struct Case {
    std::size_t length;
    std::int32_t pass;
    std::size_t warnings;
  };
  const Case cases[] = {{250, 4, 0}, {251, 4, 1}, {251, 3, 0}};
  for (const auto& k : cases) {
    const std::string text(k.length, 'a');
    Compiler c = Fetching({"[][][0]" + text}, 0, k.pass);
    ASSERT_TRUE(Fetch_source_line(c));
    EXPECT_EQ(c.scan.line_length, 250);
    EXPECT_EQ(c.scan.line_original, text.substr(0, 250));
    EXPECT_EQ(c.scan.line_text, std::string(250, 'A'));
    EXPECT_EQ(c.scan.raw_line_text, text.substr(0, 250)) << "cut as the warning says";
    ASSERT_EQ(c.lists.ErrorMemo.Count(), k.warnings) << k.length << " in pass " << k.pass;
    if (k.warnings) {
      EXPECT_EQ(c.lists.ErrorMemo.Line(0),
                "Warning! Line [1]\tIn file [Blink.bas]\t\t*** Line longer than 250 characters. Any characters "
                "after 250 will be ignored! ***");
    }
  }
}

// An INCLUDE name with folders in it is followed part by part, each folder and the file name
// matched exactly first, then ignoring letter case, from each folder of the search.
TEST(Source, IncludeNamesWithFoldersAreFoundPartByPart) {
  namespace fs = std::filesystem;
  const std::string dir = Make_temp_dir("folders");
  const auto put = [&](const std::string& name, const std::string& text) {
    fs::create_directories(fs::path(dir + "/" + name).parent_path());
    Write_file(dir + "/" + name, text);
  };
  put("prog/Sub/MyLib.Inc", "X = 1");
  put("x/Y.inc", "X = 2");
  put("prog/SUB/A.INC", "X = 3");   // two folders that differ in letter case only
  put("prog/sub/a.inc", "X = 4");
  fs::create_directories(dir + "/prog/DEEP");   // holds no deep/lib.inc ...
  put("prog/deep/LIB.INC", "X = 5");            // ... this one does
  put("inc/Parts/Part.inc", "X = 6");
  struct Case {
    std::string name;   // as written between the quotes
    std::string found;  // under dir, as spelt on disk
    std::string line;   // the include file's line in the work file
  };
  const Case cases[] = {
      {"sub/mylib.inc", "prog/Sub/MyLib.Inc", "X = 1"},
      {"./SUB/MYLIB.INC", "prog/./Sub/MyLib.Inc", "X = 1"},
      {dir + "/PROG/sub/mylib.INC", "prog/Sub/MyLib.Inc", "X = 1"},
      {"../x/y.inc", "prog/../x/Y.inc", "X = 2"},
      {"SUB/A.INC", "prog/SUB/A.INC", "X = 3"},
      {"sub/a.inc", "prog/sub/a.inc", "X = 4"},
      {"Sub/A.inc", "prog/SUB/A.INC", "X = 3"},
      {"DEEP//lib.inc", "prog/deep/LIB.INC", "X = 5"},
      {"parts/PART.INC", "inc/Parts/Part.inc", "X = 6"},   // from the include folder
      // A backslash separates folders as a slash does, as sources written on Windows have it.
      {"sub\\mylib.inc", "prog/Sub/MyLib.Inc", "X = 1"},
      {"..\\x/y.inc", "prog/../x/Y.inc", "X = 2"},
      {"Sub\\A.inc", "prog/SUB/A.INC", "X = 3"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Write_file(dir + "/prog/main.bas", "INCLUDE \"" + k.name + "\"\r\n");
    Compiler c;
    c.paths.source_file_path = dir + "/prog/main.bas";
    c.paths.include_folder = dir + "/inc/";
    ASSERT_TRUE(Load_and_merge_source(c)) << c.source.load_error_text;
    const std::string name = Upper_case(Extract_file_name(k.found));
    EXPECT_EQ(c.lists.workfile.Line(3), "[1][" + name + "][0]" + k.line);
    const std::string found = c.source.source_file_names[1];
    EXPECT_EQ(found.substr(found.size() - k.found.size()), k.found);
    EXPECT_TRUE(fs::equivalent(found, dir + "/" + k.found));
  }
  Write_file(dir + "/prog/main.bas", "INCLUDE \"sub/none.inc\"\r\n");
  Compiler c;
  c.paths.source_file_path = dir + "/prog/main.bas";
  EXPECT_FALSE(Load_and_merge_source(c));
  EXPECT_EQ(c.source.load_error_text, "\tInclude file SUB/NONE.INC Cannot be found!");
  fs::remove_all(dir);
}

// Counts how often each folder under a root is opened (to be listed) from now on, under any
// name it is reached by, links included.
class FolderOpens {
 public:
  explicit FolderOpens(const std::string& root) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    namespace fs = std::filesystem;
    // Found first and watched after, so that finding them counts no open.
    std::vector<std::string> folders = {root};
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (!entry.is_symlink() && entry.is_directory()) folders.push_back(entry.path().string());
    }
    for (const std::string& folder : folders) Watch(folder);
  }
  ~FolderOpens() {
    if (fd_ >= 0) close(fd_);
  }
  bool Watching() const { return fd_ >= 0 && !failed_; }

  // The most opens of any one folder so far (a lost count, when more came than were kept,
  // is taken for very many).
  int Most() {
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_Q_OVERFLOW) overflowed_ = true;
        // The folder's own open, not that of a file or folder in it.
        if ((event->mask & IN_OPEN) && event->len == 0) ++opens_[event->wd];
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    int most = overflowed_ ? 1 << 30 : 0;
    for (const auto& [folder, count] : opens_) most = std::max(most, count);
    return most;
  }

 private:
  void Watch(const std::string& folder) {
    if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ONLYDIR) < 0) failed_ = true;
  }

  int fd_;
  bool failed_ = false;
  bool overflowed_ = false;
  std::map<int, int> opens_;
};

// Folders reached under many spellings (a link A beside a, links in every letter case) are
// each searched once: a file that is nowhere is reported after a search of each folder, however
// deep the name and however many spellings lead there.
TEST(Source, IncludeSearchReadsEachFolderOnce) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> make;   // builds the folders, gives the name
  };
  const Case cases[] = {
      {"20 levels of a/A link pairs",
       [](const std::string& dir) {
         std::string name, folder = dir;
         for (int level = 0; level < 20; ++level) {
           fs::create_directory(folder + "/a");
           fs::create_directory_symlink("a", folder + "/A");
           folder += "/a";
           name += "a/";
         }
         return name + "none.inc";
       }},
      {"three levels of 100 spellings",
       [](const std::string& dir) {
         // Spellings of each folder's name in letter case, each a link to the one folder.
         const auto spell = [](std::string word, int n) {
           for (std::size_t i = 0; i < word.size(); ++i) {
             if ((n >> i) & 1) word[i] = static_cast<char>(word[i] - 'a' + 'A');
           }
           return word;
         };
         std::string folder = dir;
         for (const char* level : {"levelone", "leveltwo", "levelthree"}) {
           fs::create_directory(folder + "/" + level);
           for (int n = 1; n < 100; ++n) fs::create_directory_symlink(level, folder + "/" + spell(level, n));
           folder += std::string("/") + level;
         }
         return std::string("LEVELONE/LEVELTWO/LEVELTHREE/none.inc");
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Folder f({});
    const std::string name = k.make(f.dir);
    Write_file(f.dir + "/main.bas", "INCLUDE \"" + name + "\"\r\n");
    FolderOpens opens(f.dir);
    ASSERT_TRUE(opens.Watching()) << "no inotify watch";
    EXPECT_FALSE(Load_and_merge_source(f.c));
    EXPECT_EQ(f.c.source.load_error_text, "\tInclude file " + Upper_case(name) + " Cannot be found!");
    EXPECT_LE(opens.Most(), 1);
    // The same folders still lead to a file that is there (its folders spelt on disk in
    // small letters).
    const std::string found = name.substr(0, name.size() - 8) + "lib.inc";
    Write_file(f.dir + "/" + Lower_case(found), "X = 1");
    Write_file(f.dir + "/main.bas", "INCLUDE \"" + Upper_case(found) + "\"\r\n");
    EXPECT_TRUE(Load_and_merge_source(f.c)) << f.c.source.load_error_text;
    EXPECT_EQ(f.c.lists.workfile.Line(3), "[1][LIB.INC][0]X = 1");
  }
}

// A source deep in folders merges its includes as it would from its own folder: the limit
// on include paths holds for the name as written, never for the folder it is found in.
TEST(Source, IncludeNameLimitLeavesOutTheFolder) {
  const std::string deep = "/" + std::string(60, 'd') + "/" + std::string(60, 'e');
  Folder f({});
  std::filesystem::create_directories(f.dir + deep + "/sub");
  Write_file(f.dir + deep + "/main.bas", "INCLUDE \"lib.bas\"\r\nINCLUDE \"sub/two.bas\"\r\n");
  Write_file(f.dir + deep + "/lib.bas", "X = 1");
  Write_file(f.dir + deep + "/sub/two.bas", "X = 2");
  f.c.paths.source_file_path = f.dir + deep + "/main.bas";
  ASSERT_GT(f.c.paths.source_file_path.size(), 130u);
  EXPECT_TRUE(Load_and_merge_source(f.c)) << f.c.source.load_error_text;
  EXPECT_EQ(f.c.source.source_file_count, 3);
}

// A line is held while it loads only as far as a fetch uses it: whatever its length, it is
// fetched as the whole line would be, with the same warning.
TEST(Source, LoadedLinesFetchAsTheWholeLine) {
  const std::string long_text = "X = 1 ' " + std::string(300, 'c');
  const std::string cases[] = {
      std::string(300, ' ') + "X = 1",
      std::string(300, '\t') + long_text,
      "Y = 2" + std::string(1000, ' ') + "Z",
      "Y = 2" + std::string(245, ' ') + std::string(1000, ' ') + "\x01",
      "Y = 2" + std::string(245, 'y') + std::string(1000, ' '),
      long_text + std::string(100000, ' '),
      // A control character is kept where a fetch reports it, and dropped where it is cut off.
      std::string(300, ' ') + "\x01X = 1",
      "Y = 2" + std::string(1000, ' ') + "\x02" + std::string(10, ' '),
      "Y = 2" + std::string(245, 'y') + "\x03" + std::string(1000, ' ') + "Z",
  };
  for (const std::string& line : cases) {
    SCOPED_TRACE(line.size());
    Folder f({{"main.bas", line + "\r\n"}});
    ASSERT_TRUE(Load_and_merge_source(f.c));
    EXPECT_LE(f.c.lists.workfile.Line(1).size(), 510u);
    Compiler whole = Fetching({"[][][0]" + line}, 0, 4);
    Compiler held = Fetching({f.c.lists.workfile.Line(1)}, 0, 4);
    EXPECT_EQ(Fetch_source_line(held), Fetch_source_line(whole));
    EXPECT_EQ(held.scan.line_text, whole.scan.line_text);
    EXPECT_EQ(held.scan.line_original, whole.scan.line_original);
    EXPECT_EQ(held.scan.control_char_code, whole.scan.control_char_code);
    EXPECT_EQ(held.lists.ErrorMemo.Lines(), whole.lists.ErrorMemo.Lines());
    // The raw line the same but for blanks: at most a line's length of them is kept before
    // the text and none after a line's length of it.
    const auto inner = [](const std::string& raw) {
      std::size_t first = 0, last = raw.size();
      while (first < last && static_cast<unsigned char>(raw[first]) <= ' ') ++first;
      while (last > first && static_cast<unsigned char>(raw[last - 1]) <= ' ') --last;
      return raw.substr(first, last - first);
    };
    EXPECT_EQ(inner(held.scan.raw_line_text), inner(whole.scan.raw_line_text));
    EXPECT_EQ(held.scan.raw_line_text.substr(0, 1), whole.scan.raw_line_text.substr(0, 1));
  }
}

TEST(Source, FileRefLabels) {
  struct Case {
    std::string marker;
    bool remarks;
    std::string label;
  };
  const Case cases[] = {
      {"[][][0]FILE_REF S 1,Blink.bas", true, "F1_SOF equ $ ; BLINK.BAS"},
      {"[1][LIB.BAS][0]FILE_REF S 2,LIB.BAS", true, "F2_SOF equ $ ; LIB.BAS"},
      {"[11][LIB.BAS][2]FILE_REF E 12,LIB.BAS", true, "F12_EOF equ $ ; LIB.BAS"},
      {"[1][LIB.BAS][2]FILE_REF E 2,LIB.BAS", false, ""},
  };
  for (const auto& k : cases) {
    Compiler c = Fetching({k.marker}, 0, 4);
    c.driver.source_remarks_enabled = k.remarks;
    ASSERT_TRUE(Fetch_source_line(c));
    c.scan.line_pos = 8;   // behind FILE_REF
    Emit_file_ref_label(c);
    EXPECT_EQ(c.lists.asmlist.Count(), k.label.empty() ? 0u : 1u) << k.marker;
    if (!k.label.empty()) {
      EXPECT_EQ(c.lists.asmlist.Line(0), k.label);
    }
  }
}

TEST(Source, NextStatementSeparator) {
  struct Case {
    std::string line;
    char result;
    std::int32_t pos_after;
  };
  const Case cases[] = {{"X = 1 : Y = 2", ':', 6}, {"X = 1 ' note", '\0', 12}, {"X = 1", '\0', 5}};
  for (const auto& k : cases) {
    Compiler c;
    c.scan.line_text = k.line;
    c.scan.line_length = static_cast<std::int32_t>(k.line.size());
    c.scan.line_pos = 5;
    EXPECT_EQ(Next_statement_separator(c), k.result) << k.line;
    EXPECT_EQ(c.scan.line_pos, k.pos_after) << k.line;
  }
}

TEST(Source, MangleShortName) {
  struct Case {
    std::int32_t pass;
    std::string name;
    std::string result;
  };
  const Case cases[] = {
      {1, "X", "_X"},  // no label is found in pass 1
      {2, "X", "X"},   // X is a label
      {2, "Y", "_Y"},  {2, "_", "__"},  {2, "AB", "AB"},
      {2, "A#1", "_A#1"}, {2, "1", "1"},
  };
  for (const auto& k : cases) {
    Compiler c;
    c.driver.pass_number = k.pass;
    c.labels.label_table = {"X"};
    std::string name = k.name;
    Mangle_short_name(c, name);
    EXPECT_EQ(name, k.result) << k.name << " in pass " << k.pass;
  }
}

}  // namespace
