// The device's register address space. A constant where a register goes is that register's
// address, however it is written: it must lie from 0 to the device's last register, or the
// assembler would cut it to another register.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/compiler.h"

// The last address of the device's register space: the device file's last register, or the
// end of its last bank where the file does not give one.
std::int64_t Last_ram_address(const Compiler& c);
// False, with an error at the line that names the address as `shown`, when the address is
// negative or lies past the device's last register.
bool Register_address_fits(Compiler& c, std::int64_t address, const std::string& shown);
// The constant operand just resolved (c.operand) taken as a register's address: its value as
// written (constant_value), so that "-1" and a constant declared -1 are negative, whatever
// value the sign rule gives. Two signs before it are refused.
bool Register_operand_fits(Compiler& c);
// True when the operand just resolved is a constant whose value is negative: a number written
// with a '-' (not 0), a constant declared negative, "~70000"; "--40" and "-M" with M = -1 are
// positive.
bool Operand_written_negative(const Compiler& c);
// The constant just resolved as a message names it: a negative one as written when a sign
// stands before it ("-1", "-KP"), else its value ("-40" for KN declared -40, "512" for $200).
std::string Constant_shown(const Compiler& c);
// The operand just resolved as it was written, without the blanks before it.
std::string Written_operand_text(const Compiler& c);
// False, with an error at the line, when the operand just resolved is a register given by
// name (a variable, a device register, a label ...) with a '-' or '~' written before it: a
// register has no sign, and the name alone would be used. A constant is left to the checks of
// its address.
bool Register_name_unsigned(Compiler& c);
// The operand just resolved where a register goes: a constant is its address, which must lie in
// the RAM (Register_operand_fits); a name takes no sign (Register_name_unsigned).
bool Register_operand_ok(Compiler& c);
// The operand just resolved as a single value of a statement (a parameter, a pin, a loop's
// start or limit, a table's index or entry, a received variable): a name takes no sign, as
// Register_name_unsigned, since the name alone would be used. Constants, floating-point ones
// too, are left to the statement.
bool Value_name_unsigned(Compiler& c);
// True, after a report that names what follows it, when the operand just read (the scanner's
// token) is a sign alone: "-(K)" and "-+40" give the token "-", which stands for no value.
bool Sign_stands_alone(Compiler& c);
// Reads the operand at the scan position into the scanner's token: false after a report when
// there is none (a syntax error) or it is a sign alone (Sign_stands_alone).
bool Read_operand_token(Compiler& c);
// A constant expression at the scan position ("40 + 0", "(-40)") read as one constant operand:
// c.operand holds its exact value, as a number written would. False, with the scan position
// unmoved, when no constant expression of two terms or more stands there; true, the scan
// position past it, else (c.expr.expression_failed after a report).
bool Read_constant_expression_value(Compiler& c);
// Reads the operand at the scan position and resolves it as a statement's single value: an
// empty one is a syntax error, an unknown one is reported, and a name takes no sign
// (Value_name_unsigned). False after a report; c.operand holds it, as written in
// operand_written.
bool Read_single_value(Compiler& c);
// A register operand that goes to the assembler as written ("(512)", "(0x1FF), W",
// "(X + 1), 0"): its part before the first ',' outside parentheses is checked when it is
// made of numbers and operators only; an operand with a name is the assembler's to resolve.
bool Assembler_register_fits(Compiler& c, const std::string& text);
// The value the assembler gives an expression of numbers (decimal, 0x1F, H'1F', D'31',
// B'11111', O'37', .31, 1Fh), parentheses and the operators + - * / % << >> & ^ | ~; nothing
// for any other text (a name, '$', a division by zero, a value past 32 bits).
std::optional<std::int64_t> Assembler_constant_value(const std::string& text);
// The digits and base of a number, beginning with a digit, that the assembler reads as
// written: decimal; hexadecimal as 0x1F or with a final H; binary with a final B; octal with a
// final O or Q; decimal with a final D. Nothing for any other run of letters and digits.
std::optional<std::pair<std::string_view, int>> Assembler_number_digits(std::string_view run);
// The value of digits in a base up to 16; nothing when one is no digit of the base or the
// value passes 32 bits.
std::optional<std::int64_t> Digits_value(std::string_view digits, int base);
