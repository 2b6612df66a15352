// PIC instructions written as statements: the mnemonic words, their forms and the lines
// they emit.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

#include "core/directives.h"
#include "core/emitter.h"
#include "core/emitter_internal.h"
#include "core/labels.h"
#include "core/mnemonic_operands.h"
#include "core/operands.h"
#include "core/register_space.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/symbols.h"
#include "expressions/reader.h"
#include "flow/flow.h"

namespace {

constexpr std::string_view kSkipMnemonics[] = {"BTFSC", "BTFSS", "DECFSZ", "INCFSZ", "SKPC",
                                               "SKPNC", "SKPZ",  "SKPNZ",  "SKPDC",  "SKPNDC"};

}  // namespace

bool Is_skip_mnemonic(std::string_view word) {
  return std::find(std::begin(kSkipMnemonics), std::end(kSkipMnemonics), word) != std::end(kSkipMnemonics);
}

namespace {

bool Is_12bit(const Compiler& c) { return c.device.core_type == 12; }

// ---------------------------------------------------------------------------------
// Mnemonic statements

// The destination of a file-register form: W or 0 give ",W"; F, 1 or nothing give ",F".
// Only a destination is consumed, so a statement after ':' still compiles; anything else
// left in the statement is reported.
std::string Read_destination(Compiler& c) {
  auto& s = c.scan;
  char ch = Peek_nonblank_char(c);
  if (ch == ',') {
    ++s.line_pos;
    ch = Peek_nonblank_char(c);
  }
  std::string destination = ",F";
  const bool is_destination = ch == 'W' || ch == 'F' || ch == '0' || ch == '1';
  if (is_destination && s.line_pos < s.line_length && !Is_name_char(Char_at(s.line_text, s.line_pos + 1))) {
    if (ch == 'W' || ch == '0') destination = ",W";
    ++s.line_pos;
  }
  Check_end_of_command(c);
  return destination;
}

// A parenthesised register operand taken verbatim may end in its destination: "(X+1), W".
std::string Split_verbatim_destination(std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && Is_blank_char(text[end - 1])) --end;
  if (end < 2) return "";
  const char d = static_cast<char>(std::toupper(static_cast<unsigned char>(text[end - 1])));
  if (d != 'W' && d != 'F' && d != '0' && d != '1') return "";
  std::size_t comma = end - 1;
  while (comma > 0 && Is_blank_char(text[comma - 1])) --comma;
  if (comma == 0 || text[comma - 1] != ',') return "";
  text.resize(comma - 1);
  return d == 'W' || d == '0' ? ",W" : ",F";
}

struct MnemonicRow;
using MnemonicCompiler = void (*)(Compiler&, const MnemonicRow&);

// One mnemonic statement: its word, how it is compiled, and the texts or emitter it uses.
struct MnemonicRow {
  std::string_view word;
  MnemonicCompiler compile;
  std::string_view text = "";    // line prefix, or the whole line
  std::string_view text2 = "";   // second part: suffix or second line
  void (*literal)(Compiler&, const std::string&) = nullptr;
  void (*plain)(Compiler&) = nullptr;
  bool refused_on_12bit = false;
};

void Register_with_destination(Compiler& c, const MnemonicRow& row) {
  Emit_line_marker(c);
  const bool verbatim = Peek_nonblank_char(c) == '(';
  if (!Compile_mnemonic_operand(c, 1)) return;
  std::string operand = c.scan.token;
  std::string destination = verbatim ? Split_verbatim_destination(operand) : "";
  if (destination.empty()) destination = Read_destination(c);
  Emit_instruction(c, std::string(row.text) + operand + destination, Is_skip_mnemonic(row.word));
}

// A register form without destination: prefix, operand, fixed suffix.
void Register_only(Compiler& c, const MnemonicRow& row) {
  Emit_line_marker(c);
  if (!Compile_mnemonic_operand(c, 1)) return;
  Emit_instruction(c, std::string(row.text) + c.scan.token + std::string(row.text2), false);
}

void Set_register(Compiler& c, const MnemonicRow& row) {
  Emit_line_marker(c);
  Report_warning(c, wkAtLine, std::string(row.word) + " is a two part mnemonic");
  if (!Compile_mnemonic_operand(c, 1)) return;
  Emit_instruction(c, "\tClrf " + c.scan.token, false);
  Emit_instruction(c, "\tDecf " + c.scan.token + ",F", false);
}

void Bit_form(Compiler& c, const MnemonicRow& row) {
  Emit_line_marker(c);
  if (!Compile_mnemonic_operand(c, 2)) return;
  Emit_instruction(c, std::string(row.text) + c.scan.token, Is_skip_mnemonic(row.word));
}

