// The LCD statements' reports and the code forms that the chip tests cannot tell apart:
// lines outside the display, unterminated strings, graphic items, 12-bit limits, devices
// without the ports, pins that clash; a repeated character reloaded only on 12-bit cores.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/compile.h"
#include "support/statement.h"

namespace {

void Expect_refused(const std::string& head, const std::string& statement, const std::string& message) {
  ::Expect_refused(head + statement, message);
}

const std::string kHead14 = "DEVICE 16F877A\nDIM B AS BYTE\nDIM W AS WORD\n";
const std::string kHead12 = "DEVICE 16F505\nDIM B AS BYTE\nDIM W AS WORD\n";

TEST(Lcd, RefusedStatements) {
  const std::pair<std::string, std::string> cases14[] = {
      {"PRINT AT 3, 1, \"x\"", "LCD line 3 is outside the display: its lines are 1 to 2"},
      {"PRINT AT 0, B, \"x\"", "LCD line 0 is outside the display: its lines are 1 to 2"},
      {"CURSOR 3, 1", "LCD line 3 is outside the display"},
      {"RSOUT AT 0, 1", "LCD line 0 is outside the display"},
      {"DECLARE LCD_LINES 1\nPRINT AT 2, 1", "its lines are 1 to 1"},
      {"DECLARE LCD_LINES 4\nCURSOR 5, B", "LCD line 5 is outside the display: its lines are 1 to 4"},
      // A negative line, named as written (the sign rule would make -255 line 1).
      {"PRINT AT -1, 1, \"x\"", "LCD line -1 is outside the display: its lines are 1 to 2"},
      {"PRINT AT -255, B, \"x\"", "LCD line -255 is outside the display: its lines are 1 to 2"},
      {"SYMBOL K = 1\nCURSOR -K, 1", "LCD line -K is outside the display: its lines are 1 to 2"},
      // A column past a line's 40 characters, or negative as written.
      {"PRINT AT 1, -1, \"A\"", "LCD column -1 is outside the display: its columns are 1 to 40 (0 is taken as 1)"},
      {"PRINT AT 1, 300", "LCD column 300 is outside the display: its columns are 1 to 40"},
      {"PRINT AT 2, 41, \"A\"", "LCD column 41 is outside the display"},
      {"CURSOR 1, 300", "LCD column 300 is outside the display"},
      {"LCDOUT AT 1, -1", "LCD column -1 is outside the display"},
      {"CURSOR B, -1", "LCD column -1 is outside the display"},
      {"RSOUT AT B, 41", "LCD column 41 is outside the display"},
      {"SYMBOL K = 5\nPRINT AT 1, -K", "LCD column -K is outside the display"},
      {"PRINT AT 1 1", "Comma missing"},
      {"PRINT \"abc", "End Quote Expected"},
      {"RSOUT \"abc", "End Quote Expected"},
      {"SEROUT PORTB.0, 84, [\"abc]", "End Quote Expected"},
      {"PRINT INVERSE 1", "Invalid LCD Type for the INVERSE modifier"},
      {"PRINT \"a\", FONT 1", "Invalid LCD Type for the FONT modifier"},
      {"PRINT XOR", "Invalid LCD Type for the XOR modifier"},
      {"PRINT OR", "Invalid LCD Type for the OR modifier"},
      {"PRINT STR B", "STR items is not supported"},
      {"PRINT DEC6 W", "Invalid DEC modifier"},
      {"PRINT", "General Syntax Error"},
      {"DECLARE LCD_TYPE 1\nPRINT \"a\"", "graphic LCD (LCD_TYPE 1) is not supported"},
      {"DECLARE LCD_COLUMNS 18", "Invalid number of Columns. 16 or 20 only"},
      {"DECLARE LCD_INTERFACE 8\nPRINT \"a\"", "LCD_ENPIN is one of the LCD data pins"},
      {"DECLARE LCD_DTPIN PORTB.0\nCLS", "is one of the LCD data pins"},
      {"DECLARE LCD_ENPIN PORTB.3\nPRINT \"a\"", "LCD_RSPIN and LCD_ENPIN are the same pin"},
      {"DECLARE LCD_DTPIN PORTD.2\nPRINT \"a\"", "LCD_DTPIN PORTD.2: a 4-bit LCD takes bits 0-3 (.0) or bits 4-7 (.4)"},
  };
  for (const auto& [statement, message] : cases14) Expect_refused(kHead14, statement, message);
  const std::pair<std::string, std::string> cases12[] = {
      {"PRINT AT 1, 1", "AT not supported with 12-bit core devices"},
      {"PRINT HEX B", "HEX modifier not supported with 12-bit core devices"},
      {"PRINT ISDEC B", "ISDEC modifier not supported with 12-bit core devices"},
      {"PRINT REP \"*\"\\3", "REP modifier not supported with 12-bit core devices"},
      {"PRINT DEC4 W", "Only DEC or DEC3 modifier supported with 12-bit devices"},
      {"CURSOR 1, 1", "CURSOR not supported with 12-bit core devices"},
      {"DECLARE LCD_TYPE 1\nPRINT \"a\"", "Graphic LCD not supported with 12-bit CORE devices"},
      {"PRINT \"ab", "End Quote Expected"},
  };
  for (const auto& [statement, message] : cases12) Expect_refused(kHead12, statement, message);
  // Devices with a single port have no room for an LCD.
  Expect_refused("DEVICE 12F509\n", "PRINT \"a\"", "Not Enough Pins for an LCD on this Device");
  Expect_refused("DEVICE 12F675\n", "CLS", "Not Enough Pins for an LCD on this Device");
}

// The lines from the first one that holds `from` on, up to `count` of them.
std::vector<std::string> Lines_from(const std::vector<std::string>& lines, const std::string& from, std::size_t count) {
  auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(from) != std::string::npos; });
  std::vector<std::string> out;
  for (; it != lines.end() && out.size() < count; ++it) out.push_back(*it);
  return out;
}

// 14-bit print returns with W as given: "AAB" loads 'A' once. The 12-bit print does not,
// so each character is loaded; a 12-bit expression goes to printb through PP3H, where
// printb takes the character.
TEST(Lcd, CodeForms) {
  CompileRun run14 = Compile_text("DEVICE 16F84\nPRINT \"AAB\"\n");
  ASSERT_EQ(run14.exit_status, 0) << Result_text(run14);
  EXPECT_EQ(Lines_from(run14.assembly, "Movlw 'A'", 5),
            (std::vector<std::string>{"\tMovlw 'A'", "\tCall Print", "\tCall Print", "\tMovlw 'B'", "\tCall Print"}));
  CompileRun run12 = Compile_text("DEVICE 16F505\nDIM X AS BYTE\nPRINT \"AA\", X + 1\n");
  ASSERT_EQ(run12.exit_status, 0) << Result_text(run12);
  EXPECT_EQ(Lines_from(run12.assembly, "Movlw 'A'", 4),
            (std::vector<std::string>{"\tMovlw 'A'", "\tF@Call Print", "\tMovlw 'A'", "\tF@Call Print"}));
  const auto tail = Lines_from(run12.assembly, "F@Call printb", 1);
  ASSERT_EQ(tail.size(), 1u);
  auto call = std::find(run12.assembly.begin(), run12.assembly.end(), tail[0]);
  EXPECT_EQ(*(call - 1), "\tMovwf PP3H");
}

}  // namespace
