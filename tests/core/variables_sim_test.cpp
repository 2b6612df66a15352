// Variables placed in every RAM bank by the arrangement are where the generated code reads
// and writes them: a chain of assignments runs through all banks, and a WORD whose bytes
// straddle a bank gap keeps both bytes.
#include <gtest/gtest.h>

#include "platform/file_names.h"
#include "support/compile.h"
#include "support/gpasm.h"
#include "support/gpsim.h"

namespace {

std::string Result_text(const CompileRun& run) {
  std::string text;
  for (const auto& line : run.result) text += line + "\n";
  return text;
}

TEST(VariablesSimulate, AssignmentsThroughEveryBank) {
  struct Case {
    const char* device;
    const char* processor;
    int fillers;        // bytes that fill bank 0 up to its last byte
    int chain;          // bytes that follow the WORD, through banks 1 to 3
    int word_low;       // where the WORD's bytes land
    int word_high;
  };
  const Case cases[] = {
      {"16F877A", "p16f877a", 95, 200, 127, 160},
      // 12-bit: TRISB, PP4, TRISA, TRISC and OPTION_REG take 8 to 12.
      {"16F505", "p16f505", 18, 46, 31, 48},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.device);
    std::string program = std::string("DEVICE ") + k.device + "\r\n";
    for (int i = 0; i < k.fillers; ++i) program += "DIM F" + std::to_string(i) + " AS BYTE\r\n";
    program += "DIM WX AS WORD\r\n";
    for (int i = 0; i < k.chain; ++i) program += "DIM Q" + std::to_string(i) + " AS BYTE\r\n";
    program += "WX = 4660\r\nQ0 = 1\r\n";
    for (int i = 1; i < k.chain; ++i) {
      program += "Q" + std::to_string(i) + " = Q" + std::to_string(i - 1) + " + 3\r\n";
    }
    program += "DONE:\r\nJUMP DONE\r\n";
    CompileRun run = Compile_text(program);
    ASSERT_EQ(run.exit_status, 0) << Result_text(run);
    AssembleResult r = Assemble_file(Change_file_ext(run.source_path, ".ASM"));
    ASSERT_TRUE(r.ok) << r.Diagnostics();
    EXPECT_EQ(r.Symbol("WX"), k.word_low);
    EXPECT_EQ(r.Symbol("WXH"), k.word_high);

    std::vector<int> addresses = {k.word_low, k.word_high};
    for (int i = 0; i < k.chain; ++i) addresses.push_back(static_cast<int>(r.Symbol("Q" + std::to_string(i))));
    SimResult sim = Run_and_read_ram(k.processor, r.hex_path, r.Symbol("DONE"), addresses);
    ASSERT_TRUE(sim.ok) << sim.error << "\n" << sim.output;
    ASSERT_TRUE(sim.stopped_at_address) << sim.output;
    EXPECT_EQ(sim.ram[0], 4660 & 255);
    EXPECT_EQ(sim.ram[1], 4660 >> 8);
    for (int i = 0; i < k.chain; ++i) {
      EXPECT_EQ(sim.ram[2 + i], (1 + 3 * i) & 255) << "Q" << i << " at " << addresses[2 + i];
    }
  }
}

}  // namespace
