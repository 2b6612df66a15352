// Running a generated test program of the operator families on gpsim: compile it, check that
// the compiler's own RAM stays clear of the program's, run it to its end and read the RAM.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "expressions/sim_ram.h"
#include "platform/file_names.h"
#include "support/compile.h"
#include "support/gpasm.h"
#include "support/gpsim.h"
#include "support/paths.h"

namespace family_sim {

// The RAM addresses of the compiler's own variables (from the library file's "NAME = n"
// lines); with `hardware_copies` also the 12-bit RAM copies of TRIS and OPTION_REG.
inline std::vector<int> System_addresses(const std::string& library_path, bool hardware_copies) {
  std::vector<int> addresses;
  for (const auto& line : Read_lines(library_path)) {
    auto eq = line.find(" = ");
    if (eq == std::string::npos || line.empty() || line[0] == '\t' || line[0] == ';') continue;
    const std::string name = line.substr(0, eq);
    const bool hardware_copy = hardware_copies && (name.rfind("TRIS", 0) == 0 || name == "OPTION_REG");
    if (name.rfind("PP", 0) != 0 && name.rfind("KWX@VAR", 0) != 0 && !hardware_copy) continue;
    addresses.push_back(std::atoi(line.c_str() + eq + 3));
  }
  return addresses;
}

struct RunLimits {
  long max_cycles = 5000000;
  bool hardware_copies = false;   // the program's RAM must not meet the TRIS/OPTION copies either
};

// Compiles a program ending in "Done: @ goto Done", runs it to Done and reads the RAM at
// `addresses`. `own` are the addresses the program placed itself, which the compiler's
// variables must not meet.
inline SimResult Run_program(const Device& device, const std::string& source, const std::vector<int>& addresses,
                             const std::vector<int>& own, const RunLimits& limits) {
  SimResult failed;
  CompileRun run = Compile_text(source);
  EXPECT_EQ(run.exit_status, 0) << [&] {
    std::string text;
    for (const auto& line : run.result) text += line + "\n";
    return text + source;
  }();
  if (run.exit_status != 0) return failed;
  for (int address : System_addresses(Change_file_ext(run.source_path, ".KWX"), limits.hardware_copies)) {
    for (int mine : own) {
      EXPECT_NE(address, mine) << "the program's RAM meets the compiler's";
      if (address == mine) return failed;
    }
  }
  // The compile ran the assembler: its listing gives the end's address.
  AssembleResult assembled;
  assembled.listing = Read_file(run.folder + "/prog.lst");
  assembled.hex_path = run.folder + "/prog.hex";
  const long done = assembled.Symbol("DONE");
  EXPECT_GE(done, 0);
  if (done < 0) return failed;
  SimResult sim = Run_and_read_ram(device.gpsim, assembled.hex_path, done, addresses, limits.max_cycles);
  EXPECT_TRUE(sim.ok) << sim.error;
  EXPECT_TRUE(sim.stopped_at_address) << "the program did not reach its end";
  if (!sim.ok || !sim.stopped_at_address) sim.ok = false;
  return sim;
}

}  // namespace family_sim
