/*
 * Routes one source statement, by its head word in command_word and the current pass, to the
 * function that compiles it. Compile_statement settles the interrupt and device lines first, since
 * pass 1 goes no further, then closes an open data table, tries the statement table, then macros,
 * and treats what remains as an assignment. Handlers share the compiler object: they scan on from
 * the head word, and the hook flags in directives decide whether a debug call and an interrupt
 * check precede a statement's code. The order of the tests matters, because the first match takes
 * the word.
 */
#include "core/dispatcher.h"

#include <string_view>

#include "commands/commands.h"
#include "core/declarations.h"
#include "core/device.h"
#include "core/directives.h"
#include "core/emitter.h"
#include "core/keywords.h"
#include "core/labels.h"
#include "core/not_supported.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/source.h"
#include "core/symbols.h"
#include "expressions/expressions.h"
#include "flow/flow.h"

namespace {

bool Is_12bit(const Compiler& c) { return c.device.core_type == 12; }

// D: the ON DEBUG hook.
void Hook_debug(Compiler& c) {
  // Compile_statement clears this flag ahead of the ordinary statements up to pass 3, so the debug
  // hook shows up in their code from pass 4 on.
  if (c.directives.debug_hook_on == 1) Emit_debug_hook(c, c.directives.debug_label);
}

// H: the ON DEBUG hook, then the software interrupt's check.
void Hook(Compiler& c) {
  Hook_debug(c);
  // The label is the check routine that ON INTERRUPT set up. It is called, not jumped to, so that
  // the statement's own code follows when no interrupt is waiting.
  if (c.directives.soft_interrupt_hook_on == 1) Emit_call(c, c.directives.soft_interrupt_label);
}

void Skip_equals(Compiler& c) {
  // The '=' is optional: "PORTB_PULLUPS = ON" and "PORTB_PULLUPS ON" read the same from here.
  if (Peek_nonblank_char(c) == '=') ++c.scan.line_pos;
}

// ENABLE and DISABLE: DEBUG, or the software interrupt's hook.
void Compile_enable_disable(Compiler& c, bool enable) {
  auto& dir = c.directives;
  Emit_line_marker(c);
  // Peeking leaves the word unread, so that it is consumed below only once it has been recognised.
  Peek_operand(c);
  std::string word = c.scan.token;
  if (word == "DEBUG") {
    Read_word(c);
    dir.debug_hook_on = enable ? 1 : 0;
    return;
  }
  // Without an ON INTERRUPT there is no check routine to call, so anything but DEBUG is ignored
  // here without a report.
  if (dir.soft_interrupt_declared != 1) return;
  // ENABLE or DISABLE on its own means the interrupt.
  if (word.empty() || word == "INTERRUPT" || word == "INTERRUPTS") {
    if (!word.empty()) Read_word(c);
    dir.soft_interrupt_hook_on = enable ? 1 : 0;
    if (Is_12bit(c)) {
      Report_error(c, ecNot12Bit, "Interrupts");
      // Turned off again after the report so that later statements do not emit a call to the
      // check.
      dir.soft_interrupt_hook_on = 0;
    }
    return;
  }
  Report_error(c, ecText, enable ? "Unknown ENABLE request" : "Unknown DISABLE request");
}

void Compile_resume(Compiler& c) {
  // RESUME ends a software interrupt handler; with none declared it generates nothing.
  if (c.directives.soft_interrupt_declared == 0) return;
  if (Is_12bit(c)) {
    Report_error(c, ecNot12Bit, "Interrupts");
    c.directives.soft_interrupt_hook_on = 0;
    return;
  }
  Emit_line_marker(c);
  // The handler may have left another RAM bank selected, so bank 0 is restored before returning.
  // RETFIE also sets the global interrupt enable bit, which the check routine tests.
  Reset_ram_bank0(c);
  Emit_retfie(c);
}

void Compile_on(Compiler& c) {
  // The second word is consumed only when it matches, which leaves the scan position at the
  // handler's label. A bare ON, or any other word, is a syntax error.
  Peek_operand(c);
  if (c.scan.token == "INTERRUPT") {
    Read_word(c);
    Compile_on_soft_interrupt(c);
  } else if (c.scan.token == "DEBUG") {
    Read_word(c);
    Compile_on_debug(c);
  } else {
    Report_error_code(c, ecSyntax);
  }
}

void Compile_init(Compiler& c) {
  Read_word(c);
  const std::string word = c.scan.token;
  static constexpr std::string_view kDevices[] = {"LCD", "KEYPAD", "A2D", "I2CBUS", "EEPROM"};
  for (auto device : kDevices) {
    if (word == device) {
      Report_warning(c, wkAtLine, "INIT " + word + " no longer required, or supported.");
      if (word == "KEYPAD") {
        // Compile_declare with flag 0 takes the setting's name from command_word, so the rest of
        // INIT KEYPAD is read as if the line had begun with KEYPAD_PORT.
        c.labels.command_word = "KEYPAD_PORT";
        Compile_declare(c, 0);
      }
      return;
    }
  }
  if (word == "SERIAL") Report_warning(c, wkAtLine, "INIT SERIAL no longer required, or supported");
}

void Compile_portb_pullups(Compiler& c) {
  Skip_equals(c);
  Emit_line_marker(c);
  Read_word(c);
  const std::string word = c.scan.token;
  if (word.empty()) {
    Report_error_code(c, ecSyntax);
    return;
  }
  bool on = word == "ON" || word == "TRUE" || word == "1";
  bool off = word == "OFF" || word == "FALSE" || word == "0";
  // A word that is neither on nor off drops the statement without a report; only a missing word is
  // an error.
  if (!on && !off) return;
  if (Is_12bit(c)) {
    // Among the 12-bit devices, just those with a single port are taken to have pull-ups.
    if (c.device.port_count != 1) {
      Report_warning(c, wkAtLine, "No internal pullup resistors on this device. Command will be ignored");
      return;
    }
    Hook_debug(c);
    // The bit is active low, so ON loads 0 and OFF loads 1. The 12-bit core uses bit 6 and the
    // others bit 7, with the same sense.
    Load_constant_to_bit(c, on ? "0" : "1", "OPTION_REG", 6);
  } else {
    Hook(c);
    if (on) {
      Emit_bcf_banked(c, "OPTION_REG", 7);
    } else {
      Emit_bsf_banked(c, "OPTION_REG", 7);
    }
  }
}

void Compile_all_digital(Compiler& c) {
  const char* warning = "No analogue ports on this device. ALL_DIGITAL Command ignored";
  Skip_equals(c);
  if (Is_12bit(c)) {
    Read_word(c);   // the ON or OFF that is ignored with the statement
    Report_warning(c, wkAtLine, warning);
    return;
  }
  Emit_line_marker(c);
  Read_word(c);
  const std::string word = c.scan.token;
  if (word.empty()) {
    Report_error_code(c, ecSyntax);
    return;
  }
  std::string reg;
  // The register is picked by what the device file declared: CMCON first, ADCON1 only when there
  // is no CMCON.
  if (Find_variable(c, 0, "CMCON") == 1) {
    reg = "CMCON";
  } else if (Find_variable(c, 0, "ADCON1") == 1) {
    reg = "ADCON1";
  } else {
    Report_warning(c, wkAtLine, warning);
    return;
  }
  // ON writes 7 and OFF writes 0. A word that Parse_on_off reports as an error counts as false.
  Load_constant_to_byte(c, Parse_on_off(c, word) ? "7" : "0", reg);
}

void Compile_exit_debug(Compiler& c) {
  if (Is_12bit(c)) {
    Report_error(c, ecNot12Bit, "EXIT_DEBUG");
    return;
  }
  // This variable exists only once ON DEBUG has asked for it, so finding it shows that there is a
  // saved address to return to.
  if (Find_variable(c, 0, "DBG@ADDR") != 1) {
    Report_warning(c, wkAtLine, "ON DEBUG GOTO has not been initialised");
    return;
  }
  Emit_line_marker(c);
  // PCLATH must be loaded first: writing PCL makes the jump at once and takes the upper address
  // bits from PCLATH.
  Copy_byte(c, "DBG@ADDRH", "PCLATH");
  Copy_byte(c, "DBG@ADDR", "PCL");
}

void Compile_end_or_stop(Compiler& c, bool end) {
  Emit_line_marker(c);
  // The label is the top of an endless loop that the jump at the end closes. END sleeps inside it
  // and goes back to sleep after each wake-up; STOP stays awake. Both clear the watchdog on every
  // round so that it does not reset the device.
  New_internal_label(c);
  if (end) {
    Hook(c);
    Emit_clrwdt(c);
    Emit_asm_line(c, "\tSleep");
  } else {
    Emit_clrwdt(c);
    Hook(c);
  }
  Emit_jump(c, c.directives.internal_label_text);
}

// The setting words that may head a statement without DECLARE.
bool Is_setting_word(const std::string& word, TToken token) {
  // The two number ranges depend on the values of the TToken constants. Renumbering or inserting
  // keywords there changes which words are taken as settings.
  if (token == tkByteMath || token == tkUsbDescriptor || token == tkUsbShowEnum ||
      token == tkUsbCountErrors || token == tkUsbClassFile || token == tkCcp1Pin || token == tkCcp2Pin ||
      token == tkBootloader || (token >= 136 && token <= 178) || token == tkGlcdStrobeDelay ||
      token == tkGlcdReadDelay || (token >= 186 && token <= 198)) {
    return true;
  }
  static constexpr std::string_view kWords[] = {
      "LIBRARY",     "BANK0_START", "BANK0_END", "BANK1_START", "BANK1_END", "BANK2_START",
      "BANK2_END",   "BANK3_START", "BANK3_END", "BANK4_START", "BANK4_END"};
  for (auto w : kWords) {
    if (word == w) return true;
  }
  return false;
}

// Statements the dialect names but this compiler generates no code for.
bool Is_unsupported_statement(const std::string& word, TToken token) {
  // Consulted near the end of Compile_table_statement, so a token that gets a handler of its own
  // earlier in that table no longer reaches this list.
  static constexpr TToken kTokens[] = {
      tkWhile,   tkWend,    tkRepeat,  tkUntil,    tkInc,     tkDec,      tkRcin,     tkBin2bcd,
      tkBcd2bin, tkHbstart, tkHbrestart, tkHbstop, tkHbusack, tkHbusout,  tkHbusin,   tkLoadbit,
      tkSetbit,  tkClearbit, tkCwrite,  tkCerase,  tkLdata,   tkCdata,    tkDtmfout,  tkFreqout,
      tkHrsout,  tkHrsin,   tkLcdwrite, tkOread,   tkOwrite,  tkPlot,     tkUnplot,   tkHpwm,
      tkSeed,    tkRandom,  tkServo,   tkSound2,   tkShin,    tkShout,    tkStr,      tkUsbin,
      tkUsbout,  tkUsbinit, tkXin,     tkXout};
  for (TToken t : kTokens) {
    if (token == t) return true;
  }
  return word == "HSEROUT" || word == "HSERIN";
}

bool Is_dword_macro(const std::string& word) {
  // These names are claimed inside the statement table, so Compile_statement does not get as far
  // as its macro test for them.
  static constexpr std::string_view kWords[] = {"NUM_DWORD",   "BYTE_DWORD", "WORD_DWORD", "BIT_DWORD",
                                                "WREG_DWORD",  "DWORD_WREG", "DWORD_BYTE", "DWORD_WORD",
                                                "DWORD_DWORD", "DWORD_BIT"};
  for (auto w : kWords) {
    if (word == w) return true;
  }
  return false;
}

// The table of statements; true when one of them took the head word.
bool Compile_table_statement(Compiler& c, const std::string& word, TToken token) {
  const std::string_view w = word;   // compared with the names below by length first
  const bool is12 = Is_12bit(c);
  const std::int32_t pass = c.driver.pass_number;
  auto refuse_12bit = [&](const std::string& text) { Report_error(c, ecNot12Bit, text); };
  // DATA and READ: a 12-bit core keeps its tables in LOOKUP lists instead.
  auto refuse_12bit_table = [&](const std::string& statement) {
    Report_error(c, ecText, statement + " not supported with 12-bit core devices. Use LOOKUP instead");
  };

  if (token == tkRem) { Compile_rem(c); return true; }   // the commonest line of all
  if (w == "FILE_REF") { Emit_file_ref_label(c); return true; }
  if (w == "SET_DEFAULTS") { Compile_set_defaults(c); return true; }
  if (w == "DECLARE") { Compile_declare(c, 1); return true; }
  // DECLARE itself was matched above with flag 1. Here the setting word is the head word, and flag
  // 0 tells Compile_declare to take it from command_word.
  if (Is_setting_word(word, token)) { Compile_declare(c, 0); return true; }
  if (w == "TIMER") { Report_error(c, ecText, "TIMER command is no longer supported"); return true; }
  if (w == "INIT") { Compile_init(c); return true; }
  if (w == "MEMWRITE") {
    Report_error(c, ecText, "MEMWRITE command is no longer supported. Use BUSIN or BUSOUT instead");
    return true;
  }
  if (w == "OUTA") { Hook(c); Compile_outa(c); return true; }
  if (w == "OUTB") { Hook(c); Compile_outb(c); return true; }
  if (w == "OUTC") { Hook(c); Compile_outc(c); return true; }
  if (token == tkLookup) { Hook(c); Compile_lookup(c, 0, 0, "", 0); return true; }
  if (token == tkLookupl) { Hook(c); Compile_lookupl(c, 0, 0, "", 0); return true; }
  if (token == tkLookdown) { Hook(c); Compile_lookdown(c, 0, 0, "", 0); return true; }
  if (token == tkLookdownl) { Hook(c); Compile_lookdownl(c, 0, 0, "", 0); return true; }
  if (token == tkAdin) { Hook(c); Compile_adin(c, 0, 0, "", 0); return true; }
  if (token == tkPulsin) { Hook(c); Compile_pulsin(c, 0, 0, "", 0); return true; }
  if (token == tkPot) { Hook(c); Compile_pot(c, 0, 0, "", 0); return true; }
  if (token == tkCounter) { Hook(c); Compile_count(c, 0, 0, "", 0); return true; }
  if (w == "ASM" || w == "ASM-") {
    Hook(c);
    Compile_asm_block(c);
    c.labels.command_word = "NULL";
    return true;
  }
  if (token == tkButton) {
    // The 12-bit core refuses software interrupts, so its own variants get the debug hook alone.
    // PRINT, RSOUT and RSIN follow the same pattern.
    if (is12) { Hook_debug(c); Compile_button_12bit(c); } else { Hook(c); Compile_button(c); }
    return true;
  }
  if (token == tkPortbPullups) { Compile_portb_pullups(c); return true; }
  if (token == tkAllDigital) { Compile_all_digital(c); return true; }
  if (w == "EXIT_DEBUG") { Compile_exit_debug(c); return true; }
  if (token == tkBstart || token == tkBrestart) {
    // Only the start condition takes the hooks. BRESTART, BSTOP and BUSACK belong to a transfer
    // that is already open, and no hook call is put in front of them.
    if (token == tkBstart) Hook(c);
    Compile_bus_condition(c, word, "bus@strt");
    return true;
  }
  if (token == tkBstop) { Compile_bus_condition(c, word, "bus@stp"); return true; }
  if (token == tkBusack) { Compile_bus_condition(c, word, "bus@ack"); return true; }
  if (token == tkBusout) { Hook(c); Compile_busout(c); return true; }
  if (token == tkI2cwrite) {
    Report_error(c, ecText, "I2CWRITE command not supported. Use BUSOUT instead");
    return true;
  }
  if (token == tkBusin) { Hook(c); Compile_busin(c); return true; }
  if (token == tkI2read) {
    Report_error(c, ecText, "I2CREAD command not supported. Use BUSIN instead");
    return true;
  }
  if (token == tkBranch) { Hook(c); Compile_branch(c); return true; }
  if (token == tkBranchl) { Hook(c); Compile_branchl(c); return true; }
  // CONFIG sets fuses and produces no running code, so it takes no hook.
  if (token == tkConfig) { Compile_config(c); return true; }
  if (token == tkCls) { Hook(c); Compile_cls(c); return true; }
  if (token == tkCursor) {
    if (is12) { refuse_12bit("CURSOR"); } else { Hook(c); Compile_cursor(c); }
    return true;
  }
  if (token == tkClear) { Hook(c); Compile_clear(c); return true; }
  if (token == tkCall) { Hook(c); Compile_call(c, 1); return true; }
  if (token == tkContext) {
    if (is12) { refuse_12bit("CONTEXT"); } else { Compile_context(c); }
    return true;
  }
  if (w == "WRITECODE" || w == "READCODE" || w == "ERASECODE") {
    Report_error(c, ecText, word + " not supported");
    return true;
  }
  if (token == tkData) {
    if (is12) { refuse_12bit_table("DATA"); } else { Hook(c); Compile_data(c); }
    return true;
  }
  if (token == tkEdata) {
    if (is12) { refuse_12bit("EDATA"); } else { Compile_edata(c); }
    return true;
  }
  if (w == "EEPROM") { Report_error(c, ecText, "EEPROM command not supported. Use EDATA instead"); return true; }
  // Declarations act in passes 2 and 3; pass 4 steps over them to the next statement.
  if (token == tkDim) { (pass == 2 || pass == 3) ? Compile_dim(c) : Read_rest_of_statement(c); return true; }
  if (token == tkSymbol) { (pass == 2 || pass == 3) ? Compile_symbol(c) : Read_rest_of_statement(c); return true; }
  if (token == tkDefine) { Compile_define(c); return true; }
  if (token == tkDelayms) { Hook(c); Compile_delayms(c); return true; }
  if (token == tkDelayus) { Hook(c); Compile_delayus(c); return true; }
  if (w == "WRITE") { Report_error(c, ecText, "WRITE command not supported. Use EWRITE instead"); return true; }
  if (token == tkEwrite) {
    if (is12) { refuse_12bit("EWRITE"); } else { Hook(c); Compile_ewrite(c); }
    return true;
  }
  if (token == tkEnd) { Compile_end_or_stop(c, true); return true; }
  if (token == tkFor) { Hook(c); Compile_for(c); return true; }
  if (token == tkGoto) { Hook(c); Compile_goto(c); return true; }
  if (token == tkGosub) { Hook(c); Compile_gosub(c); return true; }
  if (token == tkHigh) { Hook(c); Compile_high(c); return true; }
  if (token == tkInclude) { Compile_include_statement(c); return true; }
  if (token == tkInput) { Hook(c); Compile_input(c); return true; }
  if (token == tkIf) {
    Hook(c);
    Compile_if(c, c.source.current_line_number + 1, c.source.current_file_name);
    return true;
  }
  if (token == tkLow) { Hook(c); Compile_low(c); return true; }
  if (token == tkLet) {
    Emit_line_marker(c);
    Read_word(c);
    // LET is stripped by making the target the head word: "LET X = 5" reaches Compile_let in the
    // same state as "X = 5".
    c.labels.command_word = c.scan.token;
    Peek_nonblank_char(c);
    Hook(c);
    Compile_let(c);
    return true;
  }
  if (w == "MACRO_PARAMS") return true;
  if (token == tkNext) { Hook(c); return true; }
  // The hook comes before ORG moves the address, so its call belongs to the code that ends there.
  if (token == tkOrg) { Hook_debug(c); Compile_org(c); return true; }
  if (token == tkOutput) { Hook(c); Compile_output(c); return true; }
  if (token == tkPrint) {
    if (is12) { Hook_debug(c); Compile_print_12bit(c); } else { Hook(c); Compile_print(c); }
    return true;
  }
  if (token == tkPwm) { Hook(c); Compile_pwm(c); return true; }
  if (token == tkPulsout) { Hook(c); Compile_pulsout(c); return true; }
  if (token == tkPoke) { Hook(c); Compile_poke(c); return true; }
  if (w == "POKECODE" || w == "PEEKCODE") {
    Report_error(c, ecText, word + " command not supported");
    return true;
  }
  if (token == tkReturn) { Hook(c); Emit_return(c); return true; }
  if (token == tkRemarks) { Compile_remarks(c); return true; }
  if (token == tkRead) {
    if (is12) { refuse_12bit_table("READ"); } else { Hook(c); Compile_read(c); }
    return true;
  }
  if (token == tkRestore) {
    if (is12) { refuse_12bit("RESTORE"); } else { Hook(c); Compile_restore(c); }
    return true;
  }
  if (token == tkRsout) {
    if (is12) { Hook_debug(c); Compile_rsout_12bit(c); } else { Hook(c); Compile_rsout(c); }
    return true;
  }
  if (token == tkRsin) {
    if (is12) { Hook_debug(c); Compile_rsin_12bit(c); } else { Hook(c); Compile_rsin(c); }
    return true;
  }
  if (token == tkSetOsccal) { Hook_debug(c); Compile_set_osccal(c); return true; }
  if (token == tkSleep) { Hook(c); Compile_sleep(c); return true; }
  if (token == tkSnooze) { Hook(c); Compile_nap(c); return true; }
  if (token == tkSound) { Hook(c); Compile_sound(c); return true; }
  if (token == tkSet) { Hook(c); Compile_set(c); return true; }
  if (token == tkSwap) { Hook(c); Compile_swap(c); return true; }
  if (token == tkSerin) {
    if (is12) { refuse_12bit("SERIN"); } else { Hook(c); Compile_serin(c); }
    return true;
  }
  if (token == tkSerout) {
    if (is12) { refuse_12bit("SEROUT"); } else { Hook(c); Compile_serout(c); }
    return true;
  }
  if (token == tkStop) { Compile_end_or_stop(c, false); return true; }
  if (token == tkToggle) { Hook(c); Compile_toggle(c); return true; }
  if (token == tkSAsm) { Hook(c); Emit_inline_asm_line(c); return true; }
  // Directives and mnemonics come after the keywords, so a word such as CALL or SLEEP is compiled
  // as the dialect's statement and not as a bare instruction.
  if (Compile_hash_directive(c)) return true;
  if (Compile_mnemonic_statement(c)) return true;
  if (Is_unsupported_statement(word, token)) { Report_not_supported(c); return true; }
  if (Is_dword_macro(word)) { Hook(c); Report_not_supported(c); return true; }
  // Not an error: the caller still tries the word as a macro and then as the target of an
  // assignment.
  return false;
}

}  // namespace

