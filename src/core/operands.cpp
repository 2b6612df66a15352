/*
 * Turns operand text into the shared record c.operand, which holds one operand at a time, so a
 * caller must use or save its fields before the next one is resolved. Names go through
 * Find_variable and numbers through Parse_number_literal; a bit number or extension is then
 * applied to what the lookup left in the record. Constants stay 64-bit integers until their signs
 * are applied, and only then are held to 32 bits. The array-index reader borrows the same record
 * and puts back the text and type it found. The label loaders at the end emit the code that stores
 * a program address in a variable.
 */
#include "core/operands.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/emitter.h"
#include "core/labels.h"
#include "core/not_supported.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/symbols.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"

namespace {

constexpr std::uint64_t kMax32 = 0xFFFFFFFFull;

void Too_large(Compiler& c, const std::string& text) { Report_number_too_large(c, text); }

bool Is_hex_digit(char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
}

// Needs a character that Is_hex_digit accepts: whatever is neither a digit nor a lower-case letter
// is taken as 'A' to 'F'.
int Hex_value(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return ch - 'A' + 10;
}

// Hexadecimal digits after leading blanks, up to the first other character; a value
// beyond 32 bits is reported naming the literal as written.
std::uint32_t Checked_hex(Compiler& c, const std::string& text, const std::string& literal) {
  std::size_t pos = 0;
  while (pos < text.size() && Is_blank_char(text[pos])) ++pos;
  // 64 bits wide so that the test after each digit sees the overflow: the largest value it can
  // meet is 4294967295 * 16 + 15.
  std::uint64_t value = 0;
  for (; pos < text.size() && Is_hex_digit(text[pos]); ++pos) {
    value = value * 16 + static_cast<std::uint64_t>(Hex_value(text[pos]));
    if (value > kMax32) {
      Too_large(c, literal);
      return 0;
    }
  }
  return static_cast<std::uint32_t>(value);
}

// Every character one binary digit, a blank counting as 0.
std::uint32_t Checked_binary(Compiler& c, const std::string& text, const std::string& literal) {
  std::uint64_t value = 0;
  for (char ch : text) {
    if (ch != '0' && ch != '1' && ch != ' ') {
      Report_error(c, ecText, "Not a Valid binary number");
      return 0;
    }
    // Blanks shift the value too, so those that replaced a "0B" or "%" prefix only add leading
    // zeros.
    value = value * 2 + (ch == '1' ? 1 : 0);
    if (value > kMax32) {
      Too_large(c, literal);
      return 0;
    }
  }
  return static_cast<std::uint32_t>(value);
}

// The run of characters of `text` from `pos` that `belongs` accepts.
template <typename Belongs>
std::string Run_from(const std::string& text, std::size_t pos, Belongs belongs) {
  // `pos` may equal the text's length, which gives an empty run, but must not exceed it, or substr
  // throws.
  std::size_t end = pos;
  while (end < text.size() && belongs(text[end])) ++end;
  return text.substr(pos, end - pos);
}

// The modifier table of a name written NAME.MODIFIER.
void Apply_modifier(Compiler& c, const std::string& base, const std::string& modifier) {
  // Find_variable must have filled the record for `base` already: its type decides which parts may
  // be taken out.
  auto& op = c.operand;
  const std::int32_t type = op.operand_type;
  const bool wide = type == stDword || type == stFloat;
  auto result = [&](std::int32_t new_type, const std::string& text) {
    op.operand_type = new_type;
    op.operand_text = text;
    op.operand_bit = 0;
  };
  // A refused modifier leaves the record as the lookup filled it, standing for the whole variable.
  auto fail = [&](const std::string& message) { Report_error(c, ecText, message); };
  auto type_word = [&]() -> std::string {
    return type == stBit ? "BIT" : type == stByte ? "BYTE" : "WORD";
  };
  // The stored name of the base (one-letter names carry their "_").
  const std::string name = op.operand_name.empty() ? base : op.operand_name;

  if (modifier == "WORD") {
    result(stWord, name);
  } else if (modifier == "LOWWORD" || modifier == "WORD0") {
    if (type == stBit || type == stByte) return fail("Cannot extract a LOWWORD from a " + type_word() + " type Variable");
    result(stWord, name);
  } else if (modifier == "HIGHWORD" || modifier == "WORD1") {
    if (type == stBit || type == stByte || type == stWord) {
      return fail("Cannot extract a HIGHWORD from a " + type_word() + " type Variable");
    }
    // Bytes are named from the low end as X, XH, XHH and XHHH. The upper word therefore starts at
    // XHH, and adding the usual "H" for its high byte gives XHHH.
    result(stWord, name + "HH");
  } else if (modifier == "LOWBYTE" || modifier == "BYTE0") {
    if (type == stBit) return fail("Cannot extract a LOWBYTE from a BIT type Variable");
    result(stByte, op.operand_text);
  } else if (modifier == "HIGHBYTE") {
    if (type == stBit || type == stByte) return fail("Cannot extract a HIGHBYTE from a " + type_word() + " type Variable");
    // This is the top byte of the whole variable, so it depends on the size: XHHH for a DWORD or
    // FLOAT, XH for a WORD. BYTE1 is XH for each of them.
    result(stByte, op.operand_text + (wide ? "HHH" : "H"));
  } else if (modifier == "BYTE1") {
    result(stByte, name + "H");
  } else if (modifier == "BYTE2" || modifier == "BYTE3") {
    if (!wide) return fail("Cannot extract " + modifier + " from a variable type other than DWORD, or FLOAT");
    result(stByte, name + (modifier == "BYTE2" ? "HH" : "HHH"));
  } else {
    fail("Unrecognised Extention to variable");
  }
}

// The bit form NAME.n: one bit of the byte that holds it.
void Apply_bit_number(Compiler& c, const std::string& bit_text) {
  auto& op = c.operand;
  const std::int32_t type = op.operand_type;
  if (type == stBit) return Report_error(c, ecText, "Variable " + c.scan.token + " is already a BIT type");
  if (type == stConstant || type == stFloatConstant) {
    return Report_error(c, ecText, "Cannot assign a bit to a Constant value");
  }
  // A literal that is refused comes back as 0 with its error already reported, so the record then
  // names bit 0.
  std::uint32_t n = Parse_number_literal(c, bit_text);
  const bool wide = type == stDword || type == stFloat;
  if ((type == stByte && n >= 8) || (type == stWord && n >= 16) || (wide && n >= 32)) {
    return Report_error(c, ecText, "Bit value too large for variable " + c.scan.token);
  }
  // Bit instructions reach one byte, so the number is split into a byte name and a bit from 0 to
  // 7: bit 11 of WORD X is bit 3 of XH.
  if (type == stWord && n >= 8) {
    n -= 8;
    op.operand_text += "H";
  } else if (wide && n >= 8) {
    const char* suffix[] = {"H", "HH", "HHH"};
    // Bit 19 of a DWORD X gives byte 2 and bit 3, and suffix[1] makes the name XHH. Byte 0 never
    // gets here, so byte - 1 stays a valid index.
    std::uint32_t byte = n / 8;
    n -= byte * 8;
    op.operand_text += suffix[byte - 1];
  }
  op.operand_type = stBit;
  op.operand_bit = static_cast<std::int32_t>(n);
}

void Set_constant(Compiler& c, std::int64_t value) {
  // Value and text are set together and can differ: -40 is kept as -40 for further signs and range
  // checks, while its text is "216".
  c.operand.constant_value = value;
  c.operand.operand_text = Constant_value_text(value);
}

// A signed constant's value once every sign is applied: one outside 32 bits is refused naming
// the integer meant, and the operand stands for 0.
void Check_constant_range(Compiler& c, bool check) {
  // The type test matters because constant_value may still hold an earlier constant when the
  // operand is a variable.
  if (!check || c.operand.operand_type != stConstant || Constant_fits_32(c.operand.constant_value)) return;
  Report_number_too_large(c, std::to_string(c.operand.constant_value));
  Set_constant(c, 0);
}

// Declared early because the callers below come before its body.
void Resolve_operand_signed(Compiler& c, std::uint8_t report, const std::string& text, bool check_range);

}  // namespace

