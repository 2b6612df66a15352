// Emitter operations that are not built yet: each refuses the statement that needs it.
#include "core/emitter.h"
#include "core/not_supported.h"

// Stands in for emitter functions by handing the statement to Report_not_supported instead of
// forming an instruction line. Two functions do real work: the bank reset changes the tracked
// bank, and the word test answers properly, so a macro statement can be recognised by name before
// Compile_macro_statement refuses it. When one of these functions is built in another source file,
// its definition here must go, since two definitions break the link.
void Reset_ram_bank0(Compiler& c) { c.current_ram_bank = 0; }
void Emit_retfie(Compiler& c) { Report_not_supported(c); }
void Emit_return(Compiler& c) { Report_not_supported(c); }
void Emit_clrwdt(Compiler& c) { Report_not_supported(c); }
void Emit_call(Compiler& c, const std::string&) { Report_not_supported(c); }
void Emit_jump(Compiler& c, const std::string&) { Report_not_supported(c); }
void Emit_debug_hook(Compiler& c, const std::string&) { Report_not_supported(c, "ON DEBUG"); }
void Emit_bcf_banked(Compiler& c, const std::string&, std::uint8_t) { Report_not_supported(c); }
void Emit_bsf_banked(Compiler& c, const std::string&, std::uint8_t) { Report_not_supported(c); }
void Load_constant_to_bit(Compiler& c, const std::string&, const std::string&, std::uint8_t) { Report_not_supported(c); }
void Load_constant_to_byte(Compiler& c, const std::string&, const std::string&) { Report_not_supported(c); }
void Copy_byte(Compiler& c, const std::string&, const std::string&) { Report_not_supported(c); }

// The match is exact and case-sensitive: "NUM_BYTE" gives true, while "num_byte" or an empty word
// runs through the whole table and gives false.
bool Is_macro_statement_word(const std::string& word) {
  static const char* const kWords[] = {
      "NUM_WREG", "NUM_BYTE", "NUM_WORD", "NUM_BIT", "BYTE_WREG", "BYTE_BYTE", "BYTE_WORD",
      "BYTE_BIT", "WORD_WREG", "WORD_BYTE", "WORD_WORD", "WORD_BIT", "BIT_WREG", "BIT_BYTE",
      "BIT_WORD", "BIT_BIT", "WREG_BYTE", "WREG_WORD", "WREG_BIT"};
  for (const char* w : kWords) {
    // With a std::string on the left, == compares the characters, not the pointers.
    if (word == w) return true;
  }
  return false;
}

void Compile_macro_statement(Compiler& c) { Report_not_supported(c); }
