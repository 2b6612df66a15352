// BUTTON's instruction lines on both cores, INKEY's on the 12-bit core, and the reports of
// BUTTON and INKEY.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/statement.h"

namespace {

using Lines = std::vector<std::string>;

// BUTTON has to be the last statement, since only that statement's lines are compared; PRESSED
// therefore stands before it. The order of the expected lines matters: BB goes into W last before
// the call, and its new value is stored before the carry decides the jump. The moves in between
// leave the carry alone, so the Btfsc still sees what the routine returned.
TEST(ButtonKeypad, ButtonLines) {
  std::string errors;
  // A named port bit needs no lookup: the address of PORTB goes to GEN and the mask 1 (bit 0) to
  // GENH. The down state 0 becomes a Clrf, while delay 100, rate 10 and target 1 pass through W.
  EXPECT_EQ(Last_statement_lines("DEVICE 16F628A\nDIM BB AS BYTE\nPRESSED:\nBUTTON PORTB.0, 0, 100, 10, BB, 1, PRESSED",
                                 &errors),
            (Lines{"\tMovlw PORTB", "\tMovwf GEN", "\tMovlw 1", "\tMovwf GENH", "\tClrf PP6", "\tMovlw 100",
                   "\tMovwf PP5", "\tMovlw 10", "\tMovwf PP5H", "\tMovlw 1", "\tMovwf PP6H", "\tMovfw BB",
                   "\tCall but@n", "\tMovwf BB", "\tBtfsc STATUS,0", "\tGoto PRESSED"}))
      << errors;
  errors.clear();
  // A numbered pin goes through p@gen instead. The page is set before the Btfsc because a skip
  // passes over one instruction only, which must be the Goto.
  EXPECT_EQ(Last_statement_lines("DEVICE 12F509\nDIM BB AS BYTE\nPRESSED:\nBUTTON 3, 1, 0, 0, BB, 0, PRESSED", &errors),
            (Lines{"\tMovlw 3", "\tF@Call p@gen", "\tMovlw 1", "\tMovwf PP3", "\tClrf PP2", "\tClrf PP2H",
                   "\tClrf PP3H", "\tMovfw BB", "\tF@Call but@n", "\tMovfw PP0", "\tMovwf BB", "\tset@page PRESSED",
                   "\tBtfsc STATUS,0", "\tGoto PRESSED"}))
      << errors;
  // Parameters at the edge of their range.
  errors.clear();
  // 15 and 255 are the highest values accepted; Refusals holds 16 and 256. W is loaded again for
  // the second 255, and KT gives the same lines as a literal 1.
  EXPECT_EQ(Last_statement_lines("DEVICE 16F628A\nDIM BB AS BYTE\nSYMBOL KT = 1\nPRESSED:\n"
                                 "BUTTON 15, 255, 255, 0, BB, KT, PRESSED",
                                 &errors),
            (Lines{"\tMovlw 15", "\tCall p@gen", "\tMovlw 255", "\tMovwf PP6", "\tMovlw 255", "\tMovwf PP5",
                   "\tClrf PP5H", "\tMovlw 1", "\tMovwf PP6H", "\tMovfw BB", "\tCall but@n", "\tMovwf BB",
                   "\tBtfsc STATUS,0", "\tGoto PRESSED"}))
      << errors;
  // A constant expression as the pin is the pin number it gives.
  const std::string head = "DEVICE 16F628A\nDIM BB AS BYTE\nPRESSED:\nBUTTON ";
  EXPECT_EQ(Last_statement_lines(head + "3 * 5, 0, 10, 10, BB, 1, PRESSED", &errors),
            Last_statement_lines(head + "15, 0, 10, 10, BB, 1, PRESSED", &errors))
      << errors;
}

// The 12-bit routine leaves the key in PP0, whatever the destination's type.
TEST(ButtonKeypad, InkeyLinesOn12Bit) {
  // A 16F57 is used because INKEY on the 12F509 is refused for want of pins.
  const std::string head = "DEVICE 16F57\nDIM KK AS BYTE\nDIM KW AS WORD\nDIM KB AS BIT\n";
  // The key is a single byte, so a WORD gets its high byte cleared and the key in its low byte.
  const std::pair<std::string, Lines> cases[] = {
      {"KK = INKEY", {"\tF@Call Inkey", "\tMovfw PP0", "\tMovwf KK"}},
      {"KW = INKEY", {"\tF@Call Inkey", "\tClrf KWH", "\tMovfw PP0", "\tMovwf KW"}},
  };
  for (const auto& [statement, lines] : cases) {
    std::string errors;
    EXPECT_EQ(Last_statement_lines(head + statement, &errors), lines) << statement << errors;
  }
}

TEST(ButtonKeypad, Refusals) {
  const std::string head = "DEVICE 16F628A\nDIM BB AS BYTE\nDIM FL AS BIT\nDIM KK AS BYTE\nLBL:\n";
  // The expected text may be just part of the report, as in the PORTA case. BB + 1 depends on a
  // variable and is refused as an expression, whereas 2 * 8 is folded first and fails as pin 16. A
  // negated constant is reported as -K, not as -1.
  const std::pair<std::string, std::string> cases[] = {
      {head + "BUTTON PORTB.0, 0, 1, 1, FL, 1, LBL", "User variable in BUTTON must be of a suitable type"},
      {head + "BUTTON PORTB.0, 0, 1, 1, 5, 1, LBL", "User variable in BUTTON must be of a suitable type"},
      {head + "BUTTON BB + 1, 0, 1, 1, BB, 1, LBL", "Expressions not supported as a PIN declaration"},
      {head + "BUTTON 2 * 8, 0, 1, 1, BB, 1, LBL", "Pin number 16 out of range (0 to 15)"},
      {head + "BUTTON PORTB.0, 0, 1, 1, BB, 1, NOWHERE", "Label 'NOWHERE' not found"},
      {head + "BUTTON PORTB.0, 0, 1, 1, BB, 1", "Comma missing"},
      {head + "DECLARE BUTTON_DELAY 300\nBUTTON PORTB.0, 0, 1, 1, BB, 1, LBL", "BUTTON_DELAY must be 0 to 255"},
      // A constant byte parameter outside its range, named as written.
      {head + "BUTTON PORTB.0, -1, 1, 1, BB, 1, LBL", "Down state -1 out of range (0 to 255)"},
      {head + "BUTTON PORTB.0, 0, -1, 10, BB, 1, LBL", "Delay -1 out of range (0 to 255)"},
      {head + "BUTTON PORTB.0, 0, 256, 10, BB, 1, LBL", "Delay 256 out of range (0 to 255)"},
      {head + "BUTTON PORTB.0, 0, 10, 256, BB, 1, LBL", "Rate 256 out of range (0 to 255)"},
      {head + "SYMBOL K = 1\nBUTTON PORTB.0, 0, 10, 10, BB, -K, LBL", "Target state -K out of range (0 to 255)"},
      {"DEVICE 12F509\nDIM KK AS BYTE\nKK = INKEY", "Not Enough pins for a KEYPAD on this device"},
      // A keypad port whose pins are not all on the chip.
      {"DEVICE 16F690\nDIM KK AS BYTE\nKK = INKEY", "KEYPAD_PORT PORTB has no pins PORTB.0, PORTB.1, PORTB.2, PORTB.3"},
      {"DEVICE 16F505\nDIM KK AS BYTE\nIF INKEY = 3 THEN KK = 1", "KEYPAD_PORT PORTB has no pins PORTB.6, PORTB.7"},
      {"DEVICE 16F877A\nDECLARE KEYPAD_PORT PORTA\nDIM KK AS BYTE\nKK = INKEY", "has no pins PORTA.6, PORTA.7"},
  };
  for (const auto& [program, message] : cases) {
    Expect_refused(program, message);
  }
}

}  // namespace
