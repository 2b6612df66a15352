// Instruction forms and RAM-bank selection.
#include "core/emitter.h"

#include <cctype>
#include <string_view>
#include <vector>

#include "core/emitter_internal.h"
#include "core/not_supported.h"
#include "core/reports.h"
#include "core/symbols.h"
#include "core/variables.h"

namespace {

// The core type is compared as the instruction width: 12 and 14 here, and 18 in Select_ram_bank
// for what the messages call the 16-bit core. A device that is not 12-bit is therefore not
// necessarily 14-bit.
bool Is_12bit(const Compiler& c) { return c.device.core_type == 12; }
bool Is_14bit(const Compiler& c) { return c.device.core_type == 14; }

// The register whose bits 5 and 6 select the bank: FSR on the 12-bit core, STATUS on the 14-bit.
const char* Bank_register(const Compiler& c) { return Is_12bit(c) ? "FSR" : "STATUS"; }

// The assignment goes straight to the assembly text and not through Count_instruction, so it adds
// no code word and leaves skip_pending as it was.
void Write_ram_bank_line(Compiler& c, std::int32_t bank) {
  Emit_asm_line(c, "ram_bank = " + std::to_string(bank));
}

// A bank change must not stand where a skip would jump over it instead of over the
// instruction the skip was meant for.
bool Refuse_after_skip(Compiler& c) {
  // skip_pending describes the instruction counted last. On true the caller must leave out its
  // bank instructions; the error has already been reported here.
  if (c.emitter.skip_pending == 0) return false;
  Report_error(c, ecText, "Internal error: RAM bank selection directly after a skip instruction");
  return true;
}

// The bit changes that take the bank bits from `from` to `to`: bit 5 first, then bit 6.
void Emit_bank_bits(Compiler& c, std::int32_t from, std::int32_t to) {
  // Both bank numbers are read as two bits, bank bit 0 living in register bit 5 and bank bit 1 in
  // bit 6. From 1 to 2 this gives Bcf 5, then Bsf 6; from 1 to 3 it gives only Bsf 6. Bit
  // operations leave W and the arithmetic flags alone, so a bank change may stand between
  // computing a value and storing or testing it.
  const std::string reg = Bank_register(c);
  for (int b = 0; b < 2; ++b) {
    std::int32_t mask = 1 << b;
    // A bit that already has the right value costs no instruction, so the code length depends on
    // the bank tracked before the call.
    if ((from & mask) == (to & mask)) continue;
    auto bit = static_cast<std::uint8_t>(5 + b);
    if (to & mask) {
      Emit_bsf(c, reg, bit);
    } else {
      Emit_bcf(c, reg, bit);
    }
  }
}

// An instruction's bookkeeping in every pass; its text is made only where the assembly is
// written (`text` is called in the last pass alone).
template <class MakeText>
void Emit_made_instruction(Compiler& c, MakeText text, bool skip) {
  // Both branches end in Count_instruction, so code_words and skip_pending develop in the same way
  // whether or not the text is built. Anything with a side effect must stay out of `text`, because
  // the other passes would not see it.
  if (c.driver.pass_number == 4) {
    Emit_instruction(c, text(), skip);
  } else {
    Count_instruction(c, skip);
  }
}

void Register_form(Compiler& c, const char* mnemonic, const std::string& name, const char* suffix,
                   bool skip = false) {
  // The bank has to be chosen first, since the choice may emit instructions of its own. If the
  // previous instruction was a skip and the bank differs, this is where the error is raised.
  Select_ram_bank(c, name);
  Emit_made_instruction(c, [&] { return std::string("\t") + mnemonic + " " + name + suffix; }, skip);
}

// Any nonzero `to_f` keeps the result in the register; zero sends it to W and leaves the register
// unchanged.
void Register_form_dest(Compiler& c, const char* mnemonic, const std::string& name, std::uint8_t to_f,
                        bool skip = false) {
  Register_form(c, mnemonic, name, to_f != 0 ? ",F" : ",W", skip);
}

// A literal instruction touches no RAM, so no bank is selected and the tracked bank stays valid.
void Literal_form(Compiler& c, const char* mnemonic, const std::string& text) {
  Emit_made_instruction(c, [&] { return std::string("\t") + mnemonic + " " + text; }, false);
}

// No bank is selected here, because the bank bits themselves are changed through Emit_bcf and
// Emit_bsf, which end up in this function. A caller with a banked register must have selected its
// bank before.
void Bit_form(Compiler& c, const char* mnemonic, const std::string& name, std::uint8_t bit, bool skip) {
  Emit_made_instruction(c, [&] { return std::string("\t") + mnemonic + " " + name + "," + std::to_string(bit); },
                        skip);
}

enum class FlagOp { kClear, kSet, kSkipIfSet, kSkipIfClear };

// A STATUS flag operation: the pseudo-instruction `text`, or on the 12-bit core the bit
// form on STATUS.
void Flag_form(Compiler& c, const char* text, FlagOp op, std::uint8_t bit) {
  // This value serves only the pseudo-instruction path. On the 12-bit core Emit_btfss and
  // Emit_btfsc mark the skip themselves.
  bool skip = op == FlagOp::kSkipIfSet || op == FlagOp::kSkipIfClear;
  if (!Is_12bit(c)) {
    Emit_instruction(c, text, skip);
    return;
  }
  switch (op) {
    case FlagOp::kClear: Emit_bcf(c, "STATUS", bit); break;
    case FlagOp::kSet: Emit_bsf(c, "STATUS", bit); break;
    case FlagOp::kSkipIfSet: Emit_btfss(c, "STATUS", bit); break;
    case FlagOp::kSkipIfClear: Emit_btfsc(c, "STATUS", bit); break;
  }
}

}  // namespace

