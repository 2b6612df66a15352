// Shifts, products, quotients and remainders on the chip: generated BASIC programs compute
// many results of <<, >>, *, **, */, / and // over boundary operands (0, 1, 127, 128, 255,
// 256, 65535, shift counts 0 to 17 and beyond, the multipliers and divisors that have inline
// forms) for every pair of operand kinds the operators take and every destination kind, in
// place and not, with the operands spread over the RAM banks and another bank selected
// before each statement; gpsim runs them and the RAM is compared with a reference model.
#include <gtest/gtest.h>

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
  std::uint32_t value = 0;
};

struct Case {
  std::string op;
  Term a, b;
  Kind dest = Kind::kByte;
  int in_place = 0;   // 1: the destination is a, 2: it is b
};

// ---- The reference model ---------------------------------------------------------------------

std::uint64_t Operand(const Term& t) {
  switch (t.kind) {
    case Kind::kByte: return t.value & 255;
    case Kind::kWord: return t.value & 65535;
    case Kind::kBit: return t.value & 1;
    case Kind::kConst: return t.value;
  }
  return 0;
}

// A shift count: a variable's low byte (the routine takes W), a constant as written.
std::uint64_t Count(const Term& t) { return t.kind == Kind::kConst ? t.value : Operand(t) & 255; }

std::uint32_t Expected(const Case& k) {
  const std::uint64_t a = Operand(k.a);
  const std::uint64_t b = Operand(k.b);
  std::uint64_t r = 0;
  if (k.op == "<<") {
    r = Count(k.b) >= 16 ? 0 : (a & 65535) << Count(k.b);
  } else if (k.op == ">>") {
    r = Count(k.b) >= 16 ? 0 : (a & 65535) >> Count(k.b);
  } else if (k.op == "*") {
    r = a * b;
  } else if (k.op == "**") {
    r = ((a & 65535) * (b & 65535)) >> 16;
  } else if (k.op == "*/") {
    r = ((a & 65535) * (b & 65535)) >> 8;
  } else if (k.op == "/") {
    r = b == 0 ? 65535 : a / b;   // the library's quotient for a divisor of 0
  } else if (k.op == "//") {
    r = b == 0 ? a : a % b;       // and its remainder
  }
  return static_cast<std::uint32_t>(r & Mask(k.dest));
}

// The operand kinds each operator takes (a BIT elsewhere is refused).
bool Allowed(const std::string& op, Kind a, Kind b) {
  if (a == Kind::kConst && b == Kind::kConst) return false;   // folded by the compiler
  const bool bit_a = a == Kind::kBit, bit_b = b == Kind::kBit;
  if (op == "<<" || op == ">>" || op == "**" || op == "//") return !bit_a && !bit_b;
  if (op == "/") return !bit_b;
  return true;
}

// ---- The cases ----------------------------------------------------------------------------------

struct ValueSets {
  std::vector<std::uint32_t> bytes, words, bits, counts, multipliers, divisors;
};

const ValueSets kFull{{0, 1, 127, 128, 255},
                      {0, 1, 255, 256, 0x8421, 65535},
                      {0, 1},
                      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 255},
                      {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 16, 32, 64, 128, 255, 256, 300, 512, 1024, 2048, 4096, 8192,
                       16384, 32768, 65535, 65536},
                      {0, 1, 2, 3, 4, 7, 8, 10, 16, 32, 64, 128, 256, 300, 512, 1024, 2048, 4096, 8192, 16384, 32768,
                       65535, 65536, 70000}};
const ValueSets kSmall{{0, 128, 255},
                       {1, 0x8421, 65535},
                       {0, 1},
                       {0, 1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 14, 15, 16, 255},
                       {0, 3, 7, 8, 16, 64, 128, 256, 2048, 4096, 32768},
                       {0, 2, 4, 8, 10, 64, 128, 256, 512, 4096, 16384, 32768, 65536}};

std::vector<Term> Terms(const std::string& op, Kind kind, bool count, const ValueSets& v) {
  const std::vector<std::uint32_t>* values = &v.bytes;
  switch (kind) {
    case Kind::kByte: values = &v.bytes; break;
    case Kind::kWord: values = &v.words; break;
    case Kind::kBit: values = &v.bits; break;
    case Kind::kConst:
      if (op == "<<" || op == ">>") {
        values = count ? &v.counts : &v.words;
      } else if (op == "/" || op == "//") {
        values = count ? &v.divisors : &v.words;
      } else {
        values = &v.multipliers;
      }
      break;
  }
  std::vector<Term> terms;
  for (std::uint32_t x : *values) terms.push_back({kind, x});
  // Shift counts and divisors held in variables take small values too.
  if (count && (op == "<<" || op == ">>") && (kind == Kind::kByte || kind == Kind::kWord)) {
    for (std::uint32_t x : {3u, 9u, 16u, 17u, 256u}) terms.push_back({kind, x});
  }
  if (count && (op == "/" || op == "//") && (kind == Kind::kByte || kind == Kind::kWord)) {
    for (std::uint32_t x : {7u, 16u}) terms.push_back({kind, x});
  }
  return terms;
}

