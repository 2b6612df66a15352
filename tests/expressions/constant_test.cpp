// The constant evaluator and the expression pre-scan over one grammar: values, term
// counts, and the character on which each of them stops.
#include <gtest/gtest.h>

#include <string>

#include "core/labels.h"
#include "core/symbol_fixture.h"
#include "expressions/expressions.h"
#include "platform/file_names.h"

namespace {

// A 16F84 compile in pass 3 with BYTE variables A and B, a WORD W, the constants
// K = 100 and BIG = 70000, and a label LOOP.
struct ExpressionContext : SymbolContext {
  ExpressionContext() : SymbolContext("16F84") {
    for (const char* name : {"A", "B"}) {
      Line("");
      std::string n = name;
      Declare_byte_variable(c, n);
    }
    Line("");
    std::string w = "W";
    Declare_word_variable(c, w);
    for (auto [name, value] : {std::pair{"K", "100"}, std::pair{"BIG", "70000"}}) {
      Line(" ");
      c.scan.line_pos = 1;
      std::string n = name;
      Declare_constant(c, n, value);
    }
    c.labels.label_table.push_back("LOOP");   // as pass 1 registers it
    Errors();
  }

  std::int32_t Address(const std::string& name) { return Entry(name)->address; }

  // Puts the text on the line as the scanner would (upper case, original beside it).
  void Source(const std::string& text) {
    Line(Upper_case(text));
    c.scan.line_original = text;
  }
};

TEST(ConstantExpression, Values) {
  ExpressionContext x;
  struct Case {
    const char* text;
    std::int64_t value;
  };
  const Case cases[] = {
      // Precedence and parentheses.
      {"2 + 3 * 4", 14},
      {"(2 + 3) * 4", 20},
      {"1 << 4 + 1", 32},   // the right operand of << is a sum
      {"20 - 5 - 3", 12},   // left-associative
      {"6 & 3 + 1", 3},     // & binds tighter than +
      {"2 | 4 ^ 6", 0},
      {"((7))", 7},
      // Unary signs: every value is the exact integer, ~x is -x - 1.
      {"-5 + 3", -2},
      {"~0", -1},
      {"-(2 + 3)", -5},
      {"~(1 << 4)", -17},
      {"-(~39)", 40},
      {"~5 + 6", 0},
      {"$FFFFFFFF & ~$FF", 4294967040},
      // The multiply forms, division and remainder.
      {"100 */ 512", 200},
      {"300 ** 65536", 300},
      {"1000 ** 0", 0},
      {"7 // 3", 1},
      {"7 / 3", 2},
      // MAX and MIN compare the numbers.
      {"10 MAX 20", 20},
      {"10 MIN 20", 10},
      {"5 MAX -1", 5},
      // Shift counts modulo 32; a right shift halves.
      {"1 << 33", 2},
      {"256 >> 4", 16},
      {"-32 >> 4", -2},
      {"100 - 140", -40},
      {"0 - 2147483648", -2147483648ll},
      {"4294967295 + 0", 4294967295ll},
      // Every literal form.
      {"$1F", 31},
      {"0X1F", 31},
      {"%101", 5},
      {"0B101", 5},
      {"\"A\"", 65},
      {"\"a\" + 1", 98},   // the character keeps its case
      {"$FFFFFFFF", 4294967295u},
      {"-2147483648", -2147483648ll},
      // Named constants by their value.
      {"K", 100},
      {"K * 2 + 1", 201},
      {"BIG", 70000},
      {"BIGH", 17},
      {"-K", -100},
  };
  for (const auto& k : cases) {
    x.Source(k.text);
    EXPECT_EQ(Evaluate_constant_expression(x.c), k.value) << k.text;
    EXPECT_EQ(x.c.expr.expression_failed, 0) << k.text;
    EXPECT_EQ(x.Errors(), std::vector<std::string>{}) << k.text;
  }
}

TEST(ConstantExpression, VariablesGiveTheirAddresses) {
  ExpressionContext x;
  ASSERT_NE(x.Entry("_A"), nullptr);
  const auto a = static_cast<std::uint32_t>(x.Address("_A"));
  const auto w = static_cast<std::uint32_t>(x.Address("_W"));
  struct Case {
    const char* text;
    std::uint32_t value;
  };
  const Case cases[] = {
      {"A", a},
      {"W", w},
      {"W.HIGHBYTE", w + 1},   // the byte that the modifier names
      {"A + 1", a + 1},
      {"PORTB", 6},
      {"STATUS * 2", 6},
  };
  for (const auto& k : cases) {
    x.Source(k.text);
    EXPECT_EQ(Evaluate_constant_expression(x.c), k.value) << k.text;
    EXPECT_EQ(x.Errors(), std::vector<std::string>{}) << k.text;
  }
}

TEST(ConstantExpression, Errors) {
  ExpressionContext x;
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"7 / 0", "Division by Zero error"},
      {"7 // (3 - 3)", "Division by Zero error"},
      {"5 DIG 2", "Unnecessary DIG expression of two constant values"},
      {"5 REV 2", "Unnecessary REV expression of two constant values"},
      {"(2 + 3", "Expression Syntax error"},
      {"5 MOX 2", "Expression Syntax error"},
      {"2 + ", "Value Expected"},
      {"- 5", "Value Expected"},   // no blank after a sign
      {".5", "'.5' has no variable before its '.'"},
      {"2.5", "Cannot assign a bit to a Constant value"},
      {"NOPE + 1", " Variable ' NOPE ' not defined"},
      {"LOOP + 1", "Label 'LOOP' cannot be used in a constant expression"},
      // A number is its digits alone, and a negative one fits 32 bits signed.
      {"12AB", "'12AB' is not a valid number"},
      {"1 + $1G", "'$1G' is not a valid number"},
      {"-2147483649", "Number '-2147483649' too large. Only 32-bit values allowed"},
      {"\"", "A character constant is one character between double quotes"},
      {"\"AB\"", "A character constant is one character between double quotes"},
      // A value that needs more than 32 bits, as a number written past them.
      {"65536 * 65536", "Number '4294967296' too large. Only 32-bit values allowed"},
      {"4294967295 + 1", "Number '4294967296' too large. Only 32-bit values allowed"},
      {"0 - 2147483649", "Number '-2147483649' too large. Only 32-bit values allowed"},
      {"~$FFFFFFFF", "Number '-4294967296' too large. Only 32-bit values allowed"},
      {"1 << 31 << 1", "Number '4294967296' too large. Only 32-bit values allowed"},
      {"65536 * 65536 * 65536 * 65536", "Number '65536 * 65536 * 65536 * 65536' too large. Only 32-bit values allowed"},
      {"2 * -2147483647 / 2 - 2", "Number '-2147483649' too large. Only 32-bit values allowed"},
  };
  for (const auto& k : cases) {
    x.Source(k.text);
    Evaluate_constant_expression(x.c);
    EXPECT_EQ(x.c.expr.expression_failed, 1) << k.text;
    const auto errors = x.Errors();
    ASSERT_EQ(errors.size(), 1u) << k.text;
    EXPECT_EQ(errors[0], k.error) << k.text;
  }
  x.Source("7 / 0");
  EXPECT_EQ(Evaluate_constant_expression(x.c), 0u);
}

