// Operand resolution, number literals and the floating-point byte form.
#include <gtest/gtest.h>

#include "core/operands.h"
#include "core/symbol_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// WORD VAL, BYTE CNT, BIT FLG, WORD X (stored as _X), constant K = 5, label LOOP.
SymbolContext Operands_context() {
  SymbolContext s("16F877A");
  s.Line("");
  for (const char* word : {"VAL", "X"}) {
    std::string name = word;
    Declare_word_variable(s.c, name);
  }
  std::string cnt = "CNT", flg = "FLG", k = "K";
  Declare_byte_variable(s.c, cnt);
  Declare_bit_variable(s.c, flg);
  // A one-character line with the position at 1 places the scanner at the end of the line; the
  // value of the constant comes in as an argument.
  s.Line(" ");
  s.c.scan.line_pos = 1;
  Declare_constant(s.c, k, "5");
  // Entered directly, so LOOP counts as a label without a first pass over any source.
  s.c.labels.label_table.push_back("LOOP");
  // Called to throw away whatever the declarations reported, so the first case compares against
  // its own messages only.
  s.Errors();
  return s;
}

TEST(Operands, ResolveClassifiesTheText) {
  SymbolContext s = Operands_context();
  struct Case {
    const char* text;
    std::int32_t type;
    const char* operand_text;
    // Bits 8 and up of a WORD move to the high register and lose 8: VAL.12 becomes bit 4 of VALH,
    // and VAL.$F is 15 - 8 = 7. A BIT variable already resolves to bit 0 of its holding register,
    // so it takes no further suffix.
    std::int32_t bit;
    // An error in a suffix does not undo the operand: VAL.16 reports its message and still leaves
    // the whole WORD VAL with bit 0. An unknown name leaves the preset values untouched.
    const char* error;   // "" when none
  };
  // A negative result is written in the smallest of 8 or 16 bits that holds its size: -5 is 256 -
  // 5 = 251, ~5 is 250, and -300 is 65536 - 300 = 65236. Beyond 16 bits, -70000 stays as signed
  // text. The limit for a positive number is 4294967295; one more gives the value 0 and a message.
  // CNT.WORD may widen a BYTE, but CNT.LOWWORD is refused.
  const Case cases[] = {
      // Numbers and their signs.
      {"200", stConstant, "200", 0, ""},
      {"-5", stConstant, "251", 0, ""},
      {"~5", stConstant, "250", 0, ""},
      {"-300", stConstant, "65236", 0, ""},
      {"~300", stConstant, "65235", 0, ""},
      {"-70000", stConstant, "-70000", 0, ""},
      {"~70000", stConstant, "-70001", 0, ""},
      {"-0", stConstant, "0", 0, ""},
      {"~0", stConstant, "255", 0, ""},
      {"$FF", stConstant, "255", 0, ""},
      {"3000000000", stConstant, "3000000000", 0, ""},
      {"4294967295", stConstant, "4294967295", 0, ""},
      {"4294967296", stConstant, "0", 0, "Number '4294967296' too large. Only 32-bit values allowed"},
      {"$100000000", stConstant, "0", 0, "Number '$100000000' too large. Only 32-bit values allowed"},
      // Labels, also with a suffix.
      {"LOOP", stLabel, "LOOP", 0, ""},
      {"LOOP.3", stLabel, "LOOP", 0, ""},
      // Variables, bits and parts.
      {"VAL", stWord, "VAL", 0, ""},
      {"X", stWord, "_X", 0, ""},
      {"FLG", stBit, "_B#VR1", 0, ""},
      {"PORTB.3", stBit, "PORTB", 3, ""},
      {"VAL.3", stBit, "VAL", 3, ""},
      {"VAL.12", stBit, "VALH", 4, ""},
      {"X.9", stBit, "_XH", 1, ""},
      {"CNT.7", stBit, "CNT", 7, ""},
      {"VAL.$F", stBit, "VALH", 7, ""},
      {"VAL.HIGHBYTE", stByte, "VALH", 0, ""},
      {"X.HIGHBYTE", stByte, "_XH", 0, ""},
      {"VAL.LOWBYTE", stByte, "VAL", 0, ""},
      {"VAL.BYTE0", stByte, "VAL", 0, ""},
      {"VAL.BYTE1", stByte, "VALH", 0, ""},
      {"CNT.WORD", stWord, "CNT", 0, ""},
      {"VAL.LOWWORD", stWord, "VAL", 0, ""},
      {"VAL.16", stWord, "VAL", 0, "Bit value too large for variable VAL.16"},
      {"CNT.8", stByte, "CNT", 0, "Bit value too large for variable CNT.8"},
      {"FLG.1", stBit, "_B#VR1", 0, "Variable FLG.1 is already a BIT type"},
      {"K.1", stConstant, "5", 0, "Cannot assign a bit to a Constant value"},
      {"VAL.BYTE2", stWord, "VAL", 0, "Cannot extract BYTE2 from a variable type other than DWORD, or FLOAT"},
      {"CNT.BYTE3", stByte, "CNT", 0, "Cannot extract BYTE3 from a variable type other than DWORD, or FLOAT"},
      {"CNT.HIGHBYTE", stByte, "CNT", 0, "Cannot extract a HIGHBYTE from a BYTE type Variable"},
      {"FLG.LOWBYTE", stBit, "_B#VR1", 0, "Cannot extract a LOWBYTE from a BIT type Variable"},
      {"VAL.HIGHWORD", stWord, "VAL", 0, "Cannot extract a HIGHWORD from a WORD type Variable"},
      {"CNT.LOWWORD", stByte, "CNT", 0, "Cannot extract a LOWWORD from a BYTE type Variable"},
      {"VAL.FOO", stWord, "VAL", 0, "Unrecognised Extention to variable"},
      {"NOPE", -1, "", 0, " Variable ' NOPE ' not defined"},
  };
  for (const auto& k : cases) {
    s.c.scan.token = k.text;   // the scanner's current token, which some messages name
    // Reset before each row, so a result left by the previous row cannot pass for this one.
    s.c.operand.operand_type = -1;
    s.c.operand.operand_text.clear();
    s.c.operand.operand_bit = 0;
    Resolve_operand(s.c, 1, k.text);
    EXPECT_EQ(s.c.operand.operand_type, k.type) << k.text;
    EXPECT_EQ(s.c.operand.operand_text, k.operand_text) << k.text;
    EXPECT_EQ(s.c.operand.operand_bit, k.bit) << k.text;
    EXPECT_EQ(s.Errors(), Expected_errors(k.error)) << k.text;
  }
}

