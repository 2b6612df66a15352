// GOTO, GOSUB, BRANCH and the LOOKUP family on the chip: small programs run in gpsim from
// reset to the sleep loop of END, and the RAM is compared with what the program means.
// Padding before the statements moves their tables across 256-word and page boundaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/compile.h"
#include "support/gpasm.h"
#include "support/gpsim.h"
#include "support/paths.h"

namespace {

struct Chip {
  const char* device;
  const char* gpsim;
  int ram;   // first RAM byte the programs place their variables at
  std::size_t lookups_per_program;   // as many as RAM holds results for
};
// The 12F509's bank 1 (16 bytes) lies clear of the compiler's own variables.
const Chip k12F509{"12F509", "p12f509", 0x30, 3};
const Chip k16F877A{"16F877A", "p16f877a", 0x40, 20};

std::string Hex(int v) {
  char text[16];
  std::snprintf(text, sizeof text, "$%X", v);
  return text;
}

// Compiles the program, runs it to the label of its END and reads `count` bytes from `first`.
std::vector<int> Run_to_end(const Chip& chip, const std::string& body, int count) {
  const std::string source = "DEVICE " + std::string(chip.device) + "\r\n" + body + "END\r\n";
  CompileRun run = Compile_text(source);
  std::string report;
  for (const auto& line : run.result) report += line + "\n";
  EXPECT_EQ(run.exit_status, 0) << report << source;
  if (run.exit_status != 0) return {};
  std::string end_label;
  for (const auto& line : run.assembly) {
    if (line.rfind("Kw@lb", 0) == 0) end_label = line;
  }
  AssembleResult assembled;
  assembled.listing = Read_file(run.folder + "/prog.lst");
  const long stop = assembled.Symbol(end_label);
  EXPECT_GE(stop, 0) << "no END label " << end_label;
  std::vector<int> addresses;
  for (int i = 0; i < count; ++i) addresses.push_back(chip.ram + i);
  SimResult sim = Run_and_read_ram(chip.gpsim, run.folder + "/prog.hex", stop, addresses, 2000000);
  EXPECT_TRUE(sim.ok) << sim.error;
  EXPECT_TRUE(sim.stopped_at_address) << "the program did not reach END\n" << source;
  if (!sim.ok || !sim.stopped_at_address) return {};
  return sim.ram;
}

std::string Dim(const std::string& name, const std::string& type, int address) {
  return "DIM " + name + " AS " + type + " AT " + Hex(address) + "\r\n";
}

// `words` Nop lines, to move what follows.
std::string Padding(int words) {
  std::string text;
  for (int i = 0; i < words; ++i) text += "@ nop\r\n";
  return text;
}

class FlowOnChip : public ::testing::TestWithParam<Chip> {};

// A GOTO loop whose test is a BRANCH, around three nested GOSUBs (deeper than the 12-bit
// hardware stack).
TEST_P(FlowOnChip, GotoLoopAndNestedGosub) {
  const Chip chip = GetParam();
  const std::string body = Dim("A", "BYTE", chip.ram) + Dim("B", "BYTE", chip.ram + 1) +
                           Dim("CNT", "BYTE", chip.ram + 2) +
                           "A = 0\r\nB = 0\r\nCNT = 0\r\n"
                           "LOOP1:\r\nCNT = CNT + 1\r\nGOSUB S1\r\nBRANCH CNT, [LOOP1, LOOP1, LOOP1]\r\n"
                           "GOTO FIN\r\n"
                           "S1:\r\nA = A + 1\r\nGOSUB S2\r\nRETURN\r\n"
                           "S2:\r\nB = B + 10\r\nGOSUB S3\r\nRETURN\r\n"
                           "S3:\r\nB = B + 1\r\nRETURN\r\n"
                           "FIN:\r\n";
  EXPECT_EQ(Run_to_end(chip, body, 3), (std::vector<int>{3, 33, 3}));
}

// BRANCH and BRANCHL with BYTE, WORD, BIT and constant indexes inside and outside the
// table; each case stores the number of the label it reached (99: it fell through).
TEST_P(FlowOnChip, BranchInsideAndOutsideTheTable) {
  const Chip chip = GetParam();
  struct Case {
    const char* kind;   // BYTE, WORD, BIT or a constant's text
    int value;
    int labels;
  };
  const Case cases[] = {{"BYTE", 0, 3}, {"BYTE", 2, 3},   {"BYTE", 3, 3}, {"BYTE", 200, 3}, {"WORD", 1, 3},
                        {"WORD", 257, 3}, {"BIT", 1, 2},  {"BIT", 1, 1},  {"BIT", 0, 1},    {"1", 0, 3},
                        {"5", 0, 3}};
  for (int padding : {0, 230}) {
   for (std::size_t first = 0; first < std::size(cases); first += chip.lookups_per_program) {
    const std::size_t last = std::min(std::size(cases), first + chip.lookups_per_program);
    for (const char* statement : {"BRANCH", "BRANCHL"}) {
      std::string body = Dim("IB", "BYTE", chip.ram) + Dim("IW", "WORD", chip.ram + 1) +
                         Dim("BITS", "BYTE", chip.ram + 3);
      const int results = chip.ram + 4;
      std::vector<int> expected;
      int k = 0;
      for (std::size_t c = first; c < last; ++c) {
        const Case& cs = cases[c];
        body += Dim("R" + std::to_string(k), "BYTE", results + k);
        const std::string kind = cs.kind;
        std::string index;
        int selected = cs.value;
        if (kind == "BYTE") {
          body += "IB = " + std::to_string(cs.value) + "\r\n";
          index = "IB";
        } else if (kind == "WORD") {
          body += "IW = " + std::to_string(cs.value) + "\r\n";
          index = "IW";
        } else if (kind == "BIT") {
          body += "BITS = " + std::to_string(cs.value << 5) + "\r\n";
          index = "BITS.5";
        } else {
          index = kind;
          selected = std::stoi(kind);
        }
        if (k == 0) body += Padding(padding);
        const std::string p = "C" + std::to_string(k) + "_";
        body += std::string(statement) + " " + index + ", [";
        for (int l = 0; l < cs.labels; ++l) body += (l ? ", " : "") + p + std::to_string(l);
        body += "]\r\nR" + std::to_string(k) + " = 99\r\nGOTO " + p + "X\r\n";
        for (int l = 0; l < cs.labels; ++l) {
          body += p + std::to_string(l) + ":\r\nR" + std::to_string(k) + " = " + std::to_string(l) +
                  "\r\nGOTO " + p + "X\r\n";
        }
        body += p + "X:\r\n";
        expected.push_back(selected >= 0 && selected < cs.labels ? selected : 99);
        ++k;
      }
      const auto ram = Run_to_end(chip, body, 4 + k);
      ASSERT_EQ(ram.size(), static_cast<std::size_t>(4 + k)) << statement;
      for (int i = 0; i < k; ++i) {
        EXPECT_EQ(ram[static_cast<std::size_t>(4 + i)], expected[static_cast<std::size_t>(i)])
            << statement << " case " << first + static_cast<std::size_t>(i) << " padding " << padding;
      }
    }
   }
  }
}

// Labels in another code page: BRANCH, whose Goto keeps the table's page, is refused with
// an error that names BRANCHL; BRANCHL reaches them.
TEST_P(FlowOnChip, BranchToAnotherPage) {
  const Chip chip = GetParam();
  const std::string far = std::string(chip.device) == "12F509" ? "600" : "2100";
  for (const char* statement : {"BRANCH", "BRANCHL"}) {
    SCOPED_TRACE(statement);
    const std::string body = Dim("A", "BYTE", chip.ram) + Dim("R", "BYTE", chip.ram + 1) +
                             "A = 1\r\nR = 0\r\n" + statement + " A, [FA, FB]\r\nR = 99\r\nGOTO FIN\r\n"
                             "ORG " + far + "\r\nFA:\r\nR = 10\r\nGOTO FIN\r\nFB:\r\nR = 11\r\nGOTO FIN\r\nFIN:\r\n";
    if (std::string(statement) == "BRANCHL") {
      EXPECT_EQ(Run_to_end(chip, body, 2), (std::vector<int>{1, 11}));
      continue;
    }
    CompileRun run = Compile_text("DEVICE " + std::string(chip.device) + "\r\n" + body + "END\r\n");
    std::string report;
    for (const auto& line : run.result) report += line + "\n";
    EXPECT_NE(run.exit_status, 0);
    EXPECT_NE(report.find("BRANCH in line 6 of prog.bas: label FA lies in another code page; use BRANCHL"),
              std::string::npos) << report;
  }
}

// LOOKUP, LOOKUPL, LOOKDOWN and LOOKDOWNL over their lists; results preset to 77 show
// where an index outside the list or a missing value leaves them unchanged.
TEST_P(FlowOnChip, LookupAndLookdownOverTheirLists) {
  const Chip chip = GetParam();
  struct Case {
    std::string setup;       // statements before
    std::string statement;   // with the result R (BYTE) or RW (WORD)
    int expected;
  };
  const std::vector<Case> cases = {
      {"IB = 0", "LOOKUP IB, [10, 20, 30], R", 10},
      {"IB = 2", "LOOKUP IB, [10, 20, 30], R", 30},
      {"IB = 3", "LOOKUP IB, [10, 20, 30], R", 77},
      {"IW = 257", "LOOKUP IW, [10, 20, 30], R", 77},
      {"IW = 1", "LOOKUP IW, [10, 20, 30], R", 20},
      {"IB = 1", "LOOKUP IB, [\"aB\"], R", 66},
      {"IB = 0", "LOOKUP IB + 1, [5, 6, 7], R", 6},
      {"", "LOOKUP 1, [5, 6, 7], R", 6},
      {"IB = 10", "LOOKUP IB + 250, [5, 6, 7], R", 77},
      {"IB = 7", "LOOKDOWN IB + 256, [5, 7, 9], R", 77},
      {"IW = 2000", "LOOKDOWNL IW + 1000, [100, VW, 3000], R", 2},
      {"BITS = 32", "LOOKUP BITS.5, [5, 6], R", 6},
      {"IB = 0", "LOOKUPL IB, [1000, VW, VB.3, VB], RW", 1000},
      {"IB = 1", "LOOKUPL IB, [1000, VW, VB.3, VB], RW", 4660},
      {"IB = 2", "LOOKUPL IB, [1000, VW, VB.3, VB], RW", 1},
      {"IB = 3", "LOOKUPL IB, [1000, VW, VB.3, VB], RW", 200},
      {"IB = 4", "LOOKUPL IB, [1000, VW, VB.3, VB], RW", 77},
      {"", "LOOKUPL 9, [1000, VW], RW", 77},
      {"IB = 7", "LOOKDOWN IB, [5, 7, 9], R", 1},
      {"IB = 8", "LOOKDOWN IB, [5, 7, 9], R", 77},
      {"", "LOOKDOWN 9, [5, 7, 9], R", 2},
      {"IW = 263", "LOOKDOWN IW, [5, 7, 9], R", 77},
      {"IW = 5", "LOOKDOWN IW, [5, 7, 9], R", 0},
      {"IW = 4660", "LOOKDOWNL IW, [100, VW, 3000], R", 1},
      {"IW = 3000", "LOOKDOWNL IW, [100, VW, 3000], R", 2},
      {"IW = 3001", "LOOKDOWNL IW, [100, VW, 3000], R", 77},
      {"IB = 200", "LOOKDOWNL IB, [VB.3, VB], R", 1},
      {"", "LOOKDOWNL 500, <, [100, 400, 600, 1000], R", 2},
      {"", "LOOKDOWNL 500, >=, [600, 1000, 500, 2], R", 2},
      {"", "LOOKDOWNL 500, <>, [500, 500, 7], R", 2},
      {"", "LOOKDOWNL 500, <= [400, 600, 7], R", 1},
      {"", "LOOKDOWN 263, [5, 7, 9], R", 77},
  };
  for (int padding : {0, 200, 245}) {
   for (std::size_t first = 0; first < cases.size(); first += chip.lookups_per_program) {
    const std::size_t last = std::min(cases.size(), first + chip.lookups_per_program);
    std::string body = Dim("IB", "BYTE", chip.ram) + Dim("IW", "WORD", chip.ram + 1) +
                       Dim("BITS", "BYTE", chip.ram + 3) + Dim("VW", "WORD", chip.ram + 4) +
                       Dim("VB", "BYTE", chip.ram + 6) + Dim("R", "BYTE", chip.ram + 7) +
                       Dim("RW", "WORD", chip.ram + 8) +
                       "VW = 4660\r\nVB = 200\r\n" + Padding(padding);
    // Each case copies its result into a WORD of its own.
    int k = 0;
    for (std::size_t c = first; c < last; ++c) {
      const Case& cs = cases[c];
      body += Dim("O" + std::to_string(k), "WORD", chip.ram + 10 + 2 * k);
      body += "R = 77\r\nRW = 77\r\n";
      if (!cs.setup.empty()) body += cs.setup + "\r\n";
      body += cs.statement + "\r\n";
      const bool word = cs.statement.find(", RW") != std::string::npos;
      body += "O" + std::to_string(k) + " = " + (word ? "RW" : "R") + "\r\n";
      ++k;
    }
    const auto ram = Run_to_end(chip, body, 10 + 2 * k);
    ASSERT_EQ(ram.size(), static_cast<std::size_t>(10 + 2 * k)) << "padding " << padding;
    for (int i = 0; i < k; ++i) {
      const auto at = static_cast<std::size_t>(10 + 2 * i);
      const Case& cs = cases[first + static_cast<std::size_t>(i)];
      EXPECT_EQ(ram[at] + 256 * ram[at + 1], cs.expected) << cs.statement << " after " << cs.setup << ", padding " << padding;
    }
   }
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, FlowOnChip, ::testing::Values(k12F509, k16F877A),
                         [](const auto& info) { return std::string("P") + info.param.device; });

}  // namespace