TEST(ConstantExpression, ReadsOneCharacterAhead) {
  ExpressionContext x;
  struct Case {
    const char* text;
    std::int32_t look_ahead;   // position of the character the evaluator stops on
    char ch;
  };
  const Case cases[] = {
      {"5 + 3, X", 5, ','},
      {"5 + 3  : X", 7, ':'},
      {"K NO_LIST", 2, 'N'},
      {"A + 1 < B", 6, ','},   // a single '<' ends it; the position stays on it
      {"(1)", 3, '\0'},
  };
  for (const auto& k : cases) {
    x.Source(k.text);
    Evaluate_constant_expression(x.c);
    EXPECT_EQ(x.c.expr.look_ahead_char, k.ch) << k.text;
    EXPECT_EQ(x.c.scan.line_pos, k.look_ahead + 1) << k.text;
  }
}

TEST(ExpressionPrescan, TermsConstantsAndEnd) {
  ExpressionContext x;
  struct Case {
    const char* text;
    std::int32_t terms;
    bool constant;
    std::int32_t end;   // expression_end
  };
  const Case cases[] = {
      {"A + B * K", 3, false, 9},
      {"(A + B)", 2, false, 7},
      {"5", 1, true, 1},
      {"2 + 3 * 4", 3, true, 9},
      {"K + 2", 2, true, 5},
      {"A + 1", 2, false, 5},
      {"A + 1 < B", 2, false, 6},
      {"A << 2", 2, false, 6},
      {"A MAX 5", 2, false, 7},
      {"A */ B", 2, false, 6},
      {"(INKEY)", 2, false, 7},
      {"5 + INKEY", 2, false, 9},
      {"INKEY", 2, false, 5},
      // A function with arguments counts as an expression too; the argument expression
      // belongs to the function.
      {"ADIN 0 + 1", 2, false, 10},
      {"POT PORTB.0, 255 * 2 + A", 2, false, 24},
      // PEEK takes one register; the look-ups an index, a list and nothing more.
      {"PEEK 40 + 1", 2, false, 11},
      {"PEEK PORTB", 2, false, 10},
      {"LOOKUP A + 1, [1, \"]\", 3] * 2", 2, false, 29},
      {"1 + LOOKDOWN A, < [1, 2] TO", 2, false, 25},
      {"LOOP + 1", 2, false, 8},
      {"SIN A", 1, false, 4},
      {"A, B", 1, false, 1},
      {"NOPE + 1", 2, false, 8},   // unknown names are not reported here
  };
  for (const auto& k : cases) {
    x.Source(k.text);
    x.c.scan.line_pos = 0;
    EXPECT_EQ(Count_expression_terms(x.c), k.terms) << k.text;
    EXPECT_EQ(x.c.expr.constant_expression, k.constant ? 1 : 0) << k.text;
    EXPECT_EQ(x.c.expr.expression_end, k.end) << k.text;
    EXPECT_EQ(x.c.expr.expression_next, k.end + 1) << k.text;
    EXPECT_EQ(x.c.scan.line_pos, 0) << k.text;
    EXPECT_EQ(x.Errors(), std::vector<std::string>{}) << k.text;
  }
}

