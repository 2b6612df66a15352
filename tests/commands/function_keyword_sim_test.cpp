// PEEK and the look-ups as values wherever an operand stands: on either side of an operator
// in an assignment, in conditions, as a FOR start, limit and STEP, in POKE and in a delay.
// One program on the chip; RAM and cycle counts read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/program_sim.h"

namespace {

struct Cell {
  const char* what;
  int address;
  int expected;
};

// Runs the program to Done and expects each cell's value in RAM.
void Expect_cells(SimProgram& p, const std::vector<Cell>& cells) {
  std::vector<int> addresses;
  for (const auto& cell : cells) addresses.push_back(cell.address);
  SimResult s = p.Run_to("Done", addresses);
  ASSERT_TRUE(s.ok);
  ASSERT_EQ(s.ram.size(), cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(s.ram[i], cells[i].expected) << cells[i].what;
}

// $40 holds 7 and $41 holds 5; I = 1, K = 1, C = 20.
const char* const kSource =
    "DEVICE 16F877A\n"
    "DIM I AS BYTE AT $50\nDIM K AS BYTE AT $51\nDIM C AS BYTE AT $52\nDIM J AS BYTE AT $53\n"
    "DIM R1 AS BYTE AT $54\nDIM R2 AS BYTE AT $55\nDIM R3 AS BYTE AT $56\nDIM R4 AS BYTE AT $57\n"
    "DIM R5 AS BYTE AT $58\nDIM R6 AS BYTE AT $59\nDIM R7 AS BYTE AT $5A\n"
    "DIM W1 AS WORD AT $A0\nDIM W2 AS WORD AT $A2\nDIM W3 AS WORD AT $A4\n"
    "DIM N1 AS BYTE AT $5B\nDIM N2 AS BYTE AT $5C\nDIM N3 AS BYTE AT $5D\nDIM N4 AS BYTE AT $5E\n"
    "DIM T1 AS BYTE AT $5F\nDIM T2 AS BYTE AT $60\nDIM T3 AS BYTE AT $61\nDIM T4 AS BYTE AT $62\n"
    "DIM T5 AS BYTE AT $63\n"
    "POKE $40, 7\nPOKE $41, 5\nI = 1\nK = 1\nC = 20\n"
    // Assignments: the function on either side of an operator, two functions, a sign.
    "R1 = LOOKUP I, [10, 20, 30] + 1\n"
    "R2 = PEEK $40 + 1\n"
    "R3 = 1 + LOOKUP I, [10, 20, 30]\n"
    "R4 = PEEK $40 * PEEK $41 - LOOKDOWN 30, [10, 20, 30]\n"
    "R5 = -PEEK $40 + 100\n"
    "W1 = LOOKUPL I, [1000, 2000] * 2\n"
    "W2 = 1000 + LOOKDOWNL 2000, [1000, 2000]\n"
    "W3 = -PEEK $41\n"
    "R6 = LOOKUP I + 1, [10, 20, 30]\n"
    // Conditions: the function as either operand, in a compound condition, one that fails.
    "T1 = 0 : T2 = 0 : T3 = 0 : T4 = 0 : T5 = 9\n"
    "IF PEEK $40 = 7 THEN T1 = 1\n"
    "IF C = LOOKUP K, [10, 20] THEN T2 = 1\n"
    "IF PEEK $40 + 1 > LOOKUP I, [1, 2, 3] AND LOOKDOWN 20, [10, 20] = 1 THEN T3 = 1\n"
    "IF LOOKUP I, [1, 2, 3] <> 2 THEN T4 = 1\n"
    "IF PEEK $41 = 5 THEN\n T5 = PEEK $40\nELSE\n T5 = 0\nENDIF\n"
    // FOR: start, limit and STEP.
    "N1 = 0 : N2 = 0 : N3 = 0 : N4 = 0\n"
    "FOR J = 0 TO PEEK $40 : N1 = N1 + 1 : NEXT\n"
    "FOR J = LOOKUP K, [2, 3, 4] TO 5 : N2 = N2 + 1 : NEXT\n"
    "FOR J = 0 TO 20 STEP PEEK $41\n N3 = N3 + 1\nNEXT\n"
    "FOR J = 10 TO 0 STEP -LOOKUP K, [1, 2]\n N4 = N4 + 1\nNEXT\n"
    // POKE takes a value from a function.
    "POKE $42, PEEK $40 + 1\n"
    "POKE $43, LOOKUP I, [5, 6, 7]\n"
    "R7 = PEEK $43\n"
    // A delay of PEEK $41 milliseconds.
    "DelayStart:\n"
    "DELAYMS PEEK $41\n"
    "DelayEnd:\n"
    "Done:\n@ goto Done\n";

TEST(FunctionKeywordSim, ValuesWhereverAnOperandStands) {
  SimProgram p = Build_program("p16f877a", kSource);
  ASSERT_TRUE(p.ok);
  const std::vector<Cell> cells = {
      {"R1 = LOOKUP I, [10, 20, 30] + 1", 0x54, 21},
      {"R2 = PEEK $40 + 1", 0x55, 8},
      {"R3 = 1 + LOOKUP I, [10, 20, 30]", 0x56, 21},
      {"R4 = PEEK $40 * PEEK $41 - LOOKDOWN 30, [10, 20, 30]", 0x57, 33},
      {"R5 = -PEEK $40 + 100", 0x58, 93},
      {"W1 = LOOKUPL I, [1000, 2000] * 2 (low)", 0xA0, 4000 & 255},
      {"W1 (high)", 0xA1, 4000 >> 8},
      {"W2 = 1000 + LOOKDOWNL 2000, [1000, 2000] (low)", 0xA2, 1001 & 255},
      {"W2 (high)", 0xA3, 1001 >> 8},
      {"W3 = -PEEK $41 (low)", 0xA4, 65531 & 255},
      {"W3 (high)", 0xA5, 65531 >> 8},
      {"R6 = LOOKUP I + 1, [10, 20, 30]", 0x59, 30},
      {"IF PEEK $40 = 7", 0x5F, 1},
      {"IF C = LOOKUP K, [10, 20]", 0x60, 1},
      {"IF PEEK $40 + 1 > LOOKUP ... AND LOOKDOWN ... = 1", 0x61, 1},
      {"IF LOOKUP I, [1, 2, 3] <> 2 (false)", 0x62, 0},
      {"block IF on PEEK", 0x63, 7},
      {"FOR J = 0 TO PEEK $40", 0x5B, 8},
      {"FOR J = LOOKUP K, [2, 3, 4] TO 5", 0x5C, 3},
      {"FOR J = 0 TO 20 STEP PEEK $41", 0x5D, 5},
      {"FOR J = 10 TO 0 STEP -LOOKUP K, [1, 2]", 0x5E, 6},
      {"POKE $42, PEEK $40 + 1", 0x42, 8},
      {"POKE $43, LOOKUP I, [5, 6, 7]", 0x43, 6},
      {"R7 = PEEK $43", 0x5A, 6},
  };
  ASSERT_NO_FATAL_FAILURE(Expect_cells(p, cells));

  // DELAYMS PEEK $41 at 4 MHz: 5 ms are 5000 cycles, plus the call and the loads.
  const long delay = p.Cycles_to("DelayEnd") - p.Cycles_to("DelayStart");
  EXPECT_GE(delay, 5000) << delay;
  EXPECT_LE(delay, 5100) << delay;
}

// The 12-bit core: the look-ups jump through the library's page routine, PEEK reads across
// the banks.
TEST(FunctionKeywordSim, TwelveBitCore) {
  const std::string source =
      "DEVICE 16F505\n"
      "DIM I AS BYTE AT $30\nDIM K AS BYTE AT $31\nDIM C AS BYTE AT $32\nDIM J AS BYTE AT $33\n"
      "DIM R1 AS BYTE AT $34\nDIM R2 AS BYTE AT $35\nDIM R3 AS BYTE AT $36\nDIM W1 AS WORD AT $50\n"
      "DIM T1 AS BYTE AT $37\nDIM T2 AS BYTE AT $38\nDIM N1 AS BYTE AT $39\nDIM N2 AS BYTE AT $3A\n"
      "POKE $7E, 7\nPOKE $7F, 5\nI = 1\nK = 1\nC = 20\n"
      "R1 = LOOKUP I, [10, 20, 30] + PEEK $7E\n"
      "R2 = 100 - PEEK $7E * PEEK $7F\n"
      "R3 = -LOOKDOWN 30, [10, 20, 30] + 10\n"
      "W1 = LOOKUPL I, [1000, 2000] + 1\n"
      "T1 = 0 : T2 = 0\n"
      "IF PEEK $7E = 7 THEN T1 = 1\n"
      "IF C = LOOKUP K, [10, 20] AND PEEK $7F > 4 THEN T2 = 1\n"
      "N1 = 0 : N2 = 0\n"
      "FOR J = 0 TO PEEK $7E : N1 = N1 + 1 : NEXT\n"
      "FOR J = LOOKUP K, [2, 3, 4] TO 20 STEP PEEK $7F : N2 = N2 + 1 : NEXT\n"
      "POKE $5F, LOOKUP I, [5, 6, 7] + 1\n"
      "Done:\n@ goto Done\n";
  SimProgram p = Build_program("p16f505", source);
  ASSERT_TRUE(p.ok);
  const std::vector<Cell> cells = {
      {"R1 = LOOKUP I, [10, 20, 30] + PEEK $7E", 0x34, 27},
      {"R2 = 100 - PEEK $7E * PEEK $7F", 0x35, 65},
      {"R3 = -LOOKDOWN 30, [10, 20, 30] + 10", 0x36, 8},
      {"W1 = LOOKUPL I, [1000, 2000] + 1 (low)", 0x50, 2001 & 255},
      {"W1 (high)", 0x51, 2001 >> 8},
      {"IF PEEK $7E = 7", 0x37, 1},
      {"IF C = LOOKUP ... AND PEEK $7F > 4", 0x38, 1},
      {"FOR J = 0 TO PEEK $7E", 0x39, 8},
      {"FOR J = LOOKUP K, [2, 3, 4] TO 20 STEP PEEK $7F", 0x3A, 4},
      {"POKE $5F, LOOKUP I, [5, 6, 7] + 1", 0x5F, 7},
  };
  ASSERT_NO_FATAL_FAILURE(Expect_cells(p, cells));
}

}  // namespace
