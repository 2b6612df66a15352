// The serial statements' reports: counts out of a modifier's range on output and input,
// leftover text after RSOUT's single character, constants too large, unknown labels,
// items without code, 12-bit limits, and a baud rate the crystal cannot serve.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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
      // A constant pin, mode, time-out or pace outside its range, named as written.
      {"SEROUT -1, 84, [\"A\"]", "Pin number -1 out of range (0 to 15)"},
      {"SEROUT 16, 84, [B]", "Pin number 16 out of range (0 to 15)"},
      {"SEROUT -300, 84, [B]", "Pin number -300 out of range (0 to 15)"},
      {"SERIN -1, 84, [B]", "Pin number -1 out of range (0 to 15)"},
      {"SYMBOL KP = 1\nSEROUT -KP, 84, [B]", "Pin number -KP out of range (0 to 15)"},
      {"SEROUT PORTB.0\\16, 84, [B]", "Pin number 16 out of range (0 to 15)"},
      {"SERIN PORTB.1\\-1, 84, [B]", "Pin number -1 out of range (0 to 15)"},
      {"SEROUT PORTB.0, -1, [B]", "Mode -1 out of range (0 to 65535)"},
      {"SEROUT PORTB.0, -300, [B]", "Mode -300 out of range (0 to 65535)"},
      {"SEROUT PORTB.0, -16384, [B]", "Mode -16384 out of range (0 to 65535)"},
      {"SEROUT PORTB.0, 70000, [B]", "Mode 70000 out of range (0 to 65535)"},
      {"SYMBOL KM = 84\nSERIN PORTB.1, -KM, [B]", "Mode -KM out of range (0 to 65535)"},
      {"SERIN PORTB.1, 84, -1, LBL, [B]", "Time-out -1 out of range (0 to 65535)"},
      {"SERIN PORTB.1, 84, 70000, LBL, [B]", "Time-out 70000 out of range (0 to 65535)"},
      {"SEROUT PORTB.0\\PORTB.1, 84, 70000, LBL, [B]", "Time-out 70000 out of range (0 to 65535)"},
      {"SEROUT PORTB.0, 84, -1, [B]", "Pace -1 out of range (0 to 65535)"},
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