void Report_number_too_large(Compiler& c, const std::string& written) {
  Report_error(c, ecText, "Number '" + written + "' too large. Only 32-bit values allowed");
}

// Takes in both readings of a 32-bit pattern, signed and unsigned: -2147483648 to 4294967295.
bool Constant_fits_32(std::int64_t value) { return value >= -(std::int64_t{1} << 31) && value <= 0xFFFFFFFFll; }

// Works on plain integers with no width, so '~' is -value - 1 and ~5 is -6. Any other sign
// character, including 0 and a blank, leaves the value alone.
std::int64_t Signed_constant_value(char sign, std::int64_t value) {
  if (sign == '-') return -value;
  if (sign == '~') return -value - 1;
  return value;
}

std::uint32_t Signed_constant_bits(char sign, std::int64_t value) {
  // The cast wraps modulo 2^32: '-' with 1 gives 4294967295.
  return static_cast<std::uint32_t>(Signed_constant_value(sign, value));
}

// A negative number becomes the two's complement of the narrowest of 8 or 16 bits that holds its
// magnitude: -1 is 255 and -300 is 65236. A larger magnitude is read as a signed 32-bit number, so
// -70000 stays -70000.
std::int64_t Sign_rule_number(std::int64_t value) {
  if (value >= 0) return value;
  const std::uint64_t magnitude = static_cast<std::uint64_t>(-value);
  if (magnitude < 256) return static_cast<std::int64_t>(256 - magnitude);
  if (magnitude < 65536) return static_cast<std::int64_t>(65536 - magnitude);
  return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(magnitude));
}

