// The instruction lines of the timed pin commands where their form is fixed, and the
// reports for the values and pins they refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/statement.h"

namespace {

using Lines = std::vector<std::string>;

// Base source for most of the tests here: each appends one statement to it, then checks either the
// exact instruction lines produced or the message that refuses the statement. The statement tables
// draw their operands from its two BYTE variables and one WORD. The string ends without a newline,
// so code that concatenates it must add one first, or the next line would run into the last DIM.
const std::string k628 = "DEVICE 16F628A\nDIM B AS BYTE\nDIM N AS BYTE\nDIM W1 AS WORD";

TEST(Pulses, LineForms) {
  // A PORT.BIT pin is passed as the register address in FSR and a bit mask in W: PORTB.3 gives 6
  // and 8, since 1 shifted left by 3 is 8. A plain pin number goes to W alone and selects another
  // routine, as p@inn does beside p@in. Word values load high byte first: 1000 is 3 * 256 + 232,
  // hence 3 in PP0H and 232 in PP0. With HIGH, PULSOUT first clears the latch, because the rest
  // level is the opposite of the pulse.
  const std::pair<std::string, Lines> cases[] = {
      {"PULSIN PORTB.3, HIGH, W1",
       {"\tMovlw 1", "\tMovwf PP0", "\tMovlw 6", "\tMovwf FSR", "\tMovlw 8", "\tCall p@in", "\tMovfw PP0H",
        "\tMovwf W1H", "\tMovfw PP0", "\tMovwf W1"}},
      {"PULSIN 3, LOW, B", {"\tClrf PP0", "\tMovlw 3", "\tCall p@inn", "\tMovfw PP0", "\tMovwf _B"}},
      {"B = PULSIN PORTB.1, 2", {"\tMovlw 1", "\tMovwf PP0", "\tMovlw 6", "\tMovwf FSR", "\tMovlw 2", "\tCall p@in",
                                 "\tMovfw PP0", "\tMovwf _B"}},
      // The rest level reaches the latch before the pin becomes an output.
      {"PULSOUT PORTB.2, 100, HIGH",
       {"\tClrf PP0H", "\tMovlw 100", "\tMovwf PP0", "\tBcf PORTB,2", "\tBsf STATUS,5", "ram_bank = 1",
        "\tBcf TRISB,2", "\tMovlw 6", "\tMovwf FSR", "\tMovlw 4", "\tBcf STATUS,5", "ram_bank = 0", "\tCall p@out"}},
      {"PULSOUT PORTB.2, 1000",
       {"\tMovlw 3", "\tMovwf PP0H", "\tMovlw 232", "\tMovwf PP0", "\tMovlw 6", "\tMovwf FSR", "\tMovlw 4",
        "\tCall p@out"}},
      {"PWM PORTB.1, 127, 100",
       {"\tMovlw 127", "\tMovwf PP1", "\tClrf PP0H", "\tMovlw 100", "\tMovwf PP0", "\tMovlw 6", "\tMovwf FSR",
        "\tMovlw 2", "\tCall Pwm"}},
      {"COUNT PORTB.0, 100, N",
       {"\tClrf PP1H", "\tMovlw 100", "\tMovwf PP1", "\tMovlw 6", "\tMovwf FSR", "\tMovlw 1", "\tCall c@nt",
        "\tMovwf _N"}},
      {"W1 = COUNT 3, 100",
       {"\tClrf PP1H", "\tMovlw 100", "\tMovwf PP1", "\tMovlw 3", "\tCall c@ntn", "\tMovwf W1", "\tMovfw PP1H",
        "\tMovwf W1H"}},
      {"POT PORTB.0, 255, B",
       {"\tMovlw 255", "\tMovwf PP2", "\tMovlw 6", "\tMovwf FSR", "\tMovlw 1", "\tCall pot", "\tMovwf _B"}},
      {"SOUND PORTB.1, [100, 10, 50, 20]",
       {"\tMovlw PORTB", "\tMovwf GEN", "\tMovlw 2", "\tMovwf GENH", "\tMovlw 100", "\tMovwf PP1", "\tMovlw 10",
        "\tCall Noise", "\tMovlw 50", "\tMovwf PP1", "\tMovlw 20", "\tCall Noise"}},
      {"SOUND 8, [B, N]",
       {"\tMovlw 8", "\tCall p@gen", "\tMovfw _B", "\tMovwf PP1", "\tMovfw _N", "\tCall Noise"}},
  };
  for (const auto& [statement, expected] : cases) {
    std::string errors;
    // The whole vector is compared, so an extra, missing or reordered line fails. A mismatch
    // doesn't end the loop, and the statement and its errors are printed to show which row failed.
    EXPECT_EQ(Statement_lines(k628, statement, &errors), expected) << statement << "\n" << errors;
  }
}

TEST(Pulses, RefusedValuesAndPins) {
  // Limits are probed just past their edge, such as 256 for a byte parameter, 65536 for a word and
  // 16 for a pin number. The constant expressions would look valid if they wrapped: 60000 + 10000
  // would become 4464, and 200 + 56 would become 0.
  const std::pair<std::string, std::string> cases[] = {
      {"PULSIN PORTB.0, 256, B", "STATE 256 out of range"},
      {"PULSIN PORTB.0, N, B", "Must be a CONSTANT declaration for the STATE"},
      {"PULSIN PORTB.0 + 1, 1, B", "Expressions not supported as a PIN declaration"},
      {"PULSIN PORTB.0, 1, 5", "needs a BYTE, WORD or BIT variable"},
      {"PULSIN PORTB.0, , B", "General Syntax Error"},
      {"POT PORTB.0, 300, B", "Value 300 out of range for POT (0 to 255)"},
      {"PWM PORTB.1, 256, 10", "out of range"},
      {"PULSOUT PORTB.1, 65536", "out of range"},
      {"PULSOUT 3, 100, HIGH", "Optional HIGH/LOW only allowed when PORT.BIT used for PIN assignment"},
      {"PULSOUT PORTB.0, 100, MIDDLE", "General Syntax Error"},
      {"COUNT 16, 10, B", "out of range (0 to 15)"},
      {"COUNT PORTB.0, 10", "Comma missing"},
      {"COUNT LOOP, 10, B", "does not support this type of PIN"},
      {"SOUND PORTB.0, [100, ]", "SOUND duration missing"},
      {"SOUND PORTB.0, [100, , 50, 2]", "SOUND duration missing"},
      {"SOUND PORTB.0, [100, 300]", "out of range"},
      // Constant expressions are held to the parameter's range, not taken modulo its width.
      {"PULSOUT PORTB.1, 60000 + 10000", "Value 70000 out of range for PULSOUT (0 to 65535)"},
      {"PWM PORTB.1, 200 + 56, 10", "Value 256 out of range for PWM (0 to 255)"},
      {"PWM PORTB.1, 10, 65535 + 1", "Value 65536 out of range for PWM (0 to 65535)"},
      {"COUNT PORTB.0, 1000 * 70, W1", "Value 70000 out of range for COUNT (0 to 65535)"},
      {"SOUND PORTB.0, [100 * 3, 10]", "Value 300 out of range for SOUND (0 to 255)"},
      {"SOUND PORTB.0, [100, 200 + 100]", "Value 300 out of range for SOUND (0 to 255)"},
      {"SOUND PORTB.0, 100, 2", "'[' missing"},
      {"PULSOUT B.0, 10", "Not a valid Port/Bit combination"},
      {"DECLARE PULSIN_MAXIMUM 1", "PULSIN_MAXIMUM must be 0 (no limit) or 2 to 65535"},
  };
  for (const auto& [statement, message] : cases) {
    // The LOOP label is defined ahead of every statement so that COUNT LOOP names an existing
    // symbol that is not a pin, rather than an unknown name.
    Expect_refused(k628 + "\nLOOP:\n" + statement, message);
  }
}

TEST(Pulses, SixteenBitCoreIsRefused) {
  // The operands are constants or the declared B, so that the core is what gets refused. COUNT
  // appears twice because its statement form and its value form must both be rejected.
  for (const char* statement : {"PULSOUT PORTB.0, 10", "PULSIN PORTB.0, 1, B", "COUNT PORTB.0, 1, B", "PWM PORTB.0, 1, 1",
                                "POT PORTB.0, 1, B", "SOUND PORTB.0, [1, 1]", "B = COUNT PORTB.0, 1"}) {
    Expect_refused(std::string("DEVICE 18F452\nDIM B AS BYTE\n") + statement, "on this core is not supported");
  }
}

// Crystals at which a routine cannot keep its time are refused when the library is written.
TEST(Pulses, CrystalsWithoutExactTiming) {
  // The crystal is set before the statement that depends on it. The operands are small and in
  // range, leaving the crystal as the reason for refusal.
  const std::pair<std::string, std::string> cases[] = {
      {"XTAL = 5\nSOUND PORTB.0, [100, 1]", "SOUND is not supported at XTAL = 5"},
      {"XTAL = 2\nSOUND PORTB.0, [100, 1]", "SOUND is not supported at XTAL = 2"},
      {"XTAL = 7\nCOUNT PORTB.0, 10, B", "COUNT is not supported at XTAL = 7"},
      {"XTAL = 1\nCOUNT PORTB.0, 10, B", "COUNT is not supported at XTAL = 1"},
      {"XTAL = 8\nPOT PORTB.0, 100, B", "XTAL = 8"},
  };
  for (const auto& [statement, message] : cases) {
    Expect_refused(k628 + "\n" + statement, message);
  }
}

// A pin number in a variable is decoded by a library subroutine, which must return with
// retlw on the 12-bit devices whose assembler knows no "return".
TEST(Pulses, PinInAVariableOnDevicesWithoutReturn) {
  for (const char* device : {"16F54", "16F57"}) {
    // B is assigned at run time and serves as the pin of both SOUND and BUTTON, so neither pin is
    // a constant. Here is defined at the end because BUTTON needs a jump target.
    const CompileRun run = Compile_text(std::string("DEVICE ") + device +
                                        "\nDIM B AS BYTE\nDIM K AS BYTE\nB = 1\nSOUND B, [100, 10]\n"
                                        "BUTTON B, 0, 0, 0, K, 1, Here\nHere:\n");
    // The check is on the exit status of the full run, not on particular instruction lines; the
    // run's output is printed when a device fails.
    EXPECT_EQ(run.exit_status, 0) << device << "\n" << Result_text(run);
  }
}

}  // namespace
