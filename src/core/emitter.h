// The instruction emitter: the one place that forms PIC instruction lines. Every form adds
// the RAM-bank selection its register needs and keeps the tracked bank
// (Compiler::current_ram_bank) mirrored into the assembler variable ram_bank.
// Register names, labels and literal texts are strings; bit numbers and destination flags
// are unsigned 8-bit values; the source comes before the destination.
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

// ---- RAM banks (emitter.cpp) ---------------------------------------------------------

// 1 when the register needs no bank selection.
std::uint8_t Is_unbanked_register(Compiler& c, const std::string& name);
// Takes the tracked bank to the register's bank. A selection that would stand directly
// after a skip instruction is refused with an internal error.
void Select_ram_bank(Compiler& c, const std::string& name);
// Takes the tracked RAM bank back to bank 0 (before jumps, calls, returns; after labels).
void Reset_ram_bank0(Compiler& c);

// ---- Register forms with a destination (each selects the register's bank) -------------
// *_to_w: result to W (",W"); *_to_f: result to the register (",F"); *_dest: to_f nonzero
// selects the register.
void Emit_addwf_to_w(Compiler& c, const std::string& name);
void Emit_addwf_to_f(Compiler& c, const std::string& name);
void Emit_addwf_dest(Compiler& c, const std::string& name, std::uint8_t to_f);
void Emit_andwf_to_w(Compiler& c, const std::string& name);
void Emit_andwf_to_f(Compiler& c, const std::string& name);
void Emit_andwf_dest(Compiler& c, const std::string& name, std::uint8_t to_f);
void Emit_comf_to_w(Compiler& c, const std::string& name);
void Emit_comf_to_f(Compiler& c, const std::string& name);
void Emit_comf_dest(Compiler& c, const std::string& name, std::uint8_t to_f);
void Emit_decf_to_w(Compiler& c, const std::string& name);
void Emit_decf_to_f(Compiler& c, const std::string& name);
void Emit_decf_dest(Compiler& c, const std::string& name, std::uint8_t to_f);
void Emit_decfsz_to_w(Compiler& c, const std::string& name);
void Emit_decfsz_to_f(Compiler& c, const std::string& name);
void Emit_decfsz_dest(Compiler& c, const std::string& name, std::uint8_t to_f);
void Emit_incf_to_w(Compiler& c, const std::string& name);
void Emit_incf_to_f(Compiler& c, const std::string& name);
void Emit_incf_dest(Compiler& c, const std::string& name, std::uint8_t to_f);
void Emit_incfsz_to_w(Compiler& c, const std::string& name);
void Emit_incfsz_to_f(Compiler& c, const std::string& name);
void Emit_iorwf_to_w(Compiler& c, const std::string& name);
void Emit_iorwf_to_f(Compiler& c, const std::string& name);
void Emit_rlf_to_w(Compiler& c, const std::string& name);
void Emit_rlf_to_f(Compiler& c, const std::string& name);
void Emit_rlf_dest(Compiler& c, const std::string& name, std::uint8_t to_f);
void Emit_rrf_to_w(Compiler& c, const std::string& name);
void Emit_rrf_to_f(Compiler& c, const std::string& name);
void Emit_rrf_dest(Compiler& c, const std::string& name, std::uint8_t to_f);
void Emit_subwf_to_w(Compiler& c, const std::string& name);
void Emit_subwf_to_f(Compiler& c, const std::string& name);
void Emit_subwf_dest(Compiler& c, const std::string& name, std::uint8_t to_f);
void Emit_swapf_to_w(Compiler& c, const std::string& name);
void Emit_swapf_to_f(Compiler& c, const std::string& name);
void Emit_swapf_dest(Compiler& c, const std::string& name, std::uint8_t to_f);
void Emit_xorwf_to_w(Compiler& c, const std::string& name);
void Emit_xorwf_to_f(Compiler& c, const std::string& name);
void Emit_xorwf_dest(Compiler& c, const std::string& name, std::uint8_t to_f);
void Emit_movfw(Compiler& c, const std::string& name);        // "\tMovfw name"
void Emit_movf_to_f(Compiler& c, const std::string& name);    // "\tMovf name,F"
void Emit_movf_test(Compiler& c, const std::string& name);    // the same line, to set Z
void Emit_movf_dest(Compiler& c, const std::string& name, std::uint8_t to_f);
void Emit_infsnz_to_w(Compiler& c, const std::string& name);  // 16-bit core
void Emit_subwfb_to_w(Compiler& c, const std::string& name);  // 16-bit core