std::string Constant_value_text(std::int64_t value) { return std::to_string(Sign_rule_number(value)); }

std::optional<std::uint32_t> Constant_in_width(std::int64_t value, int bits) {
  const std::int64_t top = bits >= 32 ? std::int64_t{0xFFFFFFFF} : (std::int64_t{1} << bits) - 1;
  // Below 32 bits the magnitude sets the lower limit, not the signed range: 8 bits take -255 to
  // 255, and -200 gives 56. At 32 bits the limit is -2147483648. Outside the limits there is no
  // value, so the result must be tested before use.
  const std::int64_t bottom = bits >= 32 ? -(std::int64_t{1} << 31) : -top;
  if (value < bottom || value > top) return std::nullopt;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) & static_cast<std::uint64_t>(top));
}

std::uint32_t Sign_rule_pattern(std::int64_t value) {
  // The narrowest width that takes the value wins, as in Sign_rule_number, but the result is an
  // unsigned pattern: -40 gives 216 and -70000 gives 4294897296.
  for (const int bits : {8, 16, 32}) {
    if (const auto pattern = Constant_in_width(value, bits)) return *pattern;
  }
  // Reached only by a value outside even the 32-bit limits, which keeps its low 32 bits.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value));
}

SignedMagnitude Sign_and_magnitude(char sign, std::int64_t value) {
  // The '~' is worked out here, so the result carries only '-' or a blank: '~' with 5 gives '-'
  // and 6.
  const std::int64_t v = Signed_constant_value(sign, value);
  if (v >= 0) return {' ', static_cast<std::uint64_t>(v)};
  return {'-', static_cast<std::uint64_t>(-v)};
}

char Join_sign_to_constant(Compiler& c, char sign) {
  if (sign != '-' && sign != '~') sign = ' ';
  // A variable cannot absorb the sign, so it goes back to the caller to be applied.
  if (c.operand.operand_type != stConstant) return sign;
  // The joined value is the number meant: one past 32 bits is refused as that number written.
  const std::int64_t meant = Signed_constant_value(sign, c.operand.constant_value);
  if (!Constant_fits_32(meant)) {
    Report_number_too_large(c, std::to_string(meant));
    Set_constant(c, 0);
    sign = ' ';
  }
  // constant_value keeps the number from before this sign while the text gets the bare magnitude,
  // so the returned sign belongs with the text: '-' joined to 40 leaves "40" and returns '-'.
  const SignedMagnitude k = Sign_and_magnitude(sign, c.operand.constant_value);
  c.operand.operand_text = std::to_string(k.magnitude);
  return k.sign;
}

