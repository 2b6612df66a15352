// I/O and data commands.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/compiler.h"
#include "core/operands.h"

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
  std::string text;       // assembler name; a constant's text as the sign rule writes it
  std::int32_t type = 0;  // TSymbolType
  std::uint8_t bit = 0;
  // A constant's value as meant, sign and all: -40 for "-40", "100 - 140" and a constant
  // declared -40; 40 for "-K" with K declared -40. A statement takes the number from here;
  // a generated line writes it with constant_text().
  std::int64_t value = 0;
  // A constant whose value is negative (-1, a constant declared -1): the sign rule gives its
  // two's complement (pattern()), which a byte or word takes; a count, an address, a pin or a
  // channel, which start at 0, does not.
  bool negative = false;
  // The operand as written, sign and all; a negative constant as a message names it ("-KP",
  // "-1" for a constant declared -1).
  std::string written;
  // The constant's 32 bits as the sign rule gives them (-40 is 216, -300 65236).
  std::uint32_t pattern() const { return Sign_rule_pattern(value); }
  // The constant as a generated line writes it (Constant_value_text: -40 is "216").
  std::string constant_text() const { return Constant_value_text(value); }
  // The constant as a message names it: a negative one as written.
  std::string shown() const { return negative ? written : std::to_string(value); }
};
CommandValue Read_command_value(Compiler& c);
// The operand just resolved (c.operand) as a command's value.
CommandValue Command_value_of_operand(Compiler& c);
// True when an expression computed at run time follows where a statement reads one value;
// a constant expression ("K + 0", "2 * K / 2") is no such expression.
bool Run_time_expression_follows(Compiler& c);
// One value where a statement reads one into c.operand: a constant expression ("K + 0",
// "(40)") is the number it gives, as that number written; anything else one operand. False
// after a report.
bool Read_single_value_or_constant(Compiler& c);
CommandValue Read_value_or_constant_expression(Compiler& c);
// A constant expression at the scan position ("K + 0", "(40)") read as the command value of
// the number it gives, as that number written (Read_constant_expression_value): true, with `v`
// not ok after a report when it fails. False, the scan position unmoved, when none stands there.
bool Read_constant_expression_command(Compiler& c, CommandValue& v);
// One value where a statement also takes an expression computed at run time: a constant
// expression is the number it gives (Read_constant_expression_command), anything else one
// operand read and resolved; true with `v` (not ok after a report). False, the scan position
// unmoved, when an expression computed at run time follows, which the caller compiles.
// Without `parenthesised`, a constant in parentheses alone ("(40)") is one operand, which the
// reader refuses, as where a statement reads a single operand unless it counts more terms.
bool Read_value_unless_run_time(Compiler& c, CommandValue& v, bool parenthesised = true);
// True when the constant `v` lies from 0 to `limit`; else false after an error at the line
// that names it as shown: "<what> <shown> out of range (0 to <limit>)", or "<what> <shown>
// <outside>" where the statement words its own.
bool Constant_in_range(Compiler& c, const CommandValue& v, std::uint32_t limit, const std::string& what,
                       const std::string& outside = "");
// The operand just resolved, sent or stored as one byte: a constant past 255 gives its low
// byte, and the line is warned as the assignment warns B = 300. Its value is the number
// meant with `sign` (' ', '-' or '~') read apart before it: -K with K declared -300 is 300.
void Warn_byte_constant(Compiler& c, char sign = ' ');
// The constant just resolved, sent or stored as one byte: its low byte as a generated line
// writes it, the line warned as Warn_byte_constant warns it.
std::string Byte_constant_text(Compiler& c);
// A constant pin number: 0-7 the low port, 8-15 the high port (pins.cpp). False after the
// report.
bool Constant_pin_in_range(Compiler& c, const CommandValue& v);
// True when an operand follows at the scan position, for the functions whose operand may be
// left out (BUSIN, READ): an operator, a relation, a comma, the end of the statement or a
// word that goes on with the statement (THEN, TO, STEP, AND, MAX ...) means none.
bool Operand_follows(Compiler& c);
// The characters of the string whose opening quote is at the scan position, as written;
// the scan position is left after the closing quote. Without one: "End Quote Expected".
bool Read_quoted_string(Compiler& c, std::string& text);
// A character as the assembler's character constant ('a', '\'', '\\').
std::string Char_constant(char ch);
// True when the current line from `from` up to `to` (exclusive) holds `word` (upper case)
// as a whole word outside quotes: a statement asks whether an item calls a function whose
// routine changes what the statement keeps in registers across its items.
bool Holds_word(const Compiler& c, std::int32_t from, std::int32_t to, const std::string& word);