// True when the register can be reached whatever the bank bits hold. On the 12-bit core these are
// addresses 0 to 15. On the others, with bank_select_switch at 1, they are the top 16 bytes of
// each 128-byte bank up to 0x1FF: 0xF3 & 0x70 is 0x70 and passes, while 0x120 & 0x70 is 0x20 and
// goes on to the name check.
bool Is_unbanked_at(const Compiler& c, const std::string& name, std::uint32_t address) {
  if (Is_12bit(c)) return address <= 15;
  if (c.settings.bank_select_switch == 1 && (address & 0x70) == 0x70 && address <= 0x1FF) return true;
  // These registers appear in every bank of the 14-bit core. The comparison is by exact upper-case
  // spelling, so the address plays no part in it.
  static constexpr std::string_view kCommonRegisters[] = {"INDF", "FSR", "STATUS", "PCLATH", "INTCON", "PCL"};
  for (auto common : kCommonRegisters) {
    if (name == common) return true;
  }
  return false;
}

// Shared ending of the forms that exist only as a report; no instruction is emitted or counted.
void Refuse_16bit_form(Compiler& c) { Report_not_supported(c, "16-bit core code for this statement"); }

// The skip state is overwritten by each instruction, so it covers just the one that directly
// follows a skip. Inside an open conditional the state is still kept, but the word is not added to
// code_words.
void Count_instruction(Compiler& c, bool skip) {
  c.emitter.skip_pending = skip ? 1 : 0;
  if (c.emitter.conditional_depth == 0) c.emitter.code_words += 1;
}

// Unlike Emit_made_instruction, this hands over finished text in every pass, which suits short
// fixed strings.
void Emit_instruction(Compiler& c, const std::string& text, bool skip) {
  Emit_asm_line(c, text);
  Count_instruction(c, skip);
}

// One line may expand to several words, so the caller states how many to add at least. The macro
// also ends a pending skip, so a bank change may follow it.
void Emit_macro_line(Compiler& c, const std::string& text, std::int32_t min_words) {
  Emit_asm_line(c, text);
  c.emitter.skip_pending = 0;
  if (c.emitter.conditional_depth == 0) c.emitter.code_words += min_words;
}