char Resolve_operand_after_sign(Compiler& c, std::uint8_t report, char sign, const std::string& text) {
  // The value is checked once the sign read apart is joined: "-" then "~4294967294" is 4294967295.
  Resolve_operand_signed(c, report, text, sign != '-' && sign != '~');
  return Join_sign_to_constant(c, sign);
}

std::int64_t Named_constant_value(const std::string& text) {
  const std::int64_t value = std::strtoll(text.c_str(), nullptr, 10);
  // A positive value of 2^31 or more must stay positive, so only negative ones go through the
  // signed type: "4294967295" stays 4294967295 and "-5" stays -5.
  return value < 0 ? static_cast<std::int32_t>(value) : static_cast<std::int64_t>(static_cast<std::uint32_t>(value));
}

void Report_second_dot_part(Compiler& c, const std::string& text) {
  Report_error(c, ecText, "'" + text + "' has more than one '.': a variable takes one bit number or extension");
}

void Resolve_operand(Compiler& c, std::uint8_t report, const std::string& text) {
  Resolve_operand_signed(c, report, text, true);
}

namespace {

// The operand reader; an inner signed operand ("~K" of "-~K") is range-checked only with the
// outer sign applied, so "-~4294967294" is 4294967295.
void Resolve_operand_signed(Compiler& c, std::uint8_t report, const std::string& text, bool check_range) {
  auto& op = c.operand;
  op.operand_written = text;
  std::string copy = text;
  char sign = 0;
  if (!copy.empty() && (copy[0] == '-' || copy[0] == '~')) {
    sign = copy[0];
    copy.erase(0, 1);
  }
  // A sign alone ("-(K)", "-+40") stands before nothing the operand can take: the record of the
  // line before must not stand for it.
  if (sign != 0 && copy.empty()) {
    op.operand_type = -1;
    op.operand_text.clear();
    if (report == 1) Report_not_supported(c, std::string("a '") + sign + "' with no number or name after it");
    return;
  }
  // A second sign ("--40", "~-KP", "-~40"): the inner value takes the outer sign as a number
  // would, so "-~40" is 41.
  if (sign != 0 && (copy[0] == '-' || copy[0] == '~')) {
    Resolve_operand_signed(c, report, copy, false);
    // The inner call recorded its own shorter text here, so the full one is put back.
    op.operand_written = text;
    // Only a constant takes the sign into its value; for a variable it survives just in
    // operand_written.
    if (op.operand_type == stConstant) Set_constant(c, Signed_constant_value(sign, op.constant_value));
    Check_constant_range(c, check_range);
    return;
  }
  std::string base = copy;
  std::string bit_text;
  std::string modifier;
  auto dot = copy.find('.');
  if (dot != std::string::npos) {
    base = copy.substr(0, dot);
    char after = Char_at(copy, static_cast<std::int32_t>(dot + 1));
    if (Is_number_start_char(after)) {
      // The run takes name characters and not only digits, so letters after the number reach
      // Parse_number_literal and are refused there instead of being cut off.
      bit_text = Run_from(copy, dot + 1, Is_name_char);
    } else if (Is_name_start_char(after)) {
      modifier = Run_from(copy, dot + 1, Is_name_char);
    }
  }
  const char first = Char_at(base, 0);
  // A '.' needs a name before it and a bit number or an extension after it: ".3" would
  // take the operand read last, and "PORTB." the whole port.
  if (dot != std::string::npos && base.empty()) {
    Report_error(c, ecText, "'" + copy + "' has no variable before its '.'");
    return;
  }

  // Labels are looked up before numbers and variables, so a base that could be either is taken as
  // the label.
  if (!base.empty() && Find_label(c, 0, base) == 1) {
    op.operand_type = stLabel;
    op.operand_bit = 0;
    op.operand_text = base;
    return;
  }
  // One bit number or extension: a second one (PORTB.3.9, W.HIGHBYTE.1) is never dropped.
  if (dot != std::string::npos && copy.find('.', dot + 1) != std::string::npos) {
    Report_second_dot_part(c, copy);
    return;
  }
  if (dot != std::string::npos && bit_text.empty() && modifier.empty()) {
    Report_error(c, ecText, "'" + copy + "' has no bit number or extension after its '.'");
    return;
  }
  if (!modifier.empty()) {
    std::string name = base;
    if (Find_variable(c, report, name) == 0) return;
    Apply_modifier(c, base, modifier);
    return;
  }
  if (Is_number_start_char(first)) {
    std::uint32_t v = Parse_number_literal(c, base);
    // Checked here so that the error shows the digits as written, prefix included. Setting v to 0
    // also keeps the range check below from reporting the same literal again.
    if (sign == '-' && !Check_negative_literal(c, v, base)) v = 0;
    op.operand_type = stConstant;
    Set_constant(c, Signed_constant_value(sign, v));
    Check_constant_range(c, check_range);   // ~4294967295 is -4294967296
  } else if (Is_name_start_char(first)) {
    std::string name = base;
    if (Find_variable(c, report, name) == 0) return;
    // A named constant is the number it stands for, one declared negative written with its
    // '-', and takes a sign as that number would.
    if (op.operand_type == stConstant && dot == std::string::npos) {
      Set_constant(c, Signed_constant_value(sign, Named_constant_value(op.operand_text)));
      Check_constant_range(c, check_range);   // ~K with K = 4294967295
    }
  } else {
    // Neither a number nor a name ("#5"): where a statement reads its operand (report 1) the
    // record of the line before must not stand for it. An expression's reader keeps a
    // fraction without an integer part (.5) in the record it set up.
    if (report == 1) {
      op.operand_type = -1;
      op.operand_text.clear();
      Report_error(c, ecText, "'" + text + "' is neither a number nor a name");
    }
    return;
  }
  // Comes last because it needs the type and name that the lookup above wrote into the record.
  if (dot != std::string::npos && !bit_text.empty()) Apply_bit_number(c, bit_text);
}

}  // namespace

