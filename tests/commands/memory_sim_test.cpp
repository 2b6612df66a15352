// SWAP of bytes, words and bits in every pairing, in one bank and across banks; POKE and
// PEEK by register name and number through the banks; mnemonics on registers given by
// number; run on the chip and read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/program_sim.h"

namespace {

struct Cell {
  int address;
  int expected;
};

void Check(const SimProgram& p, const std::vector<Cell>& cells, const std::vector<std::string>& commands = {}) {
  SimRequest q;
  q.processor = p.processor;
  q.hex_path = p.assembled.hex_path;
  q.commands = commands;
  q.stop_address = p.Address("Done");
  for (const auto& c : cells) q.ram.push_back(c.address);
  SimResult s = Simulate(q);
  ASSERT_TRUE(s.ok) << s.error;
  ASSERT_TRUE(s.stopped_at_address);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(s.ram[i], cells[i].expected) << "at address " << cells[i].address;
  }
}

TEST(MemorySim, FourteenBitSwapPokePeek) {
  const std::string source =
      "DEVICE 16F877A\n"
      "DIM A1 AS BYTE AT $40\nDIM B1 AS BYTE AT $A0\n"
      "DIM W1 AS WORD AT $110\nDIM B2 AS BYTE AT $42\n"
      "DIM B3 AS BYTE AT $43\nDIM BITS1 AS BYTE AT $44\nDIM F1 AS BITS1.3\n"
      "DIM BITS2 AS BYTE AT $A1\nDIM F2 AS BITS2.6\nDIM B4 AS BYTE AT $45\n"
      "DIM W2 AS WORD AT $112\nDIM W3 AS WORD AT $190\n"
      "DIM BITS3 AS BYTE AT $46\nDIM F3 AS BITS3.0\nDIM BITS4 AS BYTE AT $1A0\nDIM F4 AS BITS4.7\n"
      "DIM BITS5 AS BYTE AT $47\nDIM F5 AS BITS5.2\nDIM F6 AS BITS5.4\n"
      "DIM W4 AS WORD AT $114\nDIM BITS6 AS BYTE AT $48\nDIM F7 AS BITS6.1\n"
      "DIM R1 AS BYTE AT $4A\nDIM R2 AS WORD AT $1A2\nDIM BITS7 AS BYTE AT $4B\nDIM F8 AS BITS7.0\n"
      "A1 = 11\nB1 = 200\nSWAP A1, B1\n"
      "W1 = $1234\nB2 = $56\nSWAP W1, B2\n"
      "B3 = $37\nBITS1 = 0\nSWAP B3, F1\n"
      "BITS2 = $C1\nB4 = $42\nSWAP F2, B4\n"
      "W2 = $1234\nW3 = $ABCD\nSWAP W2, W3\n"
      "BITS3 = $0F\nBITS4 = 0\nSWAP F3, F4\n"
      "BITS5 = $10\nSWAP F5, F6\n"
      "W4 = $1203\nBITS6 = 0\nSWAP W4, F7\n"
      "POKE $A2, 77\nPOKE $116, 99\nPOKE $1A1, A1\nPOKE $49, W2\nPOKE $4C, 3 + A1\n"
      "R1 = PEEK $A2\nR2 = $FFFF\nR2 = PEEK $116\nBITS7 = 1\nF8 = PEEK $1A1\n"
      "Done:\n@ goto Done\n";
  SimProgram p = Build_program("p16f877a", source);
  ASSERT_TRUE(p.ok);
  Check(p, {{0x40, 200}, {0xA0, 11},                                    // bytes across banks
            {0x110, 0x56}, {0x111, 0}, {0x42, 0x34},                    // word and byte
            {0x43, 0}, {0x44, 0x08},                                    // byte and bit
            {0x45, 1}, {0xA1, 0x81},                                    // bit and byte
            {0x112, 0xCD}, {0x113, 0xAB}, {0x190, 0x34}, {0x191, 0x12}, // words
            {0x46, 0x0E}, {0x1A0, 0x80},                                // bits, two banks
            {0x47, 0x04},                                               // bits, one register
            {0x114, 0}, {0x115, 0}, {0x48, 0x02},                       // word and bit
            {0xA2, 77}, {0x116, 99}, {0x1A1, 200}, {0x49, 0xCD}, {0x4C, 203},
            {0x4A, 77}, {0x1A2, 99}, {0x1A3, 0}, {0x4B, 0}});
}

