// The subtraction, AND, OR and XOR families on the chip: generated BASIC programs compute
// many results over boundary operands for every pair of operand kinds into a BYTE, a WORD
// and a BIT, in place and not, with the operands spread over the RAM banks and another bank
// selected before each statement; gpsim runs them and the RAM is compared with a reference
// model. Members into W and between two constants, which no assignment reaches, are emitted
// through the operation dispatcher into fragments. Mixed expressions check the precedence.
#include <gtest/gtest.h>

#include <map>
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

enum class Kind { kByte, kWord, kBit, kConst };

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

std::uint32_t Mask(Kind dest) { return dest == Kind::kWord ? 65535 : dest == Kind::kByte ? 255 : 1; }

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

const char* Kind_code(Kind k) {
  switch (k) {
    case Kind::kByte: return "BT";
    case Kind::kWord: return "WD";
    case Kind::kBit: return "BI";
    case Kind::kConst: return "NM";
  }
  return "?";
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

// Builds one program from the cases starting at `first`; `next` receives the first case
// that did not fit.
Program Build_program(const Device& device, int number, const std::vector<Case>& cases, std::size_t first,
                      std::size_t& next) {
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
  std::map<std::string, int> bank_of;
  auto place_operand = [&](const std::string& name, const char* type, int bank) {
    bank_of[name] = bank % banks;
    place(name, type, ram.Take(bank % banks, std::string(type) == "WORD" ? 2 : 1));
  };
  place_operand("QA_BT", "BYTE", number);
  place_operand("QB_BT", "BYTE", number + 1);
  place_operand("QA_WD", "WORD", number + 2);
  place_operand("QB_WD", "WORD", number + 3);
  place_operand("QA_BITS", "BYTE", number + 1);
  place_operand("QB_BITS", "BYTE", number + 2);
  bank_of["QA_BI"] = bank_of["QA_BITS"];
  bank_of["QB_BI"] = bank_of["QB_BITS"];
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

  // The longer sequences of these families need fewer cases per 12-bit code page.
  const std::size_t max_cases = device.max_cases * 3 / 4;
  int apart_count = 0;
  int bits_used = 8;
  int containers = 0;
  int bit_container = -1;
  std::size_t i = first;
  for (; i < cases.size() && p.results.size() < max_cases; ++i) {
    const Case& k = cases[i];
    Result r{k, 0, 0};
    const std::string dest = "QR" + std::to_string(p.results.size());
    if (k.dest == Kind::kBit) {
      if (bits_used == 8) {
        const int address = ram.Take_round(1);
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
      const int size = word ? 2 : 1;
      int address = -1;
      const Term& other = k.in_place == 1 ? k.b : k.a;
      if (k.in_place != 0 && other.kind != Kind::kConst) {
        const int other_bank = bank_of[operand(other.kind, k.in_place == 1)];
        if (!k.other_bank) {
          address = ram.Take(other_bank, size);
        } else {
          for (int t = 0; t < banks - 1 && address < 0; ++t) {
            address = ram.Take((other_bank + 1 + (apart_count + t) % (banks - 1)) % banks, size);
          }
          apart_count += 1;
        }
      } else {
        address = ram.Take_round(size);
      }
      if (address < 0) break;
      r.address = address;
      place(dest, word ? "WORD" : "BYTE", address);
    }
    auto text = [&](const Term& t, bool second) {
      if ((k.in_place == 1 && !second) || (k.in_place == 2 && second)) return dest;
      if (t.kind == Kind::kConst) return Constant_text(t);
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
  return family_sim::Run_program(device, source, addresses, own, {5000000, false});
}

void Run_cases(const Device& device, const std::vector<Case>& cases) {
  std::size_t first = 0;
  int number = 0;
  while (first < cases.size()) {
    std::size_t next = first;
    Program p = Build_program(device, number, cases, first, next);
    ASSERT_GT(next, first) << "no case fits a program";
    SCOPED_TRACE(device.name + " program " + std::to_string(number));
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
    Ram ram(device);
    const int banks = ram.Banks();
    auto place = [&](const std::string& name, int bank, std::int32_t type) {
      const int address = ram.Take(bank % banks, type == stWord ? 2 : 1);
      bench.Variable(name, address, type);
      if (type == stWord) bench.Variable(name + "H", address + 1);
    };
    place("QA_BT", number, stByte);
    place("QB_BT", number + 1, stByte);
    place("QA_WD", number + 2, stWord);
    place("QB_WD", number + 3, stWord);
    place("QA_BITS", number + 1, stByte);
    place("QB_BITS", number + 2, stByte);
    place("PP4", number + 3, stByte);   // the 12-bit members' scratch register
    for (int b = 0; b < banks; ++b) place("QSEL" + std::to_string(b), b, stByte);

    std::vector<Result> results;
    std::vector<Member> done;
    int bits_used = 8;
    int container = -1;
    std::size_t i = first;
    for (; i < members.size() && done.size() < 40; ++i) {
      const Member& k = members[i];
      int address = -1;
      int bit = 0;
      const std::string dest = "QR" + std::to_string(done.size());
      if (k.dest == "BI") {
        if (bits_used == 8) {
          container = ram.Take_round(1);
          if (container < 0) break;
          bits_used = 0;
        }
        address = container;
        bit = bits_used++;
        bench.Variable(dest, container);
      } else {
        address = ram.Take_round(k.dest == "WD" ? 2 : 1);
        if (address < 0) break;
        bench.Variable(dest, address, k.dest == "WD" ? stWord : stByte);
        if (k.dest == "WD") bench.Variable(dest + "H", address + 1);
      }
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
        if (Is_constant(o.code)) return ExprOperand{std::to_string(o.value), 0, 0};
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
      results.push_back({Case{}, address, bit});
      done.push_back(k);
    }
    ASSERT_GT(i, first);
    const std::vector<std::string> lines = bench.Take_lines();
    AssembleResult assembled = Assemble_fragment(bench.Gpasm_processor(), lines, bench.Equates());
    ASSERT_TRUE(assembled.ok) << assembled.Diagnostics();
    std::vector<int> addresses;
    for (std::size_t n = 0; n < done.size(); ++n) {
      addresses.push_back(results[n].address);
      if (done[n].dest == "WD") addresses.push_back(results[n].address + 1);
    }
    SimResult sim = Run_and_read_ram(bench.Gpsim_processor(), assembled.hex_path,
                                     assembled.Symbol(kFragmentEndLabel), addresses);
    ASSERT_TRUE(sim.ok && sim.stopped_at_address) << sim.error;
    std::size_t at = 0;
    for (std::size_t n = 0; n < done.size(); ++n) {
      std::uint32_t got = static_cast<std::uint32_t>(sim.ram[at++]);
      if (done[n].dest == "WD") got |= static_cast<std::uint32_t>(sim.ram[at++]) << 8;
      if (done[n].dest == "BI") got = (got >> results[n].bit) & 1;
      EXPECT_EQ(got, Expected(done[n])) << Describe(done[n]);
    }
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