void Literal_form(Compiler& c, const MnemonicRow& row) {
  Emit_line_marker(c);
  if (row.refused_on_12bit && Is_12bit(c)) {
    Report_error(c, ecNot12Bit, std::string(row.word));
    return;
  }
  if (!Compile_mnemonic_operand(c, 0)) return;
  row.literal(c, c.scan.token);
}

// MOVWF takes its register as a value: a variable's name gives its RAM address. The
// address must lie in the device's RAM, however it is written.
void Move_w_to_register(Compiler& c, const MnemonicRow&) {
  Emit_line_marker(c);
  const ImmediateOperand operand = Read_immediate_operand(c);
  if (!Immediate_register_fits(c, operand)) return;
  Emit_instruction(c, "\tMovwf " + c.scan.token, false);
}

void Plain_form(Compiler& c, const MnemonicRow& row) {
  Emit_line_marker(c);
  if (row.refused_on_12bit && Is_12bit(c)) {
    Report_error(c, ecNot12Bit, std::string(row.word));
    return;
  }
  row.plain(c);
}

// A form written as one fixed line (RET, CLRC, SKPZ ...).
void Fixed_line(Compiler& c, const MnemonicRow& row) {
  Emit_line_marker(c);
  Emit_instruction(c, std::string(row.text), Is_skip_mnemonic(row.word));
}

// RET: a plain return. The 12-bit core has no Return instruction (the assembler knows the
// word for a few of its devices only); Retlw 0 is what it stands for there.
void Return_form(Compiler& c, const MnemonicRow&) {
  Emit_line_marker(c);
  Emit_instruction(c, Is_12bit(c) ? "\tRetlw 0" : "\tReturn", false);
}

void Refused_16bit(Compiler& c, const MnemonicRow& row) { Report_error(c, ecOnly16Bit, std::string(row.word)); }

// Reads the label or port operand of TRIS, BRA, LGOTO and LJUMP; empty is a syntax error.
bool Read_target(Compiler& c) {
  Read_operand(c);
  if (!c.scan.token.empty()) return true;
  Report_error_code(c, ecSyntax);
  return false;
}

// The value of a number in one of the assembler's suffix forms (6h, 1Fh, 110b, 6o, 6q, 6d),
// which the dialect's number reader does not take; nothing for any other text, the dialect's
// own forms (decimal, 0x1F, 0b101) included.
std::optional<std::int64_t> Assembler_suffix_number(std::string_view run) {
  if (run.empty() || !std::isdigit(static_cast<unsigned char>(run[0]))) return std::nullopt;
  const char second = run.size() > 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(run[1]))) : '\0';
  if (run[0] == '0' && (second == 'X' || second == 'B')) return std::nullopt;
  if (run.find_first_not_of("0123456789") == std::string_view::npos) return std::nullopt;
  const auto number = Assembler_number_digits(run);
  return number ? Digits_value(number->first, number->second) : std::nullopt;
}

// The port registers TRIS sets on the device: the ports its file names (PORTA to PORTE,
// GPIO) that lie at 5 to 7, the addresses the instruction reaches.
std::vector<std::int64_t> Tris_port_addresses(Compiler& c) {
  std::vector<std::int64_t> addresses;
  for (const char* name : {"PORTA", "PORTB", "PORTC", "PORTD", "PORTE", "GPIO"}) {
    const std::optional<Operand> port = Look_up_variable(c, name);
    if (!port || port->operand_address < 5 || port->operand_address > 7) continue;
    addresses.push_back(port->operand_address);
  }
  std::sort(addresses.begin(), addresses.end());
  addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
  return addresses;
}

// False, after an error that names the operand as `shown`, unless the address is one of a
// port that TRIS sets.
bool Tris_port_fits(Compiler& c, std::optional<std::int64_t> address, const std::string& shown) {
  const std::vector<std::int64_t> ports = Tris_port_addresses(c);
  if (address && std::find(ports.begin(), ports.end(), *address) != ports.end()) return true;
  if (ports.empty()) {
    Report_error(c, ecText, "TRIS is not an instruction of the " + c.device.device_name);
    return false;
  }
  std::string list;
  for (std::size_t i = 0; i < ports.size(); ++i) {
    if (i > 0) list += i + 1 == ports.size() ? " or " : ", ";
    list += std::to_string(ports[i]);
  }
  Report_error(c, ecText, "TRIS takes a port register of the " + c.device.device_name + " (" + list + "), not " + shown);
  return false;
}