TEST(MemorySim, TwelveBitSwapPokePeek) {
  const std::string source =
      "DEVICE 12F509\n"
      "DIM A1 AS BYTE AT $12\nDIM B1 AS BYTE AT $30\n"
      "DIM W1 AS WORD AT $31\nDIM BITS1 AS BYTE AT $14\nDIM F1 AS BITS1.2\n"
      "DIM BITS2 AS BYTE AT $33\nDIM F2 AS BITS2.5\nDIM R1 AS BYTE AT $15\n"
      "A1 = 11\nB1 = 200\nSWAP A1, B1\n"
      "W1 = $0102\nBITS1 = $FF\nSWAP F1, W1\n"
      "BITS2 = $20\nSWAP F1, F2\n"
      "POKE $34, 66\nR1 = PEEK $34\n"
      "Done:\n@ goto Done\n";
  SimProgram p = Build_program("p12f509", source);
  ASSERT_TRUE(p.ok);
  // SWAP F1, W1: W1 := 1 (the bit), F1 := bit 0 of 2 = 0; then F1 (0) and F2 (1) across
  // the banks.
  Check(p, {{0x12, 200}, {0x30, 11}, {0x31, 1}, {0x32, 0}, {0x14, 0xFF}, {0x33, 0}, {0x34, 66}, {0x15, 66}},
        {"status = 0x1c"});
}

// The device's last register is the highest address POKE and PEEK take: written and read
// back on the chip, in the top bank of each core, and where it ends inside the top bank.
TEST(MemorySim, TheLastRegisterTakesPokeAndPeek) {
  const std::string body = "DIM R1 AS BYTE AT $30\nPOKE LAST, 77\nR1 = PEEK LAST + 1\nDone:\n@ goto Done\n";
  SimProgram p14 = Build_program("p16f877a", "DEVICE 16F877A\nSYMBOL LAST = 511\n" + body);
  ASSERT_TRUE(p14.ok);
  Check(p14, {{0x7F, 77}, {0x30, 78}});   // $1FF is $7F, the RAM that all four banks share
  SimProgram p12 = Build_program("p12f509", "DEVICE 12F509\nSYMBOL LAST = 63\n" + body);
  ASSERT_TRUE(p12.ok);
  Check(p12, {{0x3F, 77}, {0x30, 78}}, {"status = 0x1c"});
  // The 16F84A's last register lies inside bank 1: $CF, bank 0's $4F seen from bank 1.
  SimProgram p84 = Build_program("p16f84", "DEVICE 16F84A\nSYMBOL LAST = $CF\n" + body);
  ASSERT_TRUE(p84.ok);
  Check(p84, {{0x4F, 77}, {0x30, 78}});
}

// A mnemonic's register operand in parentheses, written with the dialect's number forms
// ($hex, %binary, 0B binary, a character), reaches the register it names.
TEST(MemorySim, MnemonicOperandsInParenthesesTakeTheDialectsNumbers) {
  const std::string source =
      "DEVICE 16F877A\n"
      "MOVLW (%1010) : MOVWF ($40)\n"
      "MOVLW ($5A) : MOVWF (0B1000001)\n"
      "MOVLW (\"A\") : MOVWF (%1000010)\n"
      "POKE $43, 255 : CLRF ($43)\n"
      "POKE $44, 0 : BSF ($44), %11\n"
      "POKE $45, 7 : INCF (\"E\"), F : MOVF ($45), W : MOVWF ($40 + %110)\n"
      "Done:\n@ goto Done\n";
  SimProgram p = Build_program("p16f877a", source);
  ASSERT_TRUE(p.ok);
  Check(p, {{0x40, 10}, {0x41, 0x5A}, {0x42, 65}, {0x43, 0}, {0x44, 8}, {0x45, 8}, {0x46, 8}});
}