// A constant's value is the number written, sign and all, however it is spelt: a named one
// declared negative is that negative number; operand_text holds it as the sign rule writes it.
TEST(Operands, AConstantsValueIsTheNumberWritten) {
  SymbolContext s = Operands_context();
  std::string kn = "KN";
  s.Line(" ");
  s.c.scan.line_pos = 1;
  Declare_constant(s.c, kn, "-40");
  s.Errors();
  struct Case {
    const char* text;
    // 64 bits wide because the rows need both negative numbers and 4294967295, which a signed
    // 32-bit value cannot hold together.
    std::int64_t value;
    const char* operand_text;
  };
  // Signs apply from the inside out, with ~n equal to -n - 1: -~40 is -(-41) = 41, and ~-40 is 40
  // - 1 = 39. A named constant must carry its sign along: KN is -40 and its text is 216, so -KN
  // has to start from the value to reach 40; negating the text would give -216.
  const Case cases[] = {
      {"40", 40, "40"},     {"$28", 40, "40"},    {"-40", -40, "216"},  {"-$28", -40, "216"},
      {"~40", -41, "215"},  {"--40", 40, "40"},   {"-~40", 41, "41"},   {"~-40", 39, "39"},
      {"K", 5, "5"},        {"-K", -5, "251"},    {"~K", -6, "250"},   {"-~K", 6, "6"},
      {"KN", -40, "216"},   {"-KN", 40, "40"},    {"~KN", 39, "39"},    {"-~KN", -39, "217"},
      {"-300", -300, "65236"}, {"-70000", -70000, "-70000"}, {"-0", 0, "0"},
      {"4294967295", 4294967295, "4294967295"},
  };
  for (const auto& k : cases) {
    Resolve_operand(s.c, 1, k.text);
    EXPECT_EQ(s.c.operand.operand_type, stConstant) << k.text;
    EXPECT_EQ(s.c.operand.constant_value, k.value) << k.text;
    EXPECT_EQ(s.c.operand.operand_text, k.operand_text) << k.text;
    EXPECT_EQ(s.Errors(), Strings{}) << k.text;
  }
  // Each operand takes the value in its own width.
  EXPECT_EQ(Constant_in_width(-40, 8), 216u);
  // The stored value is wrapped anew for each width, 65536 - 40 here. Reusing the text 216 for a
  // 16-bit operand would lose the sign.
  EXPECT_EQ(Constant_in_width(-40, 16), 65496u);
  EXPECT_EQ(Constant_in_width(-255, 8), 1u);
  // -255 wraps to 1 and is the last negative accepted for 8 bits; from -256 on there is no result,
  // rather than a silently truncated one.
  EXPECT_EQ(Constant_in_width(-256, 8), std::nullopt);
  EXPECT_EQ(Constant_in_width(300, 8), std::nullopt);
  EXPECT_EQ(Constant_in_width(65535, 16), 65535u);
  EXPECT_EQ(Constant_in_width(70000, 16), std::nullopt);
}