// TRIS takes a port register, by its name or its address, however the address is written: a
// number in any of the dialect's forms or the assembler's suffix forms, or a named constant,
// goes to the assembler as its decimal value, a register's name (the device's, or one the
// program gives it) as written. Any other address (a sign before a number or a constant is the
// number's), a sign before a suffix number, a variable, a label, a port the device lacks and a
// name that the program does not declare are refused.
void Tris_form(Compiler& c, const MnemonicRow&) {
  Emit_line_marker(c);
  if (!Read_target(c) || Sign_stands_alone(c)) return;
  const std::string port = c.scan.token;
  const std::string written = Token_as_written(c);
  const bool sign = port[0] == '-' || port[0] == '~';
  // How a refusal shows the operand: as written, with the value it stands for where that
  // reads otherwise.
  auto shown = [&](std::int64_t value) {
    const std::string number = std::to_string(value);
    return sign || number == written ? written : written + " = " + number;
  };
  if (const auto suffixed = Assembler_suffix_number(std::string_view(port).substr(sign ? 1 : 0))) {
    if (Tris_port_fits(c, sign ? std::nullopt : suffixed, shown(*suffixed))) Emit_tris(c, std::to_string(*suffixed));
    return;
  }
  const auto named = Look_up_variable(c, port);
  if (sign || Is_number_start_char(port[0]) || (named && named->operand_type == stConstant)) {
    if (!Runs_without_report(c, [&] { Resolve_operand(c, 1, port); })) return;
    if (c.operand.operand_type != stConstant) {
      if (Register_name_unsigned(c)) Tris_port_fits(c, std::nullopt, written);
      return;
    }
    // The number written, with its sign: -K with K = -6 is port 6, ~6 is -7.
    const std::int64_t value = c.operand.constant_value;
    if (Tris_port_fits(c, value, shown(value))) Emit_tris(c, std::to_string(value));
    return;
  }
  const bool byte_register = named && named->operand_type == stByte;
  if (Tris_port_fits(c, byte_register ? std::optional<std::int64_t>(named->operand_address) : std::nullopt, written)) {
    Emit_tris(c, named->operand_text);
  }
}

// BRA: a plain goto, no line marker, no bank reset, no page handling.
void Branch_always(Compiler& c, const MnemonicRow&) {
  if (Read_target(c)) Emit_instruction(c, "\tGoto " + c.scan.token, false);
}

void Long_goto(Compiler& c, const MnemonicRow&) {
  Emit_line_marker(c);
  if (Read_target(c)) Emit_jump(c, c.scan.token);
}

void Long_call(Compiler& c, const MnemonicRow&) {
  Emit_line_marker(c);
  if (Read_target(c)) Emit_call(c, c.scan.token);
}

// BC, BNZ ...: a STATUS bit test and a plain goto to the label that follows.
void Two_part_branch(Compiler& c, const MnemonicRow& row) {
  Emit_line_marker(c);
  Report_warning(c, wkAtLine, std::string(row.word) + " is a two part mnemonic");
  Emit_instruction(c, std::string(row.text), true);
  Compile_goto_label_operand(c);
}

void Skip_next(Compiler& c, const MnemonicRow&) {
  Emit_line_marker(c);
  Emit_goto(c, "$ + 2");
}

void Jump_form(Compiler& c, const MnemonicRow&) {
  Emit_line_marker(c);
  Compile_goto_label_operand(c);
}

void Short_call(Compiler& c, const MnemonicRow&) {
  Emit_line_marker(c);
  Compile_call(c, 0);
}

// CLRWDT written in the source is always kept: the watchdog may be on by fuse alone.
void Clear_watchdog(Compiler& c, const MnemonicRow&) {
  Emit_line_marker(c);
  Emit_instruction(c, "\tClrwdt", false);
}

