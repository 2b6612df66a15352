// The symbol table: declarers, lookups, the RAM check and bank comparison.
#include <gtest/gtest.h>

#include "core/operands.h"
#include "core/symbol_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// The text in rest lands on the current line as whatever follows the type, such as " AT $30", and
// the declarer reads it from there. A kind other than BYTE, WORD or BIT declares nothing and
// reports nothing, so a misspelt kind shows up only as a missing entry.
void Declare(SymbolContext& s, const std::string& kind, const std::string& name, const std::string& rest = "") {
  s.Line(rest);
  std::string n = name;
  if (kind == "BYTE") Declare_byte_variable(s.c, n);
  if (kind == "WORD") Declare_word_variable(s.c, n);
  if (kind == "BIT") Declare_bit_variable(s.c, n);
}

// Line() puts the scan position back to 0, so the position has to be set after it. With the
// default rest of one blank, position 1 is the end of the line; with " NO_LIST" it is the first
// letter of the modifier.
void Constant(SymbolContext& s, const std::string& name, const std::string& value, const std::string& rest = " ") {
  s.Line(rest);
  s.c.scan.line_pos = 1;   // the caller's scan position is one past the value
  std::string n = name;
  Declare_constant(s.c, n, value);
}

// FL0 to FL7 become bits 0 to 7 of the first container byte; FL8 finds it full, opens a second one
// at the next address and takes bit 0 there.
TEST(Symbols, NineBitsFillOneContainerAndOpenTheNext) {
  SymbolContext s("16F84A");
  // Taken before the first declaration, because opening a container moves the allocation pointer.
  const std::int32_t start = s.c.symbols.next_ram_address;
  for (int i = 0; i < 9; ++i) Declare(s, "BIT", "FL" + std::to_string(i));
  for (int i = 0; i < 9; ++i) {
    const TSymbolEntry* e = s.Entry("FL" + std::to_string(i));
    ASSERT_NE(e, nullptr) << i;
    EXPECT_EQ(e->type, stBit);
    EXPECT_EQ(e->kind, skAlias);
    EXPECT_EQ(e->bit, i < 8 ? i : 0) << i;
    EXPECT_EQ(e->alias, i < 8 ? "_B#VR1" : "_B#VR2") << i;
    EXPECT_EQ(e->address, i < 8 ? start : start + 1) << i;
  }
  for (const char* container : {"_B#VR1", "_B#VR2"}) {
    const TSymbolEntry* e = s.Entry(container);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, stByte);
    EXPECT_EQ(e->kind, skVariable);
    EXPECT_EQ(e->listed, 1);
  }
  // Nine bits cost two bytes: the containers count as RAM, the bit aliases inside them do not.
  EXPECT_EQ(s.c.driver.ram_declared_count, 2);
}

TEST(Symbols, WordAtTheEndOfBankZeroContinuesInBankOne) {
  SymbolContext s("16F877A");
  // Moving the pointer straight to the last byte of the bank saves declaring the 95 bytes from 32
  // to 126 that would otherwise have to fill it.
  s.c.symbols.next_ram_address = 127;   // BANK0_END
  Declare(s, "WORD", "WV");
  EXPECT_EQ(s.Entry("WV")->address, 127);
  EXPECT_EQ(s.Entry("WV")->type, stWord);
  EXPECT_EQ(s.Entry("WVH")->address, 160);   // BANK1_START
  EXPECT_EQ(s.Entry("WVH")->type, stByte);
  // The high byte is an entry of its own but not a listed one. It still gets an equate in pass 4,
  // so this flag alone does not decide what is written to the assembly.
  EXPECT_EQ(s.Entry("WVH")->listed, 0);
  // Allocation goes on behind the high byte in bank 1, not at 128, which lies in the gap between
  // the two variable areas.
  EXPECT_EQ(s.c.symbols.next_ram_address, 161);
}

