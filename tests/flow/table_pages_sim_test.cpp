// Tables read through computed jumps leave PCLATH at the table's page. On a multi-page
// 14-bit device the code after the read may lie in another page: its short jumps (inline
// delays, "goto $ + 1", inline assembly) must still land in its own page.
#include <gtest/gtest.h>

#include <string>

#include "commands/program_sim.h"

namespace {

// DATA in page 0 read from page 1; LOOKUPL in page 1; a LOOKUP whose table the page guard
// moves across the boundary into page 2. After each read a short delay, whose "goto $ + 1"
// uses PCLATH, then a variable that shows the code ran on in its own page.
TEST(TablePagesSim, CodeAfterATableReadStaysInItsPage) {
  const std::string source =
      "DEVICE 16F877A\n"
      "DIM D1 AS BYTE AT $40\nDIM D2 AS BYTE AT $41\nDIM W1 AS WORD AT $42\nDIM I AS BYTE AT $44\n"
      "DIM D3 AS BYTE AT $45\nDIM D4 AS BYTE AT $46\nDIM D5 AS BYTE AT $47\n"
      "DATA 10, 20, 30\n"
      "GOTO Far\n"
      "ORG 2100\n"
      "Far:\n"
      "READ D1\nDELAYUS 5\nD2 = D1 + 1\n"
      "I = 1\nLOOKUPL I, [1000, 2000, 3000], W1\nDELAYUS 5\nD3 = 7\n"
      "GOTO Edge\n"
      "ORG 4085\n"
      "Edge:\n"
      "LOOKUP I, [50, 60, 70, 80, 90, 100, 110, 120], D4\nDELAYUS 5\nD5 = D4 + 1\n"
      "Done:\n@ goto Done\n";
  SimProgram p = Build_program("p16f877a", source);
  ASSERT_TRUE(p.ok);
  ASSERT_GE(p.Address("lk@lb5"), 4096) << "the LOOKUP table should lie in page 2";
  const SimResult s = p.Run_to("Done", {0x40, 0x41, 0x42, 0x43, 0x45, 0x46, 0x47}, {}, 200000);
  ASSERT_EQ(s.ram.size(), 7u);
  EXPECT_EQ(s.ram[0], 10);
  EXPECT_EQ(s.ram[1], 11);
  EXPECT_EQ(s.ram[2] | s.ram[3] << 8, 2000);
  EXPECT_EQ(s.ram[4], 7);
  EXPECT_EQ(s.ram[5], 60);
  EXPECT_EQ(s.ram[6], 61);
}

}  // namespace
