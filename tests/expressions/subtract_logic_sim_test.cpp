// The subtraction, AND, OR and XOR families on the chip: generated BASIC programs compute
// many results over boundary operands for every pair of operand kinds into a BYTE, a WORD
// and a BIT, in place and not, with the operands spread over the RAM banks and another bank
// selected before each statement; gpsim runs them and the RAM is compared with a reference
// model. Members into W and between two constants, which no assignment reaches, are emitted
// through the operation dispatcher into fragments. Mixed expressions check the precedence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/emitter.h"
#include "expressions/expressions.h"
#include "expressions/family_sim.h"
#include "expressions/sim_ram.h"
#include "platform/file_names.h"
#include "support/compile.h"
#include "support/fragment.h"
#include "support/gpasm.h"
#include "support/gpsim.h"
#include "support/paths.h"

// Test names show the device by its name.
[[maybe_unused]] static void PrintTo(const Device& device, std::ostream* out) { *out << device.name; }

namespace {

using family_sim::Kind;
using family_sim::Kind_code;
using family_sim::Mask;
using family_sim::Program;
using family_sim::Slot;

struct Term {
  Kind kind = Kind::kByte;
  std::uint32_t value = 0;   // a register's value, or a constant's magnitude
  char sign = 0;             // a constant written with '-' or '~'
};

struct Case {
  char op = '-';
  Term a, b;
  Kind dest = Kind::kByte;
  int in_place = 0;          // 1: the destination is a, 2: it is b
  bool other_bank = false;   // in place: the destination lies in another bank than the other operand
};

// ---- The reference model ---------------------------------------------------------------------

// An operand's value; a signed constant is taken in the 16 bits the operation computes in.
std::uint32_t Contribution(const Term& t, const Term&) {
  switch (t.kind) {
    case Kind::kByte: return t.value & 255;
    case Kind::kWord: return t.value & 65535;
    case Kind::kBit: return t.value & 1;
    case Kind::kConst: {
      if (t.sign == '-') return (0u - t.value) & 65535;
      if (t.sign == '~') return ~t.value & 65535;
      return t.value;
    }
  }
  return 0;
}

std::uint32_t Apply(char op, std::uint32_t a, std::uint32_t b) {
  switch (op) {
    case '-': return a - b;
    case '&': return a & b;
    case '|': return a | b;
    default: return a ^ b;
  }
}

std::uint32_t Expected(const Case& k) { return Apply(k.op, Contribution(k.a, k.b), Contribution(k.b, k.a)) & Mask(k.dest); }

// ---- The cases ----------------------------------------------------------------------------------

struct ValueSets {
  std::vector<std::uint32_t> bytes, words, bits;
  std::vector<Term> constants;
};

const ValueSets kFullValues{{0, 1, 127, 128, 255},
                            {0, 1, 255, 256, 32768, 65535},
                            {0, 1},
                            {{Kind::kConst, 0},
                             {Kind::kConst, 1},
                             {Kind::kConst, 2},
                             {Kind::kConst, 127},
                             {Kind::kConst, 128},
                             {Kind::kConst, 255},
                             {Kind::kConst, 256},
                             {Kind::kConst, 65535},
                             {Kind::kConst, 70000},
                             {Kind::kConst, 1, '-'},
                             {Kind::kConst, 128, '-'},
                             {Kind::kConst, 5, '~'}}};
const ValueSets kSmallValues{{0, 1, 255},
                             {0, 256, 65535},
                             {0, 1},
                             {{Kind::kConst, 0}, {Kind::kConst, 1}, {Kind::kConst, 255}, {Kind::kConst, 256},
                              {Kind::kConst, 1, '-'}}};

std::vector<Term> Terms(Kind kind, const ValueSets& v) {
  std::vector<Term> terms;
  switch (kind) {
    case Kind::kByte: for (auto x : v.bytes) terms.push_back({kind, x}); break;
    case Kind::kWord: for (auto x : v.words) terms.push_back({kind, x}); break;
    case Kind::kBit: for (auto x : v.bits) terms.push_back({kind, x}); break;
    case Kind::kConst: terms = v.constants; break;
  }
  return terms;
}

// Every pair of operand kinds but constant and constant (which the compiler folds), into a
// BYTE, a WORD and a BIT, plain and with the destination being either operand (in the other
// operand's bank and in another one).
std::vector<Case> All_cases(char op, const ValueSets& values) {
  const Kind kinds[] = {Kind::kByte, Kind::kConst, Kind::kBit, Kind::kWord};
  std::vector<Case> cases;
  for (Kind ka : kinds) {
    for (Kind kb : kinds) {
      if (ka == Kind::kConst && kb == Kind::kConst) continue;
      for (const Term& a : Terms(ka, values)) {
        for (const Term& b : Terms(kb, values)) {
          for (Kind d : {Kind::kByte, Kind::kWord, Kind::kBit}) {
            cases.push_back({op, a, b, d, 0, false});
            for (int in_place : {1, 2}) {
              const Kind own = in_place == 1 ? ka : kb;
              const Kind other = in_place == 1 ? kb : ka;
              if (own != d) continue;
              cases.push_back({op, a, b, d, in_place, false});
              if (other != Kind::kConst && d != Kind::kBit) cases.push_back({op, a, b, d, in_place, true});
            }
          }
        }
      }
    }
  }
  return cases;
}

std::string Constant_text(const Term& t) { return (t.sign != 0 ? std::string(1, t.sign) : "") + std::to_string(t.value); }

std::string Describe(const Case& k) {
  auto term = [](const Term& t) { return std::string(Kind_code(t.kind)) + "(" + Constant_text(t) + ")"; };
  std::string s = term(k.a) + " " + k.op + " " + term(k.b) + " -> " + Kind_code(k.dest);
  if (k.in_place == 1) s += " in place of a";
  if (k.in_place == 2) s += " in place of b";
  if (k.other_bank) s += ", banks apart";
  return s;
}

// ---- Programs -----------------------------------------------------------------------------------

// Builds one program from the cases starting at `first`; `next` receives the first case
// that did not fit.
Program<Case> Build_program(const Device& device, int number, const std::vector<Case>& cases, std::size_t first,
                            std::size_t& next) {
  family_sim::ProgramWriter w(device, number);
  Program<Case> p;
  // The longer sequences of these families need fewer cases per 12-bit code page.
  const std::size_t max_cases = device.max_cases * 3 / 4;
  std::size_t i = first;
  for (; i < cases.size() && p.cases.size() < max_cases; ++i) {
    const Case& k = cases[i];
    const std::string dest = "QR" + std::to_string(p.cases.size());
    const Term& other = k.in_place == 1 ? k.b : k.a;
    const bool by_other = k.in_place != 0 && other.kind != Kind::kConst;
    const Slot slot = w.Result(dest, k.dest, by_other ? w.Bank_of(other.kind, k.in_place == 1) : -1, k.other_bank);
    if (slot.address < 0) break;
    auto text = [&](const Term& t, bool second) {
      if ((k.in_place == 1 && !second) || (k.in_place == 2 && second)) return dest;
      if (t.kind == Kind::kConst) return Constant_text(t);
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

const family_sim::RunLimits kLimits{5000000, false};

// Compiles and runs one program (see family_sim::Run_program).
SimResult Run_program(const Device& device, const std::string& source, const std::vector<int>& addresses,
                      const std::vector<int>& own = {}) {
  return family_sim::Run_program(device, source, addresses, own, kLimits);
}

void Run_cases(const Device& device, const std::vector<Case>& cases) {
  auto build = [&](int number, std::size_t first, std::size_t& next) {
    return Build_program(device, number, cases, first, next);
  };
  family_sim::Run_programs(device, cases, kLimits, build, Expected, Describe);
}

class SubtractLogicFamilyOnChip : public ::testing::TestWithParam<std::tuple<char, Device>> {};

TEST_P(SubtractLogicFamilyOnChip, EverySignature) {
  const auto& [op, device] = GetParam();
  const bool full = device.name == "16F877A" || device.name == "16F628A";
  Run_cases(device, All_cases(op, full ? kFullValues : kSmallValues));
}

INSTANTIATE_TEST_SUITE_P(Families, SubtractLogicFamilyOnChip,
                         ::testing::Combine(::testing::Values('-', '&', '|', '^'),
                                            ::testing::Values(k16F877A, k16F628A, k16F505, k12F509)),
                         [](const ::testing::TestParamInfo<std::tuple<char, Device>>& info) {
                           const char op = std::get<0>(info.param);
                           const char* name = op == '-' ? "Subtract" : op == '&' ? "And" : op == '|' ? "Or" : "Xor";
                           return std::string(name) + "_" + std::get<1>(info.param).name;
                         });

// ---- Members into W and between two constants, through the dispatcher ---------------------

// An operand by its code: BT, WD, BI, NM, SN (negated constant), NN (complemented constant).
struct Operand {
  std::string code;
  std::uint32_t value = 0;
};

struct Member {
  char op = '-';
  Operand a, b;
  std::string dest;
};

bool Is_constant(const std::string& code) { return code == "NM" || code == "SN" || code == "NN"; }

// An operand's value; a negated or complemented constant is taken in the 16 bits the
// operation computes in (the destination keeps what its width holds).
std::uint32_t Value(const Operand& o, const std::string&) {
  const std::uint32_t m = o.value;
  if (o.code == "BT") return m & 255;
  if (o.code == "WD") return m & 65535;
  if (o.code == "BI") return m & 1;
  if (o.code == "NM") return m;
  if (o.code == "SN") return (0u - m) & 65535;
  return ~m & 65535;
}

std::uint32_t Mask(const std::string& dest) { return dest == "WD" ? 65535 : dest == "BI" ? 1 : 255; }

// The kind of a destination code (W's value is stored in a BYTE).
Kind Result_kind(const std::string& dest) {
  return dest == "WD" ? Kind::kWord : dest == "BI" ? Kind::kBit : Kind::kByte;
}

std::uint32_t Expected(const Member& k) {
  const std::uint32_t v = Apply(k.op, Value(k.a, k.b.code), Value(k.b, k.a.code));
  if (Is_constant(k.a.code) && Is_constant(k.b.code) && k.dest == "BI") {
    return (v & 255) > 1 ? 1 : v & 255;   // a constant above 1 sets the bit (with a warning)
  }
  return v & Mask(k.dest);
}

std::string Describe(const Member& k) {
  auto term = [](const Operand& o) { return o.code + "(" + std::to_string(o.value) + ")"; };
  return term(k.a) + " " + k.op + " " + term(k.b) + " -> " + k.dest;
}

std::vector<Operand> Operands(const std::string& code) {
  if (code == "BT") return {{"BT", 0}, {"BT", 1}, {"BT", 255}};
  if (code == "WD") return {{"WD", 255}, {"WD", 256}, {"WD", 65535}};
  if (code == "BI") return {{"BI", 0}, {"BI", 1}};
  return {{"NM", 0}, {"NM", 1}, {"NM", 256}, {"SN", 1}, {"NN", 5}};
}

std::vector<Member> Members(char op) {
  std::vector<Member> members;
  const char* codes[] = {"BT", "NM", "BI", "WD"};
  for (const char* a : codes) {
    for (const char* b : codes) {
      for (const Operand& x : Operands(a)) {
        for (const Operand& y : Operands(b)) members.push_back({op, x, y, "WR"});
      }
    }
  }
  const Operand constants[] = {{"NM", 5}, {"NM", 65535}, {"SN", 3}, {"SN", 300}, {"NN", 5}};
  for (const Operand& x : constants) {
    for (const Operand& y : constants) {
      for (const char* d : {"BT", "BI", "WD"}) members.push_back({op, x, y, d});
    }
  }
  return members;
}

std::string Register(const std::string& code, bool second) {
  return std::string(second ? "QB_" : "QA_") + (code == "BI" ? "BITS" : code);
}

std::int32_t Operator_index(char op) { return op == '-' ? 1 : op == '&' ? 7 : op == '|' ? 8 : 9; }

void Run_members(const Device& device, char op) {
  const std::vector<Member> members = Members(op);
  std::size_t first = 0;
  int number = 0;
  while (first < members.size()) {
    SCOPED_TRACE(device.name + " fragment " + std::to_string(number));
    FragmentBench bench(device.name);
    Compiler& c = bench.c;
    family_sim::FragmentRam ram(bench, device, number);
    const int banks = ram.Banks();
    std::vector<Member> done;
    std::vector<Slot> slots;
    std::size_t i = first;
    for (; i < members.size() && done.size() < 40; ++i) {
      const Member& k = members[i];
      const std::string dest = "QR" + std::to_string(done.size());
      const Slot slot = ram.Result(dest, Result_kind(k.dest));
      if (slot.address < 0) break;
      const int bit = slot.bit;
      for (const auto& [o, second] : {std::pair{k.a, false}, std::pair{k.b, true}}) {
        const std::string reg = Register(o.code, second);
        if (o.code == "BT") Load_constant_to_byte(c, std::to_string(o.value), reg);
        if (o.code == "WD") Load_constant_to_word(c, std::to_string(o.value), reg);
        if (o.code == "BI") {
          const std::uint8_t b = second ? 5 : 2;
          o.value != 0 ? Emit_bsf_banked(c, reg, b) : Emit_bcf_banked(c, reg, b);
        }
      }
      const std::uint32_t wrong = (Expected(k) ^ 0xA5A5) & Mask(k.dest);
      if (k.dest == "WD") Load_constant_to_word(c, std::to_string(wrong), dest);
      if (k.dest == "BT" || k.dest == "WR") Load_constant_to_byte(c, std::to_string(wrong), dest);
      if (k.dest == "BI") {
        wrong ? Emit_bsf_banked(c, dest, static_cast<std::uint8_t>(bit))
              : Emit_bcf_banked(c, dest, static_cast<std::uint8_t>(bit));
      }
      Select_ram_bank(c, "QSEL" + std::to_string(done.size() % static_cast<std::size_t>(banks)));
      auto arg = [](const Operand& o, bool second) {
        if (Is_constant(o.code)) return ExprOperand{"", 0, 0, o.value};
        return ExprOperand{Register(o.code, second), 0, o.code == "BI" ? (second ? 5 : 2) : 0};
      };
      auto& r = c.records;
      r.left = arg(k.a, false);
      r.right = arg(k.b, true);
      r.result = ExprOperand{k.dest == "WR" ? std::string() : dest, 0, bit};
      r.operator_index = Operator_index(op);
      r.operation_signature = k.a.code + k.b.code + k.dest;
      Compile_binary_operation(c);
      if (k.dest == "WR") Store_w_to_byte(c, dest);
      slots.push_back(slot);
      done.push_back(k);
    }
    ASSERT_GT(i, first);
    const std::vector<std::uint32_t> values = family_sim::Run_fragment(bench, slots);
    ASSERT_EQ(values.size(), done.size());
    for (std::size_t n = 0; n < done.size(); ++n) EXPECT_EQ(values[n], Expected(done[n])) << Describe(done[n]);
    first = i;
    ++number;
  }
}

TEST(SubtractLogicMembersOnChip, Pic16F877A) {
  for (char op : {'-', '&', '|', '^'}) Run_members(k16F877A, op);
}
TEST(SubtractLogicMembersOnChip, Pic16F505) {
  for (char op : {'-', '&', '|', '^'}) Run_members(k16F505, op);
}

// ---- Precedence --------------------------------------------------------------------------------

// Mixed expressions: '&' binds like '*', tighter than '+', '-', '|' and '^', which share one
// level and go left to right; intermediate results are WORD wide.
TEST(SubtractLogicOnChip, MixedExpressions) {
  // AB = 200, BB = 100, CB = 13, DDB = 6, AW = 1000, BW = 65000, the bit FL = 1.
  const std::uint32_t ab = 200, bb = 100, cb = 13, ddb = 6, aw = 1000, bw = 65000, fl = 1;
  struct Check {
    const char* statement;   // into XB (BYTE) or XW (WORD)
    std::uint32_t expected;
  };
  auto w = [](std::uint32_t v) { return v & 65535; };
  const Check checks[] = {
      {"XW = AB + BB - CB & DDB", w(ab + bb - (cb & ddb))},
      {"XW = AB - BB - CB", w(ab - bb - cb)},
      {"XW = CB - AB + BB", w(w(cb - ab) + bb)},
      {"XW = AB | BB & CB ^ DDB", w((ab | (bb & cb)) ^ ddb)},
      {"XW = AW - BW | CB", w(w(aw - bw) | cb)},
      {"XB = AB & CB | DDB - BB", w(((ab & cb) | ddb) - bb) & 255},
      {"XW = (AB + BB) & (AW - CB)", w((ab + bb) & (aw - cb))},
      {"XW = AW ^ BW - AW & BW", w(w(aw ^ bw) - (aw & bw))},
      {"XW = FL - AB ^ 255", w(w(fl - ab) ^ 255)},
      {"XW = 5 - AW & 255 | FL", w(w(5 - (aw & 255)) | fl)},
      {"XB = AB - (BB - CB) - DDB", w(ab - (bb - cb) - ddb) & 255},
      {"XW = BW - -CB", w(bw + cb)},   // -CB in the operation's 16 bits
      {"XW = AW & ~CB", w(aw & ~cb)},
  };
  for (const Device& device : {k16F877A, k16F505}) {
    SCOPED_TRACE(device.name);
    const bool small = device.name == "16F505";
    std::string source = "DEVICE " + device.name + "\r\n";
    source += small ? "DIM AB AS BYTE AT $30\r\nDIM BB AS BYTE AT $12\r\nDIM CB AS BYTE AT $31\r\n"
                      "DIM DDB AS BYTE AT $13\r\nDIM AW AS WORD AT $32\r\nDIM BW AS WORD AT $14\r\n"
                      "DIM BITS AS BYTE AT $34\r\nDIM FL AS BITS.5\r\n"
                    : "DIM AB AS BYTE AT $A0\r\nDIM BB AS BYTE AT $110\r\nDIM CB AS BYTE AT $190\r\n"
                      "DIM DDB AS BYTE AT $40\r\nDIM AW AS WORD AT $A1\r\nDIM BW AS WORD AT $111\r\n"
                      "DIM BITS AS BYTE AT $1A0\r\nDIM FL AS BITS.5\r\n";
    Ram ram(device);   // the results go past the operands above
    if (small) {
      ram.Take(0, 4);
      ram.Take(1, 5);
    } else {
      ram.Take(0, 1);
      ram.Take(1, 3);
      ram.Take(2, 3);
      ram.Take(3, 1);
    }
    std::string code = "AB = 200\r\nBB = 100\r\nCB = 13\r\nDDB = 6\r\nAW = 1000\r\nBW = 65000\r\nBITS = 32\r\n";
    std::vector<int> addresses;
    for (std::size_t i = 0; i < std::size(checks); ++i) {
      std::string statement = checks[i].statement;
      const bool word = statement[1] == 'W';
      const std::string dest = std::string(word ? "XW" : "XB") + std::to_string(i);
      statement.replace(0, 2, dest);
      const int address = ram.Take_round(word ? 2 : 1);
      ASSERT_GE(address, 0);
      source += "DIM " + dest + " AS " + (word ? "WORD" : "BYTE") + " AT " + Hex(address) + "\r\n";
      code += "QSEL = 0\r\n" + statement + "\r\n";
      addresses.push_back(address);
      if (word) addresses.push_back(address + 1);
    }
    const int sel = ram.Take_round(1);
    source += "DIM QSEL AS BYTE AT " + Hex(sel) + "\r\n" + code + "Done:\r\n@ goto Done\r\n";
    SimResult sim = Run_program(device, source, addresses);
    ASSERT_TRUE(sim.ok);
    std::size_t at = 0;
    for (const Check& check : checks) {
      std::uint32_t got = static_cast<std::uint32_t>(sim.ram[at++]);
      if (check.statement[1] == 'W') got |= static_cast<std::uint32_t>(sim.ram[at++]) << 8;
      EXPECT_EQ(got, check.expected) << check.statement;
    }
  }
}

}  // namespace
