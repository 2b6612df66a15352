// Running a generated test program of the operator families on gpsim: compile it, check that
// the compiler's own RAM stays clear of the program's, run it to its end and read the RAM.
// Writing such a program (its operands and results spread over the RAM banks), or a fragment
// of members emitted straight through the dispatcher, and running that.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "expressions/sim_ram.h"
#include "platform/file_names.h"
#include "support/compile.h"
#include "support/fragment.h"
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

// ---- Operands and results ------------------------------------------------------------------

// The kinds of an operand or a result.
enum class Kind { kByte, kWord, kBit, kConst };

inline const char* Kind_code(Kind k) {
  switch (k) {
    case Kind::kByte: return "BT";
    case Kind::kWord: return "WD";
    case Kind::kBit: return "BI";
    case Kind::kConst: return "NM";
  }
  return "?";
}

// What a destination of the kind keeps.
inline std::uint32_t Mask(Kind dest) { return dest == Kind::kWord ? 65535 : dest == Kind::kByte ? 255 : 1; }

// The operand registers of a program or fragment, each in a bank that turns with the
// program's `number` (taken modulo the device's banks): QA_BT, QB_BT, QA_WD, QB_WD and the
// BIT operands' containers QA_BITS, QB_BITS.
struct OperandRegister {
  std::string name;
  int bank = 0;
  bool word = false;
};

inline std::vector<OperandRegister> Operand_registers(int number) {
  return {{"QA_BT", number, false},    {"QB_BT", number + 1, false},   {"QA_WD", number + 2, true},
          {"QB_WD", number + 3, true}, {"QA_BITS", number + 1, false}, {"QB_BITS", number + 2, false}};
}

// Where a result is read: the byte at `address` (two for a WORD), or its bit `bit` for a BIT.
struct Slot {
  int address = -1;   // -1: the RAM is full
  Kind kind = Kind::kByte;
  int bit = 0;
};

// The RAM addresses gpsim reads for the slots.
inline std::vector<int> Slot_addresses(const std::vector<Slot>& slots) {
  std::vector<int> addresses;
  for (const Slot& s : slots) {
    addresses.push_back(s.address);
    if (s.kind == Kind::kWord) addresses.push_back(s.address + 1);
  }
  return addresses;
}

// The results' values in the RAM read at Slot_addresses(slots).
inline std::vector<std::uint32_t> Slot_values(const std::vector<Slot>& slots, const std::vector<int>& ram) {
  std::vector<std::uint32_t> values;
  std::size_t at = 0;
  for (const Slot& s : slots) {
    auto got = static_cast<std::uint32_t>(ram[at++]);
    if (s.kind == Kind::kWord) got |= static_cast<std::uint32_t>(ram[at++]) << 8;
    if (s.kind == Kind::kBit) got = (got >> s.bit) & 1;
    values.push_back(got);
  }
  return values;
}

// Hands out the results' RAM: a BIT takes the next bit of a container byte, a new container
// (in the next bank with room) after eight; a BYTE or a WORD takes its bytes in the next bank
// with room, in a bank asked for, or apart from a bank in one of the other banks by turns.
class ResultRam {
 public:
  explicit ResultRam(Ram& ram) : ram_(ram) {}

  // The next bit; `opened` tells that it begins a new container.
  Slot Bit(bool& opened) {
    opened = bits_used_ == 8;
    if (opened) {
      const int address = ram_.Take_round(1);
      if (address < 0) return {-1, Kind::kBit, 0};
      container_ = address;
      bits_used_ = 0;
    }
    return {container_, Kind::kBit, bits_used_++};
  }

  // A BYTE or a WORD: in the next bank with room when `bank` is -1, else in `bank` or, with
  // `apart`, in one of the other banks (each such result starting one bank further on).
  Slot Value(Kind kind, int bank = -1, bool apart = false) {
    const int size = kind == Kind::kWord ? 2 : 1;
    if (bank < 0) return {ram_.Take_round(size), kind, 0};
    if (!apart) return {ram_.Take(bank, size), kind, 0};
    const int banks = ram_.Banks();
    int address = -1;
    for (int t = 0; t < banks - 1 && address < 0; ++t) {
      address = ram_.Take((bank + 1 + (apart_count_ + t) % (banks - 1)) % banks, size);
    }
    apart_count_ += 1;
    return {address, kind, 0};
  }

