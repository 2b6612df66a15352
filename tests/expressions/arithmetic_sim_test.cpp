// Shifts, products, quotients and remainders on the chip: generated BASIC programs compute
// many results of <<, >>, *, **, */, / and // over boundary operands (0, 1, 127, 128, 255,
// 256, 65535, shift counts 0 to 17 and beyond, the multipliers and divisors that have inline
// forms) for every pair of operand kinds the operators take and every destination kind, in
// place and not, with the operands spread over the RAM banks and another bank selected
// before each statement; gpsim runs them and the RAM is compared with a reference model.
#include <gtest/gtest.h>

#include <map>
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

enum class Kind { kByte, kWord, kBit, kConst };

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

std::uint32_t Mask(Kind dest) { return dest == Kind::kWord ? 65535 : dest == Kind::kByte ? 255 : 1; }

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

const char* Kind_code(Kind k) {
  switch (k) {
    case Kind::kByte: return "BT";
    case Kind::kWord: return "WD";
    case Kind::kBit: return "BI";
    case Kind::kConst: return "NM";
  }
  return "?";
}

std::string Describe(const Case& k) {
  auto term = [](const Term& t) { return std::string(Kind_code(t.kind)) + "(" + std::to_string(t.value) + ")"; };
  std::string s = term(k.a) + " " + k.op + " " + term(k.b) + " -> " + Kind_code(k.dest);
  if (k.in_place == 1) s += " in place of a";
  if (k.in_place == 2) s += " in place of b";
  return s;
}

// ---- Programs -------------------------------------------------------------------------------------

struct Result {
  Case k;
  int address = 0;
  int bit = 0;
};

struct Program {
  std::string source;
  std::vector<Result> results;
  std::vector<int> own_addresses;
};

Program Build_program(const Device& device, int number, std::size_t max_cases, const std::vector<Case>& cases,
                      std::size_t first, std::size_t& next) {
  Ram ram(device);
  const int banks = ram.Banks();
  Program p;
  std::string dims;
  std::string code;
  auto place = [&](const std::string& name, const char* type, int address) {
    dims += "DIM " + name + " AS " + type + " AT " + Hex(address) + "\r\n";
    p.own_addresses.push_back(address);
    if (std::string(type) == "WORD") p.own_addresses.push_back(address + 1);
  };
  auto place_operand = [&](const std::string& name, const char* type, int bank) {
    place(name, type, ram.Take(bank % banks, std::string(type) == "WORD" ? 2 : 1));
  };
  place_operand("QA_BT", "BYTE", number);
  place_operand("QB_BT", "BYTE", number + 1);
  place_operand("QA_WD", "WORD", number + 2);
  place_operand("QB_WD", "WORD", number + 3);
  place_operand("QA_BITS", "BYTE", number + 1);
  place_operand("QB_BITS", "BYTE", number + 2);
  dims += "DIM QA_BI AS QA_BITS." + std::to_string(number % 8) + "\r\n";
  dims += "DIM QB_BI AS QB_BITS." + std::to_string((number + 3) % 8) + "\r\n";
  for (int b = 0; b < banks; ++b) place("QSEL" + std::to_string(b), "BYTE", ram.Take(b, 1));

  std::map<std::string, std::uint32_t> known;
  auto load = [&](const std::string& name, std::uint32_t value) {
    auto it = known.find(name);
    if (it != known.end() && it->second == value) return;
    known[name] = value;
    code += name + " = " + std::to_string(value) + "\r\n";
  };
  auto operand = [](Kind kind, bool second) {
    switch (kind) {
      case Kind::kByte: return std::string(second ? "QB_BT" : "QA_BT");
      case Kind::kWord: return std::string(second ? "QB_WD" : "QA_WD");
      case Kind::kBit: return std::string(second ? "QB_BI" : "QA_BI");
      case Kind::kConst: return std::string();
    }
    return std::string();
  };

  int bit_container = -1;
  int bits_used = 8;
  int containers = 0;
  std::size_t i = first;
  for (; i < cases.size() && p.results.size() < max_cases; ++i) {
    const Case& k = cases[i];
    Result r{k, 0, 0};
    std::string dest = "QR" + std::to_string(p.results.size());
    if (k.dest == Kind::kBit) {
      if (bits_used == 8) {
        int address = ram.Take_round(1);
        if (address < 0) break;
        bit_container = address;
        bits_used = 0;
        place("QC" + std::to_string(++containers), "BYTE", address);
      }
      r.address = bit_container;
      r.bit = bits_used++;
      dims += "DIM " + dest + " AS QC" + std::to_string(containers) + "." + std::to_string(r.bit) + "\r\n";
    } else {
      const bool word = k.dest == Kind::kWord;
      const int address = ram.Take_round(word ? 2 : 1);
      if (address < 0) break;
      r.address = address;
      place(dest, word ? "WORD" : "BYTE", address);
    }
    auto text = [&](const Term& t, bool second) {
      if ((k.in_place == 1 && !second) || (k.in_place == 2 && second)) return dest;
      if (t.kind == Kind::kConst) return std::to_string(t.value);
      load(operand(t.kind, second), t.value);
      return operand(t.kind, second);
    };
    const std::string a = text(k.a, false);
    const std::string b = text(k.b, true);
    if (k.in_place != 0) {
      code += dest + " = " + std::to_string((k.in_place == 1 ? k.a : k.b).value) + "\r\n";
    } else {
      code += dest + " = " + std::to_string((Expected(k) ^ 0xA5A5) & Mask(k.dest)) + "\r\n";
    }
    code += "QSEL" + std::to_string(p.results.size() % static_cast<std::size_t>(banks)) + " = 0\r\n";
    code += dest + " = " + a + " " + k.op + " " + b + "\r\n";
    p.results.push_back(r);
  }
  next = i;
  p.source = "DEVICE " + device.name + "\r\n" + dims + code + "Done:\r\n@ goto Done\r\n";
  return p;
}

