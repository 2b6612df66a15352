// EEPROM, DATA and ADIN: the line forms that are fixed, and the reports for what they refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/statement.h"

namespace {

// Compiles short programs and judges the text that comes back, with no simulated chip. One test
// walks a table that pairs each faulty program with the report it must draw. The other two compile
// programs that must be accepted, stop at once if the exit status is not 0, then pick table lines
// out of the generated assembly by their prefix and compare them in order.
struct Refusal {
  std::string program;
  std::string message;
};

TEST(EepromData, Refusals) {
  // The prefixes set the limits the cases probe: 64 bytes of EEPROM and no converter here, 256
  // bytes and channels below 8 with k877. Only this one declares W1, the WORD that needs two
  // cells.
  const std::string k84 = "DEVICE 16F84\nDIM B AS BYTE\nDIM W1 AS WORD\n";
  const std::string k877 = "DEVICE 16F877A\nDIM B AS BYTE\n";
  std::string sixty_five = "EDATA 0";
  // Values 0 to 64 split over two statements, 40 in the first and 25 in the second. Each fits in
  // 64 bytes alone, so the report comes only if the count runs on from one EDATA to the next.
  for (int i = 1; i < 65; ++i) sixty_five += (i == 40 ? "\nEDATA " : ", ") + std::to_string(i);
  // The end-of-EEPROM cases differ in which byte falls outside: W1 at 63 has its low byte in the
  // last cell and its high byte at 64, and seven characters from 250 fill 250 to 255 and leave the
  // seventh at 256. A declared EEPROM_SIZE of 0 takes the memory away, but 1024 does not make
  // address 300 valid on this device.
  const Refusal cases[] = {
      {k84 + "EWRITE 64, [1]", "EEPROM address 64 out of range"},
      {k84 + "EWRITE 62, [1, 2, 3]",
       "EWRITE's item 3, written at address 64, passes the end of the EEPROM: its byte 1 would lie at address 64, "
       "past the device's 64 bytes of EEPROM"},
      {k84 + "EWRITE 63, [W1]",
       "EWRITE's item 1, written at address 63, passes the end of the EEPROM: its byte 2 would lie at address 64"},
      {k877 + "EWRITE 255, [B + 1]",
       "EWRITE's item 1, written at address 255, passes the end of the EEPROM: its byte 2 would lie at address "
       "256, past the device's 256 bytes of EEPROM"},
      {k877 + "EWRITE 250, [\"abcdefg\"]", "EWRITE's item 1, written at address 250, passes the end of the EEPROM: "
                                            "its byte 7 would lie at address 256"},
      {k84 + "B = EREAD 64", "EEPROM address 64 out of range"},
      {k84 + "W1 = EREAD 63", "The value read at address 63 passes the end of the EEPROM: its byte 2 would lie at "
                              "address 64"},
      {k84 + sixty_five, "EDATA holds more values than the device's 64 bytes"},
      {k84 + "EDATA B", "Only constant values allowed in an EDATA statement"},
      {k84 + "EDATA 1,", "Extra Comma found"},
      {k84 + "DATA 1, 2,", "Extra Comma found"},
      {k84 + "EDATA \"abc", "End Quote Expected"},
      {k84 + "EWRITE 0, [\"abc]", "End Quote Expected"},
      {k84 + "EWRITE 0, [1, ]", "Extra Comma"},
      {k84 + "EWRITE 0, []", "General Syntax Error"},
      {k84 + "LBL:\nB = EREAD LBL", "Label names not supported as EREAD address"},
      {k84 + "LBL:\nEWRITE LBL, [1]", "Label names not allowed as EWRITE address"},
      {"DEVICE 16F84\nDECLARE EEPROM_SIZE 0\nDIM B AS BYTE\nB = EREAD 0", "No Eeprom Memory on this Device"},
      {"DEVICE 16F84\nDECLARE EEPROM_SIZE 0\nEDATA 1", "No EEPROM memory on this device"},
      {"DEVICE 12F509\nDIM B AS BYTE\nB = EREAD 0", "No Eeprom Memory on this Device"},
      {k84 + "B = READ", "There is NO data to READ"},
      {k84 + "RESTORE", "There is NO data to RESTORE"},
      {k84 + "DATA 1, 2\nB = READ\nDATA 3", "DATA statements must stand together"},
      {k84 + "DATA 1, B + 1", "Only constant values allowed in a DATA statement"},
      {k84 + "DATA 1\nLBL:\nRESTORE LBL", "LABEL names not supported as variable with RESTORE"},
      {k84 + "DATA 1\nLBL:\nB = READ LBL + 1", "LABEL names not supported as part of expression in READ"},
      {"DEVICE 12F509\nDIM B AS BYTE\nB = READ", "READ is not supported on 12-bit core devices"},
      {k84 + "ADIN 0, B", "No A/D Converter on this Device"},
      {k877 + "ADIN 8, B", "A/D channel 8 out of range"},
      {k877 + "ADIN (1, B", "')' missing"},
      {k877 + "DECLARE ADIN_STIME 70000\nADIN 1, B", "ADIN_STIME must be 0 to 65535"},
      {k84 + "DECLARE EEPROM_SIZE 1024\nEWRITE 300, [1]", "EEPROM address 300 out of range"},
  };
  for (const auto& k : cases) {
    Expect_refused(k.program, k.message);
  }
}

// The table routine and its entries: a long string is cut into DT lines of 70 characters,
// an apostrophe and a backslash are escaped, a program that ends in DATA still closes the
// table.
TEST(EepromData, TableLines) {
  const std::string text(150, 'a');
  // The backslash is the string's last character, so the quote after it must still close the
  // string in the source. No statement follows the DATA line.
  CompileRun run = Compile_text("DEVICE 16F628A\nDATA 5\nDATA \"" + text + "\", \"it's\\\"\n");
  ASSERT_EQ(run.exit_status, 0) << Result_text(run);
  std::vector<std::string> dt;
  bool end_label = false;
  for (const auto& line : run.assembly) {
    // A match at position 0 means the line starts with the prefix. The entry 5 is not among the DT
    // lines expected below.
    if (line.rfind("\tDT ", 0) == 0) dt.push_back(line);
    if (line == "Dat@end1") end_label = true;
  }
  // 150 characters give 70 + 70 + 10, and the next string starts a DT line of its own instead of
  // filling up the short one.
  EXPECT_EQ(dt, (std::vector<std::string>{"\tDT \"" + std::string(70, 'a') + "\"",
                                          "\tDT \"" + std::string(70, 'a') + "\"",
                                          "\tDT \"" + std::string(10, 'a') + "\"", "\tDT \"it\\'s\\\\\""}));
  EXPECT_TRUE(end_label);
}

// A DATA item takes the bytes of the value a number written gets, low byte first: a negative
// one the bytes of its complement in the width of its magnitude (-65535 is the byte 1).
TEST(EepromData, TableEntriesOfNegativeNumbers) {
  // 0 - K reaches -65535 through a constant expression and must give the same single byte as the
  // number written out.
  CompileRun run = Compile_text("DEVICE 16F628A\nSYMBOL K = 65535\nDATA -40, -65535, 0 - K, -300, -70000\n");
  ASSERT_EQ(run.exit_status, 0) << Result_text(run);
  std::vector<std::string> entries;
  bool table = false;
  for (const auto& line : run.assembly) {
    // Retlw lines ahead of this label are not table entries, so collecting starts here; it runs to
    // the end of the assembly.
    if (line == "T@Start") table = true;
    if (table && line.rfind("\tRetlw ", 0) == 0) entries.push_back(line.substr(7));
  }
  // -40 is 256 - 40 = 216. -300 is 65536 - 300 = 65236, or 254 * 256 + 212, so 212 comes first.
  // -70000 needs more than 16 bits and takes four bytes, 144, 238, 254, 255.
  EXPECT_EQ(entries, (std::vector<std::string>{"216", "1", "1", "212", "254", "144", "238", "254", "255"}));
}

}  // namespace
