// SWAP, POKE and PEEK. A numeric constant where a register is expected is the register's
// address; its decimal text is the register operand of the instructions.
//
// SWAP is a family with one member per pair of operand kinds, chosen from a table; a member
// whose code is another's with the operands exchanged is that member's entry with the
// exchange flag.
#include <string>

#include "commands/commands.h"
#include "core/emitter.h"
#include "core/not_supported.h"
#include "core/operands.h"
#include "core/register_space.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/symbols.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"

namespace {

bool Is_12bit(const Compiler& c) { return c.device.core_type == 12; }

struct SwapOperand {
  std::string name;   // a register's name; a constant as a generated line writes it
  std::uint8_t bit = 0;
};

// S1: two bytes exchanged by arithmetic, without a scratch register.
void Exchange_bytes(Compiler& c, const std::string& a, const std::string& b) {
  Load_byte_to_w(c, a);
  Emit_subwf_to_w(c, b);   // W = b - a
  Emit_addwf_to_f(c, a);   // a = b
  Emit_subwf_to_f(c, b);   // b = old a
}

// S2: a byte and a bit: the byte becomes 0 or 1, the bit takes bit 0 of the old byte.
// `before_store` runs just before the bit is written (W then holds the old byte).
template <typename Before>
void Exchange_byte_and_bit(Compiler& c, const std::string& a, const SwapOperand& b, Before before_store) {
  Load_bit_to_w(c, b.name, b.bit);
  Emit_xorwf_to_f(c, a);
  Emit_xorwf_to_w(c, a);
  Emit_xorwf_to_f(c, a);
  before_store();
  Store_w_to_bit(c, b.name, b.bit);
}

// S3: two bits through the digit-carry flag (and the carry, when the registers lie in
// different banks).
void Exchange_bits(Compiler& c, const SwapOperand& a, const SwapOperand& b) {
  const std::uint32_t mask = Is_12bit(c) ? 0xFFE0u : 0xFF80u;
  const bool same_bank = (Variable_address(c, a.name) & mask) == (Variable_address(c, b.name) & mask);
  Emit_clrdc(c);
  Emit_btfsc_banked(c, a.name, a.bit);
  Emit_setdc(c);
  if (same_bank) {
    Emit_btfsc_banked(c, b.name, b.bit);
    Emit_bsf(c, a.name, a.bit);
    Emit_btfss_banked(c, b.name, b.bit);
    Emit_bcf(c, a.name, a.bit);
    Emit_skpndc(c);
    Emit_bsf(c, b.name, b.bit);
    Emit_skpdc(c);
    Emit_bcf(c, b.name, b.bit);
    return;
  }
  Emit_clrc(c);
  Emit_btfsc_banked(c, b.name, b.bit);
  Emit_setc(c);
  Emit_skpndc(c);
  Emit_bsf(c, b.name, b.bit);
  Emit_skpdc(c);
  Emit_bcf(c, b.name, b.bit);
  Select_ram_bank(c, a.name);
  Emit_skpnc(c);
  Emit_bsf(c, a.name, a.bit);
  Emit_skpc(c);
  Emit_bcf(c, a.name, a.bit);
}

void Swap_BT_BT(Compiler& c, const SwapOperand& a, const SwapOperand& b) { Exchange_bytes(c, a.name, b.name); }

void Swap_BT_BI(Compiler& c, const SwapOperand& a, const SwapOperand& b) {
  Exchange_byte_and_bit(c, a.name, b, [] {});
}

void Swap_BT_WD(Compiler& c, const SwapOperand& a, const SwapOperand& w) {
  Exchange_bytes(c, a.name, w.name);
  Emit_clrf(c, Make_dest_high_name(w.name));
}

void Swap_BI_BI(Compiler& c, const SwapOperand& a, const SwapOperand& b) { Exchange_bits(c, a, b); }

void Swap_BI_WD(Compiler& c, const SwapOperand& b, const SwapOperand& w) {
  const std::string high = Make_dest_high_name(w.name);
  Exchange_byte_and_bit(c, w.name, b, [&] { Emit_clrf(c, high); });
}

void Swap_WD_WD(Compiler& c, const SwapOperand& a, const SwapOperand& b) {
  const std::string a_high = Make_dest_high_name(a.name);
  const std::string b_high = Make_dest_high_name(b.name);
  Exchange_bytes(c, a.name, b.name);
  Exchange_bytes(c, a_high, b_high);
}

enum class SwapKind { kBT, kWD, kBI, kDW, kFL, kOther };

SwapKind Kind_of(std::int32_t type) {
  switch (type) {
    case stByte:
    case stConstant: return SwapKind::kBT;
    case stWord: return SwapKind::kWD;
    case stBit: return SwapKind::kBI;
    case stDword: return SwapKind::kDW;
    case stFloat: return SwapKind::kFL;
    default: return SwapKind::kOther;
  }
}

using SwapMember = void (*)(Compiler&, const SwapOperand&, const SwapOperand&);

struct SwapEntry {
  SwapKind first, second;
  SwapMember member;   // null: no code for the pair
  bool exchanged;      // the member takes the operands in the other order
};

constexpr SwapEntry kSwapMembers[] = {
    {SwapKind::kBT, SwapKind::kBT, Swap_BT_BT, false}, {SwapKind::kBT, SwapKind::kBI, Swap_BT_BI, false},
    {SwapKind::kBT, SwapKind::kWD, Swap_BT_WD, false}, {SwapKind::kBI, SwapKind::kBT, Swap_BT_BI, true},
    {SwapKind::kBI, SwapKind::kBI, Swap_BI_BI, false}, {SwapKind::kBI, SwapKind::kWD, Swap_BI_WD, false},
    {SwapKind::kWD, SwapKind::kBT, Swap_BT_WD, true},  {SwapKind::kWD, SwapKind::kBI, Swap_BI_WD, true},
    {SwapKind::kWD, SwapKind::kWD, Swap_WD_WD, false},
};

// Reads and resolves one operand; false after a report. A value (`value`) written as a
// constant expression is the number it gives.
bool Read_resolved_operand(Compiler& c, SwapOperand& o, std::int32_t& type, bool value = false) {
  if (!(value ? Read_single_value_or_constant(c) : Read_single_value(c))) return false;
  o.name = c.operand.operand_text;
  o.bit = static_cast<std::uint8_t>(c.operand.operand_bit & 0xFF);
  type = c.operand.operand_type;
  return true;
}

// A register operand: a constant is its address, which must lie in the device's RAM; a
// name takes no sign.
bool Read_register_operand(Compiler& c, SwapOperand& o, std::int32_t& type) {
  if (!Read_resolved_operand(c, o, type)) return false;
  return Register_operand_ok(c);
}

}  // namespace

