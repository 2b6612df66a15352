// One value for a constant, however it is written: every statement that reads a constant
// operand compiles each spelling of a value (in another radix, a character, a named constant,
// one declared negative, one from an expression, an alias of one and of that, a sign or a
// complement before one, in parentheses, an expression written in place) exactly as the
// decimal number written there: the same instructions and warnings, or a refusal at the same
// line with the same message, which names the number as meant and never its 32-bit pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/compile.h"
#include "support/lines.h"
#include "support/paths.h"
#include "support/statement.h"

namespace {

constexpr std::int64_t kTwo32 = 4294967296LL;
constexpr std::int64_t kLargest = kTwo32 - 1;   // the largest magnitude a number written takes

// Where a statement stands {V}: most take any operand; some take fewer forms there.
enum Place : unsigned {
  kOperand = 0,
  kNoExpression = 1,    // one operand alone: an expression there would not be the operand
  kNoParentheses = 2,   // a parenthesised operand is refused there
  kNoComplement = 4,    // after an operator or a '-' of the statement's own: no '~' after it
  kNoCharacter = 8,     // a list of items, where a quoted character is a string item
  kAfterOperator = kNoExpression | kNoParentheses | kNoComplement,
  kWholeSource = kNoParentheses,   // the whole source of an assignment
  kFunction = kNoExpression,       // the operand of a function in an expression
  kItem = kNoCharacter,
  kEwriteItem = kNoCharacter | kNoExpression,   // an expression item writes two bytes
  kFirstItem = kNoCharacter | kNoParentheses,   // "RSOUT (x)" is the one-character form
  kAssembler = kNoParentheses,                  // a mnemonic's operand in parentheses goes to the assembler
  kFirstTerm = kNoExpression,   // the first term of a larger expression: an expression there is more terms
};

struct Statement {
  const char* text;   // {V} stands for the constant
  unsigned place = kOperand;
};

struct Group {
  const char* name;
  std::vector<Statement> statements;
  bool twelve_bit = true;           // run on the 12-bit device too
  const char* fourteen = "16F628A";
  bool eeprom_image = false;        // the first statement is EDATA: compare the EEPROM bytes too
  const char* head = "";            // lines before the units (a DATA first, which brings the reading code)
  std::size_t twelve_per_program = 20;   // units in one program on the 12-bit device (its 1K words)
};

const std::vector<Group>& Groups() {
  static const std::vector<Group> groups = {
      {"Assignment",
       {{"B = {V}", kWholeSource},
        {"W1 = {V}", kWholeSource},
        {"BT = {V}", kWholeSource},
        {"PORTB.1 = {V}", kWholeSource},
        {"W1 = W1 + {V}", kAfterOperator},
        {"B = B - {V}", kAfterOperator},
        {"W1 = W1 * {V}", kAfterOperator},
        {"B = {V} + B", kFirstTerm},
        {"W1 = {V} - W1", kFirstTerm}}},
      {"ByteCondition",
       {{"IF B = {V} THEN B = 1"},
        {"IF B <> {V} THEN B = 1"},
        {"IF B < {V} THEN B = 1"},
        {"IF B > {V} THEN B = 1"},
        {"IF B <= {V} THEN B = 1"},
        {"IF B >= {V} THEN B = 1"},
        {"IF BT = {V} THEN B = 1"}}},
      {"WordCondition",
       {{"IF W1 = {V} THEN B = 1"},
        {"IF W1 <> {V} THEN B = 1"},
        {"IF W1 < {V} THEN B = 1"},
        {"IF W1 > {V} THEN B = 1"},
        {"IF W1 <= {V} THEN B = 1"},
        {"IF W1 >= {V} THEN B = 1"}}},
      {"Loop",
       {{"FOR B = {V} TO 10 : NEXT"},
        {"FOR W1 = {V} TO 10 : NEXT"},
        {"FOR B = 0 TO {V} : NEXT"},
        {"FOR W1 = 0 TO {V} : NEXT"},
        {"FOR B = 0 TO 10 STEP {V} : NEXT"},
        {"FOR W1 = 0 TO 10 STEP {V} : NEXT"},
        {"FOR B = 10 TO 0 STEP -{V} : NEXT", kAfterOperator},
        {"FOR W1 = 10 TO 0 STEP -{V} : NEXT", kAfterOperator}}},
      {"Table",
       {{"LOOKUP {V}, [1, 2], B"},
        {"LOOKUP 0, [{V}, 2], B"},
        {"LOOKUPL {V}, [1, 2], W1"},
        {"LOOKUPL 0, [{V}, 2], W1"},
        {"LOOKDOWN {V}, [1, 2], B"},
        {"LOOKDOWN B, [{V}, 2], B"},
        {"LOOKDOWNL {V}, [1, 2], B"},
        {"LOOKDOWNL W1, [{V}, 2], B"},
        {"BRANCH {V}, [L1]"},
        {"BRANCHL {V}, [L1]"}},
       true, "16F628A", false, "", 3},   // 12-bit tables stand in blocks of their own
      {"Memory",
       {{"POKE {V}, 5"},
        {"POKE 40, {V}"},
        {"PEEK {V}, B"},
        {"B = PEEK {V}", kFunction},
        {"SET {V}"},
        {"CLEAR {V}"},
        {"DIM XA AS BYTE AT {V}"}}},
      {"Eeprom",
       {{"EDATA {V}, 7", kItem}, {"EWRITE {V}, [5]"}, {"EWRITE 0, [{V}]", kEwriteItem}, {"EWRITE 0, [5, {V}]", kEwriteItem}, {"B = EREAD {V}", kFunction}},
       false, "16F628A", true},
      // The DATA statements of a program stand together, after one that brings the reading code.
      {"Data", {{"DATA {V}, 7", kItem}}, true, "16F628A", false, "DATA 1\n"},
      {"Delay",
       {{"DELAYMS {V}"}, {"DELAYUS {V}"}, {"PAUSE {V}"}, {"PAUSEUS {V}"}, {"SLEEP {V}"}, {"NAP {V}"}}},
      {"Pulse",
       {{"PULSOUT PORTB.0, {V}"},
        {"PULSIN PORTB.0, {V}, W1"},
        {"SOUND PORTB.0, [{V}, 10]"},
        {"SOUND PORTB.0, [100, {V}]"},
        {"PWM PORTB.0, {V}, 10"},
        {"PWM PORTB.0, 100, {V}"},
        {"POT PORTB.0, {V}, B"},
        {"COUNT PORTB.0, {V}, W1"},
        {"PULSOUT {V}, 100"},
        {"SOUND {V}, [100, 10]"}}},
      {"Pin",
       {{"HIGH {V}"},
        {"LOW {V}"},
        {"TOGGLE {V}"},
        {"INPUT {V}"},
        {"OUTPUT {V}"},
        {"DEFINE {V} = 0"},
        {"DEFINE PORTB.2 = {V}"},
        {"OUTB {V}"},
        {"BUTTON PORTB.0, {V}, 10, 10, B, 1, L1"},
        {"BUTTON PORTB.0, 0, {V}, 10, B, 1, L1"},
        {"BUTTON PORTB.0, 0, 10, {V}, B, 1, L1"},
        {"BUTTON PORTB.0, 0, 10, 10, B, {V}, L1"}}},
      {"Serial",
       {{"SEROUT {V}, 84, [\"A\"]"},
        {"SEROUT PORTB.0, {V}, [\"A\"]"},
        {"SEROUT PORTB.0, 84, [{V}]", kItem},
        {"SERIN {V}, 84, [B]"},
        {"SERIN PORTB.1, {V}, [B]"},
        {"SERIN PORTB.1, 84, {V}, L1, [B]"},
        {"RSOUT {V}", kFirstItem},
        {"RSOUT DEC {V}"},
        {"RSOUT REP \"*\"\\{V}"},
        {"RSOUT \"A\", {V}", kItem}}},
      {"Display",
       {{"PRINT {V}", kFirstItem},
        {"PRINT DEC {V}"},
        {"PRINT AT {V}, 1, \"A\""},
        {"PRINT AT 1, {V}, \"A\""},
        {"CURSOR {V}, 1"},
        {"CURSOR 1, {V}"},
        {"LCDOUT {V}", kFirstItem},
        {"PRINT REP \"*\"\\{V}"}}},
      {"Bus",
       {{"BUSOUT {V}, 5, [5]"},
        {"BUSOUT $A0, {V}, [5]"},
        {"BUSOUT $A0, 5, [{V}]", kItem},
        {"BUSIN {V}, 5, [B]"},
        {"BUSIN $A1, {V}, [B]"}}},
      {"Analog", {{"B = ADIN {V}", kFunction}, {"W1 = ADIN {V}", kFunction}, {"ADIN {V}, B"}, {"ADIN ({V}), W1"}}, false, "16F877A"},
      {"Mnemonic",
       {{"MOVLW {V}", kAssembler},
        {"ANDLW {V}", kAssembler},
        {"RETLW {V}", kAssembler},
        {"MOVWF {V}", kAssembler},
        {"CLRF {V}", kAssembler},
        {"INCF {V}, F", kAssembler},
        {"BSF PORTB, {V}", kAssembler},
        {"BCF 6, {V}", kAssembler},
        {"TRIS {V}", kAssembler}}},
      // ORG's directive carries no line of its own: in a group of its own its code is that of
      // no other statement.
      {"Origin", {{"ORG {V}", kAssembler}}},
  };
  return groups;
}

// ---- Values and their spellings --------------------------------------------------------------

std::vector<std::int64_t> Values() {
  const std::int64_t magnitudes[] = {0,     1,     5,     40,    127,   128,        255,        256,
                                     300,   32767, 32768, 65535, 65536, 70000,      2147483647, 2147483648LL,
                                     kLargest};
  std::vector<std::int64_t> out;
  for (std::int64_t m : magnitudes) {
    out.push_back(m);
    if (m != 0) out.push_back(-m);
  }
  return out;
}

std::string Digits(std::int64_t magnitude, int base) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), digits[magnitude % base]);
    magnitude /= base;
  } while (magnitude > 0);
  return out;
}

