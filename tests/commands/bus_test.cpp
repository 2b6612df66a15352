// The bus statements' instruction lines where their form is fixed, and their refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/statement.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kHead = "DEVICE 16F628A\nDIM XB AS BYTE\nDIM BB AS BYTE\nDIM WW AS WORD\nDIM YW AS WORD\n";

TEST(Bus, LineForms) {
  const std::pair<std::string, Lines> cases[] = {
      {"BUSOUT $A0, 5, [XB]",
       {"\tMovlw 160", "\tCall Busout", "\tMovlw 5", "\tCall Busout", "\tMovfw XB", "\tCall Busout2"}},
      {"BUSOUT $A0, 300, [1, WW]",
       {"\tMovlw 160", "\tCall Busout", "\tMovlw 1", "\tCall Busout", "\tMovlw 44", "\tCall Busout", "\tMovlw 1",
        "\tCall Busout", "\tMovfw WWH", "\tCall Busout", "\tMovfw WW", "\tCall Busout2"}},
      {"BUSOUT XB", {"\tMovfw XB", "\tCall Busoutb"}},
      // A ']' inside a string is a character of it.
      {"BUSOUT $A0, [\"a]b\"]",
       {"\tMovlw 160", "\tCall Busout", "\tMovlw 'a'", "\tCall Busout", "\tMovlw ']'", "\tCall Busout", "\tMovlw 'b'",
        "\tCall Busout2"}},
      // A random read: the address through Busout, then the list; the last byte through Busin2.
      {"BUSIN $A1, 0, [BB, WW]",
       {"\tMovlw 161", "\tCall Busout", "\tClrw", "\tCall Busout", "\tCall Busin", "\tMovwf BB", "\tCall Busin",
        "\tMovwf WWH", "\tCall Busin2", "\tMovwf WW"}},
      {"BUSIN $A1, [16]", {"\tMovlw 161", "\tCall Busout", "\tCall Busin2", "\tMovwf 16"}},
      // A control byte and an address at the edge of their range.
      {"BUSOUT $A0, 65535, [5]",
       {"\tMovlw 160", "\tCall Busout", "\tMovlw 255", "\tCall Busout", "\tMovlw 255", "\tCall Busout", "\tMovlw 5",
        "\tCall Busout2"}},
      {"BUSOUT 255, 0, [5]",
       {"\tMovlw 255", "\tCall Busout", "\tClrw", "\tCall Busout", "\tMovlw 5", "\tCall Busout2"}},
      {"SYMBOL KA = 300 : BUSIN $A1, KA, [BB]",
       {"\tMovlw 161", "\tCall Busout", "\tMovlw 1", "\tCall Busout", "\tMovlw 44", "\tCall Busout", "\tCall Busin2",
        "\tMovwf BB"}},
      {"YW = BUSIN", {"\tCall businb", "\tMovwf YWH", "\tCall bus@ack", "\tCall businb", "\tMovwf YW"}},
      {"BSTART", {"\tCall bus@strt"}},
      {"BSTOP", {"\tCall bus@stp"}},
  };
  for (const auto& [statement, expected] : cases) {
    std::string errors;
    EXPECT_EQ(Last_statement_lines(kHead + statement, &errors), expected) << statement << "\n" << errors;
  }
  // The 12-bit core's received byte comes in PP1.
  std::string errors;
  EXPECT_EQ(Last_statement_lines("DEVICE 12F509\nBUSIN $A1, [16]", &errors),
            (Lines{"\tMovlw 161", "\tF@Call Busout", "\tF@Call Busin2", "\tMovfw PP1", "\tMovwf 16"}))
      << errors;
}

TEST(Bus, Refusals) {
  const std::pair<std::string, std::string> cases[] = {
      {kHead + "BUSIN $A0, [600]", "Address out of range"},
      {kHead + "BUSOUT $A0, -1, [5]", "Bus address -1 out of range (0 to 65535)"},
      {kHead + "BUSOUT $A0, 70000, [5]", "Bus address 70000 out of range (0 to 65535)"},
      {kHead + "SYMBOL KA = 300\nBUSIN $A1, -KA, [BB]", "Bus address -KA out of range (0 to 65535)"},
      {kHead + "BB = BUSIN $A1, 70000", "Bus address 70000 out of range (0 to 65535)"},
      {kHead + "BUSIN 256, 0, [BB]", "Control byte 256 out of range (0 to 255)"},
      {kHead + "BUSOUT -1, 0, [5]", "Control byte -1 out of range (0 to 255)"},
      {kHead + "BUSOUT $A0, [DEC BB]", "DEC modifier not supported with BUSOUT"},
      {kHead + "BUSOUT $A0, [@BB]", "ASCII modifier not supported with BUSOUT"},
      {kHead + "BUSIN $A0, [BB + 1]", "General Syntax Error"},
      {kHead + "BUSOUT $A0, [BB", "']' missing"},
      {kHead + "BUSOUT $A0, [\"ab]", "End Quote Expected"},
      {"DEVICE 18F452\nDIM BB AS BYTE\nBUSOUT $A0, [BB]", "BUSOUT on 16-bit core devices is not supported"},
      {"DEVICE 18F452\nBSTART", "BSTART on 16-bit core devices is not supported"},
      // The default bus pins of the 14-bit core lie on PORTA, which a GPIO device lacks.
      {"DEVICE 12F629\nDIM BB AS BYTE\nBUSIN $A0, [BB]", "name a port that 12F629 does not have"},
  };
  for (const auto& [program, message] : cases) {
    Expect_refused(program, message);
  }
}

}  // namespace
