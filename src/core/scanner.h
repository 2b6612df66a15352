// The line scanner: character classes, token readers and separator checks over the
// current line (Compiler::scan). Every reader skips blanks and tabs first and leaves
// line_pos on the first character that does not belong to what it read.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "core/compiler.h"

bool Is_number_start_char(char c);
bool Is_name_start_char(char c);
bool Is_name_char(char c);
bool Is_separator_char(char c);
bool Is_statement_end_char(char c);
bool Is_blank_char(char c);
// A control character: below the blank or DEL; a tab is a blank, not one.
bool Is_control_char(char c);
// A blank, a tab or any other character below the blank, as around a line's text.
bool Is_blank_or_control_char(char c);
// The first and one past the last character of a line's text from `from` on, without the
// blanks and control characters around it.
std::pair<std::size_t, std::size_t> Text_span(const std::string& line, std::size_t from = 0);
// The operand written at `pos` of the line as the user wrote it, past the blanks before it: up
// to a blank, a ',', ']', '}', '=', '<' or '>' outside its parentheses, or the statement's end.
std::string Written_operand_at(const Compiler& c, std::int32_t pos);
// The text of the line from `from` to `to` as the user wrote it, without blanks around it.
std::string Written_span(const Compiler& c, std::int32_t from, std::int32_t to);
bool Is_add_operator_char(char c);
bool Is_mul_operator_char(char c);
bool Is_and_operator_char(char c);
bool Is_or_operator_char(char c);
bool Is_shift_operator_char(char c);

char Peek_nonblank_char(Compiler& c);
bool Read_char_literal(Compiler& c);
void Read_word(Compiler& c);
void Read_operand(Compiler& c);
void Read_rest_of_statement(Compiler& c);
void Peek_operand(Compiler& c);
void Peek_alpha_word(Compiler& c);

bool Expect_comma(Compiler& c);
bool Expect_open_bracket(Compiler& c);
bool Check_close_bracket(Compiler& c, char ch);
bool Expect_comma_or_end(Compiler& c);
bool Expect_list_separator(Compiler& c);
bool Check_end_of_command(Compiler& c);