bool Fits(std::int64_t v) { return v >= -kLargest && v <= kLargest; }

enum class Form { kNumber, kSign, kParentheses, kExpression };

struct Spelling {
  std::string text;
  std::string declarations;
  Form form = Form::kNumber;
  std::string key;   // the form, the same for every value
};

// The spellings of one value: the decimal number first, then the others, with the
// declarations they need.
std::vector<Spelling> Spellings(std::int64_t v) {
  const std::string n = std::to_string(v);
  const std::string sign = v < 0 ? "-" : "";
  const std::int64_t magnitude = v < 0 ? -v : v;
  std::vector<Spelling> out = {
      {n, "", Form::kNumber, "decimal"},
      {sign + "$" + Digits(magnitude, 16), "", Form::kNumber, "$"},
      {sign + "0X" + Digits(magnitude, 16), "", Form::kNumber, "0X"},
      {sign + "%" + Digits(magnitude, 2), "", Form::kNumber, "%"},
      {sign + "0B" + Digits(magnitude, 2), "", Form::kNumber, "0B"},
      {"KV", "SYMBOL KV = " + n, Form::kNumber, "SYMBOL"},
      {"KC", "KC CON (" + n + ")", Form::kNumber, "CON ()"},
      {"KD", "DIM KD AS " + n, Form::kNumber, "DIM"},
      {"KE", "SYMBOL KE = " + (v + 7 <= kLargest ? std::to_string(v + 7) + " - 7" : std::to_string(v - 7) + " + 7"),
       Form::kNumber, "expression-declared"},
      {"KA", "SYMBOL KN = " + n + "\nSYMBOL KA = KN", Form::kNumber, "alias"},
      {"KB", "SYMBOL KN = " + n + "\nSYMBOL KA = KN\nSYMBOL KB = KA", Form::kNumber, "alias of an alias"},
      // A '-' before a constant declared as the value's negative.
      {"-KM", "SYMBOL KM = " + std::to_string(-v), Form::kSign, "-K"},
      {"(" + n + ")", "", Form::kParentheses, "(n)"},
      {"KV + 0", "SYMBOL KV = " + n, Form::kExpression, "K + 0"},
      {"0 - KM", "SYMBOL KM = " + std::to_string(-v), Form::kExpression, "0 - K"},
  };
  if (v >= 0) out.push_back({"KP", "KP CON " + n, Form::kNumber, "CON"});
  if (magnitude >= 32 && magnitude <= 126 && magnitude != 34) {
    out.push_back({sign + "\"" + std::string(1, static_cast<char>(magnitude)) + "\"", "",
                   v < 0 ? Form::kSign : Form::kNumber, "character"});
  }
  // '~x' is -x - 1, '-~x' is x + 1.
  if (Fits(-v - 1)) out.push_back({"~KT", "SYMBOL KT = " + std::to_string(-v - 1), Form::kSign, "~K"});
  if (Fits(v - 1)) out.push_back({"-~KU", "SYMBOL KU = " + std::to_string(v - 1), Form::kSign, "-~K"});
  if (v <= -1) out.push_back({"~" + std::to_string(-v - 1), "", Form::kSign, "~n"});
  if (v >= 1) out.push_back({"-~" + std::to_string(v - 1), "", Form::kSign, "-~n"});
  if (magnitude <= 2147483647) out.push_back({"2 * KV / 2", "SYMBOL KV = " + n, Form::kExpression, "2 * K / 2"});
  return out;
}

