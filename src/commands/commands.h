// I/O and data commands.
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

void Compile_adin(Compiler& c, std::uint8_t flag, std::uint8_t type, const std::string& name, std::int32_t bit);
void Compile_pulsin(Compiler& c, std::uint8_t flag, std::uint8_t type, const std::string& name, std::int32_t bit);
void Compile_pot(Compiler& c, std::uint8_t flag, std::uint8_t type, const std::string& name, std::int32_t bit);
void Compile_count(Compiler& c, std::uint8_t flag, std::uint8_t type, const std::string& name, std::int32_t bit);
void Compile_outa(Compiler& c);
void Compile_outb(Compiler& c);
void Compile_outc(Compiler& c);
void Compile_button(Compiler& c);
void Compile_button_12bit(Compiler& c);
void Compile_busout(Compiler& c);
void Compile_busin(Compiler& c);
// BSTART, BRESTART, BSTOP and BUSACK: one call of the bus routine.
void Compile_bus_condition(Compiler& c, const std::string& statement, const std::string& routine);
void Compile_cls(Compiler& c);
void Compile_cursor(Compiler& c);
void Compile_clear(Compiler& c);
void Compile_set(Compiler& c);
void Compile_data(Compiler& c);
void Compile_read(Compiler& c);
void Compile_restore(Compiler& c);
void Compile_edata(Compiler& c);
// The end of the DATA table: its end label and its length T@Len.
void Emit_data_table_end(Compiler& c);
void Compile_delayms(Compiler& c);
void Compile_delayus(Compiler& c);
void Compile_sleep(Compiler& c);
void Compile_nap(Compiler& c);
void Compile_ewrite(Compiler& c);
void Compile_high(Compiler& c);
void Compile_low(Compiler& c);
void Compile_input(Compiler& c);
void Compile_output(Compiler& c);
void Compile_toggle(Compiler& c);
void Compile_poke(Compiler& c);
void Compile_swap(Compiler& c);
void Compile_print(Compiler& c);
void Compile_print_12bit(Compiler& c);
void Compile_pulsout(Compiler& c);
void Compile_pwm(Compiler& c);
void Compile_sound(Compiler& c);
void Compile_rsout(Compiler& c);
void Compile_rsout_12bit(Compiler& c);
void Compile_rsin(Compiler& c);
void Compile_rsin_12bit(Compiler& c);
void Compile_serin(Compiler& c);
void Compile_serout(Compiler& c);

// Function keywords where they stand as a value (X = ADIN 0): the keyword (upper case,
// the scan position on it) compiled into the variable of the given type, name and bit.
// 1 when the keyword was compiled, else 0.
std::uint8_t Compile_function_keyword(Compiler& c, const std::string& keyword, std::int32_t type,
                                      const std::string& name, std::int32_t bit);
// Input functions inside an expression, each compiling its value into the given variable
// (a compiler temporary of the given type) from the scan position on.
void Compile_busin_function(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit);
void Compile_eread(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit);
void Compile_eread_16bit(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit);
void Compile_read_function(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit);
void Compile_inkey(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit);
void Compile_rsin_function(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit);
void Compile_rsin_function_12bit(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit);

// ---- Pin operands (pins.cpp) ------------------------------------------------------------
// A port-bit pin r.n handed to a library routine: FSR = the port's address and W = the
// mask; GEN = the port, GENH = the mask; the second pin of SERIN/SEROUT in GEN2/GEN2H
// (12-bit PP2/PP2H). Bit numbers 8-15 address the register after r.
void Emit_pin_to_fsr(Compiler& c, const std::string& r, std::int32_t n);
void Emit_pin_to_gen(Compiler& c, const std::string& r, std::int32_t n);
void Emit_pin_to_gen2(Compiler& c, const std::string& r, std::int32_t n);
// "\tMovlw " and the mask 1 << (n & 7).
void Emit_bit_mask(Compiler& c, std::int32_t n);
void Emit_toggle_port_bit(Compiler& c, const std::string& r, std::int32_t n);

// ---- Operands of the data, EEPROM, bus, ADC and button commands (values.cpp) -------------
// One operand read and resolved (reported when empty or unknown).
struct CommandValue {
  bool ok = false;
  std::string text;       // assembler name, or a constant's decimal text
  std::int32_t type = 0;  // TSymbolType
  std::uint8_t bit = 0;
};
CommandValue Read_command_value(Compiler& c);
// The width of the expression last counted: stWord when an operand is wider than a byte
// (a WORD, or a constant above 255), else stByte.
std::int32_t Expression_width(const Compiler& c);
// The characters of the string whose opening quote is at the scan position, as written;
// the scan position is left after the closing quote. Without one: "End Quote Expected".
bool Read_quoted_string(Compiler& c, std::string& text);
// A character as the assembler's character constant ('a', '\'', '\\').
std::string Char_constant(char ch);

// PEEK register as a value, into the given variable (memory.cpp).
void Compile_peek(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit);

// An inline delay of u microseconds (0-255) at the current crystal (delays.cpp).
void Emit_delay_cycles(Compiler& c, std::int32_t u);
// The largest constant DELAYUS count + 1 that is padded inline at the crystal; 0: none.
std::int32_t Inline_delay_limit(std::int32_t xtal_mhz);
