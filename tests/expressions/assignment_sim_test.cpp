// Assignments on the chip: generated BASIC programs compute many sums over boundary
// operands for every pair of operand kinds and every destination kind, and the unary '-'
// and '~' of every operand kind, in place and not, with the operands spread over the RAM
// banks and another bank selected before each statement; gpsim runs them and the RAM is
// compared with a reference model.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "expressions/family_sim.h"
#include "expressions/sim_ram.h"
#include "platform/file_names.h"
#include "support/compile.h"
#include "support/gpasm.h"
#include "support/gpsim.h"
#include "support/paths.h"

namespace {

using family_sim::Kind;
using family_sim::Kind_code;
using family_sim::Mask;
using family_sim::Program;
using family_sim::Slot;

struct Term {
  Kind kind = Kind::kByte;
  std::uint32_t value = 0;   // a register's value, or a constant's magnitude
  bool negative = false;     // a constant written with '-'
};

struct Case {
  char op = '+';               // '+': a + b; '-' or '~': the unary operator on a alone
  Term a, b;
  Kind dest = Kind::kByte;
  int in_place = 0;            // 1: the destination is a, 2: it is b
  bool other_bank = false;     // in place: the destination lies in another bank than the other operand
};

// ---- The reference model ---------------------------------------------------------------------

// What an operand adds: a register its value, a constant its value; a negated constant is
// taken in the 16 bits the sum computes in (the destination keeps what its width holds).
std::uint64_t Contribution(const Term& t, const Term&) {
  switch (t.kind) {
    case Kind::kByte: return t.value & 255;
    case Kind::kWord: return t.value & 65535;
    case Kind::kBit: return t.value & 1;
    case Kind::kConst:
      if (!t.negative) return t.value;
      return (0u - t.value) & 65535;
  }
  return 0;
}

std::uint32_t Expected(const Case& k) {
  if (k.op != '+') {
    const auto x = static_cast<std::uint32_t>(Contribution(k.a, k.a));
    const std::uint32_t v = k.op == '-' ? 0u - x : ~x;
    // A constant into a BIT: the truth of the byte the number gives (-2 sets it as 254 does).
    if (k.a.kind == Kind::kConst && k.dest == Kind::kBit) return (v & 255u) != 0 ? 1 : 0;
    return v & Mask(k.dest);
  }
  return static_cast<std::uint32_t>((Contribution(k.a, k.b) + Contribution(k.b, k.a)) & Mask(k.dest));
}

// ---- The cases ----------------------------------------------------------------------------------

struct ValueSets {
  std::vector<std::uint32_t> bytes, words, bits;
  std::vector<std::pair<std::uint32_t, bool>> constants;   // magnitude, written negative
};

const ValueSets kFullValues{{0, 1, 128, 255},
                            {1, 255, 32768, 65535},
                            {0, 1},
                            {{1, false}, {2, false}, {255, false}, {256, false}, {65535, false}, {1, true}, {255, true}}};
const ValueSets kSmallValues{{1, 255}, {255, 65535}, {0, 1}, {{1, false}, {255, false}, {256, false}, {1, true}}};

std::vector<Term> Terms(Kind kind, const ValueSets& v) {
  std::vector<Term> terms;
  switch (kind) {
    case Kind::kByte: for (auto x : v.bytes) terms.push_back({kind, x, false}); break;
    case Kind::kWord: for (auto x : v.words) terms.push_back({kind, x, false}); break;
    case Kind::kBit: for (auto x : v.bits) terms.push_back({kind, x, false}); break;
    case Kind::kConst: for (auto [x, negative] : v.constants) terms.push_back({kind, x, negative}); break;
  }
  return terms;
}

// Every pair of operand kinds but constant + constant (which the compiler folds), into a
// BYTE, a WORD and a BIT, plain and with the destination being either operand (in the
// other operand's bank and in another one).
std::vector<Case> All_cases(const ValueSets& values) {
  const Kind kinds[] = {Kind::kByte, Kind::kConst, Kind::kBit, Kind::kWord};
  const Kind dests[] = {Kind::kByte, Kind::kWord, Kind::kBit};
  std::vector<Case> cases;
  for (Kind ka : kinds) {
    for (Kind kb : kinds) {
      if (ka == Kind::kConst && kb == Kind::kConst) continue;
      for (const Term& a : Terms(ka, values)) {
        for (const Term& b : Terms(kb, values)) {
          for (Kind d : dests) {
            cases.push_back({'+', a, b, d, 0, false});
            for (int in_place : {1, 2}) {
              const Kind own = in_place == 1 ? ka : kb;
              const Kind other = in_place == 1 ? kb : ka;
              if (own != d) continue;
              cases.push_back({'+', a, b, d, in_place, false});
              if (other != Kind::kConst && d != Kind::kBit) cases.push_back({'+', a, b, d, in_place, true});
            }
          }
        }
      }
    }
  }
  return cases;
}

// '-' and '~' of a BYTE, WORD, BIT or constant into a BYTE, a WORD and a BIT, and in place.
const Term kNoTerm{Kind::kConst, 0, false};

std::vector<Case> Unary_cases(const ValueSets& values) {
  std::vector<Case> cases;
  for (char op : {'-', '~'}) {
    for (Kind ka : {Kind::kByte, Kind::kWord, Kind::kBit, Kind::kConst}) {
      for (Term a : Terms(ka, values)) {
        if (a.negative) continue;
        for (Kind d : {Kind::kByte, Kind::kWord, Kind::kBit}) {
          cases.push_back({op, a, kNoTerm, d, 0, false});
          if (ka == d) cases.push_back({op, a, kNoTerm, d, 1, false});
        }
      }
    }
  }
  return cases;
}

std::string Describe(const Case& k) {
  auto term = [](const Term& t) {
    std::string v = (t.negative ? "-" : "") + std::to_string(t.value);
    return std::string(Kind_code(t.kind)) + "(" + v + ")";
  };
  std::string s = k.op == '+' ? term(k.a) + " + " + term(k.b) : std::string(1, k.op) + term(k.a);
  s += std::string(" -> ") + Kind_code(k.dest);
  if (k.in_place == 1) s += " in place of a";
  if (k.in_place == 2) s += " in place of b";
  if (k.other_bank) s += ", banks apart";
  return s;
}

// ---- The devices ----------------------------------------------------------------------------

// Builds one program from the cases starting at `first`; `next` receives the first case
// that did not fit.
Program<Case> Build_program(const Device& device, int number, const std::vector<Case>& cases, std::size_t first,
                            std::size_t& next) {
  family_sim::ProgramWriter w(device, number);
  Program<Case> p;
  std::size_t i = first;
  for (; i < cases.size() && p.cases.size() < device.max_cases; ++i) {
    const Case& k = cases[i];
    const std::string dest = "QR" + std::to_string(p.cases.size());
    // In place, in the other operand's bank or in one of the others by turns.
    const Term& other = k.in_place == 1 ? k.b : k.a;
    const bool by_other = k.in_place != 0 && other.kind != Kind::kConst;
    const Slot slot = w.Result(dest, k.dest, by_other ? w.Bank_of(other.kind, k.in_place == 1) : -1, k.other_bank);
    if (slot.address < 0) break;
    auto text = [&](const Term& t, bool second) {
      if ((k.in_place == 1 && !second) || (k.in_place == 2 && second)) return dest;
      if (t.kind == Kind::kConst) return (t.negative ? "-" : "") + std::to_string(t.value);
      return w.Load(t.kind, second, t.value);
    };
    const std::string a = text(k.a, false);
    const std::string b = k.op == '+' ? text(k.b, true) : std::string();
    // In place the operand's value, else a value the sum must overwrite.
    const std::uint32_t before =
        k.in_place != 0 ? (k.in_place == 1 ? k.a : k.b).value : (Expected(k) ^ 0xA5A5) & Mask(k.dest);
    w.Statement(dest, before, k.op == '+' ? a + " + " + b : std::string(1, k.op) + a);
    p.cases.push_back(k);
    p.slots.push_back(slot);
  }
  next = i;
  p.source = w.Source();
  p.own_addresses = w.Own_addresses();
  return p;
}

const family_sim::RunLimits kLimits{5000000, true};

// Compiles and runs one program (see family_sim::Run_program).
SimResult Run_program(const Device& device, const std::string& source, const std::vector<int>& addresses,
                      const std::vector<int>& own = {}) {
  return family_sim::Run_program(device, source, addresses, own, kLimits);
}

// Compiles and runs every program of the cases on the device and reports each wrong value.
void Run_cases(const Device& device, const std::vector<Case>& cases) {
  auto build = [&](int number, std::size_t first, std::size_t& next) {
    return Build_program(device, number, cases, first, next);
  };
  family_sim::Run_programs(device, cases, kLimits, build, Expected, Describe);
}

std::vector<Case> Cases(const ValueSets& values) {
  std::vector<Case> cases = All_cases(values);
  for (const Case& k : Unary_cases(values)) cases.push_back(k);
  return cases;
}

TEST(AssignmentOnChip, Pic16F877A) { Run_cases(k16F877A, Cases(kFullValues)); }
TEST(AssignmentOnChip, Pic16F628A) { Run_cases(k16F628A, Cases(kFullValues)); }
TEST(AssignmentOnChip, Pic16F505) { Run_cases(k16F505, Cases(kSmallValues)); }
TEST(AssignmentOnChip, Pic12F509) { Run_cases(k12F509, Cases(kSmallValues)); }

// X = X + bit with the bit's register in another bank than X: on the 12-bit core the banks
// are address bits 5 and 6, so a bit at 0x10 and X at 0x30 cannot be tested with X's bank
// selected.
TEST(AssignmentOnChip, InPlaceBitFromAnotherBank) {
  struct Layout {
    Device device;
    int bit_register;
    int x;
  };
  const Layout layouts[] = {
      {k16F505, 0x10, 0x30}, {k16F505, 0x30, 0x10}, {k16F505, 0x0F, 0x50}, {k16F505, 0x52, 0x5F},
      {k16F877A, 0x40, 0xA0}, {k16F877A, 0x1A0, 0x1A1},
  };
  for (const auto& l : layouts) {
    SCOPED_TRACE(l.device.name + " bit at " + Hex(l.bit_register) + ", X at " + Hex(l.x));
    // X's own bit 3 is clear, so testing it instead of the flag shows.
    const std::string source = "DEVICE " + l.device.name + "\r\nDIM BITS AS BYTE AT " + Hex(l.bit_register) +
                               "\r\nDIM FLAG AS BITS.3\r\nDIM XV AS BYTE AT " + Hex(l.x) +
                               "\r\nBITS = 8\r\nXV = 37\r\nXV = XV + FLAG\r\nXV = XV + FLAG\r\n"
                               "Done:\r\n@ goto Done\r\n";
    SimResult sim = Run_program(l.device, source, {l.x});
    ASSERT_TRUE(sim.ok);
    EXPECT_EQ(sim.ram[0], 39);
  }
}

// A sign before parentheses, a variable or a constant inside an expression: the value is
// negated or complemented in the width of the operation it enters.
TEST(AssignmentOnChip, SignsInsideExpressions) {
  struct Check {
    const char* statement;   // into XB (BYTE), XW (WORD) or FL (BIT)
    std::uint32_t expected;
  };
  // AB = 200, BB = 100, AW = 1000, BW = 65000.
  const Check checks[] = {
      {"XB = -(AB + BB)", 212},        // -(300 & 255)
      {"XW = -(AB + BB)", 65236},      // -300
      {"XW = -(AW + BW)", 65072},      // -(66000 & 65535)
      {"XW = BW + -(AB + BB)", 64700},
      {"XB = ~(AB + BB)", 211},
      {"XW = -AW + BW", 64000},
      {"XB = -AB + BB", 156},
      {"XW = -AB + BW", 64800},        // -AB in the sum's 16 bits: 65336
      {"XB = -(AB) + BB", 156},
      {"XW = -(5) + AW", 995},
      {"XB = AB + -(BB + 1)", 99},
      {"XW = -(AW + 1)", 64535},
      {"XW = ~(AW + BW) + 1", 65072},
      {"XB = AB + (BB + AB) + BB", 88},   // four terms: (200 + 300 + 100) & 255
      {"FL = -(AB + BB)", 0},
      {"FL = ~(AB + BB)", 1},
  };
  for (const Device& device : {k16F877A, k12F509}) {
    SCOPED_TRACE(device.name);
    const bool small = device.banks.size() == 2;
    std::string source = "DEVICE " + device.name + "\r\n";
    source += small ? "DIM AB AS BYTE AT $30\r\nDIM BB AS BYTE AT $12\r\nDIM AW AS WORD AT $31\r\n"
                      "DIM BW AS WORD AT $13\r\nDIM BITS AS BYTE AT $33\r\n"
                    : "DIM AB AS BYTE AT $A0\r\nDIM BB AS BYTE AT $110\r\nDIM AW AS WORD AT $190\r\n"
                      "DIM BW AS WORD AT $A1\r\nDIM BITS AS BYTE AT $1A0\r\n";
    const int bits = small ? 0x33 : 0x1A0;
    std::vector<int> addresses;
    Ram ram(device);   // the results go past the operands above
    if (small) {
      ram.Take(0, 3);
      ram.Take(1, 4);
    } else {
      ram.Take(1, 3);
      ram.Take(2, 1);
      ram.Take(3, 2);
    }
    std::string code = "AB = 200\r\nBB = 100\r\nAW = 1000\r\nBW = 65000\r\nBITS = 0\r\n";
    for (std::size_t i = 0; i < std::size(checks); ++i) {
      std::string statement = checks[i].statement;
      const char kind = statement[1];   // XB, XW or FL
      const std::string dest = (kind == 'L' ? "FL" : kind == 'B' ? "XB" : "XW") + std::to_string(i);
      statement.replace(0, 2, dest);
      if (kind == 'L') {
        // Bit i % 8 of BITS, first set to the opposite of what the statement must leave.
        source += "DIM " + dest + " AS BITS." + std::to_string(i % 8) + "\r\n";
        code += dest + " = " + std::to_string(1 - checks[i].expected) + "\r\n" + statement + "\r\n";
        addresses.push_back(bits);
        continue;
      }
      const int address = ram.Take_round(kind == 'W' ? 2 : 1);
      ASSERT_GE(address, 0);
      source += "DIM " + dest + " AS " + (kind == 'W' ? "WORD" : "BYTE") + " AT " + Hex(address) + "\r\n";
      code += statement + "\r\n";
      addresses.push_back(address);
      if (kind == 'W') addresses.push_back(address + 1);
    }
    source += code + "Done:\r\n@ goto Done\r\n";
    SimResult sim = Run_program(device, source, addresses);
    ASSERT_TRUE(sim.ok);
    std::size_t at = 0;
    for (std::size_t i = 0; i < std::size(checks); ++i) {
      const std::string statement = checks[i].statement;
      std::uint32_t got = static_cast<std::uint32_t>(sim.ram[at++]);
      if (statement[1] == 'W') got |= static_cast<std::uint32_t>(sim.ram[at++]) << 8;
      if (statement[1] == 'L') got = (got >> (i % 8)) & 1;
      EXPECT_EQ(got, checks[i].expected) << statement;
    }
  }
}

}  // namespace