// Returns the next non-blank character whatever it is, but steps over it only when it is '-' or
// '~', so the caller must test the result before using it as a sign.
char Skip_sign_prefix(Compiler& c) {
  char ch = Peek_nonblank_char(c);
  if (ch == '-' || ch == '~') c.scan.line_pos += 1;
  return ch;
}

// The digits come without a prefix, so the text also serves as the literal named in an error.
std::uint32_t Parse_hex_digits(Compiler& c, const std::string& text) {
  return Checked_hex(c, text, text);
}

std::uint32_t Parse_binary_digits(Compiler& c, const std::string& text) {
  return Checked_binary(c, text, text);
}

bool Check_negative_literal(Compiler& c, std::uint32_t magnitude, const std::string& digits) {
  // 2147483648 is the largest magnitude whose negative fits 32 bits.
  if (magnitude <= 0x80000000u) return true;
  Too_large(c, "-" + digits);
  return false;
}

// Returns the value as a 32-bit pattern and also splits it into the record's number fields. A
// refused literal is reported and counts as 0 in both places, so callers can carry on after the
// error.
std::uint32_t Parse_number_literal(Compiler& c, const std::string& text) {
  std::string work = text;
  std::uint32_t value = 0;
  bool negative_text = false;
  // Searching backwards from position 0 can match only at the very start of the text.
  auto starts = [&](const char* prefix) { return work.rfind(prefix, 0) == 0; };
  // Anything but blanks after the digits makes the literal invalid (12AB, 1GOTO, $1G).
  auto refuse_junk = [&](std::size_t end) {
    while (end < work.size() && Is_blank_char(work[end])) ++end;
    if (end >= work.size()) return false;
    Report_error(c, ecText, "'" + text + "' is not a valid number");
    value = 0;
    return true;
  };
  // A prefix with no digit after it ("$", "0X", "%", "0B") is no number.
  auto refuse_bare_prefix = [&](std::size_t prefix) {
    if (work.size() > prefix) return false;
    Report_error(c, ecText, "'" + text + "' is not a valid number");
    return true;
  };
  if (starts("0X") || starts("0x") || starts("$")) {
    const std::size_t prefix = starts("$") ? 1 : 2;
    if (!refuse_bare_prefix(prefix)) {
      // The prefix is blanked, not erased, so positions in `work` still match the literal and the
      // digits start at `prefix`. Checked_hex skips the blanks.
      for (std::size_t i = 0; i < prefix; ++i) work[i] = ' ';
      value = Checked_hex(c, work, text);
      // Checked_hex stops silently at the first character that is no hex digit, so the end is
      // found again for the junk test: "$1G" stops at the G and is refused.
      std::size_t end = prefix;
      while (end < work.size() && Is_hex_digit(work[end])) ++end;
      refuse_junk(end);
    }
  } else if (starts("0B") || starts("0b") || starts("%")) {
    const std::size_t prefix = starts("%") ? 1 : 2;
    if (!refuse_bare_prefix(prefix)) {
      for (std::size_t i = 0; i < prefix; ++i) work[i] = ' ';
      // Needs no junk test, since Checked_binary itself refuses everything but 0, 1 and a blank.
      // "%101" arrives as " 101" and gives 5.
      value = Checked_binary(c, work, text);
    }
  } else if (starts("\"") && work.size() >= 2) {
    value = static_cast<unsigned char>(work[1]);   // a character constant the scanner left as written
  } else {
    std::size_t pos = 0;
    while (pos < work.size() && Is_blank_char(work[pos])) ++pos;
    if (pos < work.size() && (work[pos] == '-' || work[pos] == '+')) {
      negative_text = work[pos] == '-';
      ++pos;
    }
    const std::size_t first_digit = pos;
    std::uint64_t digits = 0;
    bool too_large = false;
    for (; pos < work.size() && work[pos] >= '0' && work[pos] <= '9'; ++pos) {
      digits = digits * 10 + static_cast<std::uint64_t>(work[pos] - '0');
      if (digits > kMax32) {
        Too_large(c, text);
        digits = 0;
        too_large = true;
        break;
      }
    }
    value = static_cast<std::uint32_t>(digits);
    // The order of these tests matters. After an overflow the loop has stopped inside the digits,
    // and the junk test would report the remaining ones as a second error. When junk is found, the
    // value is already 0 and the negative check is skipped.
    if (!too_large && !refuse_junk(pos) && negative_text &&
        !Check_negative_literal(c, value, work.substr(first_digit, pos - first_digit))) {
      value = 0;
    }
    // The two's complement pattern: "-1" returns 4294967295, while number_text below still reads
    // "-1".
    if (negative_text) value = 0u - value;
  }
  auto& op = c.operand;
  op.number_text = negative_text ? std::to_string(static_cast<std::int32_t>(value)) : std::to_string(value);
  // Everything above the low byte, not just one byte: 70000 gives 273 here and 112 as the low
  // part.
  op.number_high = value >> 8;
  op.number_low = value & 255;
  op.number_high_text = std::to_string(op.number_high);
  op.number_low_text = std::to_string(op.number_low);
  return value;
}

