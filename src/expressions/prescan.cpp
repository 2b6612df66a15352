// The expression pre-scan: counts the terms of an expression without generating anything,
// records its operands, tells whether it is made of constants only, and finds its end.
#include <algorithm>
#include <string_view>

#include "commands/commands.h"
#include "core/labels.h"
#include "core/operands.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "expressions/expressions.h"
#include "expressions/grammar.h"

namespace {

// What follows a function keyword inside an expression.
enum class Arguments {
  kExpressions,   // `arguments` expressions, separated by one character each
  kRegister,      // PEEK: one register operand
  kTable,         // the look-ups: index (or value), ',', an optional match operator, [list]
};

// Function keywords inside an expression: the register that holds the place of the result,
// its type, and the arguments that follow the keyword.
struct InputFunction {
  std::string_view name;
  std::string_view result;
  std::int32_t type;
  int arguments;
  Arguments form = Arguments::kExpressions;
  bool optional = false;   // fewer arguments, or none: READ and BUSIN alone go on from where the last one stopped
};
constexpr InputFunction kInputFunctions[] = {
    {"BUSIN", "PP1", stByte, 2, Arguments::kExpressions, true},
    {"EREAD", "EEDAT", stByte, 1},
    {"READ", "PP0", stByte, 1, Arguments::kExpressions, true},
    {"ADIN", "PP7", stWord, 1},    {"ADCIN", "PP7", stWord, 1},   {"INKEY", "PP7", stByte, 0},
    {"POT", "PP0H", stByte, 2},    {"PULSIN", "PP0", stWord, 2},  {"RSIN", "PP1", stByte, 0},
    {"DEBUGIN", "PP1", stByte, 0}, {"COUNTER", "PP1", stWord, 2}, {"COUNT", "PP1", stWord, 2},
    {"PEEK", "PP0", stByte, 1, Arguments::kRegister},
    {"LOOKUP", "PP0", stByte, 1, Arguments::kTable},
    {"LOOKDOWN", "PP0", stByte, 1, Arguments::kTable},
    {"LOOKUPL", "PP0", stWord, 1, Arguments::kTable},
    {"LOOKDOWNL", "PP0", stWord, 1, Arguments::kTable},
};

// Function keywords the expression compiler does not compile: they record nothing, so an
// expression holding one is never taken for a constant.
constexpr std::string_view kOtherFunctions[] = {
    "SIN", "COS", "RANDOM", "ABS", "DCD", "NCD", "SQR", "SHIN", "SHIFTIN", "HBUSIN",
    "OREAD", "CREAD", "DIG", "GETBIT", "RCIN", "HRSIN", "PIXEL", "LCDREAD"};

class Prescan : public Expression_grammar<Prescan> {
 public:
  explicit Prescan(Compiler& c) : Expression_grammar(c) {}
  std::int32_t terms = 1;

  void Before_operator() {}
  void After_operator(TOperator) { terms += 1; }
  void On_parenthesised(char) {}
  void On_number(char) { Record_operand(c_.operand.number_text, c_.operand.operand_type, 0); }

  void On_name(char) {
    const std::string name = c_.scan.token;
    for (const auto& f : kInputFunctions) {
      if (name == f.name) {
        Count_function(f);
        return;
      }
    }
    if (std::find(std::begin(kOtherFunctions), std::end(kOtherFunctions), name) != std::end(kOtherFunctions)) return;
    if (Find_label(c_, 0, name) == 1) {
      c_.expr.label_in_expression = 1;
      Record_operand(name, stWord, 0);
      return;
    }
    // An unknown name is not reported here; it stays a (non-constant) operand of its own.
    c_.operand.operand_type = stByte;
    c_.operand.operand_text = name;
    c_.operand.operand_bit = 0;
    if (!Runs_without_report(c_, [&] { Resolve_operand(c_, 0, name); })) {
      Abandon_expression(c_);
      return;
    }
    if (c_.operand.operand_type == stConstant) {
      c_.operand.number_text = c_.operand.operand_text;
      Record_operand(c_.operand.operand_text, stConstant, 0);
      return;
    }
    std::string text = c_.operand.operand_text;
    std::int32_t type = c_.operand.operand_type;
    std::int32_t bit = c_.operand.operand_bit;
    if (type == stByteArray || type == stWordArray) Skip_array_index();
    Record_operand(text, type, bit);
  }

 private:
  void Record_operand(const std::string& name, std::int32_t type, std::int32_t bit) {
    c_.expr.scan_operands.push_back({name, type, bit});
  }