TEST(Symbols, WordAtAnAddressKeepsTheAllocationPointer) {
  SymbolContext s("16F877A");
  const std::int32_t next = s.c.symbols.next_ram_address;
  // $30 is hexadecimal, so the low byte goes to 48 and the high byte to 49.
  Declare(s, "WORD", "CNT", " AT $30");
  EXPECT_EQ(s.Errors(), Strings{});
  ASSERT_NE(s.Entry("CNT"), nullptr);
  EXPECT_EQ(s.Entry("CNT")->address, 48);
  EXPECT_EQ(s.Entry("CNTH")->address, 49);
  EXPECT_EQ(s.Entry("CNT")->kind, skAtAddress);
  EXPECT_EQ(s.Entry("CNTH")->kind, skAtAddress);
  // Both fixed bytes count as used RAM although the allocation pointer has not moved.
  EXPECT_EQ(s.c.driver.ram_declared_count, 2);
  EXPECT_EQ(s.c.symbols.next_ram_address, next);
}

// The entry with the plain name holds the whole value, and the H, HH and HHH entries hold its
// higher bytes. 70000 is $11170: H is $11 = 17, HH is 1 and HHH is 0. 3000000000 is $B2D05E00, so
// its HHH entry is $B2 = 178.
TEST(Symbols, ConstantsGetAnEntryPerByte) {
  SymbolContext s("16F84A");
  Constant(s, "BIG", "70000");
  Constant(s, "HUGE", "3000000000");
  Constant(s, "TEN", "10", " NO_LIST");
  struct Case {
    const char* name;
    std::int64_t value;
    const char* text;
  };
  const Case cases[] = {{"BIG", 70000, "70000"},   {"BIGH", 17, "17"},  {"BIGHH", 1, "1"},
                        {"BIGHHH", 0, "0"},        {"HUGE", 3000000000, "3000000000"},
                        {"HUGEHHH", 178, "178"},   {"TEN", 10, "10"}};
  for (const auto& k : cases) {
    const TSymbolEntry* e = s.Entry(k.name);
    ASSERT_NE(e, nullptr) << k.name;
    // For a constant the address field carries the value. 3000000000 does not fit a signed 32-bit
    // number, where the same bits read as -1294967296, so both sides are compared as unsigned.
    EXPECT_EQ(static_cast<std::uint32_t>(e->address), static_cast<std::uint32_t>(k.value)) << k.name;
    EXPECT_EQ(e->alias, k.text) << k.name;
    EXPECT_EQ(e->type, stConstant) << k.name;
  }
  EXPECT_EQ(s.Entry("BIG")->kind, skConstant);
  EXPECT_EQ(s.Entry("TEN")->kind, skUnlistedConstant);
  // A value that fits in one byte gets no entries for higher bytes.
  EXPECT_EQ(s.Entry("TENH"), nullptr);
  // The operand of a large constant keeps its unsigned value.
  Resolve_operand(s.c, 1, "HUGE");
  EXPECT_EQ(s.c.operand.operand_text, "3000000000");
}

TEST(Symbols, OneLetterNamesAreStoredWithAnUnderscore) {
  SymbolContext s("16F84A");
  Declare(s, "WORD", "X");
  // 300 needs a second byte, which is why an entry _KH can be expected; the underscore goes in
  // front of the name and the H behind it.
  Constant(s, "K", "300");
  EXPECT_NE(s.Entry("_X"), nullptr);
  EXPECT_NE(s.Entry("_XH"), nullptr);
  EXPECT_NE(s.Entry("_KH"), nullptr);
  EXPECT_EQ(s.Entry("X"), nullptr);
  std::string name = "X";
  // The lookup adds the underscore itself and writes the stored name back into the caller's
  // string, so code that goes on using the string afterwards sees "_X".
  EXPECT_EQ(Find_variable(s.c, 1, name), 1);
  EXPECT_EQ(name, "_X");
  EXPECT_EQ(s.c.operand.operand_type, stWord);
  EXPECT_EQ(s.c.operand.operand_text, "_X");
  EXPECT_EQ(s.c.operand.operand_name, "_X");
  std::string missing = "Q";
  // With 1 as the second argument a failed lookup is reported, and the message shows the name as
  // the source wrote it, without the underscore. With 0, as in the next lookup, the failure shows
  // only in the result.
  EXPECT_EQ(Find_variable(s.c, 1, missing), 0);
  EXPECT_EQ(s.Errors(), Strings{" Variable ' Q ' not defined"});
  EXPECT_EQ(Find_variable(s.c, 0, std::string("NOPE")), 0);
  EXPECT_EQ(s.Errors(), Strings{});
}

