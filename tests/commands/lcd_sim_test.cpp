// PRINT, LCDOUT, CLS, CURSOR and AT on the simulated chip: the LCD pins' port writes are
// replayed into a model of the HD44780 controller (port_log.h), which checks every wait
// against the controller's minimum times and yields the command bytes, the characters and
// the display's contents. One program per wiring: 4-bit on data bits 4-7 and 0-3, 8-bit,
// 1-, 2- and 4-line displays, 14-bit and 12-bit cores, three crystals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/program_sim.h"
#include "support/port_log.h"

namespace {

struct LcdRun {
  LcdReplay lcd;
  SimResult sim;
  std::vector<PortWrite> writes;
};

LcdRun Run_lcd(const SimProgram& p, const LcdWiring& wiring, double xtal, int columns, int rows, long max_cycles,
               const std::vector<std::string>& registers = {}) {
  LcdRun out;
  SimRequest r = p.Request_to("DONE", max_cycles);
  r.registers = registers;
  std::vector<std::string> logged;
  for (const std::string& reg : {wiring.data_port, wiring.data_tris, wiring.rs_port, wiring.rs_tris, wiring.en_port,
                                 wiring.en_tris}) {
    if (!reg.empty() && std::find(logged.begin(), logged.end(), reg) == logged.end()) logged.push_back(reg);
  }
  out.sim = Simulate_logged(r, logged, out.writes);
  EXPECT_TRUE(out.sim.ok) << out.sim.error;
  EXPECT_TRUE(out.sim.stopped_at_address) << "DONE not reached";
  out.lcd = Replay_lcd(out.writes, wiring, xtal / 4, columns, rows);
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += "[" + line + "]\n";
  return text;
}

std::string Violations(const LcdReplay& lcd) { return Joined(lcd.violations); }

// Every item of the 14-bit PRINT on a 2-line display, 4-bit on bits 4-7 of PORTB with the
// default pins; cursor positions constant and variable, lines outside the display left
// alone; CLS as a statement and as an item; commands through the 254 prefix (home, whose
// long wait is checked, and a cursor address); a repeated character sent again from W; AT and CLS
// sent on the RSOUT channel to a serial display, CLS on SEROUT's.
TEST(LcdSim, PrintItemsOn14BitTwoLines) {
  const std::string source =
      "DEVICE 16F877A\nXTAL = 4\nDECLARE RSOUT_MODE TRUE\n"
      "DIM B AS BYTE\nDIM W AS WORD\nDIM V AS WORD\nDIM L AS BYTE\nDIM C AS BYTE\n"
      "B = 200 : W = 1234 : V = 65526\n"
      "CLS\n"
      "PRINT \"AAB\", DEC B, \",\", HEX W, \",\", SDEC V\n"
      "LCDOUT AT 2, 1, BIN 5, REP \"*\"\\3, IDEC 7, @W, B - 135, \"ee\"\n"
      "PRINT CLS, \"Q\", AT 2, 16, \"E\", 254, 2, \"S\", AT 1, 0, \"S\"\n"
      "L = 2 : C = 3 : PRINT AT L, C, \"v\"\n"
      "L = 0 : PRINT AT L, C, \"0\"\n"
      "L = 3 : PRINT AT L, C, \"3\"\n"
      "L = 1 : C = 0 : CURSOR L, C : PRINT \"c\"\n"
      "CURSOR 2, 10 : PRINT \"d\"\n"
      "PRINT 254, 192, \"m\"\n"
      "L = 2 : C = 3 : RSOUT AT 1, 2, CLS, AT L, C, \"k\"\n"
      "L = 5 : RSOUT AT L, C, \"j\"\n"
      "SEROUT PORTB.1, 84, [\"s\", CLS, \"t\"]\n"
      "DONE:\nGOTO DONE\n";
  SimProgram p = Build_program("p16f877a", source);
  ASSERT_TRUE(p.ok);
  const LcdRun run = Run_lcd(p, LcdWiring{}, 4, 16, 2, 3000000);
  EXPECT_EQ(Violations(run.lcd), "");
  EXPECT_EQ(run.lcd.commands, "30 30 30 20 28 0C 06 01 C0 01 CF 02 80 C2 80 C9 C0");
  EXPECT_EQ(run.lcd.text, "AAB200,4D2,-10101***#71234Aee" "QESSv03cdm");
  EXPECT_EQ(Joined(run.lcd.screen), Joined({"c               ", "m v03    d     E"}));
  EXPECT_GE(run.lcd.shortest_wait_us, 37.0);
  // The serial display's bytes on PORTB.0.
  const auto levels = Pin_levels(run.writes, "portb", "trisb", 0, 0, 1, 1);
  const SerialFrames frames = Decode_serial(levels, 4000000.0 / 4 / 9600, false);
  EXPECT_EQ(frames.error, "");
  EXPECT_EQ(Bytes_text(frames.bytes), Bytes_text({254, 129, 254, 1, 254, 194, 'k', 'j'}));
  // CLS waits 30 ms after the clear command before the next byte.
  ASSERT_EQ(frames.starts.size(), 8u);
  EXPECT_GE(frames.starts[4] - frames.starts[3], 30000);
  // SEROUT's CLS on its own pin.
  const SerialFrames serout = Decode_serial(Pin_levels(run.writes, "portb", "trisb", 1, 0, 1, 1), 4000000.0 / 4 / 9600, false);
  EXPECT_EQ(serout.error, "");
  EXPECT_EQ(Bytes_text(serout.bytes), Bytes_text({'s', 254, 1, 't'}));
}

struct Wiring {
  std::string name;        // the test's own name for the case
  std::string device, model;
  int xtal;
  std::string declares;
  LcdWiring wiring;
  int columns, rows;
};

// Every cursor position of a display, by variable line and column, then two constant ones;
// a variable line outside the display sends nothing. 8-bit on PORTD at 20 MHz with 4 lines
// of 20; 4-bit on bits 4-7 at 10 MHz with 4 lines of 16 (the 16F88's default pins, RS on
// the low-voltage programming pin, which the configuration gives back to the port; its
// erased watchdog would reset the chip within the power-on wait); 4-bit on bits 0-3 of PORTD with RS and EN on its other
// half; 1 line on the 16F628A's default pins.
TEST(LcdSim, EveryCursorPosition) {
  LcdWiring eight;
  eight.eight_bit = true;
  eight.data_port = "portd", eight.data_tris = "trisd";
  eight.rs_port = "portc", eight.rs_tris = "trisc", eight.rs_bit = 0;
  eight.en_port = "portc", eight.en_tris = "trisc", eight.en_bit = 1;
  LcdWiring low;
  low.data_port = "portd", low.data_tris = "trisd", low.data_shift = 0;
  low.rs_port = "portd", low.rs_tris = "trisd", low.rs_bit = 4;
  low.en_port = "portd", low.en_tris = "trisd", low.en_bit = 5;
  const Wiring cases[] = {
      {"8-bit, 4x20", "16F877A", "p16f877a", 20,
       "DECLARE LCD_INTERFACE 8\nDECLARE LCD_DTPORT PORTD\nDECLARE LCD_RSPIN PORTC.0\nDECLARE LCD_ENPIN PORTC.1\n"
       "DECLARE LCD_LINES 4\n",
       eight, 20, 4},
      {"4-bit high, 4x16", "16F88", "p16f88", 10, "CONFIG HS_OSC, WDT_OFF, LVP_OFF\nDECLARE LCD_LINES 4\nDECLARE LCD_COLUMNS 16\n", LcdWiring{}, 16, 4},
      {"4-bit low, 2x16", "16F877A", "p16f877a", 10,
       "DECLARE LCD_DTPIN PORTD.0\nDECLARE LCD_RSPIN PORTD.4\nDECLARE LCD_ENPIN PORTD.5\nHIGH PORTD.7\n", low, 16, 2},
      {"4-bit high, 1x16", "16F628A", "p16f628a", 4, "DECLARE LCD_LINES 1\n", LcdWiring{}, 16, 1},
  };
  for (const Wiring& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string rows = std::to_string(k.rows), columns = std::to_string(k.columns);
    const std::string source = "DEVICE " + k.device + "\nXTAL = " + std::to_string(k.xtal) + "\n" + k.declares +
                               "DIM L AS BYTE\nDIM C AS BYTE\n"
                               "FOR L = 1 TO " + rows + "\nFOR C = 1 TO " + columns +
                               "\nPRINT AT L, C, 64 + C\nNEXT\nNEXT\n"
                               "L = " + std::to_string(k.rows + 1) + " : CURSOR L, 1\nL = 0 : CURSOR L, 1\n"
                               "PRINT AT " + rows + ", 1, \"*\", AT 1, " + columns + ", \"#\"\n"
                               "DONE:\nGOTO DONE\n";
    SimProgram p = Build_program(k.model, source);
    ASSERT_TRUE(p.ok);
    const bool has_portd = k.device == "16F877A";
    const LcdRun run = Run_lcd(p, k.wiring, k.xtal, k.columns, k.rows, 20000000,
                               has_portd ? std::vector<std::string>{"portb", "portd"} : std::vector<std::string>{"portb"});
    EXPECT_EQ(Violations(run.lcd), "");
    std::string init = k.wiring.eight_bit ? "33 33 33 " : "30 30 30 20 ";
    const int function_set = (k.wiring.eight_bit ? 0x30 : 0x20) | (k.rows > 1 ? 8 : 0);
    auto hex = [](int value) {
      const char* digits = "0123456789ABCDEF";
      return std::string{digits[(value >> 4) & 15], digits[value & 15]};
    };
    std::string expected = init + hex(function_set) + " 0C 06";
    auto base = [&](int line) { return (line % 2 == 1 ? 0x80 : 0xC0) + (line > 2 ? k.columns : 0); };
    for (int line = 1; line <= k.rows; ++line) {
      for (int column = 1; column <= k.columns; ++column) expected += " " + hex(base(line) + column - 1);
    }
    expected += " " + hex(base(k.rows));
    expected += " " + hex(base(1) + k.columns - 1);
    EXPECT_EQ(run.lcd.commands, expected);
    std::string letters;
    for (int column = 1; column <= k.columns; ++column) letters += static_cast<char>(64 + column);
    std::vector<std::string> screen(static_cast<std::size_t>(k.rows), letters);
    screen.back()[0] = '*';
    screen.front().back() = '#';
    EXPECT_EQ(Joined(run.lcd.screen), Joined(screen));
    EXPECT_GE(run.lcd.shortest_wait_us, 37.0);
    // RS stays high after a character: the pin works as an output on every device.
    ASSERT_EQ(run.sim.registers.size(), has_portd ? 2u : 1u);
    if (k.wiring.rs_port == "portb") {
      EXPECT_EQ((run.sim.registers[0] >> k.wiring.rs_bit) & 1, 1);
    }
    // The other half of a 4-bit data port keeps its level.
    if (k.wiring.data_port == "portd" && !k.wiring.eight_bit) {
      EXPECT_EQ(run.sim.registers[1] & 0x80, 0x80);
    }
  }
}

// The 12-bit PRINT: strings, characters, an expression as a character, DEC, DEC3 and '@',
// CLS as a statement and as an item, a command through the 254 prefix; 4-bit on bits 0-3 of
// PORTC with RS and EN on PORTB (16F505), 8-bit on PORTB and 4-bit on its bits 4-7 with RS
// and EN on PORTA (16F54, on gpsim's 16C54), at 4, 20 and 10 MHz.
TEST(LcdSim, PrintOn12Bit) {
  LcdWiring low;
  low.data_port = "portc", low.data_tris = "", low.data_shift = 0;
  low.rs_port = "portb", low.rs_tris = "", low.rs_bit = 0;
  low.en_port = "portb", low.en_tris = "", low.en_bit = 1;
  LcdWiring eight;
  eight.eight_bit = true;
  eight.data_port = "portb", eight.data_tris = "";
  eight.rs_port = "porta", eight.rs_tris = "", eight.rs_bit = 0;
  eight.en_port = "porta", eight.en_tris = "", eight.en_bit = 1;
  LcdWiring high = eight;
  high.eight_bit = false;
  const Wiring cases[] = {
      {"16F505 4-bit low", "16F505", "p16f505", 4,
       "DECLARE LCD_DTPIN PORTC.0\nDECLARE LCD_RSPIN PORTB.0\nDECLARE LCD_ENPIN PORTB.1\n", low, 16, 2},
      {"16F54 8-bit", "16F54", "p16c54", 20,
       "DECLARE LCD_INTERFACE 8\nDECLARE LCD_DTPORT PORTB\nDECLARE LCD_RSPIN PORTA.0\nDECLARE LCD_ENPIN PORTA.1\n", eight,
       16, 2},
      {"16F54 4-bit high", "16F54", "p16c54", 10, "DECLARE LCD_RSPIN PORTA.0\nDECLARE LCD_ENPIN PORTA.1\n", high, 16, 2},
  };
  for (const Wiring& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string source =
        "DEVICE " + k.device + "\nXTAL = " + std::to_string(k.xtal) + "\n" + k.declares +
        "DIM B AS BYTE\nDIM W AS WORD\nDIM X AS BYTE\nB = 200 : W = 1234 : X = 64\n"
        "CLS\n"
        "PRINT \"N=\", DEC B, \",\", DEC W, \",\", DEC3 W, \",\", DEC3 1005, \",\", @W, \",\", DEC 0, X + 1, X, -X, "
        "\"aab\"\n"
        "PRINT CLS, \"ok\", 254, 192, \"2\"\n"
        "DONE:\nGOTO DONE\n";
    SimProgram p = Build_program(k.model, source);
    ASSERT_TRUE(p.ok);
    const LcdRun run = Run_lcd(p, k.wiring, k.xtal, k.columns, k.rows, 10000000);
    EXPECT_EQ(Violations(run.lcd), "");
    EXPECT_EQ(run.lcd.commands, k.wiring.eight_bit ? "33 33 33 38 0C 06 01 01 C0" : "30 30 30 20 28 0C 06 01 01 C0");
    EXPECT_EQ(run.lcd.text, std::string("N=200,1234,234,5,1234,0A@") + '\xc0' + "aabok2");
    EXPECT_EQ(Joined(run.lcd.screen), Joined({"ok              ", "2               "}));
  }
}

}  // namespace