// Whether the spelling is one operand where the statement stands it.
bool Taken_at(const Statement& statement, const Spelling& s) {
  const unsigned p = statement.place;
  if ((p & kNoExpression) && s.form == Form::kExpression) return false;
  if ((p & kNoParentheses) && s.form == Form::kParentheses) return false;
  // After an operator or a '-' of the statement's own a signed spelling is two signs together.
  if ((p & kNoComplement) && (s.text.find('~') != std::string::npos || s.form == Form::kSign)) return false;
  if ((p & kNoCharacter) && s.key == "character" && s.text[0] == '"') return false;
  return true;
}

// ---- Compiling ------------------------------------------------------------------------------

const char* const kHead = "DIM B AS BYTE\nDIM W1 AS WORD\nDIM BT AS BIT\n";

// One statement with one spelling in a compiled program.
struct Unit {
  std::size_t statement;
  std::size_t spelling;
  bool operator<(const Unit& o) const { return statement != o.statement ? statement < o.statement : spelling < o.spelling; }
};

struct Result {
  bool refused = false;
  std::string message;                 // the refusal
  std::vector<std::string> warnings;   // of an accepted one
  Lines block;                         // its instructions, internal label numbers counted from 1
};

// The message of each "[n]" line of the result that holds `frame`, by line.
std::map<int, std::vector<std::string>> Messages_by_line(const CompileRun& run, const std::string& frame) {
  std::map<int, std::vector<std::string>> out;
  for (const auto& line : run.result) {
    const auto at = line.find(frame);
    if (at == std::string::npos) continue;
    const int number = std::stoi(line.substr(at + frame.size()));
    const auto open = line.find("*** ");
    std::string message = open == std::string::npos ? line : line.substr(open + 4);
    const auto close = message.rfind(" ***");
    if (close != std::string::npos) message.erase(close);
    out[number].push_back(message);
  }
  return out;
}