void Close_data_table(Compiler& c) {
  auto& dir = c.directives;
  // Acts once for an open table. The flag is set before the end is emitted, so later calls do
  // nothing until it is cleared again.
  if (dir.data_table_open != 1 || dir.data_end_emitted != 0) return;
  dir.data_end_emitted = 1;
  Emit_data_table_end(c);
}

void Compile_statement(Compiler& c) {
  auto& dir = c.directives;
  // A copy, because handlers such as LET, INIT KEYPAD and ASM overwrite command_word; the string
  // view below points into this copy and stays valid.
  const std::string word = c.labels.command_word;
  const std::string_view w = word;
  const std::int32_t pass = c.driver.pass_number;

  // These three run in every pass, pass 1 included, so the device and the interrupt handler are
  // known before other statements are compiled.
  if (w == "ON_INTERRUPT") { Compile_on_interrupt(c); return; }
  if (w == "ON_LOW_INTERRUPT") { Compile_on_low_interrupt(c); return; }
  if (w == "DEVICE") { Compile_device(c); return; }

  // Both hooks start each early pass switched off, because a flag left on by the pass before would
  // put calls ahead of the statement that enables them.
  if (pass == 1) dir.soft_interrupt_hook_on = 0;
  if (pass <= 3) dir.debug_hook_on = 0;
  if (pass == 1) return;

  if (w == "ON_SOFT_INTERRUPT") { Compile_on_soft_interrupt(c); return; }
  if (w == "ON") { Compile_on(c); return; }
  if (w == "ENABLE") { Compile_enable_disable(c, true); return; }
  if (w == "DISABLE") { Compile_enable_disable(c, false); return; }

  const TToken token = Lookup_keyword(c, word);
  if (token == tkResume) { Compile_resume(c); return; }
  // The table's end has to be emitted before the next statement's code, so this precedes all the
  // handlers below. Consecutive DATA lines skip it and build one table.
  if (w != "DATA" && token != tkRem) Close_data_table(c);   // a comment leaves a table open
  // An ELSE or ENDIF that arrives here as a statement of its own generates nothing.
  if (token == tkElse || token == tkEndif) return;
  if (Compile_table_statement(c, word, token)) return;
  if (Is_macro_statement_word(word)) {
    Hook(c);
    Compile_macro_statement(c);
    return;
  }
  // Whatever no test has claimed is compiled as an assignment, with the target's name still in
  // command_word. A misspelt statement name ends up here as well.
  Hook(c);
  Compile_let(c);
}
