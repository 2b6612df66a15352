// PEEK and the look-ups as values wherever an operand stands: on either side of an operator
// in an assignment, in conditions, as a FOR start, limit and STEP, in POKE and in a delay.
// One program on the chip; RAM and cycle counts read back. Then the statements that keep
// registers across their items, with items that read through a function keyword.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/program_sim.h"
#include "support/port_log.h"

namespace {

struct Cell {
  const char* what;
  int address;
  int expected;
};

// Runs the program to Done and expects each cell's value in RAM.
void Expect_cells(SimProgram& p, const std::vector<Cell>& cells) {
  std::vector<int> addresses;
  for (const auto& cell : cells) addresses.push_back(cell.address);
  SimResult s = p.Run_to("Done", addresses);
  ASSERT_TRUE(s.ok);
  ASSERT_EQ(s.ram.size(), cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(s.ram[i], cells[i].expected) << cells[i].what;
}

// $40 holds 7 and $41 holds 5; I = 1, K = 1, C = 20.
const char* const kSource =
    "DEVICE 16F877A\n"
    "DIM I AS BYTE AT $50\nDIM K AS BYTE AT $51\nDIM C AS BYTE AT $52\nDIM J AS BYTE AT $53\n"
    "DIM R1 AS BYTE AT $54\nDIM R2 AS BYTE AT $55\nDIM R3 AS BYTE AT $56\nDIM R4 AS BYTE AT $57\n"
    "DIM R5 AS BYTE AT $58\nDIM R6 AS BYTE AT $59\nDIM R7 AS BYTE AT $5A\n"
    "DIM W1 AS WORD AT $A0\nDIM W2 AS WORD AT $A2\nDIM W3 AS WORD AT $A4\n"
    "DIM N1 AS BYTE AT $5B\nDIM N2 AS BYTE AT $5C\nDIM N3 AS BYTE AT $5D\nDIM N4 AS BYTE AT $5E\n"
    "DIM T1 AS BYTE AT $5F\nDIM T2 AS BYTE AT $60\nDIM T3 AS BYTE AT $61\nDIM T4 AS BYTE AT $62\n"
    "DIM T5 AS BYTE AT $63\n"
    "POKE $40, 7\nPOKE $41, 5\nI = 1\nK = 1\nC = 20\n"
    // Assignments: the function on either side of an operator, two functions, a sign.
    "R1 = LOOKUP I, [10, 20, 30] + 1\n"
    "R2 = PEEK $40 + 1\n"
    "R3 = 1 + LOOKUP I, [10, 20, 30]\n"
    "R4 = PEEK $40 * PEEK $41 - LOOKDOWN 30, [10, 20, 30]\n"
    "R5 = -PEEK $40 + 100\n"
    "W1 = LOOKUPL I, [1000, 2000] * 2\n"
    "W2 = 1000 + LOOKDOWNL 2000, [1000, 2000]\n"
    "W3 = -PEEK $41\n"
    "R6 = LOOKUP I + 1, [10, 20, 30]\n"
    // Conditions: the function as either operand, in a compound condition, one that fails.
    "T1 = 0 : T2 = 0 : T3 = 0 : T4 = 0 : T5 = 9\n"
    "IF PEEK $40 = 7 THEN T1 = 1\n"
    "IF C = LOOKUP K, [10, 20] THEN T2 = 1\n"
    "IF PEEK $40 + 1 > LOOKUP I, [1, 2, 3] AND LOOKDOWN 20, [10, 20] = 1 THEN T3 = 1\n"
    "IF LOOKUP I, [1, 2, 3] <> 2 THEN T4 = 1\n"
    "IF PEEK $41 = 5 THEN\n T5 = PEEK $40\nELSE\n T5 = 0\nENDIF\n"
    // FOR: start, limit and STEP.
    "N1 = 0 : N2 = 0 : N3 = 0 : N4 = 0\n"
    "FOR J = 0 TO PEEK $40 : N1 = N1 + 1 : NEXT\n"
    "FOR J = LOOKUP K, [2, 3, 4] TO 5 : N2 = N2 + 1 : NEXT\n"
    "FOR J = 0 TO 20 STEP PEEK $41\n N3 = N3 + 1\nNEXT\n"
    "FOR J = 10 TO 0 STEP -LOOKUP K, [1, 2]\n N4 = N4 + 1\nNEXT\n"
    // POKE takes a value from a function.
    "POKE $42, PEEK $40 + 1\n"
    "POKE $43, LOOKUP I, [5, 6, 7]\n"
    "R7 = PEEK $43\n"
    // A delay of PEEK $41 milliseconds.
    "DelayStart:\n"
    "DELAYMS PEEK $41\n"
    "DelayEnd:\n"
    "Done:\n@ goto Done\n";

TEST(FunctionKeywordSim, ValuesWhereverAnOperandStands) {
  SimProgram p = Build_program("p16f877a", kSource);
  ASSERT_TRUE(p.ok);
  const std::vector<Cell> cells = {
      {"R1 = LOOKUP I, [10, 20, 30] + 1", 0x54, 21},
      {"R2 = PEEK $40 + 1", 0x55, 8},
      {"R3 = 1 + LOOKUP I, [10, 20, 30]", 0x56, 21},
      {"R4 = PEEK $40 * PEEK $41 - LOOKDOWN 30, [10, 20, 30]", 0x57, 33},
      {"R5 = -PEEK $40 + 100", 0x58, 93},
      {"W1 = LOOKUPL I, [1000, 2000] * 2 (low)", 0xA0, 4000 & 255},
      {"W1 (high)", 0xA1, 4000 >> 8},
      {"W2 = 1000 + LOOKDOWNL 2000, [1000, 2000] (low)", 0xA2, 1001 & 255},
      {"W2 (high)", 0xA3, 1001 >> 8},
      {"W3 = -PEEK $41 (low)", 0xA4, 65531 & 255},
      {"W3 (high)", 0xA5, 65531 >> 8},
      {"R6 = LOOKUP I + 1, [10, 20, 30]", 0x59, 30},
      {"IF PEEK $40 = 7", 0x5F, 1},
      {"IF C = LOOKUP K, [10, 20]", 0x60, 1},
      {"IF PEEK $40 + 1 > LOOKUP ... AND LOOKDOWN ... = 1", 0x61, 1},
      {"IF LOOKUP I, [1, 2, 3] <> 2 (false)", 0x62, 0},
      {"block IF on PEEK", 0x63, 7},
      {"FOR J = 0 TO PEEK $40", 0x5B, 8},
      {"FOR J = LOOKUP K, [2, 3, 4] TO 5", 0x5C, 3},
      {"FOR J = 0 TO 20 STEP PEEK $41", 0x5D, 5},
      {"FOR J = 10 TO 0 STEP -LOOKUP K, [1, 2]", 0x5E, 6},
      {"POKE $42, PEEK $40 + 1", 0x42, 8},
      {"POKE $43, LOOKUP I, [5, 6, 7]", 0x43, 6},
      {"R7 = PEEK $43", 0x5A, 6},
  };
  ASSERT_NO_FATAL_FAILURE(Expect_cells(p, cells));

  // DELAYMS PEEK $41 at 4 MHz: 5 ms are 5000 cycles, plus the call and the loads.
  const long delay = p.Cycles_to("DelayEnd") - p.Cycles_to("DelayStart");
  EXPECT_GE(delay, 5000) << delay;
  EXPECT_LE(delay, 5100) << delay;
}

// The 12-bit core: the look-ups jump through the library's page routine, PEEK reads across
// the banks.
TEST(FunctionKeywordSim, TwelveBitCore) {
  const std::string source =
      "DEVICE 16F505\n"
      "DIM I AS BYTE AT $30\nDIM K AS BYTE AT $31\nDIM C AS BYTE AT $32\nDIM J AS BYTE AT $33\n"
      "DIM R1 AS BYTE AT $34\nDIM R2 AS BYTE AT $35\nDIM R3 AS BYTE AT $36\nDIM W1 AS WORD AT $50\n"
      "DIM T1 AS BYTE AT $37\nDIM T2 AS BYTE AT $38\nDIM N1 AS BYTE AT $39\nDIM N2 AS BYTE AT $3A\n"
      "POKE $7E, 7\nPOKE $7F, 5\nI = 1\nK = 1\nC = 20\n"
      "R1 = LOOKUP I, [10, 20, 30] + PEEK $7E\n"
      "R2 = 100 - PEEK $7E * PEEK $7F\n"
      "R3 = -LOOKDOWN 30, [10, 20, 30] + 10\n"
      "W1 = LOOKUPL I, [1000, 2000] + 1\n"
      "T1 = 0 : T2 = 0\n"
      "IF PEEK $7E = 7 THEN T1 = 1\n"
      "IF C = LOOKUP K, [10, 20] AND PEEK $7F > 4 THEN T2 = 1\n"
      "N1 = 0 : N2 = 0\n"
      "FOR J = 0 TO PEEK $7E : N1 = N1 + 1 : NEXT\n"
      "FOR J = LOOKUP K, [2, 3, 4] TO 20 STEP PEEK $7F : N2 = N2 + 1 : NEXT\n"
      "POKE $5F, LOOKUP I, [5, 6, 7] + 1\n"
      "Done:\n@ goto Done\n";
  SimProgram p = Build_program("p16f505", source);
  ASSERT_TRUE(p.ok);
  const std::vector<Cell> cells = {
      {"R1 = LOOKUP I, [10, 20, 30] + PEEK $7E", 0x34, 27},
      {"R2 = 100 - PEEK $7E * PEEK $7F", 0x35, 65},
      {"R3 = -LOOKDOWN 30, [10, 20, 30] + 10", 0x36, 8},
      {"W1 = LOOKUPL I, [1000, 2000] + 1 (low)", 0x50, 2001 & 255},
      {"W1 (high)", 0x51, 2001 >> 8},
      {"IF PEEK $7E = 7", 0x37, 1},
      {"IF C = LOOKUP ... AND PEEK $7F > 4", 0x38, 1},
      {"FOR J = 0 TO PEEK $7E", 0x39, 8},
      {"FOR J = LOOKUP K, [2, 3, 4] TO 20 STEP PEEK $7F", 0x3A, 4},
      {"POKE $5F, LOOKUP I, [5, 6, 7] + 1", 0x5F, 7},
  };
  ASSERT_NO_FATAL_FAILURE(Expect_cells(p, cells));
}

// One statement family whose items read with a function keyword whose routine changes a
// register that the statement keeps across its items (EWRITE's EEADR, SEROUT's pin, the
// line of AT, a bus transfer under way): the program, the gpsim lines it runs with, and the
// checks on what it did.
struct StateCase {
  const char* what;
  std::string processor;
  std::string source;
  std::vector<std::string> commands;
  std::vector<std::string> logged;   // registers whose writes are logged
  std::vector<int> ram;              // RAM addresses read after the run
  bool eeprom;                       // the data EEPROM read after the run
  std::function<void(const SimResult&, const std::vector<PortWrite>&)> check;
};

void Expect_bytes(const std::vector<int>& got, std::size_t from, const std::vector<int>& expected, const char* what) {
  ASSERT_GE(got.size(), from + expected.size()) << what;
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[from + i], expected[i]) << what << " at " << from + i;
}

// EWRITE's items reading the EEPROM, its address computed with a read too: every item lands
// at EWRITE's address, and the cells read stay as they were (EEADR in bank 1, and in
// bank 2 on the 16F88). An expression item is a WORD.
StateCase Ewrite_case(const char* what, const std::string& device, const std::string& processor) {
  return {what, processor,
          "DEVICE " + device + "\nDIM A AS BYTE\nA = 2\n"
          "EDATA 11, 22, 33, 44, 55, 66, 77\n"
          "EWRITE 20, [EREAD 5]\n"
          "EWRITE 30, [1 + EREAD 0, (EREAD A) + EREAD 6, \"z\"]\n"
          "EWRITE 40, [EREAD 1, 9]\n"
          "EWRITE A + EREAD 1, [5]\n"
          "EWRITE A * 2 + EREAD 1, [3]\n"
          "EWRITE 61, [1 + EREAD 0]\n"
          "Done:\n@ goto Done\n",
          {}, {}, {}, true,
          [](const SimResult& s, const std::vector<PortWrite>&) {
            Expect_bytes(s.eeprom, 0, {11, 22, 33, 44, 55, 66, 77}, "the cells read");
            Expect_bytes(s.eeprom, 20, {66, 0}, "EWRITE 20, [EREAD 5]");
            Expect_bytes(s.eeprom, 24, {5}, "EWRITE A + EREAD 1, [5]");
            Expect_bytes(s.eeprom, 30, {12, 0, 110, 0, 'z'}, "EWRITE 30, [1 + EREAD 0, (EREAD A) + EREAD 6, \"z\"]");
            Expect_bytes(s.eeprom, 26, {3}, "EWRITE A * 2 + EREAD 1, [3]");
            Expect_bytes(s.eeprom, 40, {22, 0, 9}, "EWRITE 40, [EREAD 1, 9]");
            Expect_bytes(s.eeprom, 61, {12, 0}, "EWRITE 61, [1 + EREAD 0]");
          }};
}

// A BUSIN inside BUSOUT's list reads before the transfer starts; the bytes written are read
// back into RAM from `ram` on (an expression item is a WORD, sent high byte first). The bus
// on bits 0 and 1 of `port`, the default pins.
StateCase Bus_case(const char* what, const std::string& device, const std::string& processor, const std::string& port,
                   int ram) {
  const std::string at = std::to_string(ram);
  return {what, processor,
          "DEVICE " + device + "\nDIM R1 AS BYTE AT " + at + "\nDIM R2 AS BYTE AT " + std::to_string(ram + 1) +
              "\nDIM R3 AS BYTE AT " + std::to_string(ram + 2) + "\n"
              "BUSOUT $A0, 0, [11, 22, 33]\nDELAYMS 10\n"
              "BUSOUT $A0, [1]\n"
              "BUSOUT $A0, 20, [(BUSIN $A0) + 1, 7]\nDELAYMS 10\n"
              "BUSOUT $A0, [20]\nBUSIN $A0, [R1, R2, R3]\n"
              "Done:\n@ goto Done\n",
          I2c_eeprom_on(port + "0", port + "1"), {}, {ram, ram + 1, ram + 2}, false,
          [](const SimResult& s, const std::vector<PortWrite>&) {
            Expect_bytes(s.ram, 0, {0, 23, 7}, "BUSOUT $A0, 20, [(BUSIN $A0) + 1, 7]");
          }};
}

// The serial frames on bit `bit` of PORTC at 9600 baud (4 MHz).
std::vector<int> Serial_bytes_on_portc(const std::vector<PortWrite>& writes, int bit) {
  const SerialFrames frames = Decode_serial(Pin_levels(writes, "portc", "trisc", bit, 0, 1, 1), 4000000.0 / 4 / 9600, false);
  EXPECT_EQ(frames.error, "") << "PORTC." << bit;
  return frames.bytes;
}

// The cycle of the first write of `value` to `reg`, or -1.
long First_write(const std::vector<PortWrite>& writes, const std::string& reg, int value) {
  for (const PortWrite& w : writes) {
    if (w.reg == reg && w.value == value) return w.cycle;
  }
  return -1;
}

// SEROUT keeps its data pin in GEN:GENH and its time-out in PP7:PP7H across its items;
// PULSIN and COUNT keep their own pin there, an expression of three terms or more its
// intermediate results, BUSIN its address. The flow pin PORTC.2 says go until cycle 40000,
// then stop: the first list goes out whole on PORTC.0 (PULSIN measures a 1000-cycle pulse
// on PORTB.3 in passes of 10 cycles), then each SEROUT with a time-out reaches its label
// 100 ms after the mark before it, whatever its item wrote (PORTD holds the marks). A pace
// read with COUNT keeps the pin too. SERIN keeps its pin across a SKIP count that COUNT reads.
StateCase Serial_case() {
  std::vector<std::string> commands = I2c_eeprom_on("porta0", "porta1");
  const std::vector<Edge> k_at_600000 = Serial_edges({'K'}, 4000000.0 / 4 / 9600, false, 600000, 0);
  for (const auto& lines : {Pin_stimulus("flow", "portc2", {{40000, 1}}, 0),
                            Pin_stimulus("pulse", "portb3", {{2000, 1}, {3000, 0}}, 0),
                            Pin_stimulus("rx", "portb1", k_at_600000, 1)}) {
    commands.insert(commands.end(), lines.begin(), lines.end());
  }
  return {"SEROUT and SERIN with items that write their registers", "p16f877a",
          "DEVICE 16F877A\nXTAL = 4\nDIM A AS BYTE\nDIM B AS BYTE\nDIM C AS BYTE\nDIM X AS BYTE AT $30\n"
          "A = 2\nB = 3\nC = 1\nX = 0\nPORTD = 0\nTRISD = 0\n"
          "SEROUT PORTC.0\\PORTC.2, 84, [PULSIN PORTB.3, 1, \",\", DEC COUNT PORTB.4, 2, \",\", DEC A * B + C]\n"
          "SEROUT PORTC.0, 84, COUNT PORTB.4, 1, [\"z\"]\n"
          "DELAYMS 60\nPORTD = 8\n"
          "SEROUT PORTC.0\\PORTC.2, 84, 100, T1, [DEC A * B + C]\nT1:\nPORTD = 1\n"
          "SEROUT PORTC.0\\PORTC.2, 84, 100, T2, [BUSIN $A0, A + 1]\nT2:\nPORTD = 2\n"
          "SEROUT PORTC.0\\PORTC.2, 84, 100, T3, [REP \"x\"\\A * B - 5]\nT3:\nPORTD = 3\n"
          "SEROUT PORTC.0\\PORTC.2, 84, 100, T4, [A * B + 40]\nT4:\nPORTD = 4\n"
          "SERIN PORTB.1, 84, [SKIP COUNT PORTB.4, 1, X]\n"
          "Done:\n@ goto Done\n",
          commands, {"portc", "trisc", "portd"}, {0x30}, false,
          [](const SimResult& s, const std::vector<PortWrite>& writes) {
            std::vector<int> sent = Serial_bytes_on_portc(writes, 0);
            if (!sent.empty()) {
              EXPECT_NEAR(sent[0], 100, 2) << "PULSIN";
              sent[0] = 'p';
            }
            EXPECT_EQ(Bytes_text(sent), Bytes_text({'p', ',', '0', ',', '7', 'z'}));
            long mark = First_write(writes, "portd", 8);
            for (int label = 1; label <= 4; ++label) {
              const long reached = First_write(writes, "portd", label);
              EXPECT_GE(reached - mark, 98000) << "T" << label;
              EXPECT_LE(reached - mark, 103000) << "T" << label;
              mark = reached;
            }
            Expect_bytes(s.ram, 0, {'K'}, "SERIN after SKIP COUNT");
          }};
}

// AT keeps a variable line in GEN while its column is computed; PULSIN and POT keep their
// pin's mask there on the 14-bit core, COUNT in GENH. RSOUT's AT goes out as 254 and the
// display address (line 2 from 192, plus the column - 1) on PORTC.1; PRINT's goes to the
// LCD on PORTB. PULSIN measures pulses of 50 cycles on PORTC.3 in passes of 10 cycles.
StateCase At_case() {
  const std::vector<std::string> commands =
      Pin_stimulus("pulse", "portc3", {{5000, 1}, {5050, 0}, {40000, 1}, {40050, 0}}, 0);
  return {"RSOUT AT and PRINT AT with a column that writes the line's register", "p16f877a",
          "DEVICE 16F877A\nXTAL = 4\nDECLARE RSOUT_MODE TRUE\nDECLARE RSOUT_PIN PORTC.1\n"
          "DIM L AS BYTE\nL = 2\n"
          "RSOUT AT L, PULSIN PORTC.3, 1, \"p\"\n"
          "RSOUT AT L, POT PORTC.0, 255, \"o\"\n"
          "RSOUT AT L, COUNT PORTC.4, 1, \"c\"\n"
          "PRINT AT L, PULSIN PORTC.3, 1, \"P\", AT L, POT PORTC.0, 255, \"O\"\n"
          "Done:\n@ goto Done\n",
          commands, {"portc", "trisc", "portb", "trisb"}, {}, false,
          [](const SimResult&, const std::vector<PortWrite>& writes) {
            const std::vector<int> sent = Serial_bytes_on_portc(writes, 1);
            EXPECT_EQ(Bytes_text(sent), Bytes_text({254, 196, 'p', 254, 192, 'o', 254, 192, 'c'})) << "RSOUT AT";
            const LcdReplay lcd = Replay_lcd(writes, LcdWiring{}, 1.0, 16, 2);
            EXPECT_EQ(lcd.commands, "30 30 30 20 28 0C 06 C4 C0") << "PRINT AT";
            EXPECT_EQ(lcd.text, "PO");
          }};
}

TEST(FunctionKeywordSim, StatementStateKeptAcrossItems) {
  const std::vector<StateCase> cases = {
      Ewrite_case("EWRITE, EEADR in bank 1", "16F628A", "p16f628a"),
      Ewrite_case("EWRITE, EEADR in bank 2", "16F88", "p16f88"),
      // INKEY (no key held: 16) scans the keypad on PORTB while SEROUT keeps its pin, and
      // AT its line, in registers; alone as an item and as the first operand of one.
      {"SEROUT and AT with INKEY", "p16f877a",
       "DEVICE 16F877A\nXTAL = 4\nDECLARE SERIAL_BAUD 9600\nDECLARE RSOUT_MODE TRUE\nDECLARE RSOUT_PIN PORTC.1\n"
       "DIM L AS BYTE\nL = 2\n"
       "SEROUT PORTC.0, 84, [INKEY, DEC INKEY, \".\", INKEY + 48]\n"
       "RSOUT AT L, INKEY, \"k\", DEC INKEY * 2\n"
       "Done:\n@ goto Done\n",
       {}, {"portc", "trisc"}, {}, false,
       [](const SimResult&, const std::vector<PortWrite>& writes) {
         EXPECT_EQ(Bytes_text(Serial_bytes_on_portc(writes, 0)), Bytes_text({16, '1', '6', '.', '@'})) << "SEROUT";
         EXPECT_EQ(Bytes_text(Serial_bytes_on_portc(writes, 1)), Bytes_text({254, 128 + 64 + 15, 'k', '3', '2'})) << "RSOUT AT";
       }},
      Bus_case("BUSOUT with BUSIN", "16F877A", "p16f877a", "porta", 0x40),
      Bus_case("BUSOUT with BUSIN on the 12-bit core", "12F509", "p12f509", "gpio", 0x10),
      Serial_case(),
      At_case(),
  };
  for (const StateCase& k : cases) {
    SCOPED_TRACE(k.what);
    SimProgram p = Build_program(k.processor, k.source);
    ASSERT_TRUE(p.ok);
    SimRequest r = p.Request_to("Done", 2000000);
    r.commands = k.commands;
    r.dump_eeprom = k.eeprom;
    r.ram = k.ram;
    std::vector<PortWrite> writes;
    const SimResult s = k.logged.empty() ? Simulate(r) : Simulate_logged(r, k.logged, writes);
    ASSERT_TRUE(s.ok) << s.error << s.output;
    EXPECT_TRUE(s.stopped_at_address);
    k.check(s, writes);
  }
}

}  // namespace