// Leaves the encoded value as four decimal byte texts and returns its integer part. The bytes are
// zeroed first, so a refused text and a plain zero both leave four zeros.
std::int32_t Encode_float_constant(Compiler& c, const std::string& text) {
  auto& bytes = c.operand.float_byte_texts;
  bytes = {"0", "0", "0", "0"};
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  double wide = std::strtod(begin, &end);
  if (end == begin) {
    Report_error(c, ecText, "'" + text + "' is not a valid floating point number");
    return 0;
  }
  // ERANGE is set for results that are too small as well, so the comparison with 1.0 picks out the
  // overflow.
  if (errno == ERANGE && wide != 0.0 && std::fabs(wide) >= 1.0) wide = HUGE_VAL;
  float x = static_cast<float>(wide);
  // A value below FLT_MIN has no leading 1 bit for the encoding to leave out, so it is refused
  // like one above FLT_MAX. A written zero passes.
  if (wide != 0.0 && (!std::isfinite(x) || std::fabs(wide) > FLT_MAX || std::fabs(x) < FLT_MIN)) {
    Report_error(c, ecText, "Floating point value '" + text + "' out of range");
    return 0;
  }
  // The integer part, held within the 32-bit range.
  double whole = std::trunc(wide);
  std::int32_t result;
  // Held to the limits before the cast, because converting a double outside the target's range is
  // undefined. Inside it the fraction is dropped: -2.9 gives -2.
  if (whole >= 2147483647.0) {
    result = std::numeric_limits<std::int32_t>::max();
  } else if (whole <= -2147483648.0) {
    result = std::numeric_limits<std::int32_t>::min();
  } else {
    result = static_cast<std::int32_t>(whole);
  }
  if (x == 0.0f) return result;

  std::uint32_t sign = 0;
  // The sign is stored apart, and the fraction steps below need a positive x.
  if (x < 0) {
    sign = 1;
    x = -x;
  }
  int exponent2 = 0;
  double fraction = std::frexp(static_cast<double>(x), &exponent2);   // x = fraction * 2^e, 0.5 <= fraction < 1
  int exponent = exponent2 - 1;
  double m = fraction * 2.0 - 1.0;   // the part after the binary point of 1 <= m < 2
  std::uint32_t bits = 0;            // fraction bits 1..22, bit 1 the most significant
  double weight = 0.5;
  // Takes 22 fraction bits and drops the rest without rounding. For 2.5, frexp gives 0.625 and 2,
  // so the exponent is 1 and m is 0.25, which sets only the second bit.
  for (int i = 0; i < 22; ++i) {
    bits <<= 1;
    if (m >= weight) {
      bits |= 1;
      m -= weight;
    }
    weight /= 2;
  }
  // The exponent fills the first byte and the sign is the top bit of the second. 2.5 becomes 128,
  // 32, 0, 0 and -2.5 becomes 128, 160, 0, 0. The last byte is shifted left once, so its lowest
  // bit is always 0.
  std::uint32_t b1 = static_cast<std::uint32_t>(exponent + 127) & 255;
  std::uint32_t b2 = (sign << 7) | ((bits >> 15) & 0x7F);
  std::uint32_t b3 = (bits >> 7) & 0xFF;
  std::uint32_t b4 = (bits & 0x7F) << 1;
  bytes = {std::to_string(b1), std::to_string(b2), std::to_string(b3), std::to_string(b4)};
  return result;
}

