// The serial statements' reports: counts out of a modifier's range on output and input,
// leftover text after RSOUT's single character, constants too large, unknown labels,
// items without code, 12-bit limits, and a baud rate the crystal cannot serve.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/statement.h"

namespace {

const std::string kHead14 = "DEVICE 16F877A\nDIM B AS BYTE\nDIM W AS WORD\nLBL:\n";
const std::string kHead12 = "DEVICE 12F509\nDIM B AS BYTE\nDIM W AS WORD\nLBL:\n";

TEST(Serial, RefusedItems) {
  const std::pair<std::string, std::string> cases14[] = {
      {"RSOUT HEX12 B", "Invalid HEX modifier"},
      {"RSOUT DEC0 B", "Invalid DEC modifier"},
      {"RSOUT DEC6 W", "Invalid DEC modifier"},
      {"RSOUT BIN17 W", "Invalid BIN modifier"},
      {"RSOUT SHEX5 W", "Invalid SHEX modifier"},
      {"RSIN DEC6 B", "Invalid DEC modifier"},
      {"RSIN HEX5 B", "Invalid HEX modifier"},
      {"RSOUT (B", "End parenthasis ')' missing"},
      {"RSOUT (B) B", "Unrecognised character"},
      {"RSOUT DEC 70000", "Value too large"},
      {"RSOUT STR B", "STR items is not supported"},
      {"RSIN {NOWHERE}, B", "Label 'NOWHERE' not found"},
      {"RSIN {LBL, B", "'}' missing"},
      {"RSIN WAIT(\"AB, B", "End Quote Expected"},
      {"RSOUT REP \"*\" 3", "Invalid REP modifier"},
      {"RSOUT DEC GOTO", "PROTECTED keyword"},
      {"RSOUT", "General Syntax Error"},
      {"SEROUT PORTB.0, 84, 1000, LBL, [B]", "TIMEOUT must be used in conjunction with a FLOW control pin"},
      {"SEROUT PORTB.0, 84, W + 1 [B]", "Comma missing"},
      {"SEROUT PORTB.0 + 1, 84, [B]", "Expressions not supported as a PIN declaration"},
      {"SERIN PORTB.1, 84, W * 2, NOWHERE, [B]", "Label 'NOWHERE' not found"},
      {"SERIN PORTB.1, 84, [B", "']'"},
      {"SERIN PORTB.1, 84, [B, ]", "Extra Comma found"},
      {"SEROUT PORTB.0, 84, [STR B]", "STR items is not supported"},
      {"SEROUT PORTB.0, 32, [B]", "Mode 32 is too fast for XTAL = 4: the smallest bit time is mode 36"},
      {"SERIN PORTB.1, 16416, [B]", "Mode 32 is too fast for XTAL = 4"},
  };
  for (const auto& [statement, message] : cases14) Expect_refused(kHead14 + statement, message);
  const std::pair<std::string, std::string> cases12[] = {
      {"RSOUT HEX B", "HEX modifier not supported with 12-bit core devices"},
      {"RSOUT REP \"*\"\\3", "REP modifier not supported with 12-bit core devices"},
      {"RSOUT DEC4 W", "Only DEC or DEC3 modifier supported with 12-bit devices"},
      {"RSOUT AT 1, 1", "AT modifier not supported with 12-bit core devices"},
      {"RSIN HEX B", "HEX modifier not supported with 12-bit core devices"},
      {"RSIN B, DEC3 W", "DEC modifier not supported with 12-bit core devices"},
      {"SERIN PORTB.0, 84, [B]", "SERIN not supported with 12-bit core devices"},
      {"DECLARE SERIAL_DATA 9\nSEROUT PORTB.0, 84, [B]", "SEROUT not supported with 12-bit core devices"},
  };
  for (const auto& [statement, message] : cases12) Expect_refused(kHead12 + statement, message);
}

// A rate whose bit time the crystal cannot meet within 2% names the fastest one it can.
TEST(Serial, BaudBeyondTheCrystal) {
  Expect_refused("DEVICE 16F877A\nXTAL = 4\nDECLARE SERIAL_BAUD 38400\nRSOUT 65",
                 "SERIAL_BAUD 38400 cannot be served at XTAL = 4 within 2%: the fastest rate at this crystal is 19200");
  Expect_refused("DEVICE 16F505\nXTAL = 10\nDECLARE SERIAL_BAUD 115200\nDIM B AS BYTE\nRSIN B",
                 "the fastest rate at this crystal is 57600");
  CompileRun ok = Compile_text("DEVICE 16F877A\nXTAL = 20\nDECLARE SERIAL_BAUD 57600\nRSOUT 65\n");
  EXPECT_EQ(ok.exit_status, 0);
}

}  // namespace