// Inline assembly adds nothing to code_words here. Instead the line is searched for a directive
// that opens a conditional, a loop or a macro, and code_words_unsure is set when one is found;
// this function never clears it.
void Emit_inline_text(Compiler& c, const std::string& text, bool skip) {
  Emit_asm_line(c, text);
  c.emitter.skip_pending = skip ? 1 : 0;
  // The directive is the first word, or the second after a label in column 0.
  std::vector<std::string> words;
  // At most two words are taken. "loop: ifdef X" gives "loop" and "ifdef", and "#if(A)" gives
  // "#if" because an opening parenthesis ends a word.
  std::size_t i = 0;
  while (words.size() < 2 && i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == ':')) ++i;
    // A semicolon starts an assembler comment, so directive names after it must not count.
    if (i >= text.size() || text[i] == ';') break;
    std::string word;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != ':' && text[i] != ';' &&
           text[i] != '(') {
      // Directives are matched in any letter case. The cast to unsigned char is needed because
      // tolower is undefined for negative char values.
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
      ++i;
    }
    // An opening parenthesis at the start of a word is neither skipped nor consumed; without this
    // break the outer loop would stay at that character forever.
    if (word.empty()) break;
    words.push_back(word);
  }
  static constexpr std::string_view kOpeners[] = {"if", "ifdef", "ifndef", "while", "macro", "#if", "#ifdef", "#ifndef"};
  for (const auto& word : words) {
    for (auto opener : kOpeners) {
      if (word == opener) c.emitter.code_words_unsure = 1;
    }
  }
}

void Open_conditional(Compiler& c) { c.emitter.conditional_depth += 1; }

// The depth stops at 0. A negative depth would fail the `== 0` tests in the counting functions,
// and no further words would be added.
void Close_conditional(Compiler& c) {
  if (c.emitter.conditional_depth > 0) c.emitter.conditional_depth -= 1;
}

// ---- RAM banks ---------------------------------------------------------------------------

std::uint8_t Is_unbanked_register(Compiler& c, const std::string& name) {
  return Is_unbanked_at(c, name, Variable_address(c, name)) ? 1 : 0;
}

// Brings the bank bits to the bank of `name`, working from current_ram_bank and not from the
// device. That field must therefore match the real bank wherever this is called, or a needed
// change is left out. An unbanked register returns early and leaves the tracked bank alone.
void Select_ram_bank(Compiler& c, const std::string& name) {
  const std::uint32_t address = Variable_address(c, name);
  if (Is_unbanked_at(c, name, address)) return;
  const std::int32_t old = c.current_ram_bank;
  std::int32_t target = 0;
  if (Is_12bit(c)) {
    // Address bits 5 and 6 are the bank number: 0x35 & 0x60 is 0x20, which gives bank 1, and 0x75
    // gives bank 3.
    target = static_cast<std::int32_t>((address & 0x60) / 0x20);
  } else if (Is_14bit(c)) {
    // Address bits 7 and 8 are the bank number: 0x120 & 0x180 is 0x100, which gives bank 2, and
    // 0x1A0 gives bank 3.
    target = static_cast<std::int32_t>((address & 0x180) / 0x80);
  } else {
    // The 16-bit core: this compiler writes no BSR selection, so only the access bank
    // (0x00-0x7F and the special registers from 0xF80) can be used.
    if (c.device.core_type == 18 && address >= 0x80 && address < 0xF80) {
      Report_not_supported(c, "RAM above address 127 on 16-bit core devices");
    }
    return;
  }
  // A target equal to actual_banks is accepted, so the field works as the highest bank number and
  // not as a count.
  if (target > c.device.actual_banks) return;
  // Nothing is emitted when the bank is already right, which makes repeated calls for the same
  // register free. After a refused change the tracked bank still moves on; the compile already has
  // its error by then.
  if (target != old && !Refuse_after_skip(c)) Emit_bank_bits(c, old, target);
  c.current_ram_bank = target;
  if (target != old) Write_ram_bank_line(c, target);
}

// Returns to bank 0 by clearing only the bits that are set: from bank 3 both go, from bank 2 only
// bit 6. Like Select_ram_bank, it must not come directly after a skip unless bank 0 is already
// current.
void Reset_ram_bank0(Compiler& c) {
  const std::int32_t old = c.current_ram_bank;
  if ((Is_12bit(c) || Is_14bit(c)) && old != 0 && !Refuse_after_skip(c)) {
    const std::string reg = Bank_register(c);
    if (old & 1) Emit_bcf(c, reg, 5);
    if (c.device.actual_banks >= 2 && (old & 2)) Emit_bcf(c, reg, 6);
  }
  // The tracked bank becomes 0 on every core, also where no bit was changed, and the assembly
  // symbol follows it only if the number was different.
  c.current_ram_bank = 0;
  if (old != 0) Write_ram_bank_line(c, 0);
}