namespace {

// The array-index reader shared by Read_array_index and Peek_array_index: an index of
// two or more terms is compiled into W with `compile_expression`, else skipped;
// `restore_position` puts the scan position back at the end on every path.
void Read_index(Compiler& c, bool compile_expression, bool restore_position) {
  auto& op = c.operand;
  auto& s = c.scan;
  // Reading the index overwrites the token and operand of the array it belongs to, so these are
  // saved and every exit must go through finish. Other fields, such as constant_value and
  // operand_bit, are not restored.
  const std::string saved_token = s.token;
  const std::string saved_text = op.operand_text;
  const std::int32_t saved_type = op.operand_type;
  const std::int32_t saved_pos = s.line_pos;
  // These values remain when the index is refused before it is classified, or when its type is one
  // the switch below does not take.
  op.index_operand_text = "PP0";
  op.index_operand_kind = 0;
  op.index_operand_bit = 0;

  auto finish = [&]() {
    if (restore_position) s.line_pos = saved_pos;
    s.token = saved_token;
    op.operand_text = saved_text;
    op.operand_type = saved_type;
  };

  if (Peek_nonblank_char(c) != '[' || s.line_pos >= s.line_length) {
    Report_error(c, ecOpenBracketMissing, "");
    return finish();
  }
  s.line_pos += 1;
  if (Peek_nonblank_char(c) == ']') {   // an empty index
    Report_error(c, ecSyntax, "");
    return finish();
  }
  // Only peeked at, so that an array is refused early and the scan still stands at the start of
  // the index for whichever branch reads it.
  Peek_operand(c);
  Resolve_operand(c, 1, s.token);
  if (op.operand_type == stByteArray || op.operand_type == stWordArray) {
    Report_error(c, ecText, "ARRAY variables not supported within ARRAY variables");
    return finish();
  }
  if (Count_expression_terms(c) >= 2) {
    if (compile_expression) {
      Compile_expression_to(c, stWreg, "WREG", 0);
    } else {
      // The expression is passed over by position alone, so no code is emitted.
      s.line_pos = c.expr.expression_next - 1;
    }
    // Set in both cases, though only the compiled one has emitted code that puts the index in W.
    // After a peek, the index must be read again with compiling on before W is used.
    op.index_operand_text = "WREG";
    op.index_operand_kind = stIndexInW;
  } else {
    Read_operand(c);
    if (s.token.empty()) {
      Report_error(c, ecSyntax, "");
      return finish();
    }
    Resolve_operand(c, 1, s.token);
    switch (op.operand_type) {
      case stConstant: case stByte: case stWord: case stDword: case stFloat:
        op.index_operand_kind = static_cast<std::uint8_t>(op.operand_type);
        op.index_operand_text = op.operand_text;
        break;
      case stBit:
        op.index_operand_kind = stBit;
        op.index_operand_bit = static_cast<std::uint8_t>(op.operand_bit);
        op.index_operand_text = op.operand_text;
        break;
      default: break;
    }
  }
  if (Peek_nonblank_char(c) != ']' || s.line_pos >= s.line_length) {
    Report_error(c, ecCloseBracketMissing, "");
    return finish();
  }
  s.line_pos += 1;
  finish();
}

}  // namespace