 private:
  Ram& ram_;
  int container_ = -1;
  int bits_used_ = 8;
  int apart_count_ = 0;
};

// A generated program: its text, the cases it computes and where each one's result lies,
// and every RAM byte it placed itself.
template <class Case>
struct Program {
  std::string source;
  std::vector<Case> cases;
  std::vector<Slot> slots;
  std::vector<int> own_addresses;
};

// One generated program being written: its operands (see Operand_registers; the BIT operands
// are QA_BI and QB_BI in their containers), a byte QSELn in every bank n whose writing leaves
// that bank selected, then the results and the code; `Own_addresses` are every RAM byte it
// placed itself.
class ProgramWriter {
 public:
  ProgramWriter(const Device& device, int number) : device_(device), ram_(device), results_(ram_) {
    const int banks = ram_.Banks();
    for (const OperandRegister& o : Operand_registers(number)) {
      bank_of_[o.name] = o.bank % banks;
      Place(o.name, o.word ? "WORD" : "BYTE", ram_.Take(o.bank % banks, o.word ? 2 : 1));
    }
    bank_of_["QA_BI"] = bank_of_["QA_BITS"];
    bank_of_["QB_BI"] = bank_of_["QB_BITS"];
    dims_ += "DIM QA_BI AS QA_BITS." + std::to_string(number % 8) + "\r\n";
    dims_ += "DIM QB_BI AS QB_BITS." + std::to_string((number + 3) % 8) + "\r\n";
    for (int b = 0; b < banks; ++b) Place("QSEL" + std::to_string(b), "BYTE", ram_.Take(b, 1));
  }

  // The register of an operand of a kind (not a constant), the first or the second.
  static std::string Operand(Kind kind, bool second) {
    switch (kind) {
      case Kind::kByte: return second ? "QB_BT" : "QA_BT";
      case Kind::kWord: return second ? "QB_WD" : "QA_WD";
      case Kind::kBit: return second ? "QB_BI" : "QA_BI";
      case Kind::kConst: return std::string();
    }
    return std::string();
  }

  int Bank_of(Kind kind, bool second) const { return bank_of_.at(Operand(kind, second)); }

  // Sets an operand's register to `value` unless it holds that already, and names it.
  std::string Load(Kind kind, bool second, std::uint32_t value) {
    const std::string name = Operand(kind, second);
    auto it = known_.find(name);
    if (it == known_.end() || it->second != value) {
      known_[name] = value;
      Line(name + " = " + std::to_string(value));
    }
    return name;
  }

  // Declares a result `name` of the kind (see ResultRam::Value for `bank` and `apart`; a BIT
  // goes in the containers QC1, QC2...); its address is -1 when the RAM is full.
  Slot Result(const std::string& name, Kind kind, int bank = -1, bool apart = false) {
    if (kind != Kind::kBit) {
      const Slot slot = results_.Value(kind, bank, apart);
      if (slot.address >= 0) Place(name, kind == Kind::kWord ? "WORD" : "BYTE", slot.address);
      return slot;
    }
    bool opened = false;
    const Slot slot = results_.Bit(opened);
    if (slot.address < 0) return slot;
    if (opened) Place("QC" + std::to_string(++containers_), "BYTE", slot.address);
    dims_ += "DIM " + name + " AS QC" + std::to_string(containers_) + "." + std::to_string(slot.bit) + "\r\n";
    return slot;
  }

  // A statement under test, "dest = expression": `dest` first set to `before`, then another
  // bank selected (each statement the next one's by turns).
  void Statement(const std::string& dest, std::uint32_t before, const std::string& expression) {
    Line(dest + " = " + std::to_string(before));
    Line("QSEL" + std::to_string(statements_++ % static_cast<std::size_t>(ram_.Banks())) + " = 0");
    Line(dest + " = " + expression);
  }

  std::string Source() const { return "DEVICE " + device_.name + "\r\n" + dims_ + code_ + "Done:\r\n@ goto Done\r\n"; }
  const std::vector<int>& Own_addresses() const { return own_; }

 private:
  void Line(const std::string& line) { code_ += line + "\r\n"; }

  void Place(const std::string& name, const std::string& type, int address) {
    dims_ += "DIM " + name + " AS " + type + " AT " + Hex(address) + "\r\n";
    own_.push_back(address);
    if (type == "WORD") own_.push_back(address + 1);
  }