TEST(Symbols, FullRamRefusesEvenAnAliasFromPassThree) {
  SymbolContext s("16F84A");
  Declare(s, "BYTE", "B1");
  // Raises the count so that declared and arranged bytes together reach the device's limit, as if
  // the RAM were full, without declaring every byte.
  s.c.driver.ram_declared_count = s.c.device.variable_ram_limit - s.c.driver.ram_arranged_count;
  const std::size_t count = s.c.symbols.entries.size();
  std::string name = "AL", target = "B1";
  // An alias needs no RAM of its own, yet in pass 3 the check comes before any entry is made, so
  // it is refused like a variable and the table keeps its size.
  Declare_alias(s.c, name, target);
  EXPECT_EQ(s.c.symbols.entries.size(), count);
  EXPECT_EQ(s.c.driver.ram_overflow, 1);
  EXPECT_EQ(s.Errors(), Strings{"Too Many Variables used for this device"});
  // Pass 2 has no RAM check.
  s.Start(2);
  // 1000 is far above the 68 bytes of this device, so B2 can be declared only if pass 2 does not
  // look at the count.
  s.c.driver.ram_declared_count = 1000;
  Declare(s, "BYTE", "B2");
  EXPECT_NE(s.Entry("B2"), nullptr);
}

TEST(Symbols, RamLimitOfTheDevice) {
  SymbolContext s("16F84A");   // 68 bytes, no SYSTEM variables declared in pass 3 on 14-bit cores
  for (int i = 0; i < 68; ++i) Declare(s, "BYTE", "V" + std::to_string(i));
  EXPECT_EQ(s.Errors(), Strings{});
  // The first byte is at 12, so the 68th, V67, is at 12 + 67 = 79, the last address the device
  // offers.
  EXPECT_EQ(s.Entry("V67")->address, 79);
  Declare(s, "BYTE", "V68");
  EXPECT_EQ(s.Errors(), Strings{"Too Many Variables used for this device"});
  EXPECT_EQ(s.Entry("V68"), nullptr);
}

TEST(Symbols, BitAliasesOfBytesAndWords) {
  SymbolContext s("16F877A");
  Declare(s, "WORD", "WV");
  Declare(s, "BYTE", "BV");
  struct Case {
    const char* name;
    const char* target;
    const char* bit;
    const char* alias;
    int bit_number;
    int address_offset;   // from the target's address
    int listed;
  };
  // Bits 8 and up of a WORD belong to its high byte: bit 12 of WV becomes bit 12 - 8 = 4 of WVH,
  // one address further on. %11 is binary for 3 and stays in the low byte; $7 is hexadecimal. The
  // aliases into a WORD are unlisted, the one of a BYTE is listed.
  const Case cases[] = {{"FLAG", "WV", "12", "WVH", 4, 1, 0},
                        {"LOWF", "WV", "%11", "WV", 3, 0, 0},
                        {"BF", "BV", "$7", "BV", 7, 0, 1}};
  for (const auto& k : cases) {
    // Both names are copied afresh for each case, since a lookup may rewrite the string it is
    // given.
    std::string name = k.name, target = k.target;
    Declare_bit_alias(s.c, name, target, k.bit);
    EXPECT_EQ(s.Errors(), Strings{}) << k.name;
    const TSymbolEntry* e = s.Entry(k.name);
    ASSERT_NE(e, nullptr) << k.name;
    EXPECT_EQ(e->type, stBit) << k.name;
    EXPECT_EQ(e->kind, skAlias) << k.name;
    EXPECT_EQ(e->alias, k.alias) << k.name;
    EXPECT_EQ(e->bit, k.bit_number) << k.name;
    EXPECT_EQ(e->address, s.Entry(k.target)->address + k.address_offset) << k.name;
    EXPECT_EQ(e->listed, k.listed) << k.name;
  }
}