  // The result's place holder, then the arguments, each expression counted on its own
  // without disturbing this expression's records. A function counts as an operation of its
  // own, so that a lone one (with or without arguments) is compiled as an expression.
  void Count_function(const InputFunction& f) {
    c_.operand.number_text = std::string(f.result);
    Record_operand(std::string(f.result), f.type, 0);
    switch (f.form) {
      case Arguments::kExpressions:
        if (f.optional && !Arguments_follow()) break;
        for (int i = 0; i < f.arguments; ++i) {
          if (i > 0 && f.optional && Look() != ',') break;   // fewer arguments
          if (i > 0) {   // over the separator to the next argument
            Next_char(c_);
            Skip_blanks(c_);
          }
          Count_argument();
        }
        break;
      case Arguments::kRegister:
        Skip_register_operand();
        break;
      case Arguments::kTable:
        Skip_table();
        break;
    }
    c_.expr.scan_has_function = 1;
  }

  // Whether the arguments of a function that may stand alone follow the look-ahead, as
  // the function's compiler will tell.
  bool Arguments_follow() {
    c_.scan.line_pos -= 1;   // back onto the look-ahead
    const bool follows = Operand_follows(c_);
    c_.scan.line_pos += 1;
    return follows;
  }

  void Count_argument() {
    std::vector<ScanOperand> outer = std::move(c_.expr.scan_operands);
    c_.expr.scan_operands.clear();
    c_.expr.scan_has_function = 0;
    Prescan nested(c_);
    nested.Walk_expression();
    c_.expr.scan_most_terms = std::max(c_.expr.scan_most_terms, nested.terms);
    c_.expr.scan_operands = std::move(outer);
  }

  // One register operand as the command reads it: a name or number with '.', '#', '-' and
  // '~' inside.
  void Skip_register_operand() {
    auto belongs = [](char ch) { return Is_expression_name_char(ch) || ch == '-' || ch == '~'; };
    if (!belongs(Look())) {
      Report_error(c_, ecText, "Value Expected");
      Abandon_expression(c_);
      return;
    }
    while (belongs(Look())) Next_char(c_);
    Skip_blanks(c_);
  }

  // index ',' [operator] '[' entries ']': the entries up to the closing bracket, quoted
  // strings stepped over whole.
  void Skip_table() {
    Count_argument();
    if (!Expect_char(c_, ',')) return;
    while (Look() != '[') {
      if (Look() == '\0') {
        Report_error(c_, ecText, "Expression Syntax error");
        Abandon_expression(c_);
        return;
      }
      Next_char(c_);
    }
    while (Look() != ']') {
      if (Look() == '"') {
        do {
          Next_char(c_);
        } while (Look() != '"' && Look() != '\0');
      }
      if (Look() == '\0') {
        Report_error(c_, ecCloseBracketMissing, "");
        Abandon_expression(c_);
        return;
      }
      Next_char(c_);
    }
    Next_char(c_);
    Skip_blanks(c_);
  }

  // "[" index "]" after an array name.
  void Skip_array_index() {
    Expect_char(c_, '[');
    while (!Is_separator_char(Look()) && !Is_statement_end_char(Look())) Next_char(c_);
    Skip_blanks(c_);
    Expect_char(c_, ']');
  }
};

std::int32_t Constant_count(const Compiler& c) {
  return static_cast<std::int32_t>(std::count_if(c.expr.scan_operands.begin(), c.expr.scan_operands.end(),
                                                 [](const ScanOperand& r) { return r.type == stConstant; }));
}

}  // namespace

std::int32_t Count_expression_terms(Compiler& c) {
  Current_operand_keeper keeper(c);
  auto& e = c.expr;
  e.constant_expression = 0;
  e.scan_has_function = 0;
  e.scan_operands.clear();
  e.expression_failed = 0;
  e.scan_most_terms = 0;
  const std::int32_t start = c.scan.line_pos;
  Prescan scan(c);
  Next_char(c);
  Skip_blanks(c);
  scan.Walk_expression();
  e.expression_end = c.scan.line_pos - 1;
  e.expression_next = c.scan.line_pos;
  c.scan.line_pos = start;
  std::int32_t terms = scan.terms;
  e.scan_most_terms = std::max(e.scan_most_terms, terms);
  if (Constant_count(c) == terms && e.scan_has_function == 0) e.constant_expression = 1;
  e.lone_function = e.scan_has_function == 1 && terms == 1 ? 1 : 0;
  if (e.scan_has_function == 1 && terms < 2) terms += 1;
  return terms;
}

std::int32_t Count_nested_terms(Compiler& c) {
  Current_operand_keeper keeper(c);
  auto& e = c.expr;
  std::vector<ScanOperand> outer = std::move(e.scan_operands);
  e.scan_operands.clear();
  e.scan_has_function = 0;
  Prescan scan(c);
  Next_char(c);
  Skip_blanks(c);
  scan.Walk_expression();
  e.scan_operands = std::move(outer);
  std::int32_t terms = scan.terms;
  if (e.scan_has_function == 1 && terms < 2) terms += 1;
  return terms;
}