// Compiles and runs one program (see family_sim::Run_program).
SimResult Run_program(const Device& device, const std::string& source, const std::vector<int>& addresses,
                      const std::vector<int>& own = {}) {
  return family_sim::Run_program(device, source, addresses, own, {20000000, false});
}

void Run_cases(const Device& device, std::size_t max_cases, const std::vector<Case>& cases) {
  std::size_t first = 0;
  int number = 0;
  while (first < cases.size()) {
    std::size_t next = first;
    Program p = Build_program(device, number, max_cases, cases, first, next);
    ASSERT_GT(next, first) << "no case fits a program";
    SCOPED_TRACE(device.name + " program " + std::to_string(number) + ", cases " + std::to_string(first) + " to " +
                 std::to_string(next - 1));
    std::vector<int> addresses;
    for (const auto& r : p.results) {
      addresses.push_back(r.address);
      if (r.k.dest == Kind::kWord) addresses.push_back(r.address + 1);
    }
    SimResult sim = Run_program(device, p.source, addresses, p.own_addresses);
    ASSERT_TRUE(sim.ok);
    std::size_t at = 0;
    int wrong = 0;
    for (const auto& r : p.results) {
      std::uint32_t got = static_cast<std::uint32_t>(sim.ram[at++]);
      if (r.k.dest == Kind::kWord) got |= static_cast<std::uint32_t>(sim.ram[at++]) << 8;
      if (r.k.dest == Kind::kBit) got = (got >> r.bit) & 1;
      if (got != Expected(r.k) && ++wrong <= 20) {
        ADD_FAILURE() << Describe(r.k) << ": expected " << Expected(r.k) << ", got " << got;
      }
    }
    EXPECT_EQ(wrong, 0) << "wrong values in\n" << p.source;
    first = next;
    ++number;
  }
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