bool Is_unit_label(const std::string& line) {
  return line == "L1" || (line.size() > 1 && line[0] == 'Q' &&
         std::all_of(line.begin() + 1, line.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }));
}

// The internal labels of a block ("fr@lb12", "n@lb3") numbered in the order they first
// appear, so that a statement's code reads the same wherever it stands in a program.
Lines Renumbered(const Lines& block) {
  std::map<std::string, std::string> names;
  Lines out;
  for (const auto& line : block) {
    std::string text;
    for (std::size_t i = 0; i < line.size();) {
      const auto at = line.find('@', i);
      if (at == std::string::npos) {
        text += line.substr(i);
        break;
      }
      std::size_t begin = at;
      while (begin > i && (std::isalnum(static_cast<unsigned char>(line[begin - 1])) || line[begin - 1] == '_')) --begin;
      std::size_t digits = at + 1;
      while (digits < line.size() && std::isalpha(static_cast<unsigned char>(line[digits]))) ++digits;
      std::size_t end = digits;
      while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
      text += line.substr(i, begin - i);
      if (end == digits) {
        text += line.substr(begin, end - begin);
      } else {
        const std::string name = line.substr(begin, end - begin);
        auto found = names.find(name);
        if (found == names.end()) {
          found = names.emplace(name, line.substr(begin, digits - begin) + "#" + std::to_string(names.size() + 1)).first;
        }
        text += found->second;
      }
      i = end;
    }
    // A line number written into the code ("BRANCH in line 24 of prog.bas") is where the unit stands.
    for (auto at = text.find("line "); at != std::string::npos; at = text.find("line ", at + 5)) {
      std::size_t end = at + 5;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      if (end > at + 5) text.replace(at + 5, end - at - 5, "#");
    }
    // Names are read without letter case ("Call Ee_wr" is "Call EE_WR").
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    out.push_back(text);
  }
  return out;
}

