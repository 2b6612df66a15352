// The crystal and baud-rate settings that the timed routines cannot serve, and the errors
// that the library writer finds: each is reported in the error frame of a source line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/compile.h"
#include "support/statement.h"

namespace {

std::string Error_line(int line, const std::string& message) {
  return "Error at Line [" + std::to_string(line) + "]\tIn file [prog.bas]\t\t*** " + message + "! ***";
}

// Compiles `program` and expects it to fail with `error` among its report lines.
void Expect_error_line(const std::string& program, const std::string& error) {
  CompileRun run = Compile_text(program + "\n");
  EXPECT_NE(run.exit_status, 0) << program;
  const std::string text = Result_text(run);
  EXPECT_NE(text.find(error + "\n"), std::string::npos) << program << "\n" << text;
}

// A statement of each family of timed routines; line 4 of the program, after the setting.
const char* const kTimedStatements[] = {
    "RSOUT 65",          "B = RSIN",      "SEROUT PORTB.0, 84, [65]", "SOUND PORTB.0, [100, 10]",
    "COUNT PORTB.0, 100, W", "POT PORTB.0, 100, B", "PULSIN PORTB.0, 1, W", "B = INKEY",
    "PRINT \"A\"",       "BUSOUT 160, 0, [B]", "DELAYUS 300",  "DELAYMS 10",
};

// No crystal the source can write reaches the library's arithmetic or its pads: one outside
// the device's oscillator range is refused at its DECLARE.
TEST(CrystalRange, CrystalsOutsideTheOscillatorRangeAreRefusedAtTheirDeclare) {
  struct Case {
    const char* device;
    const char* setting;
    std::string message;
  };
  const std::string hs = " is faster than the 16F877A serves: its highest crystal is 20 MHz (HS mode)";
  const std::string xt = " is faster than the 12F509 serves: its highest crystal is 4 MHz (XT mode)";
  const Case cases[] = {
      {"16F877A", "DECLARE XTAL 21", "XTAL = 21" + hs},
      {"16F877A", "DECLARE XTAL 1073741824", "XTAL = 1073741824" + hs},
      {"16F877A", "DECLARE XTAL 2147483647", "XTAL = 2147483647" + hs},
      {"16F877A", "XTAL = 4294967295", "XTAL = 4294967295" + hs},
      {"16F877A", "DECLARE XTAL 0", "XTAL must be greater than 0"},
      {"12F509", "DECLARE XTAL 5", "XTAL = 5" + xt},
      {"12F509", "DECLARE XTAL 4294967295", "XTAL = 4294967295" + xt},
  };
  for (const auto& k : cases) {
    for (const char* statement : kTimedStatements) {
      Expect_error_line(std::string("DEVICE ") + k.device + "\nDIM B AS BYTE\nDIM W AS WORD\n" + k.setting + "\n" +
                            statement,
                        Error_line(4, k.message));
    }
  }
}

// A baud rate is refused at the first statement that sends or receives with it.
TEST(CrystalRange, BaudRatesWithoutABitTimeAreRefusedAtTheirStatement) {
  for (const char* xtal : {"4", "20"}) {
    for (const char* baud : {"1", "2147483648", "4294967295"}) {
      for (const char* statement : {"RSOUT 65", "B = RSIN"}) {
        Expect_error_line(std::string("DEVICE 16F877A\nDIM B AS BYTE\nDECLARE XTAL ") + xtal +
                              "\nDECLARE SERIAL_BAUD " + baud + "\n" + statement,
                          Error_line(5, std::string("SERIAL_BAUD ") + baud + " cannot be served at XTAL = " + xtal +
                                            " within 2%: the fastest rate at this crystal is " +
                                            (xtal[0] == '4' ? "19200" : "115200") + " baud"));
      }
    }
  }
}

// An error found while the library is written names the first statement that needs the
// routine, directly or through a routine that calls it, in its own file and line.
TEST(LibraryErrors, NameTheFirstStatementThatNeedsTheRoutine) {
  const std::string dl_us =
      "The microsecond delay routine (DELAYUS, and the library routines that wait) is not supported at XTAL = 8: "
      "use 4, 10 or 20";
  struct Case {
    std::string lines;   // from line 4 on
    int line;
    std::string message;
  };
  const Case cases[] = {
      {"DECLARE LCD_DTPIN PORTB.6\nB = 1\nPRINT \"A\"\nPRINT \"B\"", 6,
       "LCD_DTPIN PORTB.6: a 4-bit LCD takes bits 0-3 (.0) or bits 4-7 (.4) of its data port"},
      {"DECLARE SERIAL_BAUD 38400\nRSOUT 65", 5,
       "SERIAL_BAUD 38400 cannot be served at XTAL = 4 within 2%: the fastest rate at this crystal is 19200 baud"},
      {"XTAL = 7\nCOUNT PORTB.0, 10, W", 5,
       "COUNT is not supported at XTAL = 7: a millisecond must be a whole number of counting passes (use an even "
       "crystal up to 20 MHz)"},
      {"XTAL = 8\nDELAYUS 300", 5, dl_us},
      // The serial routines wait through the microsecond delay: RSOUT comes first.
      {"XTAL = 8\nB = 1\nRSOUT 65\nDELAYUS 300", 6, dl_us},
      {"XTAL = 8\nIF B = 1 THEN\nB = 2\nDELAYUS B\nENDIF\nDELAYUS 300", 7, dl_us},
  };
  for (const auto& k : cases) {
    Expect_error_line("DEVICE 16F877A\nDIM B AS BYTE\nDIM W AS WORD\n" + k.lines, Error_line(k.line, k.message));
  }
}

}  // namespace
