// The text of the library file: its frame, the blocks a request pulls in and their order,
// every requested routine written, and the failures the writer reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "library/library_bench.h"

namespace {

using R = TLibraryRequests;

// The first labels of the routine blocks, in the order the file holds them.
std::vector<std::string> Block_labels(const Lines& lines) {
  // A filter as well as a list: a label missing here, such as the inner c@tbl, is dropped from the
  // result, so a new block has to be added before a test can see it.
  static const std::set<std::string> kBlockLabels = {
      "t@eb", "t@ew",   "t@e",    "t@st", "c@pin", "c@bt",   "high@n", "b@hi", "low@n", "b@lo", "input",
      "i@bi", "output", "out@t",  "o@bi", "i@nt",  "d@vd",   "m@py",   "l@kl", "go@sub", "v@g", "n@gt",
      "i@pp0", "read@dat", "l@sh", "r@sh", "r@bs", "dv@32", "dv@32w", "p@gen", "p@gen2", "t@gl", "lcd@cur"};
  std::vector<std::string> labels;
  for (const auto& line : lines) {
    // Labels stand in column 0, instructions start with a tab and comments with a semicolon. The
    // empty test comes first because line[0] is read after it.
    if (line.empty() || line[0] == '\t' || line[0] == ';') continue;
    // Cuts at the first blank; a label alone on its line has none, and substr then keeps the whole
    // line.
    std::string word = line.substr(0, line.find_first_of(" \t"));
    if (kBlockLabels.count(word)) labels.push_back(word);
  }
  // Repeats are kept, so a block written twice fails the comparisons of whole lists.
  return labels;
}

// Compares the complete line, leading tab and trailing blanks included.
bool Has_line(const Lines& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

TEST(LibraryText, OneComparisonPullsInItsChain) {
  LibraryBench b14("16F84");
  b14.r().need_t_eb = 1;
  b14.Write();
  // One flag yields five blocks: the writer adds the wider comparisons, the shared t@st and the
  // common exit. The list also fixes their order.
  EXPECT_EQ(Block_labels(b14.Library_lines()), (Lines{"t@eb", "t@ew", "t@e", "t@st", "i@nt"}));
  // The 12-bit t@st returns its result itself and needs no common exit.
  LibraryBench b12("12F509");
  b12.r().need_t_eb = 1;
  b12.Write();
  EXPECT_EQ(Block_labels(b12.Library_lines()), (Lines{"t@eb", "t@ew", "t@e", "t@st"}));
}

TEST(LibraryText, HighPullsInThePinChainInOrder) {
  for (const char* device : {"16F84", "12F509"}) {
    LibraryBench b(device);
    b.r().need_high_n = 1;   // HIGH also sets need_c_pin; the writer makes sure of it
    b.Write();
    // One expected list serves both cores; unlike the comparisons, the pin routines need i@nt on
    // the 12-bit core too.
    EXPECT_EQ(Block_labels(b.Library_lines()),
              (Lines{"c@pin", "c@bt", "high@n", "b@hi", "out@t", "o@bi", "i@nt"}))
        << device;
  }
}

// Every routine a statement can ask for has its text: a request is written, with the
// routines it asks for in turn, and never ends in the "not supported" report.
TEST(LibraryText, EveryRequestedRoutineIsWritten) {
  LibraryBench b("16F877A");
  b.r().need_lcd_cur = 1;
  b.r().need_m_py = 1;
  b.r().need_go_sub = 1;   // a 12-bit block: the 14-bit writer ignores it
  b.Write();
  EXPECT_EQ(b.c.driver.error_count, 0);
  // The counter and the message list are separate, so both are checked: a report that left either
  // one untouched would still be noticed.
  EXPECT_EQ(b.c.lists.ErrorMemo.Count(), 0u);
  const Lines labels = Block_labels(b.Library_lines());
  // i@nt is not requested here; it has to follow from the other two.
  for (const char* label : {"lcd@cur", "m@py", "i@nt"}) {
    EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
  }
  EXPECT_EQ(std::find(labels.begin(), labels.end(), "go@sub"), labels.end());
}

TEST(LibraryText, FlagsOfTheOtherCoreAreIgnored) {
  LibraryBench b("12F509");
  b.r().need_read_dat = 1;
  b.r().need_dv_32 = 1;
  b.Write();
  EXPECT_EQ(b.c.driver.error_count, 0);
  // Empty means that not even the common exit was written: an ignored flag must not pull in blocks
  // of its own.
  EXPECT_TRUE(Block_labels(b.Library_lines()).empty());
}

TEST(LibraryText, RegistersOfARequestedBlockAreDeclared) {
  LibraryBench b("16F877A");
  // Address() gives -1 for an unknown name. This shows that the register is absent beforehand, so
  // finding it later is the work of Write().
  ASSERT_LT(b.Address("PP8"), 0);
  b.r().need_read_dat = 1;
  b.r().need_m_py = 1;
  b.Write();
  for (const char* name : {"PP8", "PP8H", "PP0", "PP0H", "PP1", "PP1H", "PP2", "PP2H", "PP3", "PP3H", "PP6H"}) {
    // General RAM of this device starts at 32; a lower address would lie on the special function
    // registers.
    EXPECT_GE(b.Address(name), 32) << name;
  }
  EXPECT_EQ(b.c.driver.error_count, 0);
  // The address is written in decimal, as the LIST line sets r = DEC.
  EXPECT_TRUE(Has_line(b.Library_lines(), "PP8H = " + Dec(b.Address("PP8H"))));
}

TEST(LibraryText, FileListAndVariableListing) {
  LibraryBench b("16F877A");
  // F1 comes from source_file_path, so only entries 1 and 2 of the name array are filled. The
  // blank in the first name checks that a path is listed whole.
  b.c.source.source_file_count = 3;
  b.c.source.source_file_names[1] = "/src/inc one.bas";
  b.c.source.source_file_names[2] = "/src/two.inc";
  // Declared as DIM declares them: a BYTE, a WORD (two entries), a BIT in its container
  // byte, and a constant, which the listing leaves out.
  for (const char* name : {"COUNT", "TOTAL", "FLAG", "TEN"}) {
    std::string n = name;
    if (n == "COUNT") Declare_byte_variable(b.c, n);
    if (n == "TOTAL") Declare_word_variable(b.c, n);
    if (n == "FLAG") Declare_bit_variable(b.c, n);
    if (n == "TEN") Declare_constant(b.c, n, "10");
  }
  // Write() arranges the variables again, so every address below is read only afterwards.
  b.Write();
  const Lines lines = b.Library_lines();
  const Lines head = {"LIST", ";{", ";FILE F1 = " + b.c.paths.source_file_path, ";FILE F2 = /src/inc one.bas",
                      ";FILE F3 = /src/two.inc", ";}", ";[Variable Listing]"};
  // Stops the test before the next line builds a range that a shorter file could not fill.
  ASSERT_GE(lines.size(), head.size());
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(head.size())), head);
  // Four upper-case hex digits with leading zeros, as the listing prints addresses: 32 becomes
  // "0020" and 495 becomes "01EF".
  auto hex = [](int address) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", address);
    return std::string(text);
  };
  // Stays -1 when FLAG has no entry, which gives an expected line that the listing cannot contain.
  int flag_bit = -1;
  for (const auto& e : b.c.symbols.entries) {
    if (e.name == "FLAG") flag_bit = e.bit;
  }
  // The byte that holds FLAG. The listing gives a bit as container address, dot and bit number,
  // without the size field that BYTE and WORD carry.
  const std::string container = "_B#VR1";
  ASSERT_GE(b.Address(container), 0);
  auto listing_end = std::find(lines.begin(), lines.end(), ";[End Listing]");
  const Lines listing(lines.begin() + static_cast<long>(head.size()), listing_end);
  for (const std::string& line : {";COUNT," + hex(b.Address("COUNT")) + ",DT_BYTE,1",
                                  ";TOTAL," + hex(b.Address("TOTAL")) + ",DT_WORD,2",
                                  ";FLAG," + hex(b.Address(container)) + "." + std::to_string(flag_bit) + ",DT_BIT"}) {
    EXPECT_TRUE(Has_line(listing, line)) << line;
  }
  for (const auto& line : listing) {
    EXPECT_EQ(line.find("TEN"), std::string::npos) << line;
    // TOTAL has a second entry, TOTALH, for its high byte. The size 2 on the TOTAL line already
    // covers it, so it must not get a line of its own.
    EXPECT_EQ(line.find("TOTALH"), std::string::npos) << line;
  }
}