// ---- Register forms with a destination ---------------------------------------------------

void Emit_addwf_to_w(Compiler& c, const std::string& name) { Register_form(c, "Addwf", name, ",W"); }
void Emit_addwf_to_f(Compiler& c, const std::string& name) { Register_form(c, "Addwf", name, ",F"); }
// The _dest forms are for callers that learn the destination at run time; the text equals that of
// the matching _to_w or _to_f form.
void Emit_addwf_dest(Compiler& c, const std::string& name, std::uint8_t to_f) {
  Register_form_dest(c, "Addwf", name, to_f);
}
void Emit_andwf_to_w(Compiler& c, const std::string& name) { Register_form(c, "Andwf", name, ",W"); }
void Emit_andwf_to_f(Compiler& c, const std::string& name) { Register_form(c, "Andwf", name, ",F"); }
void Emit_andwf_dest(Compiler& c, const std::string& name, std::uint8_t to_f) {
  Register_form_dest(c, "Andwf", name, to_f);
}
void Emit_comf_to_w(Compiler& c, const std::string& name) { Register_form(c, "Comf", name, ",W"); }
void Emit_comf_to_f(Compiler& c, const std::string& name) { Register_form(c, "Comf", name, ",F"); }
void Emit_comf_dest(Compiler& c, const std::string& name, std::uint8_t to_f) {
  Register_form_dest(c, "Comf", name, to_f);
}
void Emit_decf_to_w(Compiler& c, const std::string& name) { Register_form(c, "Decf", name, ",W"); }
void Emit_decf_to_f(Compiler& c, const std::string& name) { Register_form(c, "Decf", name, ",F"); }
void Emit_decf_dest(Compiler& c, const std::string& name, std::uint8_t to_f) {
  Register_form_dest(c, "Decf", name, to_f);
}
// The instruction after this one may be skipped, so it must be a single instruction that needs no
// bank change. Placing it on a register in another bank raises the internal error.
void Emit_decfsz_to_w(Compiler& c, const std::string& name) { Register_form(c, "Decfsz", name, ",W", true); }
void Emit_decfsz_to_f(Compiler& c, const std::string& name) { Register_form(c, "Decfsz", name, ",F", true); }
void Emit_decfsz_dest(Compiler& c, const std::string& name, std::uint8_t to_f) {
  Register_form_dest(c, "Decfsz", name, to_f, true);
}
void Emit_incf_to_w(Compiler& c, const std::string& name) { Register_form(c, "Incf", name, ",W"); }
void Emit_incf_to_f(Compiler& c, const std::string& name) { Register_form(c, "Incf", name, ",F"); }
void Emit_incf_dest(Compiler& c, const std::string& name, std::uint8_t to_f) {
  Register_form_dest(c, "Incf", name, to_f);
}
void Emit_incfsz_to_w(Compiler& c, const std::string& name) { Register_form(c, "Incfsz", name, ",W", true); }
void Emit_incfsz_to_f(Compiler& c, const std::string& name) { Register_form(c, "Incfsz", name, ",F", true); }
void Emit_iorwf_to_w(Compiler& c, const std::string& name) { Register_form(c, "Iorwf", name, ",W"); }
void Emit_iorwf_to_f(Compiler& c, const std::string& name) { Register_form(c, "Iorwf", name, ",F"); }
void Emit_rlf_to_w(Compiler& c, const std::string& name) { Register_form(c, "Rlf", name, ",W"); }
void Emit_rlf_to_f(Compiler& c, const std::string& name) { Register_form(c, "Rlf", name, ",F"); }
void Emit_rlf_dest(Compiler& c, const std::string& name, std::uint8_t to_f) {
  Register_form_dest(c, "Rlf", name, to_f);
}
void Emit_rrf_to_w(Compiler& c, const std::string& name) { Register_form(c, "Rrf", name, ",W"); }
void Emit_rrf_to_f(Compiler& c, const std::string& name) { Register_form(c, "Rrf", name, ",F"); }
void Emit_rrf_dest(Compiler& c, const std::string& name, std::uint8_t to_f) {
  Register_form_dest(c, "Rrf", name, to_f);
}
void Emit_subwf_to_w(Compiler& c, const std::string& name) { Register_form(c, "Subwf", name, ",W"); }
void Emit_subwf_to_f(Compiler& c, const std::string& name) { Register_form(c, "Subwf", name, ",F"); }
// Subwf computes the register minus W, and carry is set when there is no borrow: 5 in the register
// and 3 in W give 2 with carry set.
void Emit_subwf_dest(Compiler& c, const std::string& name, std::uint8_t to_f) {
  Register_form_dest(c, "Subwf", name, to_f);
}
void Emit_swapf_to_w(Compiler& c, const std::string& name) { Register_form(c, "Swapf", name, ",W"); }
void Emit_swapf_to_f(Compiler& c, const std::string& name) { Register_form(c, "Swapf", name, ",F"); }
void Emit_swapf_dest(Compiler& c, const std::string& name, std::uint8_t to_f) {
  Register_form_dest(c, "Swapf", name, to_f);
}
void Emit_xorwf_to_w(Compiler& c, const std::string& name) { Register_form(c, "Xorwf", name, ",W"); }
void Emit_xorwf_to_f(Compiler& c, const std::string& name) { Register_form(c, "Xorwf", name, ",F"); }
void Emit_xorwf_dest(Compiler& c, const std::string& name, std::uint8_t to_f) {
  Register_form_dest(c, "Xorwf", name, to_f);
}
// Movfw is the assembler's name for Movf with W as destination, so it takes no suffix.
void Emit_movfw(Compiler& c, const std::string& name) { Register_form(c, "Movfw", name, ""); }
void Emit_movf_to_f(Compiler& c, const std::string& name) { Register_form(c, "Movf", name, ",F"); }
// Writing the register back to itself keeps its value and W, but sets the zero flag from it.
void Emit_movf_test(Compiler& c, const std::string& name) { Register_form(c, "Movf", name, ",F"); }
void Emit_movf_dest(Compiler& c, const std::string& name, std::uint8_t to_f) {
  if (to_f != 0) {
    Emit_movf_to_f(c, name);
  } else {
    Emit_movfw(c, name);
  }
}
// Infsnz and the Subwfb below belong to the 16-bit core's instruction set. Infsnz skips when the
// incremented result is not zero, the opposite of Incfsz.
void Emit_infsnz_to_w(Compiler& c, const std::string& name) { Register_form(c, "Infsnz", name, ",W", true); }
void Emit_subwfb_to_w(Compiler& c, const std::string& name) { Register_form(c, "Subwfb", name, ",W"); }

