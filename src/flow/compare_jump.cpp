// The jump forms of the comparison family. Every operand is seen as an unsigned number of
// two byte parts (a BYTE, BIT or small constant has the high part 0); the high parts are
// compared first and decide when they differ, the low parts decide otherwise. A part pair
// of two constants is decided at compile time; a pair with a register is one subtraction
// (Subwf register,W), whose carry (register >= other) and zero flag (equal) the relation's
// outcome table turns into branches. One relation is one row of that table: which of the
// outcomes greater, equal and less make it hold.

#include "core/emitter.h"
#include "core/reports.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "flow/compare.h"

namespace {

struct RelationRow {
  const char* code;
  const char* negation;
  bool greater, equal, less;   // the outcomes (left against right) for which it holds
};

constexpr RelationRow kRelations[] = {
    {"E", "NE", false, true, false}, {"NE", "E", true, false, true},  {"G", "LE", true, false, false},
    {"L", "GE", false, false, true}, {"GE", "L", true, true, false},  {"LE", "G", false, true, true},
};

const RelationRow* Find_relation(const std::string& code) {
  for (const auto& r : kRelations) {
    if (code == r.code) return &r;
  }
  return nullptr;
}

// One byte part of an operand: a register or a literal (which may exceed 255 for the high
// part of a constant above 65535).
struct Part {
  bool literal = false;
  std::uint32_t value = 0;
  std::string reg;
};

// A constant operand's 32 bits.
std::uint32_t Constant_value(const CompareOperand& op) { return static_cast<std::uint32_t>(op.value); }

// Where a BIT operand is copied as a byte, 0 or 1, before it is compared.
std::string Bit_copy_register(Compiler& c, bool left) {
  const std::string name = left ? "PP0" : "PP1";
  Use_system_variable(c, name);
  return name;
}

struct Parts {
  Part high, low;
};

Parts Parts_of(Compiler& c, const CompareOperand& op, bool left) {
  Parts p;
  if (op.kind == "NM") {
    const std::uint32_t v = Constant_value(op);
    p.high = {true, v >> 8, ""};
    p.low = {true, v & 255, ""};
  } else if (op.kind == "WD") {
    p.high = {false, 0, Make_source_high_name(op.text)};
    p.low = {false, 0, op.text};
  } else if (op.kind == "BI") {
    const std::string copy = Bit_copy_register(c, left);
    Load_bit_to_w(c, op.text, op.bit);
    Store_w_to_byte(c, copy);
    p.high = {true, 0, ""};
    p.low = {false, 0, copy};
  } else {   // BT
    p.high = {true, 0, ""};
    p.low = {false, 0, op.text};
  }
  return p;
}

enum class Go { kHolds, kFails, kNext };

// The sequence of one relation; `fails` is the member's own label, placed after it.
class JumpSequence {
 public:
  JumpSequence(Compiler& c, const RelationRow& r, const std::string& target)
      : c_(c), r_(r), target_(target) {}

  // Returns false when the outcome is settled and nothing more is to be emitted.
  bool Step(Part a, Part b, bool final_step) {
    Go greater = r_.greater ? Go::kHolds : Go::kFails;
    Go less = r_.less ? Go::kHolds : Go::kFails;
    Go equal = final_step ? (r_.equal ? Go::kHolds : Go::kFails) : Go::kNext;
    if (a.literal && b.literal) return Settle(a.value > b.value ? greater : a.value < b.value ? less : equal);
    if (a.literal) {   // the register goes first: the outcomes swap
      std::swap(a, b);
      std::swap(greater, less);
    }
    if (b.literal && b.value > 255) return Settle(less);
    if (b.literal) {
      Load_constant_to_w(c_, std::to_string(b.value));
    } else {
      Load_byte_to_w(c_, b.reg);
    }
    Emit_subwf_to_w(c_, a.reg);   // carry: a >= b; zero: a == b
    if (!final_step) {
      if (greater == less) {
        Branch(0, 2, greater);
      } else {
        Branch(0, 0, less);
        Branch(0, 2, greater);
      }
      return true;
    }
    const bool g = greater == Go::kHolds, e = equal == Go::kHolds, l = less == Go::kHolds;
    if (g && e && l) {
      Emit_jump(c_, target_);
    } else if (e && !g && !l) {
      Branch(1, 2, Go::kHolds);
    } else if (g && l && !e) {
      Branch(0, 2, Go::kHolds);
    } else if (g && e) {
      Branch(1, 0, Go::kHolds);
    } else if (l && !e) {
      Branch(0, 0, Go::kHolds);
    } else if (g) {
      Branch(1, 2, Go::kFails);
      Branch(1, 0, Go::kHolds);
    } else if (l && e) {
      Branch(0, 0, Go::kHolds);
      Branch(1, 2, Go::kHolds);
    }
    return false;
  }

  void Finish() {
    if (!fails_label_.empty()) Emit_asm_line(c_, fails_label_);
  }

 private:
  bool Settle(Go outcome) {
    if (outcome == Go::kNext) return true;
    if (outcome == Go::kHolds) Emit_jump(c_, target_);
    return false;
  }
  // A jump on STATUS bit `bit` being set (if_set 1) or clear.
  void Branch(std::uint8_t if_set, std::uint8_t bit, Go where) {
    if (where == Go::kHolds) {
      Emit_bit_test_branch(c_, if_set, "STATUS", bit, target_);
      return;
    }
    if (fails_label_.empty()) fails_label_ = New_compare_label(c_);
    Emit_bit_test_branch(c_, if_set, "STATUS", bit, fails_label_);
  }

  Compiler& c_;
  const RelationRow& r_;
  std::string target_;
  std::string fails_label_;
};

}  // namespace

std::string New_compare_label(Compiler& c) {
  c.counters.compare_label_counter += 1;
  return "cp@lb" + std::to_string(c.counters.compare_label_counter);
}

std::string Negated_relation(const std::string& relation) {
  const RelationRow* r = Find_relation(relation);
  return r ? r->negation : "";
}

void Compare_jump(Compiler& c, const std::string& relation, const CompareOperand& left,
                  const CompareOperand& right, const std::string& label) {
  const RelationRow* r = Find_relation(relation);
  if (!r) return;
  if (left.kind == "NM" && right.kind == "NM") {
    const std::uint32_t a = Constant_value(left), b = Constant_value(right);
    const bool holds = a > b ? r->greater : a < b ? r->less : r->equal;
    if (holds) Emit_jump(c, label);
    return;
  }
  Emit_clrwdt(c);
  const Parts a = Parts_of(c, left, true);
  const Parts b = Parts_of(c, right, false);
  JumpSequence sequence(c, *r, label);
  if (sequence.Step(a.high, b.high, false)) sequence.Step(a.low, b.low, true);
  sequence.Finish();
}

void Emit_W_from_jump(Compiler& c, const std::string& label) {
  Emit_clrw(c);
  if (c.device.pic_pages <= 1) {
    Emit_goto(c, "$ + 2");
    Emit_asm_line(c, label);
    Emit_movlw(c, "1");
    return;
  }
  const std::string over = New_compare_label(c);
  Emit_jump(c, over);
  Emit_asm_line(c, label);
  Emit_movlw(c, "1");
  Emit_asm_line(c, over);
}
