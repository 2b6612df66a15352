// Typed moves: values carried between W, constants and BYTE, WORD and BIT variables.
#include <string_view>

#include "core/emitter.h"
#include "core/emitter_internal.h"
#include "core/not_supported.h"
#include "core/reports.h"
#include "core/symbols.h"
#include "platform/convert.h"

namespace {

bool Is_12bit(const Compiler& c) { return c.device.core_type == 12; }
bool Is_16bit(const Compiler& c) { return c.device.core_type == 18; }

std::string High(const std::string& name) { return name + "H"; }

// The integer value of a constant text; 0 when it is no integer.
// A constant's decimal text as its 32-bit pattern: values of 2^31 and above keep their
// unsigned bits, negative ones their two's complement.
std::uint32_t Value_of(const std::string& text) {
  auto value = Parse_int(text);
  return value ? static_cast<std::uint32_t>(*value) : 0;
}

// The line that sends a 12-bit core's RAM copy of a direction or option register to the
// hardware register; empty for any other name.
std::string Hardware_write_line(const std::string& name) {
  if (name == "TRISA") return "\tTris PORTA";
  if (name == "TRISB" || name == "TRISIO") return "\tTris PORTB";
  if (name == "TRISC") return "\tTris PORTC";
  if (name == "OPTION_REG") return "\tOption";
  return "";
}

bool Is_direction_register(const std::string& name) { return !Hardware_write_line(name).empty(); }

// 12-bit core, W already holds the value just written into `name`.
void Send_w_to_hardware(Compiler& c, const std::string& name) {
  if (!Is_12bit(c)) return;
  std::string line = Hardware_write_line(name);
  if (!line.empty()) Emit_instruction(c, line);
}

// 12-bit core, after a single bit of `name` was written: reload W and send it.
void Send_register_to_hardware(Compiler& c, const std::string& name) {
  if (!Is_12bit(c) || !Is_direction_register(name)) return;
  Emit_movfw(c, name);
  Send_w_to_hardware(c, name);
}

bool Is_port(const std::string& name) {
  static constexpr std::string_view kPorts[] = {"GPIO",  "PORTA", "PORTB", "PORTC", "PORTD",
                                                "PORTE", "PORTF", "PORTG", "PORTH"};
  for (auto port : kPorts) {
    if (name == port) return true;
  }
  return false;
}

// A bit copy between registers that the selected bank reaches both of. Setting the
// destination first is safe unless it is the source bit itself, or the source is a port
// (whose pins must be read before the write).
void Copy_bit_in_bank(Compiler& c, const std::string& source, std::uint8_t source_bit,
                      const std::string& destination, std::uint8_t destination_bit, bool same_register) {
  if (Is_port(source) || (same_register && source_bit == destination_bit)) Emit_btfsc(c, source, source_bit);
  Emit_bsf(c, destination, destination_bit);
  Emit_btfss(c, source, source_bit);
  Emit_bcf(c, destination, destination_bit);
}

// Two registers lie in one block when one bank selection reaches both.
bool Same_block(Compiler& c, std::uint32_t a, std::uint32_t b) {
  std::uint32_t mask = Is_12bit(c) ? 0xFFE0 : 0xFF80;
  return (a & mask) == (b & mask);
}

// One byte of a constant into a register: 0 by clrf, 255 on the 16-bit core by setf, any
// other value through W. True when W now holds the value.
bool Load_constant_byte(Compiler& c, std::uint32_t value, const std::string& name) {
  if (value == 0) {
    Emit_clrf(c, name);
    return false;
  }
  if (value == 255 && Is_16bit(c)) {
    Emit_set_register_ff(c, name);
    return false;
  }
  Emit_movlw(c, std::to_string(value));
  Emit_movwf(c, name);
  return true;
}

void Refuse_wide_move(Compiler& c) { Report_not_supported(c, "DWORD and FLOAT variable code"); }

// The RAM copy of a port's direction register, or empty when the device lacks the port.
std::string Direction_copy(const Compiler& c, const std::string& port) {
  const auto& d = c.device;
  if (port == "PORTA" && d.porta_present) return "TRISA";
  if ((port == "PORTB" || port == "GPIO") && d.portb_present) return "TRISB";
  if (port == "PORTC" && d.portc_present) return "TRISC";
  return "";
}

// The number at the start of the text, 0 when there is none.
std::uint32_t Leading_number(const std::string& text) {
  std::uint32_t value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') break;
    value = value * 10 + static_cast<std::uint32_t>(ch - '0');
  }
  return value;
}

}  // namespace