// ---- Register forms without a destination (each selects the register's bank) ----------
void Emit_clrf(Compiler& c, const std::string& name);
void Emit_movwf(Compiler& c, const std::string& name);
void Emit_mulwf(Compiler& c, const std::string& name);    // 16-bit core
void Emit_tstfsz(Compiler& c, const std::string& name);   // 16-bit core
void Emit_cpfseq(Compiler& c, const std::string& name);   // 16-bit core
void Emit_cpfsgt(Compiler& c, const std::string& name);   // 16-bit core
void Emit_cpfslt(Compiler& c, const std::string& name);   // 16-bit core

// ---- Literal forms (the text as passed; never a bank selection) ------------------------
void Emit_addlw(Compiler& c, const std::string& text);
void Emit_andlw(Compiler& c, const std::string& text);
void Emit_iorlw(Compiler& c, const std::string& text);
void Emit_movlw(Compiler& c, const std::string& text);
void Emit_retlw(Compiler& c, const std::string& text);
void Emit_sublw(Compiler& c, const std::string& text);
void Emit_xorlw(Compiler& c, const std::string& text);
void Emit_mullw(Compiler& c, const std::string& text);   // 16-bit core

// ---- Bit forms ---------------------------------------------------------------------------
// Unbanked: for STATUS, FSR and registers whose bank the caller has selected.
void Emit_bcf(Compiler& c, const std::string& name, std::uint8_t bit);
void Emit_bsf(Compiler& c, const std::string& name, std::uint8_t bit);
void Emit_btfsc(Compiler& c, const std::string& name, std::uint8_t bit);
void Emit_btfss(Compiler& c, const std::string& name, std::uint8_t bit);
// Banked: the register's bank first.
void Emit_bcf_banked(Compiler& c, const std::string& name, std::uint8_t bit);
void Emit_bsf_banked(Compiler& c, const std::string& name, std::uint8_t bit);
void Emit_btfsc_banked(Compiler& c, const std::string& name, std::uint8_t bit);
void Emit_btfss_banked(Compiler& c, const std::string& name, std::uint8_t bit);

// ---- STATUS flags (bit forms on STATUS on the 12-bit core, pseudo-instructions elsewhere)
void Emit_clrc(Compiler& c);
void Emit_setc(Compiler& c);
void Emit_clrdc(Compiler& c);
void Emit_setdc(Compiler& c);
void Emit_clrz(Compiler& c);
void Emit_setz(Compiler& c);
void Emit_skpc(Compiler& c);
void Emit_skpnc(Compiler& c);
void Emit_skpdc(Compiler& c);
void Emit_skpndc(Compiler& c);
void Emit_skpz(Compiler& c);
void Emit_skpnz(Compiler& c);

// ---- Plain forms (no bank handling) ------------------------------------------------------
void Emit_option(Compiler& c);
void Emit_retfie(Compiler& c);
void Emit_nop(Compiler& c);
void Emit_clrw(Compiler& c);
// "\tClrwdt" only while the program uses the watchdog.
void Emit_clrwdt(Compiler& c);
// A plain Goto: no bank reset, no page handling (jumps inside a generator's own sequence).
void Emit_goto(Compiler& c, const std::string& label);
void Emit_tris(Compiler& c, const std::string& port);
void Emit_bz(Compiler& c, const std::string& label);    // 16-bit core branches
void Emit_bnz(Compiler& c, const std::string& label);
void Emit_bc(Compiler& c, const std::string& label);
void Emit_bnc(Compiler& c, const std::string& label);

// ---- Composite forms -----------------------------------------------------------------------
void Emit_set_register_ff(Compiler& c, const std::string& name);
void Emit_load_literal_to_register(Compiler& c, const std::string& text, const std::string& name);
// Decrements the register (to W or back into it) and jumps to the label while it is not 0.
void Emit_decrement_branch_if_not_zero(Compiler& c, const std::string& name, const std::string& label,
                                       std::uint8_t to_f);