  const Device& device_;
  Ram ram_;
  ResultRam results_;
  std::string dims_, code_;
  std::vector<int> own_;
  std::map<std::string, int> bank_of_;
  std::map<std::string, std::uint32_t> known_;
  int containers_ = 0;
  std::size_t statements_ = 0;
};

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

// Builds and runs the programs that `build(number, first, next)` writes for `cases`, each
// from the first case the one before left out (`next` receives the first that did not fit),
// and reports each result that differs from `expected(case)`, described by `describe(case)`.
template <class Case, class Build, class Expect, class Describe>
void Run_programs(const Device& device, const std::vector<Case>& cases, const RunLimits& limits, Build build,
                  Expect expected, Describe describe) {
  std::size_t first = 0;
  int number = 0;
  while (first < cases.size()) {
    std::size_t next = first;
    const Program<Case> p = build(number, first, next);
    ASSERT_GT(next, first) << "no case fits a program";
    SCOPED_TRACE(device.name + " program " + std::to_string(number) + ", cases " + std::to_string(first) + " to " +
                 std::to_string(next - 1));
    SimResult sim = Run_program(device, p.source, Slot_addresses(p.slots), p.own_addresses, limits);
    ASSERT_TRUE(sim.ok);
    const std::vector<std::uint32_t> values = Slot_values(p.slots, sim.ram);
    int wrong = 0;
    for (std::size_t n = 0; n < p.cases.size(); ++n) {
      if (values[n] != expected(p.cases[n]) && ++wrong <= 20) {
        ADD_FAILURE() << describe(p.cases[n]) << ": expected " << expected(p.cases[n]) << ", got " << values[n];
      }
    }
    EXPECT_EQ(wrong, 0) << "wrong values in\n" << p.source;
    first = next;
    ++number;
  }
}

// ---- Fragments ---------------------------------------------------------------------------------

// The RAM of one fragment of members: its operands (see Operand_registers), the 12-bit
// members' scratch register PP4 and a byte QSELn in every bank n, declared as the bench's
// variables, then the results.
class FragmentRam {
 public:
  FragmentRam(FragmentBench& bench, const Device& device, int number) : bench_(bench), ram_(device), results_(ram_) {
    for (const OperandRegister& o : Operand_registers(number)) Place(o.name, o.bank, o.word ? stWord : stByte);
    Place("PP4", number + 3, stByte);
    for (int b = 0; b < ram_.Banks(); ++b) Place("QSEL" + std::to_string(b), b, stByte);
  }

  int Banks() const { return ram_.Banks(); }

  // Declares a result `name` of the kind (a BIT as its container byte; see ResultRam); its
  // address is -1 when the RAM is full.
  Slot Result(const std::string& name, Kind kind) {
    bool opened = false;
    const Slot slot = kind == Kind::kBit ? results_.Bit(opened) : results_.Value(kind);
    if (slot.address < 0) return slot;
    bench_.Variable(name, slot.address, kind == Kind::kWord ? stWord : stByte);
    if (kind == Kind::kWord) bench_.Variable(name + "H", slot.address + 1);
    return slot;
  }

 private:
  void Place(const std::string& name, int bank, std::int32_t type) {
    const int address = ram_.Take(bank % ram_.Banks(), type == stWord ? 2 : 1);
    bench_.Variable(name, address, type);
    if (type == stWord) bench_.Variable(name + "H", address + 1);
  }

  FragmentBench& bench_;
  Ram ram_;
  ResultRam results_;
};

// Assembles the lines the bench emitted, runs them to the fragment's end and reads the
// results at `slots`; empty when that failed (and reported).
inline std::vector<std::uint32_t> Run_fragment(FragmentBench& bench, const std::vector<Slot>& slots) {
  const std::vector<std::string> lines = bench.Take_lines();
  AssembleResult assembled = Assemble_fragment(bench.Gpasm_processor(), lines, bench.Equates());
  EXPECT_TRUE(assembled.ok) << assembled.Diagnostics();
  if (!assembled.ok) return {};
  SimResult sim = Run_and_read_ram(bench.Gpsim_processor(), assembled.hex_path, assembled.Symbol(kFragmentEndLabel),
                                   Slot_addresses(slots));
  EXPECT_TRUE(sim.ok && sim.stopped_at_address) << sim.error;
  if (!sim.ok || !sim.stopped_at_address) return {};
  return Slot_values(slots, sim.ram);
}

}  // namespace family_sim