// The instructions after each line's markers, by source line, up to the program's end.
std::map<int, Lines> Line_blocks(const CompileRun& run) {
  std::map<int, Lines> blocks;
  int current = -1;
  for (const auto& line : run.assembly) {
    if (line.find(" equ $ ; in [") != std::string::npos) {
      current = std::stoi(line.substr(line.find('_') + 1));
      continue;
    }
    if (line == "\tEND" || line.rfind("\tinclude", 0) == 0) break;
    if (current >= 0 && !Is_unit_label(line)) blocks[current].push_back(line);
  }
  return blocks;
}

std::string With_value(const std::string& statement, const std::string& value) {
  std::string out = statement;
  out.replace(out.find("{V}"), 3, value);
  return out;
}

// The declarations of every spelling of a value, each line once.
std::string Declarations(const std::vector<Spelling>& spellings) {
  std::vector<std::string> lines;
  for (const Spelling& s : spellings) {
    std::size_t from = 0;
    while (from <= s.declarations.size()) {
      auto to = s.declarations.find('\n', from);
      if (to == std::string::npos) to = s.declarations.size();
      const std::string line = s.declarations.substr(from, to - from);
      if (!line.empty() && line != "'" && std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
      from = to + 1;
    }
  }
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

// A program compiled in a folder that goes at once, its report and assembly kept: a test
// here compiles thousands, whose folders would otherwise stay until it ends.
CompileRun Compiled(const std::string& source, std::vector<std::string>* library = nullptr) {
  CompileRun run = Compile_text(source);
  if (library != nullptr) *library = Read_lines(run.folder + "/prog.KWX");
  Remove_temp_dir(run.folder);
  return run;
}

// A constant declared as any number of 32 bits or less, with its sign, is taken: a spelling
// whose declaration is refused is reported and left out.
void Drop_refused_declarations(const std::string& device, std::vector<Spelling>& spellings) {
  const std::string head = "DEVICE " + device + "\n";
  const std::string declarations = Declarations(spellings);
  const CompileRun run = Compiled(head + declarations);
  if (run.exit_status == 0) return;
  const auto errors = Messages_by_line(run, "Error at Line [");
  std::vector<std::string> refused;
  int line = 2;
  for (std::size_t from = 0; from < declarations.size(); ++line) {
    const auto to = declarations.find('\n', from);
    const auto found = errors.find(line);
    if (found != errors.end()) {
      refused.push_back(declarations.substr(from, to - from));
      // A number past what a number written takes is refused as written; an alias of a
      // refused constant is then undefined.
      const std::string& message = found->second.front();
      if (message.find("too large") == std::string::npos && message.find("not defined") == std::string::npos) {
        ADD_FAILURE() << device << ": the declaration " << refused.back() << " is refused: " << message;
      }
    }
    from = to + 1;
  }
  spellings.erase(std::remove_if(spellings.begin(), spellings.end(),
                                 [&](const Spelling& s) {
                                   return std::any_of(refused.begin(), refused.end(), [&](const std::string& r) {
                                     return s.declarations.find(r) != std::string::npos;
                                   });
                                 }),
                  spellings.end());
}

// Compiles the units, each on a line of its own behind a label (which starts it from a known
// RAM bank), in programs of at most `per_program` lines: first to find the refused ones, then
// the others together again where some were refused, for their instructions and warnings.
std::map<Unit, Result> Compile_units(const std::string& device, const std::string& declarations,
                                     const std::vector<Statement>& statements, const std::vector<Spelling>& spellings,
                                     const std::vector<Unit>& units, std::size_t per_program, const std::string& extra_head,
                                     std::string* report) {
  const std::string head = "DEVICE " + device + "\n" + kHead + declarations + extra_head;
  const int first = static_cast<int>(std::count(head.begin(), head.end(), '\n')) + 1;
  std::map<Unit, Result> out;
  auto compile = [&](const std::vector<Unit>& some) {
    std::string body;
    for (std::size_t k = 0; k < some.size(); ++k) {
      body += "Q" + std::to_string(k) + ": " +
              With_value(statements[some[k].statement].text, spellings[some[k].spelling].text) + "\n";
    }
    return Compiled(head + body + "L1:\n");
  };
  // The instructions and warnings of the units of a program that compiled.
  auto take = [&](const CompileRun& run, const std::vector<Unit>& some) {
    const auto blocks = Line_blocks(run);
    const auto warnings = Messages_by_line(run, "Warning! Line [");
    for (std::size_t k = 0; k < some.size(); ++k) {
      const int line = first + static_cast<int>(k);
      Result& r = out[some[k]];
      const auto b = blocks.find(line);
      if (b != blocks.end()) r.block = Renumbered(b->second);
      const auto w = warnings.find(line);
      if (w != warnings.end()) r.warnings = w->second;
    }
  };
  std::vector<Unit> accepted;
  // The report lists at most 20 errors: a program with more is compiled again in parts.
  constexpr std::size_t kErrorsListed = 20;
  std::vector<std::vector<Unit>> parts;
  for (std::size_t from = 0; from < units.size(); from += per_program) {
    parts.emplace_back(units.begin() + static_cast<long>(from),
                       units.begin() + static_cast<long>(std::min(units.size(), from + per_program)));
  }
  for (std::size_t n = 0; n < parts.size(); ++n) {
    const std::vector<Unit> some = parts[n];
    const CompileRun run = compile(some);
    if (run.exit_status == 0) {
      take(run, some);
      continue;
    }
    const auto errors = Messages_by_line(run, "Error at Line [");
    if (errors.size() >= kErrorsListed && some.size() > kErrorsListed) {
      for (std::size_t from = 0; from < some.size(); from += kErrorsListed) {
        parts.emplace_back(some.begin() + static_cast<long>(from),
                           some.begin() + static_cast<long>(std::min(some.size(), from + kErrorsListed)));
      }
      continue;
    }
    for (std::size_t k = 0; k < some.size(); ++k) {
      const auto found = errors.find(first + static_cast<int>(k));
      if (found == errors.end()) {
        accepted.push_back(some[k]);
      } else {
        out[some[k]] = {true, found->second.front(), {}, {}};
      }
    }
  }
  for (std::size_t from = 0; from < accepted.size(); from += per_program) {
    const std::vector<Unit> some(accepted.begin() + static_cast<long>(from),
                                 accepted.begin() + static_cast<long>(std::min(accepted.size(), from + per_program)));
    const CompileRun run = compile(some);
    if (run.exit_status != 0) *report += "the accepted statements together failed:\n" + Result_text(run);
    take(run, some);
  }
  return out;
}

// The EEPROM bytes the library file's "DE" lines give.
std::vector<std::string> Eeprom_image(const std::string& device, const std::string& declarations, const std::string& lines) {
  std::vector<std::string> library;
  const CompileRun run = Compiled("DEVICE " + device + "\n" + declarations + lines, &library);
  std::vector<std::string> out;
  if (run.exit_status != 0) return {"refused: " + Result_text(run)};
  for (const auto& line : library) {
    if (line.rfind("\tDE ", 0) == 0) out.push_back(line.substr(4));
  }
  return out;
}

void Keep_table_lines(Lines& block) {
  block.erase(std::remove_if(block.begin(), block.end(), [](const std::string& line) { return line.rfind("\tRETLW", 0) != 0; }),
              block.end());
}

// A message names what is written: the spelling's text in it stands for the number's.
std::string Named_as_number(std::string message, const std::string& spelling, const std::string& number) {
  auto name_char = [&](std::size_t i) {
    return i < message.size() && (std::isalnum(static_cast<unsigned char>(message[i])) || message[i] == '_');
  };
  for (std::size_t at = message.find(spelling); at != std::string::npos;) {
    // Only the spelling as a word of its own: "KD" is no part of "LOOKDOWN".
    if ((at > 0 && name_char(at - 1) && name_char(at)) || (name_char(at + spelling.size()) && name_char(at + spelling.size() - 1))) {
      at = message.find(spelling, at + 1);
      continue;
    }
    message.replace(at, spelling.size(), number);
    at = message.find(spelling, at + number.size());
  }
  // "$28 = 40" shows the value beside what is written.
  const std::string pair = number + " = " + number;
  for (std::size_t at = message.find(pair); at != std::string::npos; at = message.find(pair, at)) {
    message.replace(at, pair.size(), number);
  }
  return message;
}

// The numbers written in a message, with their signs.
std::vector<std::string> Numbers_in(const std::string& message) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < message.size();) {
    if (!std::isdigit(static_cast<unsigned char>(message[i])) ||
        (i > 0 && (std::isalnum(static_cast<unsigned char>(message[i - 1])) || message[i - 1] == '$'))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) ++end;
    const bool negative = i > 0 && message[i - 1] == '-' && (i == 1 || !std::isalnum(static_cast<unsigned char>(message[i - 2])));
    out.push_back((negative ? "-" : "") + message.substr(i, end - i));
    i = end;
  }
  return out;
}