// ---- Stores of W ---------------------------------------------------------------------------

void Store_w_to_byte(Compiler& c, const std::string& name) {
  Emit_movwf(c, name);
  Send_w_to_hardware(c, name);
}

void Store_w_to_bit(Compiler& c, const std::string& name, std::uint8_t bit) {
  if (Is_16bit(c)) {
    Refuse_16bit_form(c);
    return;
  }
  Select_ram_bank(c, name);
  Emit_andlw(c, "1");
  if (Is_12bit(c)) {
    Emit_btfsc(c, "STATUS", 2);
    Emit_bcf(c, name, bit);
    Emit_btfss(c, "STATUS", 2);
    Emit_bsf(c, name, bit);
    Send_register_to_hardware(c, name);
    return;
  }
  Select_ram_bank(c, name);
  Emit_skpnz(c);
  Emit_bcf(c, name, bit);
  Emit_skpz(c);
  Emit_bsf(c, name, bit);
}

void Store_w_to_word(Compiler& c, const std::string& name) {
  Emit_clrf(c, High(name));
  Emit_movwf(c, name);
}

void Store_w_low_and_copy_high(Compiler& c, const std::string& source, const std::string& destination) {
  Store_w_to_byte(c, destination);
  Copy_byte(c, High(source), High(destination));
}

void Store_w_to_dword(Compiler& c, const std::string&) { Refuse_wide_move(c); }
void Store_w_to_float(Compiler& c, const std::string&) { Refuse_wide_move(c); }
void Store_w_low_and_copy_high_dword(Compiler& c, const std::string&, const std::string&) { Refuse_wide_move(c); }

// ---- Constant loads --------------------------------------------------------------------------

void Load_constant_to_w(Compiler& c, const std::string& text) {
  std::uint32_t v = Value_of(text) & 255;
  if (v != 0) {
    Emit_movlw(c, std::to_string(v));
  } else {
    Emit_clrw(c);
  }
}

void Load_constant_to_byte(Compiler& c, const std::string& text, const std::string& name) {
  std::uint32_t v = Value_of(text) & 255;
  if (Is_12bit(c)) {
    if (v != 0) {
      Emit_movlw(c, text);
      Emit_movwf(c, name);
    } else {
      Emit_clrf(c, name);
      if (Is_direction_register(name)) Emit_clrw(c);   // W carries the 0 to the hardware
    }
    Send_w_to_hardware(c, name);
    return;
  }
  if (v == 0) {
    Emit_clrf(c, name);
  } else if (v == 255) {
    Emit_set_register_ff(c, name);
  } else {
    Emit_movlw(c, text);
    Emit_movwf(c, name);
  }
}

void Load_constant_to_bit(Compiler& c, const std::string& text, const std::string& name, std::uint8_t bit) {
  std::uint32_t v = Value_of(text) & 255;
  if (v > 1) {
    Report_warning(c, wkAtLine, "Values larger than 1 will be treated as 1");
    v = 1;
  }
  if (v == 1) {
    Emit_bsf_banked(c, name, bit);
  } else {
    Emit_bcf_banked(c, name, bit);
  }
  Send_register_to_hardware(c, name);
}

void Load_constant_to_word(Compiler& c, const std::string& text, const std::string& name) {
  std::uint32_t v = Value_of(text) & 65535;
  std::uint32_t hi = v / 256;
  std::uint32_t lo = v & 255;
  // W still holds the high byte when the low byte is the same value.
  if (Load_constant_byte(c, hi, High(name)) && lo == hi) {
    Emit_movwf(c, name);
    return;
  }
  Load_constant_byte(c, lo, name);
}