// The end of a subroutine: the 12-bit core's software return stack, or Return.
void Emit_return(Compiler& c);

// 16-bit-core forms this compiler does not generate: each refuses the statement.
void Emit_movwf_access(Compiler& c, const std::string& name);
void Emit_addwfc_to_w(Compiler& c, const std::string& name);
void Emit_movff(Compiler& c, const std::string& source, const std::string& destination);
void Emit_bra(Compiler& c, const std::string& label);

// ---- Typed moves (moves.cpp) -------------------------------------------------------------
// A WORD x is the bytes x and xH. Constant texts are decimal; a text that is no integer
// counts as 0. On the 12-bit core a write to TRISA/TRISB/TRISC/TRISIO/OPTION_REG (the RAM
// copies) is sent on to the hardware with Tris or Option.
void Store_w_to_byte(Compiler& c, const std::string& name);
void Store_w_to_bit(Compiler& c, const std::string& name, std::uint8_t bit);
void Store_w_to_word(Compiler& c, const std::string& name);
void Store_w_low_and_copy_high(Compiler& c, const std::string& source, const std::string& destination);
void Store_w_to_dword(Compiler& c, const std::string& name);
void Store_w_to_float(Compiler& c, const std::string& name);
void Store_w_low_and_copy_high_dword(Compiler& c, const std::string& source, const std::string& destination);

void Load_constant_to_w(Compiler& c, const std::string& text);
void Load_constant_to_byte(Compiler& c, const std::string& text, const std::string& name);
void Load_constant_to_bit(Compiler& c, const std::string& text, const std::string& name, std::uint8_t bit);
void Load_constant_to_word(Compiler& c, const std::string& text, const std::string& name);
void Load_constant_to_dword(Compiler& c, const std::string& text, const std::string& name);
void Load_constant_to_float(Compiler& c, const std::string& text, const std::string& name);
void Load_float_constant_to_w(Compiler& c, const std::string& text);
void Load_float_constant_to_byte(Compiler& c, const std::string& text, const std::string& name);
void Load_float_constant_to_bit(Compiler& c, const std::string& text, const std::string& name, std::uint8_t bit);
void Load_float_constant_to_word(Compiler& c, const std::string& text, const std::string& name);
void Load_float_constant_to_dword(Compiler& c, const std::string& text, const std::string& name);

void Load_byte_to_w(Compiler& c, const std::string& name);
void Load_word_to_w(Compiler& c, const std::string& name);
void Load_bit_to_w(Compiler& c, const std::string& name, std::uint8_t bit);
void Load_dword_to_w(Compiler& c, const std::string& name);
void Load_float_to_w(Compiler& c, const std::string& name);

void Copy_byte(Compiler& c, const std::string& source, const std::string& destination);
void Copy_byte_to_word(Compiler& c, const std::string& source, const std::string& destination);
void Copy_byte_to_bit(Compiler& c, const std::string& source, const std::string& destination, std::uint8_t bit);
void Copy_byte_to_dword(Compiler& c, const std::string& source, const std::string& destination);
void Copy_byte_to_float(Compiler& c, const std::string& source, const std::string& destination);
void Copy_word_to_byte(Compiler& c, const std::string& source, const std::string& destination);
void Copy_word(Compiler& c, const std::string& source, const std::string& destination);
void Copy_word_to_bit(Compiler& c, const std::string& source, const std::string& destination, std::uint8_t bit);
void Copy_word_to_dword(Compiler& c, const std::string& source, const std::string& destination);
void Copy_word_to_float(Compiler& c, const std::string& source, const std::string& destination);
void Copy_bit_to_byte(Compiler& c, const std::string& source, std::uint8_t bit, const std::string& destination);
void Copy_bit_to_word(Compiler& c, const std::string& source, std::uint8_t bit, const std::string& destination);
void Copy_bit_to_bit(Compiler& c, const std::string& source, std::uint8_t source_bit,
                     const std::string& destination, std::uint8_t destination_bit);