void Compile_swap(Compiler& c) {
  Emit_line_marker(c);
  SwapOperand a, b;
  std::int32_t a_type = 0, b_type = 0;
  if (!Read_register_operand(c, a, a_type)) return;
  if (!Expect_comma(c)) return;
  if (!Read_register_operand(c, b, b_type)) return;
  const SwapKind ka = Kind_of(a_type), kb = Kind_of(b_type);
  if ((ka == SwapKind::kFL) != (kb == SwapKind::kFL)) {
    Report_error_code(c, ecSyntax);
    return;
  }
  const SwapEntry* entry = nullptr;
  for (const auto& e : kSwapMembers) {
    if (e.first == ka && e.second == kb) entry = &e;
  }
  if (entry == nullptr) {
    Report_not_supported(c, "SWAP of these types of variables");
    return;
  }
  entry->exchanged ? entry->member(c, b, a) : entry->member(c, a, b);
  Check_end_of_command(c);
}

void Compile_poke(Compiler& c) {
  Emit_line_marker(c);
  SwapOperand reg;
  std::int32_t reg_type = 0;
  if (!Read_register_operand(c, reg, reg_type)) return;
  if (reg_type != stByte && reg_type != stWord && reg_type != stConstant) {
    Report_not_supported(c, "POKE into this type of register");
    return;
  }
  if (!Expect_comma(c)) return;
  if (Run_time_expression_follows(c)) {
    Compile_expression_to(c, stWreg, "WREG", 0);
  } else {
    SwapOperand value;
    std::int32_t type = 0;
    if (!Read_resolved_operand(c, value, type, true)) return;
    switch (type) {
      case stWord:
      case stByte: Load_byte_to_w(c, value.name); break;
      case stLabel: Emit_movlw(c, "low " + value.name); break;
      case stBit: Load_bit_to_w(c, value.name, value.bit); break;
      case stConstant:
        Load_constant_to_w(c, Byte_constant_text(c));
        break;
      default:
        Report_not_supported(c, "POKE of this type of value");
        return;
    }
  }
  Store_w_to_byte(c, reg.name);
  Check_end_of_command(c);
}

void Compile_peek(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit) {
  const std::int32_t saved_type = c.operand.operand_type;
  SwapOperand reg;
  std::int32_t reg_type = 0;
  if (Read_register_operand(c, reg, reg_type)) {
    if (reg_type != stByte && reg_type != stWord && reg_type != stConstant) {
      Report_not_supported(c, "PEEK of this type of register");
    } else {
      switch (type) {
        case stByte: Copy_byte(c, reg.name, name); break;
        case stWord: Copy_byte_to_word(c, reg.name, name); break;
        case stBit: Copy_byte_to_bit(c, reg.name, name, static_cast<std::uint8_t>(bit & 0xFF)); break;
        case stWreg: Load_byte_to_w(c, reg.name); break;
        default: Report_not_supported(c, "PEEK into this type of variable");
      }
    }
  }
  c.operand.operand_type = saved_type;
}