// Mode 2 compiles an index of several terms and moves past it, mode 1 only looks and returns to
// the start, and any other mode moves past it without compiling. The text returned does not tell
// the kind of index; index_operand_kind does.
std::string Read_array_index(Compiler& c, std::uint8_t mode) {
  Read_index(c, mode == 2, mode == 1);
  return c.operand.index_operand_text;
}

std::string Peek_array_index(Compiler& c) {
  Read_index(c, false, true);
  return c.operand.index_operand_text;
}

void Load_label_address_to_byte(Compiler& c, const std::string& label, const std::string& name) {
  Emit_movlw(c, "low " + label);
  // Stored through Store_w_to_byte and not by a bare movwf, so that on a 12-bit core a direction
  // register is also sent to the hardware.
  Store_w_to_byte(c, name);
}

void Load_label_address_to_word(Compiler& c, const std::string& label, const std::string& name) {
  // An address of 0x0123 puts 1 in the high byte and 35 in the low one. The low byte goes last, so
  // W ends up holding it.
  Emit_movlw(c, "high " + label);
  Emit_movwf(c, name + "H");
  Emit_movlw(c, "low " + label);
  Emit_movwf(c, name);
}

void Load_label_address_to_dword(Compiler& c, const std::string& label, const std::string& name) {
  // The label supplies only 16 bits, so the upper two bytes are cleared or they would keep old
  // contents.
  Emit_clrf(c, name + "HHH");
  Emit_clrf(c, name + "HH");
  Load_label_address_to_word(c, label, name);
}

void Load_label_address_to_bit(Compiler& c, const std::string& label, const std::string& name, std::uint8_t bit) {
  Emit_movlw(c, "low " + label);
  // Store_w_to_bit masks W with 1, so the variable gets the lowest bit of the address. On a 16-bit
  // core it refuses the form instead.
  Store_w_to_bit(c, name, bit);
}
