// A compile state for writing library files directly: a device of dx_inc with its
// registers and the system variables of pass 3, request flags set by the test, the library
// registers declared as the driver does after pass 3, then the library written into a
// fresh folder. A test program includes the library file and runs on from Start@.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/device.h"
#include "core/symbols.h"
#include "core/variables.h"
#include "library/library.h"
#include "platform/line_list.h"
#include "support/gpasm.h"
#include "support/gpsim.h"
#include "support/paths.h"

using Lines = std::vector<std::string>;

struct LibraryBench {
  Compiler c;
  std::string folder;
  std::int32_t word_count = -1;

  // `before_passes` may set what the passes read (an interrupt handler ...).
  explicit LibraryBench(const std::string& device, void (*before_passes)(Compiler&) = nullptr) {
    folder = Make_temp_dir("library");
    c.paths.program_folder = Source_dir() + "/";
    c.paths.include_folder = Source_dir() + "/dx_inc/";
    c.paths.source_file_path = folder + "/prog.bas";
    c.paths.asm_file_path = folder + "/prog.asm";
    c.paths.library_file_path = folder + "/prog.KWX";
    c.source.source_file_count = 1;
    c.device.device_name = device;
    if (before_passes) before_passes(c);
    Load_device_header(c);
    switch (c.device.port_count) {
      case 3: c.device.portc_present = 1; [[fallthrough]];
      case 2: c.device.porta_present = 1; [[fallthrough]];
      case 1: c.device.portb_present = 1; break;
      default: break;
    }
    // The symbol table as the driver builds it before passes 2 and 3.
    c.driver.pass_number = 2;
    Clear_symbol_table(c);
    Load_hardware_registers(c);
    Allocate_system_variables_pass2(c);
    Arrange_variables(c);
    c.driver.pass_number = 3;
    Clear_symbol_table(c);
    Load_hardware_registers(c);
    Allocate_system_variables_pass3(c);
    Arrange_variables(c);
  }

  ~LibraryBench() {
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
  }
  LibraryBench(const LibraryBench&) = delete;
  LibraryBench& operator=(const LibraryBench&) = delete;

  bool core12() const { return c.device.core_type == 12; }
  std::string Gpsim_processor() const {
    std::string name = "p" + c.device.device_name;
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return name;
  }

  TLibraryRequests& r() { return c.requests; }

  // Declares what the requested blocks use (as after pass 3), arranges RAM (as before
  // pass 4) and writes the library file; returns the word count.
  std::int32_t Write() {
    Declare_library_registers(c);
    Arrange_variables(c);
    c.driver.pass_number = 4;
    word_count = c.device.core_type == 12 ? Write_library_12(c) : Write_library_14(c);
    return word_count;
  }

  Lines Library_lines() const {
    LineList list;
    list.Load_from_file(c.paths.library_file_path);
    return list.Lines();
  }

  // The address of a symbol-table entry (a register or system variable); -1 when none.
  int Address(const std::string& name) const {
    for (const auto& e : c.symbols.entries) {
      if (e.name == name) return e.address;
    }
    return -1;
  }

  // The first RAM address of bank 0 that no entry of the table occupies after the
  // variables: where a test may keep its own bytes.
  int Free_bank0() const {
    int next = c.device.bank_bounds[0][0];
    for (const auto& e : c.symbols.entries) {
      if ((e.kind == skSystem || e.kind == skVariable) && e.address >= next && e.address <= c.device.bank_bounds[0][1]) {
        next = e.address + 1;
      }
    }
    return next;
  }

  // The program: the library include, the test code from Start@ on, then END.
  std::string Program(const Lines& code) const {
    std::string text = "\t#include \"" + c.paths.library_file_path + "\"\r\n";
    for (const auto& line : code) text += line + "\r\n";
    text += "\tEND\r\n";
    return text;
  }

  AssembleResult Assemble(const Lines& code) const {
    Write_file(c.paths.asm_file_path, Program(code));
    return Assemble_file(c.paths.asm_file_path);
  }
};

// The register's address in decimal, for test code.
inline std::string Dec(int value) { return std::to_string(value); }

// One call of a routine with its inputs and the values it must leave.
struct Probe {
  Probe() = default;
  Probe(std::string what_, Lines code_, std::vector<std::string> outputs_, std::vector<int> expected_,
        std::vector<int> masks_ = {})
      : what(std::move(what_)),
        code(std::move(code_)),
        outputs(std::move(outputs_)),
        expected(std::move(expected_)),
        masks(std::move(masks_)) {}
  std::string what;
  Lines code;                         // loads the inputs and calls the routine
  // In this order: "W", "Z" (bit 2 of STATUS), then register names of the symbol table or
  // "@" + a decimal address.
  std::vector<std::string> outputs;
  std::vector<int> expected;
  std::vector<int> masks;             // when given: only these bits are compared
};