TEST(Symbols, DeclarationErrors) {
  SymbolContext s("16F84A");   // WV at 12, BV at 14 and FB's container at 15: usable as bit numbers
  Declare(s, "WORD", "WV");
  Declare(s, "BYTE", "BV");
  Declare(s, "BIT", "FB");
  Constant(s, "KC", "5");
  Constant(s, "K9", "9");
  struct Case {
    const char* form;   // "bit" for a bit alias, else the cast modifier
    const char* target;
    const char* argument;
    const char* message;
  };
  // Synonyms share a message: BYTE0 is reported as LOWBYTE, BYTE1 as HIGHBYTE, WORD0 as LOWWORD
  // and WORD1 as HIGHWORD. The last two cases depend on the low addresses: 15 for FB would pass as
  // a bit number from 0 to 15, so the refusal has to come from the type of the name and not from a
  // range check.
  const Case cases[] = {
      {"bit", "BV", "32", "Bit out of range. Only 0 to 31 allowed"},
      {"bit", "KC", "1", "Cannot assign a bit to a constant declaration"},
      {"bit", "FB", "1", "Cannot assign a bit, to a bit declaration"},
      {"bit", "BV", "8", "Variable 'BV' Only has 8-bits"},
      {"bit", "WV", "16", "Variable 'WV' Only has 16-bits"},
      {"bit", "NOPE", "1", " Variable ' NOPE ' not defined"},
      {"cast", "FB", "WORD", "Cannot cast a WORD from a BIT type Variable"},
      {"cast", "KC", "WORD", "Cannot cast a WORD from a Numeric Constant"},
      {"cast", "FB", "LOWBYTE", "Cannot extract a LOWBYTE from a BIT type Variable"},
      {"cast", "KC", "BYTE0", "Cannot extract a LOWBYTE from a Numeric Constant"},
      {"cast", "BV", "HIGHBYTE", "Cannot extract a HIGHBYTE from a BYTE type Variable"},
      {"cast", "FB", "BYTE1", "Cannot extract a HIGHBYTE from a BIT type Variable"},
      {"cast", "KC", "HIGHBYTE", "Cannot extract a HIGHBYTE from a Numeric Constant"},
      {"cast", "WV", "LOWWORD", "Cannot extract a LOWWORD from a WORD type Variable"},
      {"cast", "BV", "WORD0", "Cannot extract a LOWWORD from a BYTE type Variable"},
      {"cast", "FB", "HIGHWORD", "Cannot extract a HIGHWORD from a BIT type Variable"},
      {"cast", "KC", "WORD1", "Cannot extract a HIGHWORD from a Numeric Constant"},
      {"cast", "BV", "STATUS", "Cannot Assign a VARIABLE to a BIT type variable"},
      {"cast", "WV", "FB", "Cannot Assign a BIT to a BIT type variable"},
  };
  for (const auto& k : cases) {
    std::string name = "NEWNAME", target = k.target;
    const std::size_t count = s.c.symbols.entries.size();
    if (std::string(k.form) == "bit") {
      Declare_bit_alias(s.c, name, target, k.argument);
    } else {
      Declare_cast_alias(s.c, name, target, k.argument);
    }
    // Comparing the whole list proves that exactly one message was reported. Errors() also clears
    // the list and the flag for an error already reported on the line, so each case starts afresh.
    EXPECT_EQ(s.Errors(), Strings{k.message}) << k.form << " " << k.target << " " << k.argument;
    // A refused declaration must leave no entry behind, not even a partial one; this also lets the
    // next case use NEWNAME again.
    EXPECT_EQ(s.c.symbols.entries.size(), count) << k.message;
  }
  // A bit number beyond 15 named by a constant.
  Constant(s, "K20", "20");
  std::string name = "NEWNAME", target = "WV";
  // This form stops at bit 15, while the range message of Declare_bit_alias allows 0 to 31.
  Declare_cast_alias(s.c, name, target, "K20");
  EXPECT_EQ(s.Errors(), Strings{"Bit number out of range! Only (0 to 15) allowed"});
}