// The 32-bit pattern of a value that is not the value itself: a negative one's two's
// complement, or a large one read as signed.
std::string Pattern_of(std::int64_t v) {
  if (v < 0) return std::to_string(v + kTwo32);
  if (v >= kTwo32 / 2) return std::to_string(v - kTwo32);
  return std::string();
}

struct Case {
  const Group* group;
  bool twelve_bit;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.group->name << (c.twelve_bit ? " 12-bit" : " 14-bit"); }

std::string Case_name(const testing::TestParamInfo<Case>& info) {
  return std::string(info.param.group->name) + (info.param.twelve_bit ? "TwelveBit" : "FourteenBit");
}

std::vector<Case> Cases() {
  std::vector<Case> out;
  for (const Group& g : Groups()) {
    out.push_back({&g, false});
    if (g.twelve_bit) out.push_back({&g, true});
  }
  return out;
}

// A difference between a spelling and the decimal number at one statement and value.
struct Difference {
  std::string where;       // the statement as written, the device and the value
  std::string what;
};

class ConstantSpellings : public testing::TestWithParam<Case> {};

TEST_P(ConstantSpellings, EveryStatementReadsEverySpellingAsTheNumber) {
  const Group& group = *GetParam().group;
  const std::string device = GetParam().twelve_bit ? "12F509" : group.fourteen;
  const std::vector<Statement>& statements = group.statements;
  // By statement and form: the differences, the values at which the form was tried and those
  // at which it was refused.
  std::map<std::pair<std::size_t, std::string>, std::vector<Difference>> differences;
  std::map<std::pair<std::size_t, std::string>, int> tried, refused_forms;
  for (std::int64_t v : Values()) {
    std::vector<Spelling> spellings = Spellings(v);
    const std::string& number = spellings[0].text;
    Drop_refused_declarations(device, spellings);
    const std::string declarations = Declarations(spellings);
    std::vector<Unit> units;
    for (std::size_t i = 0; i < statements.size(); ++i) {
      for (std::size_t k = 0; k < spellings.size(); ++k) {
        if (Taken_at(statements[i], spellings[k])) units.push_back({i, k});
      }
    }
    std::string report;
    const auto results = Compile_units(device, declarations, statements, spellings, units,
                                       GetParam().twelve_bit ? group.twelve_per_program : 40, group.head, &report);
    EXPECT_EQ(report, "") << device << " " << number;
    const std::string pattern = Pattern_of(v);
    for (std::size_t i = 0; i < statements.size(); ++i) {
      Result decimal = results.at({i, 0});
      // The number's own refusal names it, never its pattern.
      if (decimal.refused) {
        const auto numbers = Numbers_in(decimal.message);
        EXPECT_TRUE(pattern.empty() || std::find(numbers.begin(), numbers.end(), pattern) == numbers.end())
            << device << ": " << With_value(statements[i].text, number) << ": " << decimal.message;
      }
      for (std::size_t k = 1; k < spellings.size(); ++k) {
        const auto found = results.find({i, k});
        if (found == results.end()) continue;
        const Spelling& s = spellings[k];
        Result other = found->second;
        if (std::string(statements[i].text).rfind("DATA", 0) == 0) {
          // The first DATA of a program brings the reading code: its table lines are compared.
          Keep_table_lines(decimal.block);
          Keep_table_lines(other.block);
        }
        const std::pair<std::size_t, std::string> key{i, s.key};
        tried[key] += 1;
        if (other.refused) refused_forms[key] += 1;
        const std::string where = device + ": " + With_value(statements[i].text, s.text) + " for " + number + " {" +
                                  statements[i].text + " | " + s.key + "}";
        std::string what;
        if (decimal.refused != other.refused) {
          what = decimal.refused ? "taken, where the number is refused: " + decimal.message
                                 : "refused, where the number is taken: " + other.message;
        } else if (decimal.refused) {
          if (Named_as_number(other.message, s.text, number) != decimal.message) {
            what = "refused with \"" + other.message + "\", the number with \"" + decimal.message + "\"";
          }
        } else if (other.block != decimal.block) {
          what = "compiles to\n" + Show(other.block) + "the number to\n" + Show(decimal.block);
        } else if (other.warnings != decimal.warnings) {
          std::string a, b;
          for (const auto& w : other.warnings) a += "\"" + w + "\" ";
          for (const auto& w : decimal.warnings) b += "\"" + w + "\" ";
          what = "warns " + (a.empty() ? "nothing " : a) + "where the number warns " + (b.empty() ? "nothing" : b);
        }
        if (!what.empty()) differences[key].push_back({where, what});
      }
    }
    if (group.eeprom_image) {
      // EDATA's bytes: the number's, once for each spelling.
      std::string lines;
      std::vector<std::size_t> written;
      for (std::size_t k = 0; k < spellings.size(); ++k) {
        const auto found = results.find({0, k});
        if (found != results.end() && !found->second.refused && !results.at({0, 0}).refused) {
          lines += "EDATA " + spellings[k].text + ", 7\n";
          written.push_back(k);
        }
      }
      const std::vector<std::string> image = Eeprom_image(device, declarations, lines);
      const std::vector<std::string> one = Eeprom_image(device, declarations, "EDATA " + number + ", 7\n");
      std::vector<std::string> expected;
      for (std::size_t n = 0; n < written.size(); ++n) expected.insert(expected.end(), one.begin(), one.end());
      if (image != expected) {
        for (std::size_t k : written) {
          const auto own = Eeprom_image(device, declarations, "EDATA " + spellings[k].text + ", 7\n");
          EXPECT_EQ(own, one) << device << ": EDATA " << spellings[k].text << ", 7 for " << number;
        }
      }
    }
  }
  // A form the statement takes at no value (two signs, an expression or parentheses where the
  // operand is one word) is one the dialect does not take there; any other difference is a fault.
  for (const auto& [key, list] : differences) {
    const bool optional = key.second == "(n)" || key.second == "K + 0" || key.second == "0 - K" ||
                          key.second == "2 * K / 2" || key.second == "-~K" || key.second == "-~n";
    const bool never_taken = refused_forms[key] == tried[key];
    if (optional && never_taken) continue;
    for (const Difference& d : list) ADD_FAILURE() << d.where << ": " << d.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Statements, ConstantSpellings, testing::ValuesIn(Cases()), Case_name);

}  // namespace