TEST(LibraryText, HeaderLines) {
  // Set through the constructor, so the passes already see these values.
  LibraryBench b("16F877A", [](Compiler& c) {
    c.directives.config_given = 1;
    c.directives.config_text = "\t__CONFIG HS_OSC&WDT_OFF ";
    c.directives.watchdog_enabled = 1;
    c.xtal_mhz = 20;
  });
  b.Write();
  const Lines lines = b.Library_lines();
  // Assembler-variable assignments stand in column 0.
  EXPECT_TRUE(Has_line(lines, "CONFIG_REQ = 1"));
  EXPECT_TRUE(Has_line(lines, "WATCHDOG_REQ = 1"));
  // The text given by the program passes through unchanged, with its tab and its trailing blank.
  EXPECT_TRUE(Has_line(lines, "\t__CONFIG HS_OSC&WDT_OFF "));
  EXPECT_TRUE(Has_line(lines, "\tLIST  P = 16F877A,f = INHX8M ,w = 2, x = on, r = DEC, mm = ON, n = 0, c = 255"));
  EXPECT_TRUE(Has_line(lines, "\t#include \"" + b.c.paths.include_folder + "P16F877A.lkw\""));
  EXPECT_TRUE(Has_line(lines, "\t#include \"" + b.c.paths.include_folder + "REG_LD14.INC\""));
  // The memory figures agree with each other: 4 pages of 2048 words make 8192, and the RAM bounds
  // 32 and 495 are 0x20 in bank 0 and 0x1EF in bank 3.
  for (const char* equate : {"XTAL = 20", "_CORE = 14", "_MAXMEM = 8192", "_ADC = 8", "_ADC_RES = 10",
                             "_EEPROM = 256", "_PAGES = 4", "_BANKS = 3", "RAM_BANKS = 4", "BANK0_START = 32",
                             "BANK3_END = 495", "ram_bank = 0"}) {
    EXPECT_TRUE(Has_line(lines, equate)) << equate;
  }
}

