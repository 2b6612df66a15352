// A compiler state for emitting code fragments straight through the emitter: a device
// (read from dx_inc, or a bare core set by hand), variables at chosen addresses, pass 4 so
// that the lines are kept. Pairs with Assemble_fragment and Simulate for running them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/compiler.h"

struct FragmentBench {
  Compiler c;

  // A device of dx_inc ("16F877A") with its registers in the symbol table.
  explicit FragmentBench(const std::string& device);
  // A bare device: the core, its highest bank, its pages, and the registers INDF, PCL,
  // STATUS, FSR, PCLATH and INTCON.
  FragmentBench(std::uint8_t core, std::int32_t actual_banks, std::int32_t pic_pages = 1);

  // A variable (symbol-table entry) of the program at a RAM address; an entry of that name
  // that exists already moves there.
  void Variable(const std::string& name, std::int32_t address, std::int32_t type = stByte);
  // The lines emitted since the last call.
  std::vector<std::string> Take_lines();
  // "NAME equ ADDRESS" for the variables and the system variables the emitter declared,
  // for a fragment's declarations (device registers come from gputils' header).
  std::vector<std::string> Equates() const;
  std::string Gpasm_processor() const { return c.device.device_name; }
  std::string Gpsim_processor() const;
};
