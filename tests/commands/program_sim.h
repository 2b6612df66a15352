// Whole BASIC programs run on gpsim for the command tests: compile, find a label's
// address in the listing, run to it and read registers, RAM or the cycle count.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/compile.h"
#include "support/gpasm.h"
#include "support/gpsim.h"
#include "support/paths.h"
#include "support/statement.h"

struct SimProgram {
  bool ok = false;
  CompileRun run;
  AssembleResult assembled;   // the listing and HEX file the compile left
  std::string processor;      // gpsim model

  long Address(const std::string& label) const { return assembled.Symbol(label); }

  // The compiler's own variable `name` (from the library file's "NAME = n" lines), or -1.
  int System_address(const std::string& name) const {
    for (const auto& line : Read_lines(run.folder + "/prog.KWX")) {
      if (line.rfind(name + " = ", 0) == 0) return std::atoi(line.c_str() + name.size() + 3);
    }
    return -1;
  }

  // A run from reset to the label, of at most `max_cycles`, allowed a minute.
  SimRequest Request_to(const std::string& label, long max_cycles) const {
    SimRequest r;
    r.processor = processor;
    r.hex_path = assembled.hex_path;
    r.stop_address = Address(label);
    r.max_cycles = max_cycles;
    return r;
  }

  // Runs from reset to the label; the RAM addresses and named registers read there.
  SimResult Run_to(const std::string& label, const std::vector<int>& ram = {},
                   const std::vector<std::string>& registers = {}, long max_cycles = 20000000) const {
    SimRequest r = Request_to(label, max_cycles);
    r.ram = ram;
    r.registers = registers;
    SimResult s = Simulate(r);
    EXPECT_TRUE(s.ok) << s.error << "\n" << s.output;
    EXPECT_TRUE(s.stopped_at_address) << "not reached: " << label;
    return s;
  }

  // The cycles from reset to the label.
  long Cycles_to(const std::string& label) const { return Run_to(label).cycles; }
};

// A program compiled already, made ready to run.
inline SimProgram Build_compiled(const std::string& processor, CompileRun run, const std::string& source) {
  SimProgram p;
  p.processor = processor;
  p.run = std::move(run);
  EXPECT_EQ(p.run.exit_status, 0) << Result_text(p.run) << source;
  if (p.run.exit_status != 0) return p;
  p.assembled.listing = Read_file(p.run.folder + "/prog.lst");
  p.assembled.hex_path = p.run.folder + "/prog.hex";
  p.ok = true;
  return p;
}

// `files` (name, text) are written beside the program first: the files it includes.
inline SimProgram Build_program(const std::string& processor, const std::string& source,
                                const std::vector<std::pair<std::string, std::string>>& files = {}) {
  if (files.empty()) return Build_compiled(processor, Compile_text(source), source);
  const std::string folder = Make_temp_dir("compile");
  for (const auto& [name, text] : files) Write_file(folder + "/" + name, text);
  Write_file(folder + "/prog.bas", source);
  return Build_compiled(processor, Compile_file(folder + "/prog.bas"), source);
}

// gpsim lines for a 2-kbit I2C EEPROM (control byte $A0) on the two pins, each line pulled up.
inline std::vector<std::string> I2c_eeprom_on(const std::string& sda, const std::string& scl) {
  return {"module library libgpsim_modules", "module load I2C-EEPROM2k ee", "module load pullup psda",
          "module load pullup pscl",         "node nsda",                   "node nscl",
          "attach nsda " + sda + " ee.SDA psda.pin", "attach nscl " + scl + " ee.SCL pscl.pin"};
}