std::vector<Case> Cases(const std::string& op, const ValueSets& values) {
  const Kind kinds[] = {Kind::kByte, Kind::kConst, Kind::kBit, Kind::kWord};
  const Kind dests[] = {Kind::kByte, Kind::kWord, Kind::kBit};
  std::vector<Case> cases;
  for (Kind ka : kinds) {
    for (Kind kb : kinds) {
      if (!Allowed(op, ka, kb)) continue;
      for (const Term& a : Terms(op, ka, false, values)) {
        for (const Term& b : Terms(op, kb, true, values)) {
          for (Kind d : dests) {
            cases.push_back({op, a, b, d, 0});
            if (ka == d && b.kind == Kind::kConst) cases.push_back({op, a, b, d, 1});
            if (kb == d && a.kind == Kind::kConst && d != Kind::kBit) cases.push_back({op, a, b, d, 2});
          }
        }
      }
    }
  }
  return cases;
}

std::string Describe(const Case& k) {
  auto term = [](const Term& t) { return std::string(Kind_code(t.kind)) + "(" + std::to_string(t.value) + ")"; };
  std::string s = term(k.a) + " " + k.op + " " + term(k.b) + " -> " + Kind_code(k.dest);
  if (k.in_place == 1) s += " in place of a";
  if (k.in_place == 2) s += " in place of b";
  return s;
}

// ---- Programs -------------------------------------------------------------------------------------

Program<Case> Build_program(const Device& device, int number, std::size_t max_cases,
                            const std::vector<Case>& cases, std::size_t first, std::size_t& next) {
  family_sim::ProgramWriter w(device, number);
  Program<Case> p;
  std::size_t i = first;
  for (; i < cases.size() && p.cases.size() < max_cases; ++i) {
    const Case& k = cases[i];
    const std::string dest = "QR" + std::to_string(p.cases.size());
    // In place the other operand is a constant: every result goes in the next bank with room.
    const Slot slot = w.Result(dest, k.dest);
    if (slot.address < 0) break;
    auto text = [&](const Term& t, bool second) {
      if ((k.in_place == 1 && !second) || (k.in_place == 2 && second)) return dest;
      if (t.kind == Kind::kConst) return std::to_string(t.value);
      return w.Load(t.kind, second, t.value);
    };
    const std::string a = text(k.a, false);
    const std::string b = text(k.b, true);
    // In place the operand's value, else a value the result must overwrite.
    const std::uint32_t before =
        k.in_place != 0 ? (k.in_place == 1 ? k.a : k.b).value : (Expected(k) ^ 0xA5A5) & Mask(k.dest);
    w.Statement(dest, before, a + " " + k.op + " " + b);
    p.cases.push_back(k);
    p.slots.push_back(slot);
  }
  next = i;
  p.source = w.Source();
  p.own_addresses = w.Own_addresses();
  return p;
}

void Run_cases(const Device& device, std::size_t max_cases, const std::vector<Case>& cases) {
  auto build = [&](int number, std::size_t first, std::size_t& next) {
    return Build_program(device, number, max_cases, cases, first, next);
  };
  family_sim::Run_programs(device, cases, {20000000, false}, build, Expected, Describe);
}

class ArithmeticOnChip : public ::testing::TestWithParam<const char*> {};

// The library routines' registers (PP0 to PP4) and the expression temporaries fill more of
// the 12-bit devices' bank 0 than the sums do.
Device Past_routine_registers(Device d) {
  d.banks[0].first = 0x16;
  return d;
}

TEST_P(ArithmeticOnChip, Pic16F877A) { Run_cases(k16F877A, 120, Cases(GetParam(), kFull)); }
TEST_P(ArithmeticOnChip, Pic12F509) { Run_cases(Past_routine_registers(k12F509), 24, Cases(GetParam(), kSmall)); }
TEST_P(ArithmeticOnChip, Pic16F505) { Run_cases(Past_routine_registers(k16F505), 24, Cases(GetParam(), kSmall)); }
TEST_P(ArithmeticOnChip, Pic16F628A) { Run_cases(k16F628A, 50, Cases(GetParam(), kSmall)); }

INSTANTIATE_TEST_SUITE_P(Operators, ArithmeticOnChip,
                         ::testing::Values("<<", ">>", "*", "**", "*/", "/", "//"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           const std::string op = info.param;
                           if (op == "<<") return std::string("ShiftLeft");
                           if (op == ">>") return std::string("ShiftRight");
                           if (op == "*") return std::string("Multiply");
                           if (op == "**") return std::string("MultiplyHigh");
                           if (op == "*/") return std::string("MultiplyMiddle");
                           if (op == "/") return std::string("Divide");
                           return std::string("Modulus");
                         });

}  // namespace
