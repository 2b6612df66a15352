// Variables placed in every RAM bank by the arrangement are where the generated code reads
// and writes them: a chain of assignments runs through all banks, and a WORD whose bytes
// straddle a bank gap keeps both bytes.
#include <gtest/gtest.h>

#include "platform/file_names.h"
#include "support/compile.h"
#include "support/gpasm.h"
#include "support/gpsim.h"
#include "support/statement.h"

namespace {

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

// Variables declared AT an address keep their bytes: the automatic placement of user and
// compiler variables steps over them (a library multiply on the 16F877A works in bank 0,
// the 16F505's automatic variables spill into bank 1), while two AT declarations that
// overlap on purpose share their bytes.
TEST(VariablesSimulate, AutomaticPlacementStepsOverAtVariables) {
  struct Case {
    const char* device;
    const char* processor;
    const char* fixed;   // the AT declarations and the code that sets them
    int autos;           // automatic BYTE variables after them
  };
  const Case cases[] = {
      {"16F628A", "p16f628a", "DIM AA AS BYTE AT 32\r\nDIM AB AS WORD AT 34\r\nAA = 201 : AB = 4660\r\n", 4},
      {"16F877A", "p16f877a",
       "DIM AA AS BYTE AT 40\r\nDIM AB AS WORD AT 33\r\nDIM AC AS BYTE AT 33\r\nDIM MX AS WORD\r\nDIM MY AS WORD\r\n"
       "AA = 201 : AB = 4660 : AC = 86 : MX = 300 : MY = 7 : MX = MX * MY\r\n",
       3},
      {"16F505", "p16f505", "DIM AA AS BYTE AT 48\r\nDIM AB AS WORD AT 49\r\nAA = 201 : AB = 4660\r\n", 26},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.device);
    std::string program = std::string("DEVICE ") + k.device + "\r\n";
    for (int i = 0; i < k.autos; ++i) program += "DIM F" + std::to_string(i) + " AS BYTE\r\n";
    program += k.fixed;
    for (int i = 0; i < k.autos; ++i) program += "F" + std::to_string(i) + " = " + std::to_string(i + 1) + "\r\n";
    program += "DONE:\r\nJUMP DONE\r\n";
    CompileRun run = Compile_text(program);
    ASSERT_EQ(run.exit_status, 0) << Result_text(run);
    AssembleResult r = Assemble_file(Change_file_ext(run.source_path, ".ASM"));
    ASSERT_TRUE(r.ok) << r.Diagnostics();
    std::vector<std::string> names = {"AA", "AB", "ABH"};
    for (int i = 0; i < k.autos; ++i) names.push_back("F" + std::to_string(i));
    const bool multiply = std::string(k.device) == "16F877A";
    if (multiply) names.insert(names.end(), {"MX", "MXH"});
    std::vector<int> addresses;
    for (const auto& name : names) addresses.push_back(static_cast<int>(r.Symbol(name)));
    SimResult sim = Run_and_read_ram(k.processor, r.hex_path, r.Symbol("DONE"), addresses);
    ASSERT_TRUE(sim.ok) << sim.error << "\n" << sim.output;
    ASSERT_TRUE(sim.stopped_at_address) << sim.output;
    EXPECT_EQ(sim.ram[0], 201) << "AA at " << addresses[0];
    // On the 16F877A AC overlays AB's low byte on purpose.
    EXPECT_EQ(sim.ram[1], multiply ? 86 : 4660 & 255) << "AB at " << addresses[1];
    EXPECT_EQ(sim.ram[2], 4660 >> 8) << "ABH at " << addresses[2];
    for (int i = 0; i < k.autos; ++i) {
      EXPECT_EQ(sim.ram[3 + i], i + 1) << "F" << i << " at " << addresses[3 + i];
    }
    if (multiply) {
      EXPECT_EQ(sim.ram[3 + k.autos] | (sim.ram[4 + k.autos] << 8), 2100);
    }
  }
}

// On a 12-bit device an AT variable among the compiler's first bytes: the GOSUB stack keeps
// its four bytes together around it, and nested GOSUBs leave the variable alone.
TEST(VariablesSimulate, GosubStackAroundAtVariable) {
  const std::string program =
      "DEVICE 12F509\r\nDIM QQ AS BYTE AT 12\r\nDIM NN AS BYTE\r\nQQ = 77 : NN = 0\r\nGOSUB S1\r\n"
      "DONE:\r\nJUMP DONE\r\n"
      "S1:\r\nNN = NN + 1\r\nGOSUB S2\r\nRETURN\r\n"
      "S2:\r\nNN = NN + 10\r\nGOSUB S3\r\nRETURN\r\n"
      "S3:\r\nNN = NN + 100\r\nRETURN\r\n";
  CompileRun run = Compile_text(program);
  ASSERT_EQ(run.exit_status, 0) << Result_text(run);
  AssembleResult r = Assemble_file(Change_file_ext(run.source_path, ".ASM"));
  ASSERT_TRUE(r.ok) << r.Diagnostics();
  SimResult sim = Run_and_read_ram("p12f509", r.hex_path, r.Symbol("DONE"), {12, static_cast<int>(r.Symbol("NN"))});
  ASSERT_TRUE(sim.ok) << sim.error << "\n" << sim.output;
  ASSERT_TRUE(sim.stopped_at_address) << sim.output;
  EXPECT_EQ(sim.ram[0], 77);
  EXPECT_EQ(sim.ram[1], 111);
}

// AT addresses outside the device's RAM are refused.
TEST(Variables, AtAddressOutsideRam) {
  const char* programs[] = {
      "DEVICE 16F877A\r\nDIM Z AS BYTE AT 99999\r\n",
      "DEVICE 16F877A\r\nDIM Z AS WORD AT -1\r\n",
      "DEVICE 16F877A\r\nDIM Z AS BYTE AT $FFFFFFFF\r\n",
      "DEVICE 16F877A\r\nDIM Z AS WORD AT 511\r\n",
      "DEVICE 12F509\r\nDIM Z AS BYTE AT 64\r\n",
  };
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    CompileRun run = Compile_text(program);
    EXPECT_NE(run.exit_status, 0);
    EXPECT_NE(Result_text(run).find("is outside the RAM of the"), std::string::npos) << Result_text(run);
  }
  CompileRun edge = Compile_text("DEVICE 16F877A\r\nDIM Z AS WORD AT 510\r\nDIM Y AS BYTE AT 511\r\nZ = 1 : Y = 2\r\n");
  EXPECT_EQ(edge.exit_status, 0) << Result_text(edge);
}

}  // namespace