// ---- Register forms without a destination -------------------------------------------------

void Emit_clrf(Compiler& c, const std::string& name) { Register_form(c, "Clrf", name, ""); }
// Any bank change inserted before the store leaves W intact, so the value may be loaded well
// before this call.
void Emit_movwf(Compiler& c, const std::string& name) { Register_form(c, "Movwf", name, ""); }
void Emit_mulwf(Compiler& c, const std::string& name) { Register_form(c, "Mulwf", name, ""); }
// This and the three compare forms below are skips of the 16-bit core. The compares test the
// register against W, which must be loaded first.
void Emit_tstfsz(Compiler& c, const std::string& name) { Register_form(c, "Tstfsz", name, "", true); }
void Emit_cpfseq(Compiler& c, const std::string& name) { Register_form(c, "Cpfseq", name, "", true); }
void Emit_cpfsgt(Compiler& c, const std::string& name) { Register_form(c, "Cpfsgt", name, "", true); }
void Emit_cpfslt(Compiler& c, const std::string& name) { Register_form(c, "Cpfslt", name, "", true); }

// ---- Literal forms -----------------------------------------------------------------------

void Emit_addlw(Compiler& c, const std::string& text) { Literal_form(c, "Addlw", text); }
void Emit_andlw(Compiler& c, const std::string& text) { Literal_form(c, "Andlw", text); }
void Emit_iorlw(Compiler& c, const std::string& text) { Literal_form(c, "Iorlw", text); }
void Emit_movlw(Compiler& c, const std::string& text) { Literal_form(c, "Movlw", text); }
void Emit_retlw(Compiler& c, const std::string& text) { Literal_form(c, "Retlw", text); }
// Sublw computes the literal minus W: with 10 as text and 3 in W the result is 7. Subtracting a
// constant from W needs Addlw with the negated value.
void Emit_sublw(Compiler& c, const std::string& text) { Literal_form(c, "Sublw", text); }
void Emit_xorlw(Compiler& c, const std::string& text) { Literal_form(c, "Xorlw", text); }
void Emit_mullw(Compiler& c, const std::string& text) { Literal_form(c, "Mullw", text); }