namespace probe_detail {

// 14-bit: RP0/RP1 for an address's bank; 12-bit: FSR bits 5 and 6.
inline Lines With_bank(const LibraryBench& b, int address, const std::string& op, const std::string& suffix) {
  Lines lines;
  const bool core12 = b.core12();
  const int bank = core12 ? (address >> 5) & 3 : (address >> 7) & 3;
  const std::string reg = core12 ? "4" : "3";
  const int mask = core12 ? 31 : 127;
  if (bank & 1) lines.push_back("\tbsf " + reg + ",5");
  if (bank & 2) lines.push_back("\tbsf " + reg + ",6");
  lines.push_back("\t" + op + " " + Dec(address & mask) + suffix);
  if (bank & 1) lines.push_back("\tbcf " + reg + ",5");
  if (bank & 2) lines.push_back("\tbcf " + reg + ",6");
  return lines;
}

inline int Output_address(const LibraryBench& b, const std::string& name) {
  if (!name.empty() && name[0] == '@') return std::stoi(name.substr(1));
  return b.Address(name);
}

// RAM bytes where results go: 14-bit banks 1 and 3 (bank 2 stays free for test data);
// 12-bit bank 1.
inline std::vector<int> Result_slots(const LibraryBench& b) {
  std::vector<int> slots;
  if (b.core12()) {
    // Bank 0 after eight bytes for test data, then the higher banks except the last four
    // bytes of bank 1, also kept for test data.
    for (int a = b.Free_bank0() + 8; a <= b.c.device.bank_bounds[0][1]; ++a) slots.push_back(a);
    for (int bank = 1; bank <= 3; ++bank) {
      const auto& bounds = b.c.device.bank_bounds[static_cast<std::size_t>(bank)];
      if (bounds[0] == 0) continue;
      for (int a = bounds[0]; a <= bounds[1] - (bank == 1 ? 4 : 0); ++a) slots.push_back(a);
    }
  } else {
    for (int a = 0xA0; a <= 0xEF; ++a) slots.push_back(a);
    for (int a = 0x190; a <= 0x1EF; ++a) slots.push_back(a);
  }
  return slots;
}

inline int Code_words(const Lines& lines) {
  int words = 0;
  for (const auto& line : lines) {
    if (!line.empty() && line[0] == '\t') ++words;
  }
  return words;
}

}  // namespace probe_detail

// Runs the probes in as few simulations as the device's result bytes and page 0 allow;
// `prologue` runs first in every simulation. Returns one message per wrong value.
inline std::vector<std::string> Run_probes(LibraryBench& b, const std::vector<Probe>& probes,
                                           const Lines& prologue = {}) {
  using namespace probe_detail;
  std::vector<std::string> failures;
  const std::vector<int> slots = Result_slots(b);
  const int code_budget = (b.core12() ? 480 : 1900) - b.word_count - Code_words(prologue);
  std::size_t next = 0;
  while (next < probes.size()) {
    Lines code = prologue;
    std::vector<int> read;                      // slot addresses, in order
    std::vector<std::pair<std::size_t, std::size_t>> owners;   // probe, output index
    std::size_t first = next;
    int words = 0;
    while (next < probes.size()) {
      const Probe& p = probes[next];
      Lines lines = p.code;
      std::size_t slot = read.size();
      for (const auto& out : p.outputs) {
        if (out == "Z") lines.push_back("\tmovf 3,w");
        if (out != "W" && out != "Z") {
          Lines load = With_bank(b, Output_address(b, out), "movf", ",w");
          lines.insert(lines.end(), load.begin(), load.end());
        }
        if (slot >= slots.size()) break;
        Lines store = With_bank(b, slots[slot], "movwf", "");
        lines.insert(lines.end(), store.begin(), store.end());
        ++slot;
      }
      if (slot - read.size() != p.outputs.size()) break;   // no room left in this run
      int cost = Code_words(lines);
      if (next > first && words + cost > code_budget) break;
      words += cost;
      code.insert(code.end(), lines.begin(), lines.end());
      for (std::size_t i = 0; i < p.outputs.size(); ++i) {
        read.push_back(slots[read.size()]);
        owners.emplace_back(next, i);
      }
      ++next;
    }
    if (next == first) {
      failures.push_back("probe '" + probes[first].what + "' does not fit a run");
      return failures;
    }
    code.push_back("t@done");
    code.push_back("\tgoto $");
    AssembleResult a = b.Assemble(code);
    if (!a.ok) {
      failures.push_back("assembly failed: " + a.Diagnostics());
      return failures;
    }
    SimResult sim = Run_and_read_ram(b.Gpsim_processor(), a.hex_path, a.Symbol("t@done"), read, 20000000);
    if (!sim.ok || !sim.stopped_at_address || sim.ram.size() != read.size()) {
      failures.push_back("simulation failed (" + probes[first].what + "): " + sim.error + "\n" + sim.output);
      return failures;
    }
    for (std::size_t k = 0; k < read.size(); ++k) {
      const Probe& p = probes[owners[k].first];
      const std::size_t i = owners[k].second;
      int value = sim.ram[k];
      if (p.outputs[i] == "Z") value = (value >> 2) & 1;
      if (i < p.masks.size()) value &= p.masks[i];
      if (value != p.expected[i]) {
        failures.push_back(p.what + ": " + p.outputs[i] + " = " + std::to_string(value) + ", expected " +
                           std::to_string(p.expected[i]));
      }
    }
  }
  return failures;
}

// Lines that load a constant into a register of the table (by address, bank bits set).
inline Lines Load(const LibraryBench& b, const std::string& name, int value) {
  Lines lines = {"\tmovlw " + Dec(value & 255)};
  Lines store = probe_detail::With_bank(b, probe_detail::Output_address(b, name), "movwf", "");
  lines.insert(lines.end(), store.begin(), store.end());
  return lines;
}

inline Lines Load_word(const LibraryBench& b, const std::string& low, int value) {
  Lines lines = Load(b, low, value & 255);
  Lines high = Load(b, low + "H", (value >> 8) & 255);
  lines.insert(lines.end(), high.begin(), high.end());
  return lines;
}

inline Lines operator+(Lines a, const Lines& more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}