// A program's named constant inside a mnemonic's parentheses is its value, a one-letter one
// too (C and K, which the assembler would read as the carry bit or not at all), alone or in
// an expression, as a literal, a register and a bit; one declared negative is that number. A
// name of the device's include file that the program does not declare (Z, STATUS) keeps
// the assembler's meaning, and so do the destinations and the STATUS flags after the register.
TEST(MemorySim, MnemonicOperandsInParenthesesTakeNamedConstants) {
  const std::string body =
      "SYMBOL C = 6\nSYMBOL K = 3\nSYMBOL M = -1\nSYMBOL F = 5\n"
      "DIM V1 AS BYTE AT KREG\nDIM V2 AS BYTE AT KREG + 1\nDIM V3 AS BYTE AT KREG + 2\n"
      "DIM V4 AS BYTE AT KREG + 3\nDIM V5 AS BYTE AT KREG + 4\nDIM V6 AS BYTE AT KREG + 5\n"
      "MOVLW (C) : MOVWF V1\n"
      "MOVLW (K * 2 + C) : MOVWF (KREG + 1)\n"
      "MOVLW (M) : MOVWF V3\n"
      "CLRF (KREG + K) : BSF (KREG + K), K\n"
      "MOVLW (Z) : MOVWF V5 : INCF (KREG + 4), F : BSF (STATUS), C\n"
      "MOVLW 1 : MOVWF V6 : RLF (KREG + 5), W : MOVWF V6\n"
      "Done:\n@ goto Done\n";
  SimProgram p14 = Build_program("p16f877a", "DEVICE 16F877A\nSYMBOL KREG = $40\n" + body);
  ASSERT_TRUE(p14.ok);
  // V6: 1 rotated left through the carry that BSF (STATUS), C set.
  Check(p14, {{0x40, 6}, {0x41, 12}, {0x42, 255}, {0x43, 8}, {0x44, 3}, {0x45, 3}});
  SimProgram p12 = Build_program("p12f509", "DEVICE 12F509\nSYMBOL KREG = $10\n" + body);
  ASSERT_TRUE(p12.ok);
  Check(p12, {{0x10, 6}, {0x11, 12}, {0x12, 255}, {0x13, 8}, {0x14, 3}, {0x15, 3}});
}

// A mnemonic's literal takes -128 to 255 (-1 loads 255), and TRIS sets the direction register of
// the port it is given by name, by another name the program gives it (one letter, as a bit name
// of the device's include file is too), by address or by a named constant: read back on the
// 14-bit core, run on the 12-bit one, whose direction registers cannot be read.
TEST(MemorySim, MnemonicLiteralsAndTrisOfAPort) {
  const std::string literals =
      "SYMBOL KP = 6\nDIM V1 AS BYTE AT KREG\nDIM V2 AS BYTE AT KREG + 1\n"
      "MOVLW -1 : MOVWF V1\nMOVLW 255 : XORLW -128 : MOVWF V2\n";
  const std::string tris = "MOVLW $F0 : TRIS PORTB\nMOVLW $0F : TRIS KP\nMOVLW $FD : TRIS 6\n"
                           "SYMBOL P = GPIO\nMOVLW $FB : TRIS P\n";
  const std::string done = "Done:\n@ goto Done\n";
  SimProgram p14 = Build_program(
      "p16f877a", "DEVICE 16F877A\nSYMBOL KREG = $40\nDIM V3 AS BYTE AT $42\nDIM V4 AS BYTE AT $43\n"
                      "DIM V5 AS BYTE AT $44\nSYMBOL P = PORTB\n" + literals +
                      "MOVLW $F0 : TRIS PORTB : V3 = TRISB\nMOVLW $0F : TRIS KP : V4 = TRISB\n"
                      "MOVLW $3C : TRIS P : V5 = TRISB\nMOVLW $FD : TRIS 6\n" +
                      done);
  ASSERT_TRUE(p14.ok);
  Check(p14, {{0x40, 255}, {0x41, 0x7F}, {0x42, 0xF0}, {0x43, 0x0F}, {0x44, 0x3C}, {0x86, 0xFD}});   // TRISB at $86
  SimProgram p12 = Build_program("p12f509", "DEVICE 12F509\nSYMBOL KREG = $10\n" + literals + tris + done);
  ASSERT_TRUE(p12.ok);
  Check(p12, {{0x10, 255}, {0x11, 0x7F}}, {"status = 0x1c"});
}