void Load_constant_to_dword(Compiler& c, const std::string&, const std::string&) { Refuse_wide_move(c); }
void Load_constant_to_float(Compiler& c, const std::string&, const std::string&) { Refuse_wide_move(c); }
void Load_float_constant_to_w(Compiler& c, const std::string&) { Refuse_wide_move(c); }
void Load_float_constant_to_byte(Compiler& c, const std::string&, const std::string&) { Refuse_wide_move(c); }
void Load_float_constant_to_bit(Compiler& c, const std::string&, const std::string&, std::uint8_t) {
  Refuse_wide_move(c);
}
void Load_float_constant_to_word(Compiler& c, const std::string&, const std::string&) { Refuse_wide_move(c); }
void Load_float_constant_to_dword(Compiler& c, const std::string&, const std::string&) { Refuse_wide_move(c); }

// ---- Loads into W ----------------------------------------------------------------------------

void Load_byte_to_w(Compiler& c, const std::string& name) { Emit_movfw(c, name); }
void Load_word_to_w(Compiler& c, const std::string& name) { Emit_movfw(c, name); }

void Load_bit_to_w(Compiler& c, const std::string& name, std::uint8_t bit) {
  if (name == "STATUS" && bit == 2) {
    // Clrw would change the zero flag before it is read.
    Emit_btfsc(c, "STATUS", 2);
    Emit_movlw(c, "1");
    Emit_btfss(c, "STATUS", 2);
    Emit_clrw(c);
    return;
  }
  Emit_clrw(c);
  Emit_btfsc_banked(c, name, bit);
  Emit_movlw(c, "1");
}

void Load_dword_to_w(Compiler& c, const std::string&) { Refuse_wide_move(c); }
void Load_float_to_w(Compiler& c, const std::string&) { Refuse_wide_move(c); }

// ---- Copies ------------------------------------------------------------------------------------

void Copy_byte(Compiler& c, const std::string& source, const std::string& destination) {
  if (Variable_address(c, source) == Variable_address(c, destination)) {
    Emit_movf_to_f(c, source);
    return;
  }
  if (Is_16bit(c)) {
    Refuse_16bit_form(c);
    return;
  }
  Emit_movfw(c, source);
  Emit_movwf(c, destination);
  Send_w_to_hardware(c, destination);
}

void Copy_byte_to_word(Compiler& c, const std::string& source, const std::string& destination) {
  Emit_clrf(c, High(destination));
  Emit_movfw(c, source);
  Emit_movwf(c, destination);
}

void Copy_byte_to_bit(Compiler& c, const std::string& source, const std::string& destination, std::uint8_t bit) {
  if (Is_16bit(c)) {
    Refuse_16bit_form(c);
    return;
  }
  const std::uint32_t from = Variable_address(c, source);
  const std::uint32_t to = Variable_address(c, destination);
  if (!Same_block(c, from, to)) {
    Emit_rrf_to_w(c, source);   // bit 0 into the carry flag
    Select_ram_bank(c, destination);
    Emit_skpnc(c);
    Emit_bsf(c, destination, bit);
    Emit_skpc(c);
    Emit_bcf(c, destination, bit);
  } else {
    // One bank reaches both, but only when it is selected for whichever of them is banked.
    Select_ram_bank(c, source);
    Select_ram_bank(c, destination);
    Copy_bit_in_bank(c, source, 0, destination, bit, from == to);
  }
  Send_register_to_hardware(c, destination);
}

void Copy_byte_to_dword(Compiler& c, const std::string&, const std::string&) { Refuse_wide_move(c); }
void Copy_byte_to_float(Compiler& c, const std::string&, const std::string&) { Refuse_wide_move(c); }

void Copy_word_to_byte(Compiler& c, const std::string& source, const std::string& destination) {
  Copy_byte(c, source, destination);
}

void Copy_word(Compiler& c, const std::string& source, const std::string& destination) {
  if (Variable_address(c, source) == Variable_address(c, destination)) return;
  Copy_byte(c, High(source), High(destination));
  Copy_byte(c, source, destination);
}

void Copy_word_to_bit(Compiler& c, const std::string& source, const std::string& destination, std::uint8_t bit) {
  Copy_byte_to_bit(c, source, destination, bit);
}

void Copy_word_to_dword(Compiler& c, const std::string&, const std::string&) { Refuse_wide_move(c); }
void Copy_word_to_float(Compiler& c, const std::string&, const std::string&) { Refuse_wide_move(c); }