// An expression of constants where an item, count, pace or SKIP reads one value is the
// number it gives, written as that number; RSOUT's one character in parentheses stays one
// character.
TEST(Serial, ConstantExpressionsAreTheNumberTheyGive) {
  const std::string head = kHead14 + "SYMBOL K = 40\n";
  const std::pair<std::string, std::string> same[] = {
      {"RSOUT (K + 25)", "RSOUT 65"},
      {"RSOUT (K + 25), \"A\"", "RSOUT 65, \"A\""},
      {"RSOUT \"A\", (65), 0 - K", "RSOUT \"A\", 65, -40"},
      {"RSOUT REP K + 2\\2 * K", "RSOUT REP 42\\80"},
      {"SEROUT PORTB.0, 84, K * 10, [(65)]", "SEROUT PORTB.0, 84, 400, [65]"},
      {"SERIN PORTB.1, 84, [SKIP K / 20, B]", "SERIN PORTB.1, 84, [SKIP 2, B]"},
      {"RSIN SKIP (K - 38), B", "RSIN SKIP 2, B"},
      {"RSIN WAIT(K + 0), B", "RSIN WAIT(40), B"},
      {"SERIN PORTB.1, 84, [WAIT(20 + 20), B]", "SERIN PORTB.1, 84, [WAIT(40), B]"},
      {"RSIN WAIT(100 - 140), B", "RSIN WAIT(-40), B"},
      {"RSIN WAIT(K * 10 - 100), B", "RSIN WAIT(300), B"},
  };
  for (const auto& [expression, number] : same) {
    std::string errors, number_errors;
    const std::vector<std::string> got = Statement_lines(head, expression, &errors);
    EXPECT_FALSE(got.empty()) << expression << "\n" << errors;
    EXPECT_EQ(got, Statement_lines(head, number, &number_errors)) << expression;
    EXPECT_EQ(errors, number_errors) << expression;   // the same warnings
  }
  Expect_refused(head + "SERIN PORTB.1, 84, K - 41, LBL, [B]", "Time-out -1 out of range (0 to 65535)");
  Expect_refused(head + "SEROUT PORTB.0, K - 8, [B]", "Mode 32 is too fast for XTAL = 4");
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

// The bit delay and the receiver's first wait take filler words only where the rate and the
// crystal need them: at rates whose counts alone come within the bit's tolerance a program
// keeps the words it had before the filler existed, so that one whose library just filled the
// 12-bit core's first 256 words, or a 16F84A program that filled its 1022 words, still fits.
// SERIN keeps its words at the modes its shorter waits serve.
TEST(Serial, TimingTakesWordsOnlyWhereTheRateNeedsThem) {
  struct Case {
    std::string device;
    int xtal, baud;
    std::string statements;
    int words;
  };
  const std::string nops = [] {
    std::string text;
    for (int i = 0; i < 810; ++i) text += "@ NOP\n";
    return text;
  }();
  const Case cases[] = {
      {"16F505", 10, 2400, "RSIN B\nRSOUT \"x\", DEC W\nPULSOUT PORTB.3, 100\nSOUND PORTB.5, [100, 10]\n", 294},
      {"16F505", 20, 9600, "RSIN B\nRSOUT \"x\", DEC W\nW = PULSIN PORTB.4, 1\nSOUND PORTB.5, [100, 10]\n", 296},
      {"16F84A", 4, 9600, "RSIN B\nRSIN {T}, W\nRSOUT DEC W\n" + nops, 1022},
      {"16F505", 10, 2400, "RSIN B\nRSOUT \"x\"\n", 88},
      {"16F505", 20, 9600, "RSIN B\nRSIN {T}, B\nRSOUT \"x\"\n", 122},
      {"12F509", 4, 9600, "RSIN B\nRSIN {T}, B\nRSOUT \"x\"\n", 126},
      {"16F628A", 4, 19200, "RSIN {T}, B\nRSOUT \"x\"\n", 112},
      {"16F628A", 10, 2400, "RSIN B\nRSIN {T}, B\nRSOUT \"x\"\n", 120},
      {"16F628A", 20, 9600, "RSIN B\nRSIN {T}, B\nRSOUT \"x\"\n", 115},
      // SERIN at modes its shorter waits serve.
      {"16F877A", 4, 9600, "SERIN PORTB.1, 84, [B]\n", 98},
      {"16F877A", 10, 9600, "SERIN PORTB.1\\PORTB.2, 84, [DEC B]\n", 195},
      {"16F877A", 20, 9600, "SERIN PORTB.1, 40, [B, DEC W]\n", 157},
  };
  for (const Case& k : cases) {
    const std::string where = k.device + " at " + std::to_string(k.xtal) + " MHz, " + std::to_string(k.baud) + " baud";
    const CompileRun run = Compile_text("DEVICE " + k.device + "\nXTAL = " + std::to_string(k.xtal) +
                                        "\nDECLARE SERIAL_BAUD " + std::to_string(k.baud) +
                                        "\nDIM B AS BYTE\nDIM W AS WORD\nT:\n" + k.statements +
                                        "GOTO T\n");
    ASSERT_EQ(run.exit_status, 0) << where << "\n" << Result_text(run);
    ASSERT_FALSE(run.result.empty()) << where;
    const std::string& head = run.result[0];
    const std::size_t comma = head.find(',');
    ASSERT_NE(comma, std::string::npos) << where << ": " << head;
    EXPECT_EQ(std::stoi(head.substr(comma + 1)), k.words) << where;
  }
}

}  // namespace