TEST(Operands, NumberLiterals) {
  SymbolContext s("16F84A");
  struct Case {
    const char* text;
    std::uint32_t value;
    const char* error;
  };
  // A prefix needs at least one digit behind it, and hex letters need a prefix, so 12AB fails. An
  // error always comes with the value 0 in these rows, which makes the message the sole difference
  // from a real 0. Negative input is bounded by -2147483648, returned as its unsigned bits
  // 2147483648, while positive input may reach 4294967295. A trailing blank is accepted.
  const Case cases[] = {
      {"200", 200, ""},      {"%101", 5, ""},     {"0B101", 5, ""},   {"$1F", 31, ""},
      {"0X1F", 31, ""},      {"$ff", 255, ""},    {"12AB", 0, "'12AB' is not a valid number"},   {"$", 0, "'$' is not a valid number"},
      {"0X", 0, "'0X' is not a valid number"},         {"%", 0, "'%' is not a valid number"},
      {"0B", 0, "'0B' is not a valid number"},        {"0", 0, ""},       {"$FFFFFFFF", 4294967295u, ""},
      {"%11111111111111111111111111111111", 4294967295u, ""},
      {"%102", 0, "Not a Valid binary number"},
      {"%111111111111111111111111111111111", 0,
       "Number '%111111111111111111111111111111111' too large. Only 32-bit values allowed"},
      {"99999999999", 0, "Number '99999999999' too large. Only 32-bit values allowed"},
      {"$1G", 0, "'$1G' is not a valid number"},
      {"0X12 ", 18, ""},
      {"-2147483648", 2147483648u, ""},
      {"-2147483649", 0, "Number '-2147483649' too large. Only 32-bit values allowed"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(Parse_number_literal(s.c, k.text), k.value) << k.text;
    EXPECT_EQ(s.Errors(), Expected_errors(k.error)) << k.text;
  }
  // Called for the fields it fills, not for its result: $1234 is 4660, or 18 * 256 + 52.
  Parse_number_literal(s.c, "$1234");
  EXPECT_EQ(s.c.operand.number_text, "4660");
  EXPECT_EQ(s.c.operand.number_high, 18u);
  EXPECT_EQ(s.c.operand.number_low, 52u);
  EXPECT_EQ(s.c.operand.number_high_text, "18");
  EXPECT_EQ(s.c.operand.number_low_text, "52");
  Parse_number_literal(s.c, "3000000000");
  EXPECT_EQ(s.c.operand.number_text, "3000000000");
  // The high part is the value divided by 256 and is not cut to a byte: 11718750 * 256 =
  // 3000000000. Code that wants a single byte from it must mask.
  EXPECT_EQ(s.c.operand.number_high, 11718750u);
}

TEST(Operands, FloatConstantBytes) {
  SymbolContext s("16F84A");
  struct Case {
    const char* text;
    // The whole part drops the fraction toward zero, so -2.5 gives -2, and stops at the largest
    // 32-bit signed number, as 3E9 shows.
    std::int32_t whole;
    std::array<const char*, 4> bytes;
    const char* error;
  };
  // The first byte is the exponent plus 127; the second holds the sign in its top bit and the
  // first seven fraction bits. -2.5 is -1.25 * 2, so the exponent byte is 128 and the next is 128
  // + 32 = 160. The last byte is cut and not rounded: 0.1 ends in 204, where rounding to nearest
  // would give 205. A value too large, too small or unreadable yields four zero bytes and a
  // message.
  const Case cases[] = {
      {"1.0", 1, {"127", "0", "0", "0"}, ""},
      {"-2.5", -2, {"128", "160", "0", "0"}, ""},
      {"0", 0, {"0", "0", "0", "0"}, ""},
      {"0.1", 0, {"123", "76", "204", "204"}, ""},
      {"65535.75", 65535, {"142", "127", "255", "192"}, ""},
      {"3E9", 2147483647, {"158", "50", "208", "94"}, ""},
      {"1E39", 0, {"0", "0", "0", "0"}, "Floating point value '1E39' out of range"},
      {"-1E39", 0, {"0", "0", "0", "0"}, "Floating point value '-1E39' out of range"},
      {"1E-50", 0, {"0", "0", "0", "0"}, "Floating point value '1E-50' out of range"},
      {"ABC", 0, {"0", "0", "0", "0"}, "'ABC' is not a valid floating point number"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(Encode_float_constant(s.c, k.text), k.whole) << k.text;
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(s.c.operand.float_byte_texts[i], k.bytes[i]) << k.text << " " << i;
    EXPECT_EQ(s.Errors(), Expected_errors(k.error)) << k.text;
  }
}

TEST(Operands, SkipSignPrefix) {
  SymbolContext s("16F84A");
  struct Case {
    const char* line;
    char result;
    std::int32_t position;
  };
  // A sign is consumed, so the position ends behind it. Any other character is returned but left
  // in place: for " Y" the position stays on the Y at 1. An empty line gives NUL.
  const Case cases[] = {{"  -X", '-', 3}, {"~5", '~', 1}, {" Y", 'Y', 1}, {"", '\0', 0}};
  for (const auto& k : cases) {
    s.Line(k.line);
    EXPECT_EQ(Skip_sign_prefix(s.c), k.result) << k.line;
    EXPECT_EQ(s.c.scan.line_pos, k.position) << k.line;
  }
}

TEST(Operands, ArrayIndexReaders) {
  SymbolContext s = Operands_context();
  struct Case {
    const char* line;
    // Mode 0 moves past the closing bracket; mode 1 reads the same text but puts the position back
    // at the start.
    std::uint8_t mode;
    const char* text;
    std::uint8_t kind;
    std::uint8_t bit;
    std::int32_t position;   // after the reading; -1: the end of the line (after an error)
    const char* error;
  };
  // A simple index returns its own name or number, with $10 turned into 16. An expression is
  // worked out into W, so the text becomes WREG and the kind stIndexInW. Without any index the
  // result is PP0, whereas a missing closing bracket still returns the 3 that was read.
  const Case cases[] = {
      {"[3] = 1", 0, "3", stConstant, 0, 3, ""},
      {"[ CNT ]", 0, "CNT", stByte, 0, 7, ""},
      {"[VAL]", 0, "VAL", stWord, 0, 5, ""},
      {"[FLG]", 0, "_B#VR1", stBit, 0, 5, ""},
      {"[$10]", 1, "16", stConstant, 0, 0, ""},
      {"[CNT + 1] = 2", 0, "WREG", stIndexInW, 0, 9, ""},
      {"[]", 0, "PP0", 0, 0, -1, "General Syntax Error"},
      {"3]", 0, "PP0", 0, 0, -1, "'[' missing"},
      {"[3", 0, "3", stConstant, 0, -1, "']' missing"},
  };
  for (const auto& k : cases) {
    s.Line(k.line);
    // Marker values: the reader resolves the index through the same token and operand fields, so
    // it has to save and restore them or the operand being compiled around it would be lost.
    s.c.scan.token = "TOKEN";
    s.c.operand.operand_text = "KEPT";
    s.c.operand.operand_type = stWord;
    EXPECT_EQ(Read_array_index(s.c, k.mode), k.text) << k.line;
    EXPECT_EQ(s.c.operand.index_operand_kind, k.kind) << k.line;
    EXPECT_EQ(s.c.operand.index_operand_bit, k.bit) << k.line;
    EXPECT_EQ(s.c.scan.line_pos, k.position < 0 ? s.c.scan.line_length : k.position) << k.line;
    EXPECT_EQ(s.c.scan.token, "TOKEN") << k.line;
    EXPECT_EQ(s.c.operand.operand_text, "KEPT") << k.line;
    EXPECT_EQ(s.c.operand.operand_type, stWord) << k.line;
    EXPECT_EQ(s.Errors(), Expected_errors(k.error)) << k.line;
    // The peek reads the same and always leaves the position alone.
    s.Line(k.line);
    EXPECT_EQ(Peek_array_index(s.c), k.text) << k.line;
    EXPECT_EQ(s.c.scan.line_pos, 0) << k.line;
    // The peek may report the same errors again; they are discarded so the next row starts empty.
    s.Errors();
  }
}

TEST(Operands, IndexExpressionIsCompiledIntoW) {
  SymbolContext s = Operands_context();
  s.Line("[CNT + 1] = 2");
  EXPECT_EQ(Read_array_index(s.c, 2), "WREG");
  EXPECT_EQ(s.c.operand.index_operand_kind, stIndexInW);
  EXPECT_EQ(s.c.scan.line_pos, 9);
  EXPECT_EQ(s.Errors(), Strings{});
  s.Start(4);
  Arrange_variables(s.c);
  // Emptied after the variables are arranged, so the search below sees only lines that came from
  // the index.
  s.c.lists.asmlist.Clear();
  s.Line("[CNT + 1] = 2");
  Read_array_index(s.c, 2);
  // Looks merely for a mention of CNT, which leaves the exact instruction sequence of the
  // expression free to change.
  bool reads_cnt = false;
  for (const auto& line : s.c.lists.asmlist.Lines()) reads_cnt = reads_cnt || line.find("CNT") != std::string::npos;
  EXPECT_TRUE(reads_cnt);
}

TEST(Operands, LabelAddressLoads) {
  SymbolContext s = Operands_context();
  s.Start(4);
  Arrange_variables(s.c);
  struct Case {
    const char* form;
    Strings lines;
  };
  // The high byte goes first, as in the other word moves. An address fits in 16 bits, so the dword
  // form clears the upper two registers. These moves work on names alone: VALHH and VALHHH are
  // written although VAL was declared as a WORD.
  const Case cases[] = {
      {"byte", {"\tMovlw low LOOP", "\tMovwf CNT"}},
      {"word", {"\tMovlw high LOOP", "\tMovwf VALH", "\tMovlw low LOOP", "\tMovwf VAL"}},
      {"dword", {"\tClrf VALHHH", "\tClrf VALHH", "\tMovlw high LOOP", "\tMovwf VALH", "\tMovlw low LOOP",
                 "\tMovwf VAL"}},
  };
  for (const auto& k : cases) {
    s.c.lists.asmlist.Clear();
    const std::string form = k.form;
    if (form == "byte") Load_label_address_to_byte(s.c, "LOOP", "CNT");
    if (form == "word") Load_label_address_to_word(s.c, "LOOP", "VAL");
    if (form == "dword") Load_label_address_to_dword(s.c, "LOOP", "VAL");
    const auto& lines = s.c.lists.asmlist.Lines();
    EXPECT_EQ(Strings(lines.begin(), lines.end()), k.lines) << k.form;
  }
  s.c.lists.asmlist.Clear();
  Load_label_address_to_bit(s.c, "LOOP", "CNT", 3);
  ASSERT_FALSE(s.c.lists.asmlist.Empty());
  // Pins just the first step, the low byte of the address loaded into W; how the bit is then
  // stored is not checked here.
  EXPECT_EQ(s.c.lists.asmlist.Line(0), "\tMovlw low LOOP");
}

}  // namespace
