// Operand resolution, array indexes, label-address loads and numeric literals.
#pragma once
#include <cstdint>
#include <optional>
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
// A number, written or computed, past 32 bits: an error at the line naming it as written.
void Report_number_too_large(Compiler& c, const std::string& written);
// A constant takes 32 bits: -2147483648 to 4294967295.
bool Constant_fits_32(std::int64_t value);
// A constant's value with a sign written before it: '-' negates it; '~' is minus the value less
// one (~40 is -41, ~-40 is 39, so -~40 is 41).
std::int64_t Signed_constant_value(char sign, std::int64_t value);
// That value's 32 bits (-40 is 4294967256).
std::uint32_t Signed_constant_bits(char sign, std::int64_t value);
// A constant's value as the sign rule writes it: a negative one as its two's complement in the
// width of its magnitude (-40 is "216", -300 "65236"), past 16 bits as a signed number.
std::string Constant_value_text(std::int64_t value);
// The number that text gives.
std::int64_t Sign_rule_number(std::int64_t value);
// A constant's value in an operand of `bits` bits (8 a byte, 16 a word, 32): its two's
// complement there (-40 is 216 in a byte, 65496 in a word). Nothing when the value does not
// fit: a magnitude of `bits` bits at most, so -255 to 255 in a byte, -2147483648 to 4294967295
// in 32 bits.
std::optional<std::uint32_t> Constant_in_width(std::int64_t value, int bits);
// The 32 bits the sign rule gives a constant (the value Constant_value_text writes): its two's
// complement in the width of its magnitude, 8, 16 or 32 bits (-40 is 216, -300 65236, -70000
// 4294897296); a value from 0 up is itself.
std::uint32_t Sign_rule_pattern(std::int64_t value);
// A constant of the given value with a sign (' ', '-' or '~') written before it, as the sign
// (' ' or '-') and the magnitude of the number it stands for: a constant declared -40 is '-' 40,
// with a '-' before it ' ' 40, with a '~' ' ' 39; 5 with a '~' before it is '-' 6.
struct SignedMagnitude {
  char sign = ' ';
  std::uint64_t magnitude = 0;
};
SignedMagnitude Sign_and_magnitude(char sign, std::int64_t value);
// A sign read apart from the operand just resolved (RSOUT -K, B = -K, IF B = -K), joined with
// it when it is a constant: operand_text becomes the magnitude of the number they stand for
// and that number's sign (' ' or '-') is returned. Any other operand keeps the sign.
char Join_sign_to_constant(Compiler& c, char sign);
// Resolves the operand written after a sign read apart and joins the two (Join_sign_to_constant):
// the constant's range is checked on the joined value.
char Resolve_operand_after_sign(Compiler& c, std::uint8_t report, char sign, const std::string& text);
// The value of a named constant's text: one declared negative (SYMBOL KN = -40) is the number
// written (-40); any other is unsigned, 32 bits.
std::int64_t Named_constant_value(const std::string& text);
std::uint32_t Parse_number_literal(Compiler& c, const std::string& text);
// A number written with '-' takes 32 bits signed: a magnitude above 2147483648 is
// reported (the literal as written, `digits` without its sign). True when it fits.
bool Check_negative_literal(Compiler& c, std::uint32_t magnitude, const std::string& digits);
std::uint32_t Parse_binary_digits(Compiler& c, const std::string& text);
std::uint32_t Parse_hex_digits(Compiler& c, const std::string& text);
std::int32_t Encode_float_constant(Compiler& c, const std::string& text);
