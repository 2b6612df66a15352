// Members that no assignment reaches on its own: the addition family into W, the sums of
// two constants (plain, negated and complemented) into every destination, and the unary
// operators into W. They are emitted straight through the operation dispatcher into code
// fragments, with the operands spread over the RAM banks and another bank selected before
// each one, run in gpsim and compared with a reference model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/emitter.h"
#include "expressions/expressions.h"
#include "expressions/family_sim.h"
#include "expressions/sim_ram.h"
#include "support/fragment.h"
#include "support/gpasm.h"
#include "support/gpsim.h"

namespace {

using family_sim::Slot;

// An operand by its code: BT, WD, BI, NM, SN (negated constant), NN (complemented
// constant) or, as the source of a unary member, WR.
struct Operand {
  std::string code;
  std::uint32_t value = 0;   // a register's value, or a constant's magnitude
};

struct Member {
  char op = '+';       // '+', or the unary '-' / '~' of a alone
  Operand a, b;
  std::string dest;    // WR, BT, BI or WD
};

bool Is_constant(const std::string& code) { return code == "NM" || code == "SN" || code == "NN"; }

// An operand's value; a negated or complemented constant is taken in the 16 bits the
// operation computes in (the destination keeps what its width holds).
std::uint32_t Value(const Operand& o, const std::string&) {
  const std::uint32_t m = o.value;
  if (o.code == "BT" || o.code == "WR") return m & 255;
  if (o.code == "WD") return m & 65535;
  if (o.code == "BI") return m & 1;
  if (o.code == "NM") return m;
  if (o.code == "SN") return (0u - m) & 65535;
  return ~m & 65535;
}

std::uint32_t Mask(const std::string& dest) { return dest == "WD" ? 65535 : dest == "BI" ? 1 : 255; }

// The kind of a destination code (W's value is stored in a BYTE).
family_sim::Kind Result_kind(const std::string& dest) {
  return dest == "WD" ? family_sim::Kind::kWord : dest == "BI" ? family_sim::Kind::kBit : family_sim::Kind::kByte;
}

std::uint32_t Expected(const Member& k) {
  const std::uint32_t sum = Value(k.a, k.b.code) + Value(k.b, k.a.code);
  if (k.op == '+' && Is_constant(k.a.code) && Is_constant(k.b.code) && k.dest == "BI") {
    // A constant into a BIT: any low byte above 1 counts as 1 (with a warning).
    return (sum & 255) > 1 ? 1 : sum & 255;
  }
  if (k.op == '+') return sum & Mask(k.dest);
  const std::uint32_t x = Value(k.a, k.a.code);
  return (k.op == '-' ? 0u - x : ~x) & Mask(k.dest);
}

std::string Describe(const Member& k) {
  auto term = [](const Operand& o) { return o.code + "(" + std::to_string(o.value) + ")"; };
  std::string s = k.op == '+' ? term(k.a) + " + " + term(k.b) : std::string(1, k.op) + term(k.a);
  return s + " -> " + k.dest;
}

std::vector<Operand> Operands(const std::string& code) {
  if (code == "BT") return {{"BT", 0}, {"BT", 1}, {"BT", 255}};
  if (code == "WD") return {{"WD", 255}, {"WD", 256}, {"WD", 65535}};
  if (code == "BI") return {{"BI", 0}, {"BI", 1}};
  return {{"NM", 1}, {"NM", 255}, {"NM", 256}, {"SN", 1}, {"NN", 5}};
}

std::vector<Member> Members() {
  std::vector<Member> members;
  const char* codes[] = {"BT", "NM", "BI", "WD"};
  for (const char* a : codes) {
    for (const char* b : codes) {
      for (const Operand& x : Operands(a)) {
        for (const Operand& y : Operands(b)) members.push_back({'+', x, y, "WR"});
      }
    }
  }
  // Two constants into a BYTE, a BIT and a WORD.
  const Operand constants[] = {{"NM", 5}, {"NM", 65535}, {"SN", 3}, {"SN", 300}, {"NN", 5}};
  for (const Operand& x : constants) {
    for (const Operand& y : constants) {
      for (const char* d : {"BT", "BI", "WD"}) members.push_back({'+', x, y, d});
    }
  }
  for (char op : {'-', '~'}) {
    for (const Operand& x : std::vector<Operand>{{"WR", 0}, {"WR", 1}, {"WR", 200}, {"BT", 0}, {"BT", 1},
                                                  {"BT", 200}, {"NM", 0}, {"NM", 1}, {"NM", 200}, {"BI", 0},
                                                  {"BI", 1}, {"WD", 256}, {"WD", 300}}) {
      members.push_back({op, x, {}, "WR"});
    }
  }
  return members;
}

// The register that holds an operand of a code, first or second.
std::string Register(const std::string& code, bool second) {
  return std::string(second ? "QB_" : "QA_") + (code == "BI" ? "BITS" : code);
}

// Emits one member: W or the destination receives the value.
void Emit_member(Compiler& c, const Member& k, const std::string& dest, std::uint8_t dest_bit) {
  auto arg = [](const Operand& o, bool second) {
    if (Is_constant(o.code)) return ExprOperand{"", 0, 0, o.value};
    return ExprOperand{Register(o.code, second), 0, o.code == "BI" ? (second ? 5 : 2) : 0};
  };
  if (k.op != '+') {
    const ExprOperand x = arg(k.a, false);
    const auto n = static_cast<std::uint8_t>(x.bit);
    const bool neg = k.op == '-';
    if (k.a.code == "WR") {
      neg ? Integer_negate_WR_to_WR(c) : Integer_complement_WR_to_WR(c);
    } else if (k.a.code == "BT") {
      neg ? Integer_negate_BT_to_WR(c, x.name) : Integer_complement_BT_to_WR(c, x.name);
    } else if (k.a.code == "WD") {
      neg ? Integer_negate_WD_to_WR(c, x.name) : Integer_complement_WD_to_WR(c, x.name);
    } else if (k.a.code == "BI") {
      neg ? Integer_negate_BI_to_WR(c, x.name, n) : Integer_complement_BI_to_WR(c, x.name, n);
    } else {
      neg ? Integer_negate_NM_to_WR(c, x.value) : Integer_complement_NM_to_WR(c, x.value);
    }
    return;
  }
  auto& r = c.records;
  r.left = arg(k.a, false);
  r.right = arg(k.b, true);
  r.result = ExprOperand{dest, 0, dest_bit};
  r.operator_index = 0;
  r.operation_signature = k.a.code + k.b.code + k.dest;
  Compile_binary_operation(c);
}

void Run_members(const Device& device) {
  const std::vector<Member> members = Members();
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
    for (; i < members.size() && done.size() < 60; ++i) {
      const Member& k = members[i];
      const std::string dest = "QR" + std::to_string(done.size());
      const Slot r = ram.Result(dest, Result_kind(k.dest));
      if (r.address < 0) break;
      // The operands' values, a value the result must overwrite, another bank selected.
      for (const auto& [o, second] : {std::pair{k.a, false}, std::pair{k.b, true}}) {
        if (k.op != '+' && second) continue;
        const std::string reg = Register(o.code, second);
        if (o.code == "BT") Load_constant_to_byte(c, std::to_string(o.value), reg);
        if (o.code == "WD") Load_constant_to_word(c, std::to_string(o.value), reg);
        if (o.code == "BI") {
          const std::uint8_t bit = second ? 5 : 2;
          o.value != 0 ? Emit_bsf_banked(c, reg, bit) : Emit_bcf_banked(c, reg, bit);
        }
      }
      const std::uint32_t wrong = (Expected(k) ^ 0xA5A5) & Mask(k.dest);
      if (k.dest == "WD") Load_constant_to_word(c, std::to_string(wrong), dest);
      if (k.dest == "BT" || k.dest == "WR") Load_constant_to_byte(c, std::to_string(wrong), dest);
      if (k.dest == "BI") wrong ? Emit_bsf_banked(c, dest, static_cast<std::uint8_t>(r.bit))
                                : Emit_bcf_banked(c, dest, static_cast<std::uint8_t>(r.bit));
      if (k.a.code == "WR") Load_constant_to_w(c, std::to_string(k.a.value));
      Select_ram_bank(c, "QSEL" + std::to_string(done.size() % static_cast<std::size_t>(banks)));
      Emit_member(c, k, k.dest == "WR" ? std::string() : dest, static_cast<std::uint8_t>(r.bit));
      if (k.dest == "WR") Store_w_to_byte(c, dest);
      done.push_back(k);
      slots.push_back(r);
    }
    ASSERT_GT(i, first);
    const std::vector<std::uint32_t> values = family_sim::Run_fragment(bench, slots);
    ASSERT_EQ(values.size(), done.size());
    for (std::size_t n = 0; n < done.size(); ++n) EXPECT_EQ(values[n], Expected(done[n])) << Describe(done[n]);
    first = i;
    ++number;
  }
}

TEST(MembersOnChip, Pic16F877A) { Run_members(k16F877A); }
TEST(MembersOnChip, Pic16F505) { Run_members(k16F505); }

}  // namespace
