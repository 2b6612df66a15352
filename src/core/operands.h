// Operand resolution, array indexes, label-address loads and numeric literals.
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

// Classifies the operand text into c.operand; report = 1 reports an unknown name.
void Resolve_operand(Compiler& c, std::uint8_t report, const std::string& text);
// NAME.3.4, NAME.HIGHBYTE.1: a variable takes one bit number or extension.
void Report_second_dot_part(Compiler& c, const std::string& text);
std::string Read_array_index(Compiler& c, std::uint8_t mode);
std::string Peek_array_index(Compiler& c);
void Load_label_address_to_byte(Compiler& c, const std::string& label, const std::string& name);
void Load_label_address_to_word(Compiler& c, const std::string& label, const std::string& name);
void Load_label_address_to_dword(Compiler& c, const std::string& label, const std::string& name);
void Load_label_address_to_bit(Compiler& c, const std::string& label, const std::string& name, std::uint8_t bit);
char Skip_sign_prefix(Compiler& c);
std::uint32_t Parse_number_literal(Compiler& c, const std::string& text);
// A number written with '-' takes 32 bits signed: a magnitude above 2147483648 is
// reported (the literal as written, `digits` without its sign). True when it fits.
bool Check_negative_literal(Compiler& c, std::uint32_t magnitude, const std::string& digits);
std::uint32_t Parse_binary_digits(Compiler& c, const std::string& text);
std::uint32_t Parse_hex_digits(Compiler& c, const std::string& text);
std::int32_t Encode_float_constant(Compiler& c, const std::string& text);
