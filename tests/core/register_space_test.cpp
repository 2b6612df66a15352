// The assembler's reading of a register operand written in parentheses: the values gpasm
// gives the same texts (its listing of `data (text)`), and the texts it resolves itself.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "core/register_space.h"

namespace {

TEST(RegisterSpace, AssemblerConstantsAsGpasmReadsThem) {
  const std::pair<std::string, std::int64_t> values[] = {
      {"(512)", 512},
      {"( 0x1FF )", 0x1FF},
      {"(1FFh)", 0x1FF},
      {"(.300)", 300},
      {"(010)", 10},   // the library sets the decimal radix
      {"(-1)", -1},
      {"(+600)", 600},
      {"(256 + 256)", 512},
      {"(2 + 3 << 6) >> 2", 80},
      {"(0x80 & 0x7F | 0x100)", 0x100},
      {"(0x100 | 0x80 & 0x7F)", 0},   // & | ^ from left to right, one level
      {"(1 | 2 ^ 3)", 0},
      {"(1 << 1 + 1)", 4},
      {"(4 & 1 + 1)", 0},
      {"(0x10 | 1 << 2)", 0x14},
      {"(1 + 2 * 3)", 7},
      {"(8 >> 1 * 2)", 2},
      {"(100 / 7 % 4)", 2},
      {"(7 - 2 - 1)", 4},
      {"(~0 & 0xFF)", 255},
      {"((0x100))", 256},
  };
  for (const auto& [text, value] : values) {
    EXPECT_EQ(Assembler_constant_value(text), std::optional<std::int64_t>(value)) << text;
  }
  // A name, the location counter, a form this reading does not know, or no value at all:
  // the assembler's to resolve or refuse.
  for (const char* text : {"(STATUS)", "(_B + 1)", "($200)", "(%1000)", "(0b101)", "(512", "512)", "()", "(1 / 0)",
                           "(1 && 2)", "(HIGH 600)", "(0x100000000)", ""}) {
    EXPECT_EQ(Assembler_constant_value(text), std::nullopt) << text;
  }
}

}  // namespace