// A '-' or '~' before a named constant is the sign the number it stands for takes: stored by
// POKE, read as a register address by POKE and PEEK, taken by LOOKUP, LOOKUPL and EWRITE,
// and compared by IF as the number is; a '-' before one declared negative makes it positive.
TEST(MemorySim, ASignBeforeANamedConstantIsTheNumbersSign) {
  const std::string source =
      "DEVICE 16F877A\n"
      "SYMBOL KP = 40\nSYMBOL KW = 300\nSYMBOL KR = -67\nSYMBOL KN = -1\n"
      "DIM R1 AS BYTE AT $50\nDIM R2 AS BYTE AT $51\nDIM R3 AS BYTE AT $52\nDIM W1 AS WORD AT $53\n"
      "DIM R4 AS BYTE AT $55\nDIM R5 AS BYTE AT $56\nDIM R6 AS BYTE AT $57\nDIM R7 AS BYTE AT $58\n"
      "DIM R8 AS BYTE AT $59\nDIM B AS BYTE AT $5A\nDIM R9 AS BYTE AT $5B\n"
      "POKE $40, -KP\nPOKE $41, ~KP\nPOKE ~KR, 9\nR1 = PEEK ~KR\n"
      "LOOKUP 0, [-KP, 2], R2\nLOOKUP 1, [2, ~KP], R3\nLOOKUPL 0, [-KW, 2], W1\n"
      "EWRITE 0, [-KP]\nR4 = EREAD 0\n"
      "B = 216\nR5 = 2 : IF B = -KP THEN R5 = 1\nR6 = 2 : IF B = -40 THEN R6 = 1\n"
      "B = 215\nR7 = 2 : IF B = ~KP THEN R7 = 1\n"
      "B = 1\nR9 = 2 : IF B = -KN THEN R9 = 1\n"
      "R1 = 5\nLOOKUP 0, [--40, 2], R8\n"
      "Done:\n@ goto Done\n";
  SimProgram p = Build_program("p16f877a", source);
  ASSERT_TRUE(p.ok);
  // ~KR with KR = -67 is 66 ($42).
  Check(p, {{0x40, 216}, {0x41, 215}, {0x42, 9}, {0x50, 5}, {0x51, 216}, {0x52, 215}, {0x53, 0xD4}, {0x54, 0xFE},
            {0x55, 216}, {0x57, 1}, {0x58, 1}, {0x59, 40}, {0x5B, 1}});
  // IF B = -KP takes the branch IF B = -40 takes.
  SimRequest q;
  q.processor = p.processor;
  q.hex_path = p.assembled.hex_path;
  q.stop_address = p.Address("Done");
  q.ram = {0x56, 0x57};
  const SimResult s = Simulate(q);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_EQ(s.ram[0], s.ram[1]);
}

// Runs a program to its Done label and checks RAM by name and, when given, the first EEPROM
// bytes (a negative entry is not checked).
struct RamValue {
  const char* name;
  int expected;
};

void Expect_run(const char* processor, const std::string& source, const std::vector<RamValue>& results,
                const std::vector<int>& eeprom_head) {
  SimProgram p = Build_program(processor, source);
  ASSERT_TRUE(p.ok);
  std::vector<int> ram;
  for (const auto& r : results) ram.push_back(static_cast<int>(p.Address(r.name)));
  SimRequest q = p.Request_to("Done", 2000000);
  q.ram = ram;
  q.dump_eeprom = !eeprom_head.empty();
  const SimResult s = Simulate(q);
  ASSERT_TRUE(s.ok) << s.error << s.output;
  ASSERT_TRUE(s.stopped_at_address);
  for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(s.ram[i], results[i].expected) << results[i].name;
  ASSERT_GE(s.eeprom.size(), eeprom_head.size()) << s.output;
  for (std::size_t i = 0; i < eeprom_head.size(); ++i) {
    if (eeprom_head[i] >= 0) {
      EXPECT_EQ(s.eeprom[i], eeprom_head[i]) << "EEPROM " << i;
    }
  }
}

// A constant declared negative (also from an expression, or an alias of one) is the number
// written wherever a value is read; a '-' before a value that goes into a WORD gives the
// word's two's complement. Run on both cores.
TEST(MemorySim, AConstantDeclaredNegativeIsTheNumberWritten) {
  for (const auto& [device, processor] : {std::pair("16F877A", "p16f877a"), std::pair("12F509", "p12f509")}) {
    SCOPED_TRACE(device);
    const bool core14 = std::string(device) == "16F877A";
    std::string source = std::string("DEVICE ") + device + "\n" +
        "SYMBOL KN = -40\nSYMBOL M = -1\nSYMBOL KD = 100 - 140\nSYMBOL KA = KN\nSYMBOL K = 40\n"
        "DIM B AS BYTE\nDIM W1 AS WORD\nDIM W2 AS WORD\nDIM W3 AS WORD\nDIM W4 AS WORD\nDIM W5 AS WORD\n"
        "DIM R1 AS BYTE\nDIM R2 AS BYTE\nDIM R3 AS BYTE\nDIM R4 AS BYTE\nDIM R5 AS BYTE\nDIM R6 AS BYTE\n"
        "DIM R7 AS BYTE\nDIM R8 AS BYTE\n"
        "B = 216 : R1 = 2 : IF B = KN THEN R1 = 1\n"
        "W1 = 65496 : R2 = 2 : IF W1 = KD THEN R2 = 1\n"
        "R3 = 0 : FOR B = KN TO KA : R3 = R3 + 1 : NEXT\n"
        "LOOKUP 0, [KN, 2], R4\n"
        "LOOKUPL 0, [KN, 2], W2\nLOOKUPL 0, [-K, 2], W3\nLOOKUPL 0, [-1, 300], W4\n"
        "R5 = 0 : FOR W5 = -40 TO KN : R5 = R5 + 1 : NEXT\n"
        "R6 = 0 : FOR B = 100 TO 0 STEP KN : R6 = R6 + 1 : NEXT\n"
        "R7 = -M\nR8 = -M + 1\n";
    if (core14) source += "EWRITE 0, [9, 7, 7, 7]\nEWRITE 0, [KN]\n";
    source += "Done:\n@ goto Done\n";
    // One byte written: its neighbours keep their 7s.
    Expect_run(processor, source,
               {{"R1", 1},   {"R2", 1},    {"R3", 1},    {"R4", 216},   {"W2", 216}, {"W2H", 255}, {"W3", 216},
                {"W3H", 255}, {"W4", 255}, {"W4H", 255}, {"R5", 1},     {"R6", 3},   {"R7", 1},    {"R8", 2}},
               core14 ? std::vector<int>{216, 7, -1, 7} : std::vector<int>{});
  }
}

