// Device directives: CONFIG, ORG, CONTEXT, SET_OSCCAL and the interrupt handlers
// (ON_INTERRUPT, ON_LOW_INTERRUPT, ON DEBUG, ON INTERRUPT / ON_SOFT_INTERRUPT).
#include <algorithm>

#include "core/directives.h"
#include "core/emitter.h"
#include "core/emitter_internal.h"
#include "core/labels.h"
#include "core/not_supported.h"
#include "core/operands.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/symbols.h"
#include "core/variables.h"
#include "expressions/expressions.h"

namespace {

bool Is_12bit(const Compiler& c) { return c.device.core_type == 12; }

// The longest fuse line CONFIG builds.
constexpr std::size_t kMaxConfigText = 250;

// The text a CONFIG fuse word adds to the fuse line: a fuse name of the device as written,
// a named constant or a number as its value. False for a word that is none of these: a
// register, bit or other name of the device is no fuse. The device include defines each
// fuse name with a leading '_'; the device file lists it without.
bool Fuse_text(Compiler& c, const std::string& word, std::string& text) {
  if (word.empty()) return false;
  if (Is_number_start_char(word[0])) {
    text = std::to_string(Parse_number_literal(c, word));
    return true;
  }
  if (Find_variable(c, 0, word) != 1) return false;
  const auto& entries = c.symbols.entries;
  const auto entry = std::find_if(entries.begin(), entries.end(),
                                  [&](const TSymbolEntry& e) { return e.name == c.operand.operand_name; });
  if (entry != entries.end() && entry->kind == skBuiltin) {
    if (c.device.include_names.count("_" + word) == 0) return false;
    text = word;
    return true;
  }
  // A named constant; a variable's RAM address is no fuse.
  if (c.operand.operand_type != stConstant) return false;
  text = c.operand.operand_text;
  return true;
}

// Reads the label of ON_INTERRUPT, ON DEBUG and ON INTERRUPT: [GOTO] label. Empty when
// it is missing (reported).
std::string Read_handler_label(Compiler& c) {
  Read_word(c);
  if (c.scan.token == "GOTO") Read_word(c);
  if (c.scan.token.empty()) Report_error_code(c, ecSyntax);
  return c.scan.token;
}

// The interrupt vector stores W into WSAVE before it changes the bank, so in whatever bank
// the interrupted code had selected; CONTEXT RESTORE reads it back there. WSAVE lies at the
// top of bank 0: its image in every other bank must be RAM that no variable takes (shared
// RAM, or a byte the device file leaves out of the bank's variable range).
bool Check_wsave_place(Compiler& c) {
  if (c.device.core_type != 14 || Find_variable(c, 0, "WSAVE") != 1) return true;
  const std::int32_t offset = c.operand.operand_address & 0x7F;
  for (std::int32_t bank = 1; bank <= c.device.actual_banks && bank < 4; ++bank) {
    const auto& bounds = c.device.bank_bounds[static_cast<std::size_t>(bank)];
    const std::int32_t image = offset + bank * 0x80;
    if (bounds[1] != 0 && image >= bounds[0] && image <= bounds[1]) {
      Report_error(c, ecText,
                   "WSAVE at address " + std::to_string(image) + " of RAM bank " + std::to_string(bank) +
                       " is variable RAM: the interrupt would overwrite a variable");
      return false;
    }
  }
  return true;
}

}  // namespace

// CONFIG [=] fuse {, fuse}: the "__CONFIG" line of the library file. A later CONFIG
// replaces the line of an earlier one.
void Compile_config(Compiler& c) {
  auto& dir = c.directives;
  auto& s = c.scan;
  dir.config_text = "\t__CONFIG ";
  Emit_line_marker(c);
  if (Peek_nonblank_char(c) == '=') ++s.line_pos;
  dir.config_given = 1;
  s.separator_count = 0;
  for (;;) {
    Read_word(c);
    const std::string word = s.token;
    if (word == "WDT_OFF") dir.watchdog_enabled = 0;
    std::string fuse;
    if (!Fuse_text(c, word, fuse)) {
      Report_error(c, ecText, "Invalid Fuse setting [ " + word + " ]");
      return;
    }
    if (dir.config_text.size() + fuse.size() + 1 > kMaxConfigText) {
      Report_error(c, ecText, "Too many fuse settings for one CONFIG line");
      return;
    }
    dir.config_text += fuse + "&";
    const char separator = Peek_nonblank_char(c);
    if (!Expect_comma_or_end(c)) return;
    if (separator != ',') break;
  }
  Check_end_of_command(c);
  dir.config_text.back() = ' ';
}

// ORG value: the code that follows is placed at that address, which must lie in the
// device's program memory (on 14-bit cores also the ID and configuration words and the
// data EEPROM image, where DE lines may go).
void Compile_org(Compiler& c) {
  const std::int32_t start = c.scan.line_pos;
  const std::int64_t value = Evaluate_constant_expression(c);
  if (c.scan.line_pos > 0) c.scan.line_pos -= 1;   // the evaluator reads one character ahead
  const std::string written = Written_span(c, start, c.scan.line_pos);
  if (c.expr.expression_failed || Check_end_of_command(c)) return;
  // A negative address is refused as one past the memory (its 32-bit pattern is).
  const auto address = static_cast<std::uint32_t>(value);
  const auto& dev = c.device;
  const std::uint32_t words = static_cast<std::uint32_t>(std::max(dev.program_memory_words, 0));
  const std::uint32_t limit = dev.core_type == 18 ? 2 * words : words;   // 16-bit cores count bytes
  auto within = [&](std::uint32_t first, std::uint32_t count) { return address >= first && address - first < count; };
  bool fits = address < limit;
  if (dev.core_type == 14) {
    fits = fits || within(0x2000, 8) ||
           within(static_cast<std::uint32_t>(dev.eeprom_data_origin), static_cast<std::uint32_t>(std::max(dev.eeprom_size, 0)));
  }
  if (!fits) {
    Report_error(c, ecText, "ORG address " + Constant_shown(value, written) + " lies outside the program memory of the " +
                                dev.device_name + " (0 to " + std::to_string(static_cast<std::int64_t>(limit) - 1) + ")");
    return;
  }
  Emit_asm_line(c, "\tOrg " + std::to_string(address));
}

