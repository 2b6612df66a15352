/*
 * Checks the platform layer: line lists, file-name helpers, number parsing and INI settings. Each
 * test that touches the disk makes its own folder with Make_temp_dir and writes exact bytes with
 * Write_file, so line ends and byte-order marks reach the code under test unchanged. Saved files
 * are read back, as raw text or through a second object, so a value held only in memory cannot
 * pass.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/convert.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/line_list.h"
#include "support/paths.h"

TEST(LineList, LoadSaveInsert) {
  std::string dir = Make_temp_dir("lines");
  // CR LF and a lone LF each end a line, and the empty line before "last" counts too, which makes
  // five. The last line counts although no line end follows it.
  Write_file(dir + "/a.txt", "one\r\ntwo\nthree\r\n\r\nlast");
  LineList list;
  ASSERT_TRUE(list.Load_from_file(dir + "/a.txt"));
  ASSERT_EQ(list.Count(), 5u);
  EXPECT_EQ(list.Line(3), "");
  EXPECT_EQ(list.Line(4), "last");
  EXPECT_EQ(list.Line(99), "");
  list.Insert(0, "zero");
  // The index lies past the six lines held by now; the line is expected at the end, not dropped.
  list.Insert(99, "end");
  ASSERT_TRUE(list.Save_to_file(dir + "/b.txt"));
  EXPECT_EQ(Read_file(dir + "/b.txt"), "zero\r\none\r\ntwo\r\nthree\r\n\r\nlast\r\nend\r\n");
  // A lone CR ends a line as well, so two in a row enclose an empty line. The final CR only closes
  // "c" and adds no empty line after it.
  EXPECT_EQ(Split_text_lines("a\r\rb\n\nc\r"), (std::vector<std::string>{"a", "", "b", "", "c"}));
  // A failed load must also empty the list, which still holds seven lines at this point.
  EXPECT_FALSE(list.Load_from_file(dir + "/missing.txt"));
  EXPECT_EQ(list.Count(), 0u);
}

// Read block by block, a file splits into the same lines as one text does, wherever a
// block ends: inside a line, between the CR and LF of one line end, or on a line end.
TEST(LineList, ReadAcrossBlocksAsWhole) {
  const std::string dir = Make_temp_dir("blocks");
  constexpr std::size_t kBlock = 64 * 1024;
  for (std::size_t shift = 0; shift < 4; ++shift) {
    // The byte before the 64 KiB mark is the CR of the first line end for shift 0, its LF for
    // shift 1, the "b" for shift 2 and the lone CR for shift 3. The run of c's is longer than
    // several blocks.
    std::string text = std::string(kBlock - 1 - shift, 'a') + "\r\nb\r" + std::string(3 * kBlock, 'c') + "\n\rd";
    Write_file(dir + "/a.txt", text);
    LineList list;
    ASSERT_TRUE(list.Load_from_file(dir + "/a.txt"));
    EXPECT_EQ(list.Lines(), Split_text_lines(text)) << shift;
    // The a's, "b", the c's, an empty line and "d": LF followed by CR is two line ends, unlike CR
    // LF.
    EXPECT_EQ(list.Count(), 5u) << shift;
  }
}

TEST(FileNames, Helpers) {
  EXPECT_EQ(Extract_file_folder("/a/b/c.bas"), "/a/b/");
  EXPECT_EQ(Extract_file_name("/a/b/c.bas"), "c.bas");
  EXPECT_EQ(Change_file_ext("/a/b.x/c.bas", ".ASM"), "/a/b.x/c.ASM");
  // The dot in the folder name b.x must not be taken for the start of an extension; "c" has none,
  // so the new one is appended.
  EXPECT_EQ(Change_file_ext("/a/b.x/c", ".KWE"), "/a/b.x/c.KWE");
  EXPECT_EQ(Extract_file_ext("c.Bas"), ".Bas");
  std::string dir = Make_temp_dir("names");
  Write_file(dir + "/Lib.bas", "x");
  EXPECT_EQ(Find_file_ignoring_case(dir, "LIB.BAS"), dir + "/Lib.bas");
  EXPECT_EQ(Find_file_ignoring_case(dir, "OTHER.BAS"), "");
}

TEST(Convert, NeverThrows) {
  EXPECT_EQ(Parse_int(" 42 "), 42);
  EXPECT_EQ(Parse_int("-7"), -7);
  EXPECT_FALSE(Parse_int("").has_value());
  EXPECT_FALSE(Parse_int("12x").has_value());
  EXPECT_FALSE(Parse_int("99999999999999999999999").has_value());
  // 4294967296 is 2 to the power 32. Cut to 32 bits it would become 0, so getting 5 shows that
  // overflow is noticed.
  EXPECT_EQ(Str_to_int_def("4294967296", 5), 5);
  EXPECT_EQ(Str_to_int_def("abc", 100), 100);
}

TEST(IniFile, ReadsCaseInsensitivelyAndWritesBack) {
  std::string dir = Make_temp_dir("ini");
  Write_file(dir + "/s.ini", "[Report_Form]\r\nreport_width = 300\r\nFLAG=1\r\n");
  IniFile ini(dir + "/s.ini");
  EXPECT_EQ(ini.Read_integer("REPORT_FORM", "REPORT_WIDTH", 100), 300);
  EXPECT_EQ(ini.Read_integer("REPORT_FORM", "REPORT_LEFT", 100), 100);
  EXPECT_TRUE(ini.Read_bool("report_form", "flag", false));
  ini.Write_integer("REPORT_FORM", "REPORT_LEFT", 12);
  ini.Write_integer("OTHER", "K", -3);
  ASSERT_TRUE(ini.Save());
  IniFile again(dir + "/s.ini");
  EXPECT_EQ(again.Read_integer("REPORT_FORM", "REPORT_LEFT", 100), 12);
  EXPECT_EQ(again.Read_integer("OTHER", "K", 0), -3);
  // A settings file that does not exist acts like an empty one, and reads give the default.
  IniFile missing(dir + "/none.ini");
  EXPECT_EQ(missing.Read_integer("A", "B", 100), 100);
}

// Windows editors save a settings file with a byte-order mark: UTF-8, or UTF-16 in either byte
// order (Notepad's "Unicode"). Every section is read, the first one too; UTF-16 text is read
// as UTF-8.
TEST(IniFile, ReadsFilesWithAByteOrderMark) {
  const std::u16string text = u"[GENERAL]\r\nXTAL=20\r\n[LCD]\r\nNAME=caf\u00E9 \U0001F600\r\n";
  const auto utf16 = [&](bool big_endian) {
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    // U+1F600 lies above U+FFFF, so the text holds it as the two units D83D and DE00. Each is
    // written in the chosen byte order, and the reader has to join them into one four-byte UTF-8
    // character.
    for (char16_t unit : text) {
      const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
      out += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return out;
  };
  const std::string utf8_text = "[GENERAL]\r\nXTAL=20\r\n[LCD]\r\nNAME=caf\xC3\xA9 \xF0\x9F\x98\x80\r\n";
  const std::pair<const char*, std::string> files[] = {
      {"UTF-8", "\xEF\xBB\xBF" + utf8_text}, {"UTF-16 LE", utf16(false)}, {"UTF-16 BE", utf16(true)}};
  const std::string dir = Make_temp_dir("ini");
  for (const auto& [what, bytes] : files) {
    Write_file(dir + "/board.ini", bytes);
    IniFile ini(dir + "/board.ini");
    // GENERAL directly follows the mark; if the mark were read as part of the section header, the
    // default 4 would come back.
    EXPECT_EQ(ini.Read_integer("GENERAL", "XTAL", 4), 20) << what;
    EXPECT_EQ(ini.Read_string("LCD", "NAME", ""), "caf\xC3\xA9 \xF0\x9F\x98\x80") << what;
  }
}