// ---- Bit forms ---------------------------------------------------------------------------

void Emit_bcf(Compiler& c, const std::string& name, std::uint8_t bit) { Bit_form(c, "Bcf", name, bit, false); }
void Emit_bsf(Compiler& c, const std::string& name, std::uint8_t bit) { Bit_form(c, "Bsf", name, bit, false); }
// Skips the next instruction when the bit is 0; Btfss skips when it is 1.
void Emit_btfsc(Compiler& c, const std::string& name, std::uint8_t bit) { Bit_form(c, "Btfsc", name, bit, true); }
void Emit_btfss(Compiler& c, const std::string& name, std::uint8_t bit) { Bit_form(c, "Btfss", name, bit, true); }
void Emit_bcf_banked(Compiler& c, const std::string& name, std::uint8_t bit) {
  Select_ram_bank(c, name);
  Emit_bcf(c, name, bit);
}
void Emit_bsf_banked(Compiler& c, const std::string& name, std::uint8_t bit) {
  Select_ram_bank(c, name);
  Emit_bsf(c, name, bit);
}
// The bank must be selected before the test. After it, a bank change would itself be the
// instruction that is skipped.
void Emit_btfsc_banked(Compiler& c, const std::string& name, std::uint8_t bit) {
  Select_ram_bank(c, name);
  Emit_btfsc(c, name, bit);
}
void Emit_btfss_banked(Compiler& c, const std::string& name, std::uint8_t bit) {
  Select_ram_bank(c, name);
  Emit_btfss(c, name, bit);
}

// ---- STATUS flags ------------------------------------------------------------------------

void Emit_clrc(Compiler& c) { Emit_instruction(c, "\tClrc"); }
// The last argument is the bit's place in STATUS: 0 for carry, 1 for digit carry, 2 for zero. It
// is used only on the 12-bit core, where this becomes Bsf STATUS,0.
void Emit_setc(Compiler& c) { Flag_form(c, "\tSetc", FlagOp::kSet, 0); }
void Emit_clrdc(Compiler& c) { Flag_form(c, "\tClrdc", FlagOp::kClear, 1); }
void Emit_setdc(Compiler& c) { Flag_form(c, "\tSetdc", FlagOp::kSet, 1); }
void Emit_clrz(Compiler& c) { Flag_form(c, "\tClrz", FlagOp::kClear, 2); }
void Emit_setz(Compiler& c) { Flag_form(c, "\tSetz", FlagOp::kSet, 2); }
// Skips when carry is set, so the 12-bit form is Btfss STATUS,0. The Skpn variants skip on a clear
// flag and use Btfsc.
void Emit_skpc(Compiler& c) { Flag_form(c, "\tSkpc", FlagOp::kSkipIfSet, 0); }
void Emit_skpnc(Compiler& c) { Flag_form(c, "\tSkpnc", FlagOp::kSkipIfClear, 0); }
void Emit_skpdc(Compiler& c) { Flag_form(c, "\tSkpdc", FlagOp::kSkipIfSet, 1); }
void Emit_skpndc(Compiler& c) { Flag_form(c, "\tSkpndc", FlagOp::kSkipIfClear, 1); }
void Emit_skpz(Compiler& c) { Flag_form(c, "\tSkpz", FlagOp::kSkipIfSet, 2); }
void Emit_skpnz(Compiler& c) { Flag_form(c, "\tSkpnz", FlagOp::kSkipIfClear, 2); }

// ---- Plain forms -------------------------------------------------------------------------