void Copy_bit_to_byte(Compiler& c, const std::string& source, std::uint8_t bit, const std::string& destination) {
  Load_bit_to_w(c, source, bit);
  Emit_movwf(c, destination);
}

void Copy_bit_to_word(Compiler& c, const std::string& source, std::uint8_t bit, const std::string& destination) {
  Load_bit_to_w(c, source, bit);
  Store_w_to_word(c, destination);
}

void Copy_bit_to_bit(Compiler& c, const std::string& source, std::uint8_t source_bit,
                     const std::string& destination, std::uint8_t destination_bit) {
  if (Is_16bit(c)) {
    Refuse_16bit_form(c);
    return;
  }
  const std::uint32_t from = Variable_address(c, source);
  const std::uint32_t to = Variable_address(c, destination);
  if (!Same_block(c, from, to)) {
    // The digit-carry flag carries the bit across the change of bank.
    Select_ram_bank(c, source);
    Emit_clrdc(c);
    Emit_btfsc(c, source, source_bit);
    Emit_setdc(c);
    Select_ram_bank(c, destination);
    Emit_skpndc(c);
    Emit_bsf(c, destination, destination_bit);
    Emit_skpdc(c);
    Emit_bcf(c, destination, destination_bit);
  } else {
    Select_ram_bank(c, destination);
    Select_ram_bank(c, source);
    Copy_bit_in_bank(c, source, source_bit, destination, destination_bit, from == to);
  }
  Send_register_to_hardware(c, destination);
}

void Copy_bit_to_dword(Compiler& c, const std::string&, std::uint8_t, const std::string&) { Refuse_wide_move(c); }
void Copy_bit_to_float(Compiler& c, const std::string&, std::uint8_t, const std::string&) { Refuse_wide_move(c); }
void Copy_dword_to_byte(Compiler& c, const std::string&, const std::string&) { Refuse_wide_move(c); }
void Copy_dword_to_word(Compiler& c, const std::string&, const std::string&) { Refuse_wide_move(c); }
void Copy_dword_to_bit(Compiler& c, const std::string&, const std::string&, std::uint8_t) { Refuse_wide_move(c); }
void Copy_dword(Compiler& c, const std::string&, const std::string&) { Refuse_wide_move(c); }
void Copy_dword_to_float(Compiler& c, const std::string&, const std::string&) { Refuse_wide_move(c); }
void Copy_float_to_byte(Compiler& c, const std::string&, const std::string&) { Refuse_wide_move(c); }
void Copy_float_to_word(Compiler& c, const std::string&, const std::string&) { Refuse_wide_move(c); }
void Copy_float_to_bit(Compiler& c, const std::string&, const std::string&, std::uint8_t) { Refuse_wide_move(c); }
void Copy_float_to_dword(Compiler& c, const std::string&, const std::string&) { Refuse_wide_move(c); }
void Copy_float(Compiler& c, const std::string&, const std::string&) { Refuse_wide_move(c); }

void Copy_high_and_load_low(Compiler& c, const std::string& source, const std::string& destination) {
  Copy_byte(c, High(source), High(destination));
  Load_byte_to_w(c, source);
}

// ---- 12-bit port directions --------------------------------------------------------------------

void Write_port_direction_byte(Compiler& c, const std::string& value_text, const std::string& port) {
  const std::string copy = Direction_copy(c, port);
  if (copy.empty()) return;
  if (Leading_number(value_text) != 0) {
    Emit_movlw(c, value_text);
    Emit_movwf(c, copy);
  } else {
    Emit_clrf(c, copy);
    Emit_clrw(c);
  }
  Emit_instruction(c, Hardware_write_line(copy));
}

void Write_port_direction_bit(Compiler& c, const std::string& value_text, const std::string& port,
                              std::uint8_t bit) {
  const std::string copy = Direction_copy(c, port);
  if (copy.empty()) return;
  if (Leading_number(value_text) & 1) {
    Emit_bsf_banked(c, copy, bit);
  } else {
    Emit_bcf_banked(c, copy, bit);
  }
  Emit_movfw(c, copy);
  Emit_instruction(c, Hardware_write_line(copy));
}
