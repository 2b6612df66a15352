// The expression grammar, walked once for every use: the pre-scan counts terms, the
// constant evaluator computes, the expression compiler generates code. Because all three
// walk the same grammar over the same reader (expressions/reader.h), they agree on where
// an operand and the expression end.
//
// Levels, loosest first; each is a left-associative loop:
//   expression: sum { "<<" sum | ">>" sum }      a single '<' or '>' ends the expression
//   sum:        term { "+" "-" "^" "|" MAX MIN DIG REV term }
//   term:       factor { "&" "*" "**" "*/" "/" "//" factor }
//   factor:     [ '-' | '~' ] ( "(" expression ")" | name | number )
// No blank may stand between a sign and its factor.
//
// A walker derives from Expression_grammar<Walker> and supplies the hooks
//   void Before_operator();          an operator follows; the current operand is its left one
//   void After_operator(TOperator);  its right operand is now the current one
//   void On_parenthesised(char sign); the current operand is the inner expression's
//   void On_name(char sign);          the name is in c.scan.token, blanks after it skipped
//   void On_number(char sign);        the number is in c.operand (constant_value its integer)
// where sign is ' ', '-' or '~' (also left in c.expr.unary_sign). The walk starts on the
// look-ahead: callers read the first character (Next_char, Skip_blanks) before
// Walk_expression, and find the first character after the expression in the look-ahead.
#pragma once
#include <cstdint>

#include "core/compiler.h"
#include "core/scanner.h"
#include "expressions/reader.h"

// The operators in the order of the operation dispatcher's index.
enum TOperator : std::int32_t {
  opAdd = 0,
  opSubtract = 1,
  opDivide = 2,
  opModulus = 3,          // //
  opMultiply = 4,
  opMultiplyHigh = 5,     // **
  opMultiplyMiddle = 6,   // */
  opAnd = 7,
  opOr = 8,
  opXor = 9,
  opShiftLeft = 10,
  opShiftRight = 11,
  opMax = 15,
  opMin = 16,
  opRev = 17,
  opDig = 18,
};

template <typename Walker>
class Expression_grammar {
 public:
  explicit Expression_grammar(Compiler& c) : c_(c) {}

  void Walk_expression() {
    Walk_sum();
    for (;;) {
      char ch = Look();
      if (ch != '<' && ch != '>') return;
      if (Peek_char(c_) != ch) {   // a comparison: the caller's business
        c_.expr.look_ahead_char = ',';
        return;
      }
      Self().Before_operator();
      Next_char(c_);
      Expect_char(c_, ch);
      Walk_sum();
      Self().After_operator(ch == '<' ? opShiftLeft : opShiftRight);
    }
  }

  void Walk_sum() {
    Walk_term();
    for (;;) {
      char ch = Look();
      TOperator op;
      switch (ch) {
        case '+': op = opAdd; break;
        case '-': op = opSubtract; break;
        case '^': op = opXor; break;
        case '|': op = opOr; break;
        case 'M': op = opMax; break;   // or MIN, told by the next letter
        case 'D': op = opDig; break;
        case 'R': op = opRev; break;
        default: return;
      }
      Self().Before_operator();
      if (op == opMax) {
        Next_char(c_);
        if (Look() == 'I') {
          op = opMin;
          Expect_char(c_, 'I');
          Expect_char(c_, 'N');
        } else {
          Expect_char(c_, 'A');
          Expect_char(c_, 'X');
        }
      } else if (op == opDig) {
        Expect_char(c_, 'D');
        Expect_char(c_, 'I');
        Expect_char(c_, 'G');
      } else if (op == opRev) {
        Expect_char(c_, 'R');
        Expect_char(c_, 'E');
        Expect_char(c_, 'V');
      } else {
        Expect_char(c_, ch);
      }
      Skip_blanks(c_);
      Walk_term();
      Self().After_operator(op);
    }
  }

  void Walk_term() {
    Walk_factor();
    for (;;) {
      char ch = Look();
      if (ch != '&' && ch != '*' && ch != '/') return;
      Self().Before_operator();
      TOperator op;
      if (ch == '&') {
        op = opAnd;
        Expect_char(c_, '&');
      } else {
        Next_char(c_);
        if (ch == '*' && Look() == '/') {
          op = opMultiplyMiddle;
          Expect_char(c_, '/');
        } else if (ch == '*' && Look() == '*') {
          op = opMultiplyHigh;
          Expect_char(c_, '*');
        } else if (ch == '/' && Look() == '/') {
          op = opModulus;
          Expect_char(c_, '/');
        } else {
          op = ch == '*' ? opMultiply : opDivide;
        }
        Skip_blanks(c_);
      }
      Walk_factor();
      Self().After_operator(op);
    }
  }

  void Walk_factor() {
    char sign = ' ';
    if (Look() == '-' || Look() == '~') {
      sign = Look();
      Next_char(c_);
    }
    c_.expr.unary_sign = sign;
    if (Look() == '(') {
      Expect_char(c_, '(');
      Walk_expression();
      Expect_char(c_, ')');
      Self().On_parenthesised(sign);
    } else if (Is_name_start_char(Look())) {
      Parse_identifier(c_);
      Self().On_name(sign);
    } else {
      Parse_number(c_);
      Self().On_number(sign);
    }
  }

 protected:
  Compiler& c_;
  char Look() const { return c_.expr.look_ahead_char; }

 private:
  Walker& Self() { return static_cast<Walker&>(*this); }
};