// Every spelling of a constant is the one integer it denotes: '~x' is -x - 1 (so '-~x' is
// x + 1), an expression of constants its exact value, an alias of a number of 2^31 or more that
// number, a sign before a character its code's; a BIT takes the truth of the byte the integer
// gives (-2 sets it as 254 does), and EDATA gives an expression the bytes of its number.
TEST(MemorySim, EverySpellingOfAConstantIsOneInteger) {
  for (const auto& [device, processor] : {std::pair("16F877A", "p16f877a"), std::pair("12F509", "p12f509")}) {
    SCOPED_TRACE(device);
    const bool core14 = std::string(device) == "16F877A";
    std::string source = std::string("DEVICE ") + device + "\n" +
        "SYMBOL K = -128\nSYMBOL H = 2147483648\nSYMBOL HA = H\nSYMBOL K1 = 4294967295\nSYMBOL K2 = K1\n"
        "SYMBOL KD = 100 - 140\n"
        "DIM B AS BYTE\nDIM C AS BYTE\nDIM W0 AS WORD\nDIM W1 AS WORD\nDIM W2 AS WORD\nDIM FL AS BYTE\n"
        "DIM BT AS FL.0\nDIM BU AS FL.1\nDIM BV AS FL.2\nDIM R1 AS BYTE\nDIM R2 AS BYTE\nDIM R3 AS BYTE\n"
        "DIM R4 AS BYTE\nDIM R5 AS BYTE\nDIM R6 AS BYTE\nDIM R7 AS BYTE\nDIM R8 AS BYTE\n"
        "W1 = ~5 : R1 = 2 : IF W1 = ~5 THEN R1 = 1\n"
        "W2 = -~39\n"
        "R2 = 0 : FOR B = 0 TO 10 STEP -~1 : R2 = R2 + 1 : NEXT\n"
        "FL = 0 : BT = -2 : BU = -~127 : BV = -256\n"
        "B = 3 * 100\n"
        "R3 = 0 : FOR C = K + 0 TO K + 0 : R3 = R3 + 1 : NEXT\n"
        "C = 128 : R4 = 2 : IF C = K + 0 THEN R4 = 1\n"
        "C = 0 : R5 = 2 : IF C = -300 THEN R5 = 1\n"
        "W0 = 0 : R6 = 2 : IF W0 = HA THEN R6 = 1\n"
        "C = 255 : R7 = 2 : IF C = K2 THEN R7 = 1\n"
        "R8 = 0 : LOOKUP 0, [-\"(\", 2], R8\n";
    if (core14) source += "EDATA KD, 7, 100 - 140, 9\n";
    source += "Done:\n@ goto Done\n";
    // -40 and 100 - 140 take one byte each, as -40 written: 9 lands at 3.
    Expect_run(processor, source,
               {{"R1", 1}, {"W1", 250}, {"W1H", 255}, {"W2", 40}, {"W2H", 0}, {"R2", 6}, {"FL", 3}, {"_B", 44},
                {"R3", 1}, {"R4", 1},   {"R5", 2},    {"R6", 2},  {"R7", 2},  {"R8", 216}},
               core14 ? std::vector<int>{216, 7, 216, 9} : std::vector<int>{});
  }
}

}  // namespace