void Copy_bit_to_dword(Compiler& c, const std::string& source, std::uint8_t bit, const std::string& destination);
void Copy_bit_to_float(Compiler& c, const std::string& source, std::uint8_t bit, const std::string& destination);
void Copy_dword_to_byte(Compiler& c, const std::string& source, const std::string& destination);
void Copy_dword_to_word(Compiler& c, const std::string& source, const std::string& destination);
void Copy_dword_to_bit(Compiler& c, const std::string& source, const std::string& destination, std::uint8_t bit);
void Copy_dword(Compiler& c, const std::string& source, const std::string& destination);
void Copy_dword_to_float(Compiler& c, const std::string& source, const std::string& destination);
void Copy_float_to_byte(Compiler& c, const std::string& source, const std::string& destination);
void Copy_float_to_word(Compiler& c, const std::string& source, const std::string& destination);
void Copy_float_to_bit(Compiler& c, const std::string& source, const std::string& destination, std::uint8_t bit);
void Copy_float_to_dword(Compiler& c, const std::string& source, const std::string& destination);
void Copy_float(Compiler& c, const std::string& source, const std::string& destination);
// Copies sourceH to destinationH and leaves the source's low byte in W.
void Copy_high_and_load_low(Compiler& c, const std::string& source, const std::string& destination);

// 12-bit port directions through the RAM copies TRISA/TRISB/TRISC; nothing for a port the
// device lacks.
void Write_port_direction_byte(Compiler& c, const std::string& value_text, const std::string& port);
void Write_port_direction_bit(Compiler& c, const std::string& value_text, const std::string& port,
                              std::uint8_t bit);

// ---- Jumps, calls, pages, debug hook (jumps.cpp) -------------------------------------------
// Bank reset, then Goto/Call, or the paged macros F@Jump/F@Call on multi-page devices.
void Emit_jump(Compiler& c, const std::string& label);
void Emit_call(Compiler& c, const std::string& label);
// "\tF@Jump label" on every device, no bank reset.
void Emit_far_jump(Compiler& c, const std::string& label);
// Jumps to the label when name.bit is set (jump_if_set nonzero) or clear; the label is
// reached with bank 0 selected, and so is the code after the branch.
void Emit_bit_test_branch(Compiler& c, std::uint8_t jump_if_set, const std::string& name, std::uint8_t bit,
                          const std::string& label);
// The call of the ON DEBUG handler before a statement, with its "db@lb" return label.
void Emit_debug_hook(Compiler& c, const std::string& debug_label);
// Keeps a table of `length_text` words that starts here inside one 256-word block.
void Emit_table_page_guard(Compiler& c, const std::string& length_text);
// On a device of more than one code page: an assembler error with `message` when `label`
// does not lie in the code page of `anchor` (the addresses are known only to the assembler).
void Emit_same_page_check(Compiler& c, const std::string& label, const std::string& anchor,
                          const std::string& message);
// Moves what follows out of the upper 256 words of a 512-word block.
void Emit_lower_half_page_align(Compiler& c);
// The label operand of JUMP and of the two-part branch mnemonics: a plain Goto.
void Compile_goto_label_operand(Compiler& c);

// ---- Macro statements (jumps.cpp) ----------------------------------------------------------
// NUM_WREG ... WREG_BIT: one line invoking the library macro of that name with the rest of
// the statement; character constants among the operands become their codes.
bool Is_macro_statement_word(const std::string& word);
// Compiles the macro statement named by command_word.
void Compile_macro_statement(Compiler& c);
void Compile_macro_num_wreg(Compiler& c);
void Compile_macro_num_byte(Compiler& c);
void Compile_macro_num_word(Compiler& c);
void Compile_macro_num_bit(Compiler& c);
void Compile_macro_byte_wreg(Compiler& c);
void Compile_macro_byte_byte(Compiler& c);
void Compile_macro_byte_word(Compiler& c);
void Compile_macro_byte_bit(Compiler& c);
void Compile_macro_word_wreg(Compiler& c);
void Compile_macro_word_byte(Compiler& c);
void Compile_macro_word_word(Compiler& c);
void Compile_macro_word_bit(Compiler& c);
void Compile_macro_bit_wreg(Compiler& c);
void Compile_macro_bit_byte(Compiler& c);
void Compile_macro_bit_word(Compiler& c);
void Compile_macro_bit_bit(Compiler& c);
void Compile_macro_wreg_byte(Compiler& c);
void Compile_macro_wreg_word(Compiler& c);
void Compile_macro_wreg_bit(Compiler& c);