TEST(ExpressionPrescan, LabelsAreNoted) {
  ExpressionContext x;
  x.c.expr.label_in_expression = 0;
  x.Source("A + LOOP");
  Count_expression_terms(x.c);
  EXPECT_EQ(x.c.expr.label_in_expression, 1);
}

// The pre-scan and the evaluator walk one grammar: on every constant expression they stop
// on the same character, whatever follows the expression.
TEST(ExpressionPrescan, StopsWhereTheEvaluatorStops) {
  ExpressionContext x;
  const char* texts[] = {"1 + 2 , 3",     "(1 + 2) * 3 : 4", "1 << 2 >> 1 THEN", "K MAX 3 MIN 4 '",
                         "\"A\" + 1 TO 9", "$10 & %11 ;",      "-(~5) // 2 = 1",   "1 < 2",
                         "7 */ 3 ** 2 ]", "0X1F - 0B1)"};
  for (const char* text : texts) {
    x.Source(text);
    Count_expression_terms(x.c);
    const std::int32_t next = x.c.expr.expression_next;
    Evaluate_constant_expression(x.c);
    EXPECT_EQ(x.c.scan.line_pos, next) << text;
    EXPECT_EQ(x.Errors(), std::vector<std::string>{}) << text;
  }
}

TEST(ExpressionPrescan, NestedCountKeepsTheOuterRecords) {
  ExpressionContext x;
  x.Source("A + B");
  Count_expression_terms(x.c);
  const auto records = x.c.expr.scan_operands.size();
  x.Source(" 1 + 2 * 3, X");
  EXPECT_EQ(Count_nested_terms(x.c), 3);
  EXPECT_EQ(x.c.scan.line_pos, 11);   // one past the ','
  EXPECT_EQ(x.c.expr.scan_operands.size(), records);
}

}  // namespace