// The register pairs that a statement keeps across its items (ItemState), set for as long
// as the object lives.
class Kept_across_items {
 public:
  Kept_across_items(Compiler& c, std::vector<std::string> kept) : c_(c) { c_.items.kept = std::move(kept); }
  ~Kept_across_items() { c_.items.kept.clear(); }
  Kept_across_items(const Kept_across_items&) = delete;
  Kept_across_items& operator=(const Kept_across_items&) = delete;

 private:
  Compiler& c_;
};
// The kept register pairs that the value at the scan position can write while it is
// computed: an expression's intermediate results and BUSIN's address lie in PP7:PP7H, the
// pulse routines keep their pin in GEN:GENH.
std::vector<std::string> Kept_registers_written(Compiler& c);
// Copies of kept register pairs in compiler temporaries, (register, copy) each.
struct KeptRegisters {
  std::vector<std::pair<std::string, std::string>> copies;
};
KeptRegisters Keep_registers(Compiler& c, const std::vector<std::string>& registers);
// Keep_registers of what the value at the scan position can write.
KeptRegisters Keep_registers_for_value(Compiler& c);
// Puts the kept pairs back and releases their temporaries.
void Restore_kept_registers(Compiler& c, const KeptRegisters& kept);
// W := the byte expression at the scan position; with registers kept aside (`kept`, taken
// before), computed into PP2 and loaded into W after they are put back.
void Compile_byte_expression_to_w(Compiler& c, const KeptRegisters& kept);

// PEEK register as a value, into the given variable (memory.cpp).
void Compile_peek(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit);

// An inline delay of u microseconds (0-255) at the current crystal (delays.cpp).
void Emit_delay_cycles(Compiler& c, std::int32_t u);
// The largest constant DELAYUS count + 1 that is padded inline at the crystal; 0: none.
std::int32_t Inline_delay_limit(std::int32_t xtal_mhz);

// ---- Number, REP, character and string items of the text statements (number_items.cpp) --
// Each returns 1 when the list goes on, 0 after a reported error (the statement ends).
// flag/label: the statement's time-out; when flag is set every routine call is followed by
// a jump to the label on a clear carry. Output items send through ch@snd: the calling
// statement selects its channel in BPFH before the first routed item.
std::uint8_t Compile_dec_modifier(Compiler& c, std::uint8_t flag, const std::string& label);
std::uint8_t Compile_hex_modifier(Compiler& c, std::uint8_t flag, const std::string& label);
std::uint8_t Compile_bin_modifier(Compiler& c, std::uint8_t flag, const std::string& label);
std::uint8_t Compile_sdec_modifier(Compiler& c, std::uint8_t flag, const std::string& label);
std::uint8_t Compile_shex_modifier(Compiler& c, std::uint8_t flag, const std::string& label);
std::uint8_t Compile_sbin_modifier(Compiler& c, std::uint8_t flag, const std::string& label);
// '@'/'#': the item after it in decimal (the caller stepped over the character).
std::uint8_t Compile_plain_dec_output(Compiler& c, std::uint8_t flag, const std::string& label);
// One numeric item with the word entry `routine` ("out@dec" ...) and a digit count (255: all).
std::uint8_t Emit_number_output(Compiler& c, const std::string& routine, std::uint8_t flag, const std::string& label,
                                std::int32_t count);
std::uint8_t Emit_signed_number_output(Compiler& c, const std::string& routine, std::uint8_t flag,
                                       const std::string& label, std::int32_t count);
std::uint8_t Compile_rep_modifier(Compiler& c, std::uint8_t flag, const std::string& label);
// One item sent as a character by `routine` ("Rsout", "Print", a SEROUT entry).
std::uint8_t Compile_char_output_item(Compiler& c, std::uint8_t flag, const std::string& label,
                                      const std::string& routine);
// The bit number of the operand last resolved.
std::uint8_t Item_bit(const Compiler& c);
// After an item of a comma list: true while the list goes on.
bool Next_item(Compiler& c);
// STR and CSTR items (byte-array text) have no code: true after the report.
bool Refuse_string_item(Compiler& c);
// A quoted string item sent by "Print" (0) or "Rsout" (1); false after a report (no closing
// quote). The scan position is left after the closing quote.
bool Compile_string_item(Compiler& c, std::uint8_t routine);
// True when a closing double quote lies at or after `pos` in the line; else "End Quote
// Expected" is reported.
bool Closing_quote_follows(Compiler& c, std::int32_t pos);
// A quoted string at the scan position, each character sent by "Print" (0) or "Rsout" (1);
// the scan position is left on the closing quote. Without one nothing is emitted and the
// error is reported.
void Emit_quoted_string_print(Compiler& c, std::uint8_t routine);
// The numeric items of an output list ('@', '#', DEC ... SBIN, IDEC ... ISBIN, REP): `route`
// runs first (the statement's routing load). -1 when the item is none of them.
std::int8_t Compile_routed_number_item(Compiler& c, const std::function<void()>& route, std::uint8_t flag,
                                       const std::string& label);