void Emit_option(Compiler& c) { Emit_instruction(c, "\tOption"); }
void Emit_retfie(Compiler& c) { Emit_instruction(c, "\tRetfie"); }
void Emit_nop(Compiler& c) { Emit_instruction(c, "\tNop"); }
void Emit_clrw(Compiler& c) { Emit_instruction(c, "\tClrw"); }
void Emit_clrwdt(Compiler& c) {
  // With the watchdog off nothing is emitted and a pending skip stays pending. A caller must not
  // use this as the instruction to be skipped, since the skip would then fall on whatever comes
  // next.
  if (c.directives.watchdog_enabled != 0) Emit_instruction(c, "\tClrwdt");
}
void Emit_goto(Compiler& c, const std::string& label) { Emit_instruction(c, "\tGoto " + label); }
void Emit_tris(Compiler& c, const std::string& port) { Emit_instruction(c, "\tTris " + port); }
void Emit_bz(Compiler& c, const std::string& label) { Emit_instruction(c, "\tBz " + label); }
void Emit_bnz(Compiler& c, const std::string& label) { Emit_instruction(c, "\tBnz " + label); }
void Emit_bc(Compiler& c, const std::string& label) { Emit_instruction(c, "\tBc " + label); }
void Emit_bnc(Compiler& c, const std::string& label) { Emit_instruction(c, "\tBnc " + label); }

// ---- Composite forms ---------------------------------------------------------------------

void Emit_set_register_ff(Compiler& c, const std::string& name) {
  // The bank is chosen before W is loaded, and Movlw cannot change it, so the store is emitted
  // without a second selection.
  Select_ram_bank(c, name);
  Emit_movlw(c, "255");
  Emit_instruction(c, "\tMovwf " + name);
}

void Emit_load_literal_to_register(Compiler& c, const std::string& text, const std::string& name) {
  // Selecting first puts any bank change ahead of the load. The selection inside Emit_movwf then
  // finds the bank already right and emits nothing.
  Select_ram_bank(c, name);
  Emit_movlw(c, text);
  Emit_movwf(c, name);
}

void Emit_decrement_branch_if_not_zero(Compiler& c, const std::string& name, const std::string& label,
                                       std::uint8_t to_f) {
  // The decrement sets the zero flag that the following test reads, so nothing that changes this
  // flag may come between them. A counter of 1 becomes 0 and falls through; a counter of 0 wraps
  // to 255 and branches. With `to_f` 0 the register keeps its value and only W holds the result.
  Emit_decf_dest(c, name, to_f);
  Emit_bit_test_branch(c, 0, "STATUS", 2, label);
}

void Emit_return(Compiler& c) {
  Emit_line_marker(c);
  if (Is_12bit(c)) {
    // Subroutines return through the software stack that the GOSUB macro fills; the
    // return dispatcher sits at the top of program memory.
    for (const char* name : {"PP4", "S@ST", "S@ST1", "S@ST2", "S@ST3", "S@STP"}) Use_system_variable(c, name);
    // Both decrements start from the same stored value. With 5 in S@STP the first leaves 4 in W
    // and the second stores 4, so W and the pointer agree without reloading. FSR then points at
    // that entry and INDF reads it.
    Emit_decf_to_w(c, "S@STP");
    Emit_decf_to_f(c, "S@STP");
    Emit_movwf(c, "FSR");
    Emit_movfw(c, "INDF");
    Emit_movwf(c, "PP4");
    // PP4 already holds the entry, so FSR is free. Clearing it also zeroes the bank bits kept in
    // it.
    Emit_clrf(c, "FSR");
    const std::int32_t words = c.device.program_memory_words;
    // The target depends on the memory size: 512 words give 512 - 0 - 4 = 508, and 2048 words give
    // 2048 - 2 - 4 = 2042.
    Emit_jump(c, std::to_string(words - (words >> 10) - 4));
    return;
  }
  // The decrement may select another bank, so it has to precede the reset to bank 0.
  if (Find_variable(c, 0, "DEBUG_STACK") == 1) Emit_decf_to_f(c, "DEBUG_STACK");
  // The code returned to then runs on with bank 0 selected. Because of this step a return must not
  // directly follow a skip while another bank is current.
  Reset_ram_bank0(c);
  Emit_instruction(c, "\tReturn");
}

// The register name is ignored here and in the three forms below; each call only reports that the
// statement is not supported.
void Emit_movwf_access(Compiler& c, const std::string&) { Refuse_16bit_form(c); }
void Emit_addwfc_to_w(Compiler& c, const std::string&) { Refuse_16bit_form(c); }
void Emit_movff(Compiler& c, const std::string&, const std::string&) { Refuse_16bit_form(c); }
void Emit_bra(Compiler& c, const std::string&) { Refuse_16bit_form(c); }