// CONTEXT SAVE | RESTORE. The interrupt vector saves the context; RESTORE ends the handler:
// FSR, PCLATH and STATUS from their bank-0 copies, then W from WSAVE without touching the
// flags. The handler's own code may have selected a bank the compiler does not track (PIC
// instructions written as statements, ASM- blocks), so bank 0 is selected outright before
// the copies are read. Once STATUS is back, the bank is the one the interrupted code had
// selected, so WSAVE is reached there at the same place where the vector stored W.
void Compile_context(Compiler& c) {
  Emit_line_marker(c);
  Read_word(c);
  const std::string word = c.scan.token;
  if (word.empty()) {
    Report_error(c, ecText, "SAVE or RESTORE expected after CONTEXT");
    return;
  }
  if (word != "SAVE" && word != "RESTORE") {
    Report_error_code(c, ecSyntax);
    return;
  }
  if (c.directives.hardware_interrupt_declared != 1) return;
  if (word == "SAVE") {
    Report_warning(c, wkAtLine, "CONTEXT saving not required. Command ignored");
    return;
  }
  if (!Check_wsave_place(c)) return;
  Reset_ram_bank0(c);
  Emit_clrf(c, "STATUS");
  Emit_movfw(c, "FSRSAVE");
  Emit_movwf(c, "FSR");
  Emit_movfw(c, "PSAVE");
  Emit_movwf(c, "PCLATH");
  Emit_movfw(c, "SSAVE");
  Emit_movwf(c, "STATUS");
  Emit_swapf_dest(c, "WSAVE", 1);
  Emit_swapf_dest(c, "WSAVE", 0);
  Emit_retfie(c);
}

// SET_OSCCAL [value]: the start-up code loads the internal oscillator's calibration; on the
// 12-bit core a value may stand in for the factory one.
void Compile_set_osccal(Compiler& c) {
  auto& dir = c.directives;
  const std::int32_t words = c.device.program_memory_words;
  if (c.device.has_internal_oscillator == 0) {
    Report_error(c, ecText, "No on-board oscillator on this device");
    return;
  }
  dir.osccal_used = 1;
  if (Is_12bit(c)) {
    Peek_operand(c);
    if (!c.scan.token.empty()) {
      Read_word(c);
      dir.osccal_value = static_cast<std::int32_t>(Parse_number_literal(c, c.scan.token) & 255);
      if (words == 512) dir.osccal_rom_512 = 1;
      if (words == 1024) dir.osccal_rom_1k = 1;
    }
  } else if (words <= 1024) {
    dir.osccal_rom_1k = 1;
  }
  if (words >= 2048) dir.osccal_rom_2k = 1;
}

// ON_INTERRUPT [GOTO] label: the hardware interrupt handler. Runs in every pass, pass 1
// included, so that the context-save variables are declared before pass 2.
void Compile_on_interrupt(Compiler& c) {
  if (Is_12bit(c)) {
    Report_error(c, ecText, "INTERRUPTS not supported on 12-bit core devices");
    return;
  }
  const std::string label = Read_handler_label(c);
  if (label.empty()) return;
  if (c.driver.pass_number > 1 && Find_label(c, 1, label) != 1) return;
  c.labels.interrupt_label = label;
  c.directives.hardware_interrupt_declared = 1;
}

// ON_LOW_INTERRUPT: the low-priority interrupt of the 16-bit core. Other cores have none,
// so there it is accepted and compiles to nothing.
void Compile_on_low_interrupt(Compiler& c) {
  if (c.device.core_type == 18) {
    Report_not_supported(c, "ON_LOW_INTERRUPT");
    return;
  }
  Read_handler_label(c);
}

// ON DEBUG [GOTO] label: the label is called before every later command.
void Compile_on_debug(Compiler& c) {
  auto& dir = c.directives;
  const std::string label = Read_handler_label(c);
  if (label.empty()) return;
  if (Find_label(c, 1, label) != 1) return;
  dir.debug_hook_on = 1;
  dir.debug_label = label;
  Use_system_variable(c, "DBG@ADDR");
  Use_system_variable(c, "DBG@ADDRH");
}

// ON INTERRUPT [GOTO] label (or ON_SOFT_INTERRUPT): a software-checked interrupt. The check
// routine INT@LBL1, called before every later command, returns at once while the global
// interrupt bit is set and otherwise jumps to the handler.
void Compile_on_soft_interrupt(Compiler& c) {
  auto& dir = c.directives;
  if (Is_12bit(c)) {
    Report_error(c, ecText, "INTERRUPTS not supported on 12-bit core devices");
    return;
  }
  const std::string label = Read_handler_label(c);
  if (dir.soft_interrupt_declared == 1 || label.empty()) return;
  if (Find_label(c, 1, label) != 1) return;
  dir.soft_interrupt_declared = 1;
  dir.soft_interrupt_hook_on = 1;
  Emit_bsf(c, "INTCON", 7);
  Emit_jump(c, "INT@LBL2");
  Emit_label(c, "INT@LBL1");
  Emit_btfsc(c, "INTCON", 7);
  Emit_instruction(c, "\tReturn");
  Emit_jump(c, label);
  Emit_label(c, "INT@LBL2");
  dir.soft_interrupt_label = "INT@LBL1";
}