TEST(Symbols, CastsAndAliases) {
  SymbolContext s("16F877A");
  Declare(s, "WORD", "WV");
  Constant(s, "K9", "9");
  std::string name = "HB", target = "WV";
  Declare_cast_alias(s.c, name, target, "HIGHBYTE");
  name = "B9", target = "WV";
  // A cast modifier may also be the name of a constant, which then selects a bit: K9 is 9, so B9
  // is bit 9 - 8 = 1 of WVH.
  Declare_cast_alias(s.c, name, target, "K9");
  name = "WA", target = "WV";
  Declare_alias(s.c, name, target);
  // The label goes straight into the label table, so its alias can be tested without compiling a
  // program that defines it.
  s.c.labels.label_table.push_back("START");
  name = "GO", target = "START";
  Declare_alias(s.c, name, target);
  EXPECT_EQ(s.Errors(), Strings{});
  EXPECT_EQ(s.Entry("HB")->alias, "WVH");
  EXPECT_EQ(s.Entry("HB")->type, stByte);
  EXPECT_EQ(s.Entry("B9")->alias, "WVH");
  EXPECT_EQ(s.Entry("B9")->type, stBit);
  EXPECT_EQ(s.Entry("B9")->bit, 1);
  EXPECT_EQ(s.Entry("B9")->address, s.Entry("WV")->address + 1);
  EXPECT_EQ(s.Entry("WA")->type, stWord);
  EXPECT_EQ(s.Entry("WA")->alias, "WV");
  // An alias of a WORD brings a second entry for the high byte, so WAH can be used wherever WVH
  // can.
  EXPECT_EQ(s.Entry("WAH")->alias, "WVH");
  EXPECT_EQ(s.Entry("WAH")->address, s.Entry("WV")->address + 1);
  EXPECT_EQ(s.Entry("GO")->type, stLabel);
  EXPECT_EQ(s.Entry("GO")->alias, "START");
}

TEST(Symbols, SameRamBank) {
  SymbolContext s("16F877A");
  Declare(s, "BYTE", "B0");
  // Moving the pointer puts the next variables into a chosen bank: B1A and B1B go to 160 and 161
  // in bank 1, and B2 later to 272 in bank 2.
  s.c.symbols.next_ram_address = 160;
  Declare(s, "BYTE", "B1A");
  Declare(s, "BYTE", "B1B");
  s.c.symbols.next_ram_address = 272;
  Declare(s, "BYTE", "B2");
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // A bank spans 128 addresses, so the bank is the address divided by 128. PORTB at 6 is in bank 0
  // and TRISB at 134 in bank 1, which makes registers and variables comparable with each other.
  const Case cases[] = {{"B1A", "B1B", true}, {"B0", "B2", false}, {"B0", "PORTB", true},
                        {"B1A", "TRISB", true}, {"B0", "TRISB", false}, {"B2", "PORTB", false}};
  for (const auto& k : cases) EXPECT_EQ(Same_ram_bank(s.c, k.a, k.b), k.same) << k.a << " " << k.b;
  EXPECT_EQ(s.Errors(), Strings{});
}

TEST(Symbols, VariableAddressOfNamesBytesAndNumbers) {
  SymbolContext s("16F877A");
  Declare(s, "WORD", "WV");
  const std::int32_t wv = s.Entry("WV")->address;
  struct Case {
    const char* text;
    std::uint32_t address;
  };
  // A plain number is its own address and needs no symbol; the last case shows that the result is
  // unsigned and uses all 32 bits.
  const Case cases[] = {{"WV", static_cast<std::uint32_t>(wv)}, {"WVH", static_cast<std::uint32_t>(wv + 1)},
                        {"PORTB", 6},  {"TRISB", 134}, {"$10", 16},  {"200", 200}, {"3000000000", 3000000000u}};
  for (const auto& k : cases) {
    // Something else resolved before must not leak into a number's address.
    Resolve_operand(s.c, 0, "WV");
    EXPECT_EQ(Variable_address(s.c, k.text), k.address) << k.text;
  }
  // 0 is also what a failed lookup returns, so only the reported message tells it from a real
  // address 0.
  EXPECT_EQ(Variable_address(s.c, "NOPE"), 0u);
  EXPECT_EQ(s.Errors(), Strings{" Variable ' NOPE ' not defined"});
  // The operand still holds WV from the last round of the loop: the function puts back what was
  // resolved before, even when its own lookup fails.
  EXPECT_EQ(s.c.operand.operand_text, "WV");   // what the caller had resolved
}

}  // namespace
