// The value forms of the comparison family: W := 1 when the relation holds, else 0.
// Equality and inequality run their jump form into a label and turn the outcome into W;
// the ordering relations load the operands into the library's registers and call its
// comparison entry ("t@geb" two bytes, "t@gew" a word and a byte, "t@ge" two words ...),
// which hands the result back in W on every core.

#include "core/emitter.h"
#include "core/variables.h"
#include "flow/compare.h"

namespace {

using R = TLibraryRequests;

// A relation's three library entries, by operand widths, with their request flags.
struct LibraryRow {
  const char* relation;
  const char* entry;            // "t@ge": the two-word entry; + "w" and + "b"
  std::uint8_t R::*word_flag;   // plain entry
  std::uint8_t R::*word_byte_flag;
  std::uint8_t R::*byte_flag;
};

constexpr LibraryRow kLibrary[] = {
    {"GE", "t@ge", &R::need_t_ge, &R::need_t_gew, &R::need_t_geb},
    {"G", "t@gt", &R::need_t_gt, &R::need_t_gtw, &R::need_t_gtb},
    {"LE", "t@le", &R::need_t_le, &R::need_t_lew, &R::need_t_leb},
    {"L", "t@lt", &R::need_t_lt, &R::need_t_ltw, &R::need_t_ltb},
};

std::uint32_t Value_of(const CompareOperand& op) { return static_cast<std::uint32_t>(op.value); }

// The operand needs a high byte: a WORD, or a constant above 255.
bool Is_wide(const CompareOperand& op) {
  return op.kind == "WD" || (op.kind == "NM" && Value_of(op) > 255);
}

// The left operand into PP0 (and PP0H when `word`).
void Load_left(Compiler& c, const CompareOperand& op, bool word) {
  if (op.kind == "NM") {
    if (word) {
      Load_constant_to_word(c, std::to_string(op.value), "PP0");
    } else {
      Load_constant_to_byte(c, std::to_string(op.value), "PP0");
    }
  } else if (op.kind == "BI") {
    if (word) {
      Copy_bit_to_word(c, op.text, op.bit, "PP0");
    } else {
      Copy_bit_to_byte(c, op.text, op.bit, "PP0");
    }
  } else if (op.kind == "WD") {
    Copy_word(c, op.text, "PP0");
  } else if (word) {
    Copy_byte_to_word(c, op.text, "PP0");
  } else {
    Copy_byte(c, op.text, "PP0");
  }
}

// The right operand: its high byte into PP1H when `word`, its low byte into W (last).
void Load_right(Compiler& c, const CompareOperand& op, bool word) {
  if (op.kind == "WD") {
    Copy_high_and_load_low(c, op.text, "PP1");
    return;
  }
  if (op.kind == "NM") {
    const std::uint32_t v = Value_of(op);
    if (word) Load_constant_to_byte(c, std::to_string(v >> 8), "PP1H");
    Load_constant_to_w(c, std::to_string(v & 255));
    return;
  }
  if (word) Emit_clrf(c, "PP1H");
  if (op.kind == "BI") {
    Load_bit_to_w(c, op.text, op.bit);
  } else {
    Load_byte_to_w(c, op.text);
  }
}

}  // namespace

void Declare_compare_temps(Compiler& c) {
  Use_system_variable(c, c.device.core_type == 12 ? "PP4" : "GPR");
  for (const char* name : {"PP0", "PP0H", "PP1", "PP1H"}) Use_system_variable(c, name);
}

void Compare_to_w(Compiler& c, const std::string& relation, const CompareOperand& left,
                  const CompareOperand& right) {
  const LibraryRow* row = nullptr;
  for (const auto& r : kLibrary) {
    if (relation == r.relation) row = &r;
  }
  const bool out_of_range = (left.kind == "NM" && Value_of(left) > 65535) ||
                            (right.kind == "NM" && Value_of(right) > 65535);
  if (row == nullptr || out_of_range || (left.kind == "NM" && right.kind == "NM")) {
    // Equality, inequality and the comparisons that are settled at compile time.
    const std::string label = New_compare_label(c);
    Compare_jump(c, relation, left, right, label);
    Emit_W_from_jump(c, label);
    return;
  }
  const bool left_word = Is_wide(left);
  const bool right_word = Is_wide(right);
  Declare_compare_temps(c);
  std::string entry = row->entry;
  if (right_word) {
    c.requests.*(row->word_flag) = 1;
  } else if (left_word) {
    entry += "w";
    c.requests.*(row->word_byte_flag) = 1;
  } else {
    entry += "b";
    c.requests.*(row->byte_flag) = 1;
  }
  Load_left(c, left, left_word || right_word);
  Load_right(c, right, right_word);
  Emit_call(c, entry);
}