TEST(LibraryText, TwelveBitResetVectorAndStartup) {
  LibraryBench b("12F509");
  b.r().need_go_sub = 1;
  b.Write();
  const Lines lines = b.Library_lines();
  // A 12-bit core starts at its last program word, 1023 on this device with 1024 words. After the
  // nop the counter wraps to 0, where the jump to Start@ stands.
  auto vector = std::find(lines.begin(), lines.end(), "\torg\t1023");
  ASSERT_NE(vector, lines.end());
  EXPECT_EQ(Lines(vector, vector + 4), (Lines{"\torg\t1023", "\tnop", "\torg\t0", "\tgoto Start@"}));
  auto start = std::find(lines.begin(), lines.end(), "Start@ equ $");
  ASSERT_NE(start, lines.end());
  const std::string trisb = Dec(b.Address("TRISB")), option = Dec(b.Address("OPTION_REG"));
  // Compared up to the end of the file, so nothing may follow the startup code. Clearing register
  // 4, the FSR, selects bank 0 before the stores; 255 then goes to both shadows, and S@STP
  // receives the address of S@ST, not its content.
  EXPECT_EQ(Lines(start, lines.end()),
            (Lines{"Start@ equ $", "\tclrf 4", "\tmovlw 255", "\tmovwf " + trisb, "\tmovwf " + option,
                   "\tmovlw " + Dec(b.Address("S@ST")), "\tmovwf " + Dec(b.Address("S@STP"))}));
  EXPECT_TRUE(Has_line(lines, "G@C = 0"));
}

// The zero test of num_byte names the shadows of the device's own ports by address.
TEST(LibraryText, NumByteNamesOnlyTheDevicesShadows) {
  for (const char* device : {"12F509", "16F505"}) {
    LibraryBench b(device);
    b.Write();
    const Lines lines = b.Library_lines();
    auto macro = std::find(lines.begin(), lines.end(), "num_byte macro numin,byteout");
    ASSERT_NE(macro, lines.end());
    // The test is the fourth line after the macro's heading, so a line added above it in the macro
    // shifts this index.
    std::string test = *(macro + 4);
    std::string shadows = "(byteout == " + Dec(b.Address("TRISB")) + ") | ";
    // Only the 16F505 has a port C. Its term stands between the other two, and the 12F509 text
    // must go without it.
    if (std::string(device) == "16F505") shadows += "(byteout == " + Dec(b.Address("TRISC")) + ") | ";
    EXPECT_EQ(test, "\tif (" + shadows + "(byteout == " + Dec(b.Address("OPTION_REG")) + "))") << device;
  }
}

TEST(LibraryText, LibraryOffEndsAtTheResetVector) {
  LibraryBench b("16F877A", [](Compiler& c) { c.settings.library_enabled = 0; });
  b.r().need_m_py = 1;
  // The switch outweighs the request: need_m_py is set, yet no word is written or counted.
  EXPECT_EQ(b.Write(), 0);
  const Lines lines = b.Library_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "\torg 0");
}

TEST(LibraryText, MissingRegLd14StopsAfterTheMacros) {
  LibraryBench b("16F84");
  // Changed only after construction, because the constructor reads the device header from the real
  // include folder.
  b.c.paths.include_folder = b.folder + "/";   // an include folder without REG_LD14.INC
  EXPECT_EQ(b.Write(), 10);
  EXPECT_EQ(b.c.driver.error_count, 1);
  EXPECT_EQ(b.c.lists.ErrorMemo.Lines(), (Lines{"Cannot find REG_LD14.INC file. Make sure it's in the INC folder"}));
  const Lines lines = b.Library_lines();
  ASSERT_FALSE(lines.empty());
  // The text written before the failure stays in the file, which breaks off after a macro; the
  // missing org 0 shows that no code section was begun.
  EXPECT_EQ(lines.back(), "\tendm");
  EXPECT_FALSE(Has_line(lines, "\torg 0"));
}

TEST(LibraryText, UnwritableFileIsAnError) {
  LibraryBench b("12F509");
  // The parent folder does not exist, so the file cannot be created there.
  b.c.paths.library_file_path = b.folder + "/no such folder/prog.KWX";
  EXPECT_EQ(b.Write(), 0);
  EXPECT_EQ(b.c.driver.error_count, 1);
  EXPECT_EQ(b.c.lists.ErrorMemo.Lines(), (Lines{"Unable to Create Library file " + b.c.paths.library_file_path}));
}

}  // namespace