namespace {

// A mnemonic's literal is a byte written as -128 to 255: every other number is refused with a
// message that names it as written, on both cores.
TEST(ConstantSpellingsNumbers, MnemonicLiteralsTakeMinus128To255) {
  for (const char* device : {"16F628A", "12F509"}) {
    for (const char* mnemonic : {"MOVLW", "ANDLW", "RETLW"}) {
      for (std::int64_t v : Values()) {
        const std::string n = std::to_string(v);
        const CompileRun run = Compiled(std::string("DEVICE ") + device + "\n" + mnemonic + " " + n + "\n");
        const std::string text = Result_text(run);
        if (v >= -128 && v <= 255) {
          EXPECT_EQ(run.exit_status, 0) << device << ": " << mnemonic << " " << n << "\n" << text;
          continue;
        }
        EXPECT_NE(run.exit_status, 0) << device << ": " << mnemonic << " " << n << " is taken";
        const auto errors = Messages_by_line(run, "Error at Line [");
        const auto numbers = errors.count(2) ? Numbers_in(errors.at(2).front()) : std::vector<std::string>{};
        if (run.exit_status != 0 && errors.count(2) && errors.at(2).front().find("too large") == std::string::npos) {
          EXPECT_NE(std::find(numbers.begin(), numbers.end(), n), numbers.end()) << device << ": " << text;
          const std::string pattern = Pattern_of(v);
          EXPECT_TRUE(pattern.empty() || std::find(numbers.begin(), numbers.end(), pattern) == numbers.end())
              << device << ": " << text;
        }
      }
    }
  }
}

}  // namespace