// The 14-bit text statements (PRINT, RSOUT) differ only in their channel and routines;
// PRINT's list (lcd) also refuses an empty item and the items of a graphic display.
struct TextRoutines14 {
  const char* channel;           // BPFH before the first routed item
  const char* at_entry;          // AT with a constant position
  std::uint8_t string_routine;   // quoted strings: 0 "Print", 1 "Rsout"
  const char* char_routine;
  bool lcd;
};
inline const TextRoutines14 kPrintRoutines14 = {"128", "LCD@crs", 0, "Print", true};
inline const TextRoutines14 kRsoutRoutines14 = {"64", "curs@", 1, "Rsout", false};
// The item list of a 14-bit PRINT or RSOUT from the scan position on (lcd.cpp).
void Compile_text_items_14(Compiler& c, const TextRoutines14& r);
// The 12-bit text statements (RSOUT, PRINT) differ only in their routines.
struct TextRoutines12 {
  const char* decimal_word;                   // a 16-bit value in PP2:PP2H in decimal
  std::uint8_t TLibraryRequests::*word_flag;
  const char* decimal_byte;                   // a byte in PP2 in decimal
  std::uint8_t TLibraryRequests::*byte_flag;
  const char* char_register;                  // where char_from_register takes its character
  const char* char_from_register;
  const char* char_from_w;
  std::uint8_t string_routine;                // quoted strings: 0 "Print", 1 "Rsout"
  const char* cls_routine;                    // CLS sends 254, 1 through it
  std::uint8_t TLibraryRequests::*cls_flag;   // what CLS needs besides the wait
  const char* at_refusal;                     // the AT item's report
  bool lcd;                                   // PRINT: empty and graphic items refused
};
inline const TextRoutines12 kRsoutRoutines12 = {"r@dec", &TLibraryRequests::need_r_dec, "r@dec2b",
                                                &TLibraryRequests::need_r_dec2b, "PP1", "rsoutb", "rsout",
                                                1, "Rsout", &TLibraryRequests::need_dl_ms, "AT modifier", false};
inline const TextRoutines12 kPrintRoutines12 = {"pr@dec", &TLibraryRequests::need_pr_dec, "pr@dec2b",
                                                &TLibraryRequests::need_pr_dec2b, "PP3H", "printb", "print",
                                                0, "Print", &TLibraryRequests::need_print, "AT", true};
// The item list of a 12-bit PRINT or RSOUT from the scan position on (lcd.cpp).
void Compile_text_items_12(Compiler& c, const TextRoutines12& r);
// 12-bit DEC, DEC3 (read_count) and '@'/'#' items: the value in decimal; DEC3 of a wider
// value shows its lowest three digits. False after a report.
bool Compile_dec_item_12bit(Compiler& c, const TextRoutines12& r, bool read_count);
// A 12-bit character item: constants and variables in W, expressions and function
// keywords through char_register. False after a report.
bool Compile_char_item_12bit(Compiler& c, const TextRoutines12& r);
// The LCD position of AT (PRINT, RSOUT) with the scan position on the line operand: a
// constant position through `constant_entry` ("LCD@crs", "curs@"), any other through
// "Cursor". False after a report.
bool Compile_lcd_at_item(Compiler& c, const std::string& constant_entry);
// Two constants (line, column) at the scan position as one display address through `entry`:
// 1 when handled (or an error was reported), 0 with the scan position restored otherwise.
std::uint8_t Emit_lcd_position(Compiler& c, const std::string& entry);
// Numeric input items of RSIN and SERIN; second_flag/second_label: a jump there when PP4
// bit 0 is set after the receive (SERIN's parity label).
std::uint8_t Compile_hex_input_modifier(Compiler& c, std::uint8_t flag, const std::string& label,
                                        std::uint8_t second_flag, const std::string& second_label);
std::uint8_t Compile_dec_input_modifier(Compiler& c, std::uint8_t flag, const std::string& label,
                                        std::uint8_t second_flag, const std::string& second_label);
std::uint8_t Compile_bin_input_modifier(Compiler& c, std::uint8_t flag, const std::string& label,
                                        std::uint8_t second_flag, const std::string& second_label);
std::uint8_t Emit_input_routine_call(Compiler& c, const std::string& routine, std::uint8_t flag,
                                     const std::string& label, std::uint8_t second_flag,
                                     const std::string& second_label);
// Stores W (a received byte) into the current operand; a WORD takes its high byte from
// `high_source`'s high byte, or 0 when it is empty. False after a report (other types).
bool Store_received_byte(Compiler& c, const std::string& high_source);
// SKIP's loop: receive and drop GEN4H bytes through `routine` (RSIN, SERIN).
void Emit_skip_loop(Compiler& c, const std::string& routine, std::uint8_t timeout_flag,
                    const std::string& timeout_label, std::uint8_t parity_flag, const std::string& parity_label);