// The mnemonic words, in the order the dispatcher tests them.
const MnemonicRow kMnemonics[] = {
    {"ANDWF", Register_with_destination, "\tAndwf "},
    {"ANDLW", Literal_form, "", "", Emit_andlw},
    {"ADDWF", Register_with_destination, "\tAddwf "},
    {"ADDLW", Literal_form, "", "", Emit_addlw, nullptr, true},
    {"BCF", Bit_form, "\tBcf "},
    {"BSF", Bit_form, "\tBsf "},
    {"BTFSC", Bit_form, "\tBtfsc "},
    {"BTFSS", Bit_form, "\tBtfss "},
    {"CLRF", Register_only, "\tClrf "},
    {"CLRW", Plain_form, "", "", nullptr, Emit_clrw},
    {"CLRWDT", Clear_watchdog},
    {"COMF", Register_with_destination, "\tComf "},
    {"DECF", Register_with_destination, "\tDecf "},
    {"DECFSZ", Register_with_destination, "\tDecfsz "},
    {"INCF", Register_with_destination, "\tIncf "},
    {"INCFSZ", Register_with_destination, "\tIncfsz "},
    {"IORLW", Literal_form, "", "", Emit_iorlw},
    {"IORWF", Register_with_destination, "\tIorwf "},
    {"MOVLW", Literal_form, "", "", Emit_movlw},
    {"MOVF", Register_with_destination, "\tMovf "},
    {"MOVWF", Move_w_to_register},
    {"NOP", Plain_form, "", "", nullptr, Emit_nop},
    {"OPTION", Plain_form, "", "", nullptr, Emit_option},
    {"RETFIE", Plain_form, "", "", nullptr, Emit_retfie, true},
    {"RET", Return_form},
    {"RETLW", Literal_form, "", "", Emit_retlw},
    {"RLF", Register_with_destination, "\tRlf "},
    {"RRF", Register_with_destination, "\tRrf "},
    {"SUBLW", Literal_form, "", "", Emit_sublw, nullptr, true},
    {"SUBWF", Register_with_destination, "\tSubwf "},
    {"SWAPF", Register_with_destination, "\tSwapf "},
    {"TRIS", Tris_form},
    {"XORLW", Literal_form, "", "", Emit_xorlw},
    {"XORWF", Register_with_destination, "\tXorwf "},
    {"SETF", Set_register},
    {"RCALL", Refused_16bit},
    {"BRA", Branch_always},
    {"BN", Refused_16bit},
    {"BNN", Refused_16bit},
    {"BOV", Refused_16bit},
    {"BNOV", Refused_16bit},
    {"BTG", Refused_16bit},
    {"TSTFSZ", Refused_16bit},
    {"MULLW", Refused_16bit},
    {"LFSR", Refused_16bit},
    {"MULWF", Refused_16bit},
    {"MOVLB", Refused_16bit},
    {"CPFSEQ", Refused_16bit},
    {"CPFSLT", Refused_16bit},
    {"CPFSGT", Refused_16bit},
    {"INFSNZ", Refused_16bit},
    {"DCFSNZ", Refused_16bit},
    {"RLNCF", Refused_16bit},
    {"RRNCF", Refused_16bit},
    {"RLCF", Refused_16bit},
    {"RRCF", Refused_16bit},
    {"ADDWFC", Refused_16bit},
    {"SUBFWB", Refused_16bit},
    {"SUBWFB", Refused_16bit},
    {"MOVFF", Refused_16bit},
    {"TBLRD", Refused_16bit},
    {"TBLWT", Refused_16bit},
    {"DAW", Refused_16bit},
    {"RESET", Refused_16bit},
    {"PUSH", Refused_16bit},
    {"POP", Refused_16bit},
    {"MOVFW", Register_only, "\tMovf ", ",W"},
    {"TSTF", Register_only, "\tMovf ", ",F"},
    {"BC", Two_part_branch, "\tBtfsc 3,0"},
    {"BNC", Two_part_branch, "\tBtfss 3,0"},
    {"BZ", Two_part_branch, "\tBtfsc 3,2"},
    {"BNZ", Two_part_branch, "\tBtfss 3,2"},
    {"BDC", Two_part_branch, "\tBtfsc 3,1"},
    {"BNDC", Two_part_branch, "\tBtfss 3,1"},
    {"CLRC", Fixed_line, "\tBcf 3,0"},
    {"CLRDC", Fixed_line, "\tBcf 3,1"},
    {"CLRZ", Fixed_line, "\tBcf 3,2"},
    {"SETC", Fixed_line, "\tBsf 3,0"},
    {"SETDC", Fixed_line, "\tBsf 3,1"},
    {"SETZ", Fixed_line, "\tBsf 3,2"},
    {"SKIP", Skip_next},
    {"SKPC", Fixed_line, "\tBtfss 3,0"},
    {"SKPDC", Fixed_line, "\tBtfss 3,1"},
    {"SKPZ", Fixed_line, "\tBtfss 3,2"},
    {"SKPNC", Fixed_line, "\tBtfsc 3,0"},
    {"SKPNDC", Fixed_line, "\tBtfsc 3,1"},
    {"SKPNZ", Fixed_line, "\tBtfsc 3,2"},
    {"JUMP", Jump_form},
    {"SCALL", Short_call},
    {"LGOTO", Long_goto},
    {"LJUMP", Long_call},
};

}  // namespace

bool Compile_mnemonic_statement(Compiler& c) {
  for (const auto& row : kMnemonics) {
    if (c.labels.command_word == row.word) {
      row.compile(c, row);
      return true;
    }
  }
  return false;
}
