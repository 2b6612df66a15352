// Directives whose compilation is not built yet.
#include <string_view>

#include "core/directives.h"
#include "core/not_supported.h"

namespace {
// Matched against the upper-case head word including its '#'; a directive that is not listed falls
// through to the dispatcher's later tests.
constexpr std::string_view kHashDirectives[] = {
    "#ENABLE", "#LOCAL", "#ERROR", "#INCLUDE", "#IF", "#ELSE", "#ENDIF",
    "#DEFINE", "#UNDEFINE", "#IFDEF", "#IFNDEF", "#WHILE", "#ENDW"};

// CALL, GOTO, RETURN and SLEEP are not listed, because the dispatcher takes them as statements
// before it tries the mnemonics.
constexpr std::string_view kMnemonics[] = {
    "ANDWF", "ANDLW", "ADDWF", "ADDLW", "BCF", "BSF", "BTFSC", "BTFSS", "CLRF", "CLRW", "CLRWDT",
    "COMF", "DECF", "DECFSZ", "INCF", "INCFSZ", "IORLW", "IORWF", "MOVLW", "MOVF", "MOVWF", "NOP",
    "OPTION", "RETFIE", "RET", "RETLW", "RLF", "RRF", "SUBLW", "SUBWF", "SWAPF", "TRIS", "XORLW",
    "XORWF", "SETF", "RCALL", "BRA", "BN", "BNN", "BOV", "BNOV", "BTG", "TSTFSZ", "MULLW", "LFSR",
    "MULWF", "MOVLB", "CPFSEQ", "CPFSLT", "CPFSGT", "INFSNZ", "DCFSNZ", "RLNCF", "RRNCF", "RLCF",
    "RRCF", "ADDWFC", "SUBFWB", "SUBWFB", "MOVFF", "TBLRD", "TBLWT", "DAW", "RESET", "PUSH", "POP",
    "MOVFW", "TSTF", "BC", "BNC", "BZ", "BNZ", "BDC", "BNDC", "CLRC", "CLRDC", "CLRZ", "SETC",
    "SETDC", "SETZ", "SKIP", "SKPC", "SKPDC", "SKPZ", "SKPNC", "SKPNDC", "SKPNZ", "JUMP", "SCALL",
    "LGOTO", "LJUMP"};

// Compares whole words, case included. The template parameter lets both arrays be passed with
// their own sizes.
bool In(std::string_view word, auto const& table) {
  for (auto w : table) {
    if (w == word) return true;
  }
  return false;
}
}  // namespace

void Emit_inline_asm_line(Compiler& c) { Report_not_supported(c, "Inline assembly '@'"); }
void Compile_asm_block(Compiler& c) { Report_not_supported(c); }
// Emits nothing and leaves the scan position where it is.
void Compile_rem(Compiler&) {}
void Compile_include_statement(Compiler&) {}
void Compile_remarks(Compiler& c) { c.driver.source_remarks_enabled = 0; }

bool Compile_hash_directive(Compiler& c) {
  // False means the word is not a directive and the dispatcher goes on testing; true claims the
  // statement, even though it ends in a report.
  if (!In(c.labels.command_word, kHashDirectives)) return false;
  Report_not_supported(c);
  return true;
}

bool Compile_mnemonic_statement(Compiler& c) {
  if (!In(c.labels.command_word, kMnemonics)) return false;
  Report_not_supported(c);
  return true;
}

void Compile_on_interrupt(Compiler& c) { Report_not_supported(c); }
void Compile_on_low_interrupt(Compiler& c) { Report_not_supported(c); }
// The name is spelled out because command_word holds just ON when Compile_on leads here.
void Compile_on_soft_interrupt(Compiler& c) { Report_not_supported(c, "ON INTERRUPT"); }
void Compile_on_debug(Compiler& c) { Report_not_supported(c, "ON DEBUG"); }
void Compile_config(Compiler& c) { Report_not_supported(c); }
void Compile_context(Compiler& c) { Report_not_supported(c); }
void Compile_org(Compiler& c) { Report_not_supported(c); }
void Compile_set_osccal(Compiler& c) { Report_not_supported(c); }
