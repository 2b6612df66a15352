/*
 * Turns declarations into symbol table entries and turns names back into operands. The shared
 * c.operand carries data both ways: a declarer fills its type, bit, text and address before an
 * entry is appended, and a lookup fills the same fields from the entry it finds. RAM comes from
 * symbols.next_ram_address, which the adders read without stepping past the new byte, so each
 * declarer advances it itself. Aliases and constants take no RAM and get their address from
 * operand.fixed_address. Add_symbol and Find_variable apply the short-name rule in place, so a
 * caller's string may come back changed.
 */
#include "core/symbols.h"

#include <cstdlib>

#include "core/keywords.h"
#include "core/labels.h"
#include "core/operands.h"
#include "core/register_space.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/source.h"
#include "expressions/expressions.h"

namespace {

constexpr const char* kTooManyVariables = "Too Many Variables used for this device";

// Bank bounds are inclusive at both ends: slot 0 of a pair is the bank's first usable address and
// slot 1 its last.
std::int32_t Bank_start(const Compiler& c, std::size_t bank) { return c.device.bank_bounds[bank][0]; }
std::int32_t Bank_end(const Compiler& c, std::size_t bank) { return c.device.bank_bounds[bank][1]; }

// Moves one address over the unusable space between banks 0..3.
void Skip_gap(const Compiler& c, std::int32_t& address) {
  // With bank 0 ending at 127 and bank 1 starting at 160, address 128 becomes 160 while 127 and
  // 160 stay. The address is read again after each step, so a move into one bank is tested against
  // the next gap too. A following bank whose start is 0 gives an empty range and causes no move.
  auto a = static_cast<std::uint32_t>(address);
  auto start = [&](std::size_t b) { return static_cast<std::uint32_t>(Bank_start(c, b)); };
  auto end = [&](std::size_t b) { return static_cast<std::uint32_t>(Bank_end(c, b)); };
  if (a >= end(0) + 1 && a < start(1)) address = Bank_start(c, 1);
  a = static_cast<std::uint32_t>(address);
  if (a >= end(1) + 1 && a <= start(2)) address = Bank_start(c, 2);
  a = static_cast<std::uint32_t>(address);
  if (a >= end(2) + 1 && a <= start(3)) address = Bank_start(c, 3);
}

// Kinds that never take RAM of their own and so skip no bank gap. Built-in entries are
// among them: the gap skip would move a register's address (TRISB 134 on a device whose
// bank 1 variables start at 160) that the entry takes from fixed_address.
bool Kind_skips_no_gap(std::uint8_t kind) {
  return kind == skBuiltin || kind == skConstant || kind == skAlias || kind == skAtAddress || kind == skUnlistedConstant ||
         kind == 20 || kind == 21 || kind == 28 || kind == 29;
}

// The table's capacity and column widths are limits: an entry that does not fit is
// refused with a report instead of being cut.
bool Entry_fits(Compiler& c, const std::string& name, const std::string& alias) {
  if (c.symbols.entries.size() >= Symbols::kMaxSymbols) {
    Report_error(c, ecText, "Symbol table full (" + std::to_string(Symbols::kMaxSymbols) + " names at most)");
    return false;
  }
  if (name.size() > Symbols::kMaxNameLength) {
    Report_error(c, ecText, "Name '" + name + "' is too long (34 characters at most)");
    return false;
  }
  if (alias.size() > Symbols::kMaxNameLength) {
    Report_error(c, ecText, "Name '" + alias + "' is too long (34 characters at most)");
    return false;
  }
  return true;
}

// The bank number 1..16 of an address within the device's bank ranges; an address in
// none of them (a special register) is placed by the RAM-bank bits of its core.
std::int32_t Bank_number(const Compiler& c, std::uint32_t address) {
  // Core type 18 searches every bound slot; the other cores search the first four.
  std::size_t banks = c.device.core_type == 18 ? DeviceData::kBankBoundSlots : 4;
  for (std::size_t b = 0; b < banks; ++b) {
    auto start = static_cast<std::uint32_t>(Bank_start(c, b));
    auto end = static_cast<std::uint32_t>(Bank_end(c, b));
    // A 0/0 pair does not count as a bank; without that test address 0 would match such a slot.
    if (start <= address && address <= end && !(start == 0 && end == 0)) return static_cast<std::int32_t>(b) + 1;
  }
  switch (c.device.core_type) {
    // The shift matches the bank size of the core: 32 bytes here, 256 for core type 18 and 128
    // otherwise. Address 37 on core type 12 gives 37 >> 5 = 1, so bank 2; address 133 on a default
    // core gives 133 >> 7 = 1, also bank 2.
    case 12: return static_cast<std::int32_t>((address >> 5) & 3) + 1;
    case 18: return static_cast<std::int32_t>((address >> 8) & 15) + 1;
    default: return static_cast<std::int32_t>((address >> 7) & 3) + 1;
  }
}

}  // namespace

void Clear_symbol_table(Compiler& c) { c.symbols.entries.clear(); }

// Moves both addresses an entry can be given, since Add_symbol chooses between them by its
// allocate argument. The current operand's fixed_address can therefore change even when the caller
// is only placing RAM.
void Skip_bank_gap(Compiler& c) {
  Skip_gap(c, c.symbols.next_ram_address);
  Skip_gap(c, c.operand.fixed_address);
}

// The caller must have set the operand's type, bit and text, and fixed_address when allocate is
// not 1. An entry that is refused leaves nothing behind but the report, and no result tells the
// caller so.
void Add_symbol(Compiler& c, std::uint8_t allocate, std::string& name, std::uint8_t kind, std::uint8_t listed) {
  auto& d = c.driver;
  // The limit applies from pass 3 on and is tested before the kind is looked at, so once it is
  // reached even entries that take no RAM are dropped.
  if (d.pass_number >= 3 && d.ram_declared_count + d.ram_arranged_count >= c.device.variable_ram_limit) {
    Report_error(c, ecNoLine, kTooManyVariables);
    d.ram_overflow = 1;
    return;
  }
  // The gap skip has to come before the address is copied into the entry below.
  if (!Kind_skips_no_gap(kind)) Skip_bank_gap(c);
  Mangle_short_name(c, name);
  Mangle_short_name(c, c.operand.operand_text);
  // Tested after the short-name rule, so a prefix it adds counts towards the length limit.
  if (!Entry_fits(c, name, c.operand.operand_text)) return;
  TSymbolEntry entry;
  if (allocate == 1) {
    entry.address = c.symbols.next_ram_address;
    d.ram_declared_count += 1;
  } else {
    entry.address = c.operand.fixed_address;
  }
  entry.listed = listed == 1 ? 1 : 0;
  entry.name = name;
  entry.alias = c.operand.operand_text;
  // The operand's fields are wider than the entry's: the type keeps its low 8 bits and the bit
  // number its low 16.
  entry.type = static_cast<std::uint8_t>(c.operand.operand_type & 0xFF);
  entry.bit = static_cast<std::uint16_t>(c.operand.operand_bit & 0xFFFF);
  entry.kind = kind;
  c.symbols.entries.push_back(std::move(entry));
}

// The caller puts the wanted address in next_ram_address first; for XTAL, pass 3 places the clock
// value there. Neither that address nor ram_declared_count is changed here.
void Add_symbol_raw(Compiler& c, const std::string& name, std::uint8_t kind) {
  if (!Entry_fits(c, name, name)) return;
  TSymbolEntry entry;
  entry.name = name;
  entry.alias = name;
  entry.address = c.symbols.next_ram_address;
  entry.type = static_cast<std::uint8_t>(c.operand.operand_type & 0xFF);
  entry.bit = static_cast<std::uint16_t>(c.operand.operand_bit & 0xFFFF);
  entry.kind = kind;
  c.symbols.entries.push_back(std::move(entry));
}

// On a miss the operand keeps its former type, bit, address and text; operand_name alone is
// cleared, so an empty one shows that the last lookup failed.
std::int32_t Find_variable(Compiler& c, std::uint8_t report, std::string& name) {
  c.operand.operand_name.clear();
  const std::size_t given_size = name.size();
  Mangle_short_name(c, name);   // at most a prefix put in front
  const std::size_t at =
      c.symbols.index.Find(c.symbols.entries, name, [](const TSymbolEntry& e) -> const std::string& { return e.name; });
  if (at != NameIndex::npos) {
    const auto& entry = c.symbols.entries[at];
    auto& op = c.operand;
    op.operand_type = entry.type;
    op.operand_bit = entry.bit;
    // The address goes into both fields: Add_symbol reads fixed_address when an alias is built
    // from this operand, while Variable_address reads operand_address.
    op.fixed_address = entry.address;
    op.operand_address = entry.address;
    op.operand_text = entry.alias;
    op.operand_name = entry.name;
    return 1;
  }
  if (report == 1) {
    // Cuts off a prefix the short-name rule put in front, so the report quotes the name as
    // written: \"_X\" with a given size of 1 yields \"X\".
    const std::string as_given = name.substr(name.size() - given_size);
    // A function keyword where only a variable can stand (a POKE register, a SWAP operand ...).
    const TTokenClass saved_class = c.scan.token_class;
    // The keyword lookup leaves its finding in token_class, so the scanner's own class is saved
    // before and put back after; the statement being parsed would otherwise go on with the wrong
    // class.
    const bool function = Lookup_keyword(c, as_given) >= 0 && c.scan.token_class == tcFunction;
    c.scan.token_class = saved_class;
    if (function) {
      Report_error(c, ecProtectedKeyword, as_given);
    } else {
      Report_error(c, ecText, " Variable ' " + as_given + " ' not defined");
    }
  }
  return 0;
}

std::int32_t Find_variable(Compiler& c, std::uint8_t report, const std::string& name) {
  // Works on a copy because the short-name rule rewrites the string it is given.
  std::string copy = name;
  return Find_variable(c, report, copy);
}

std::optional<Operand> Look_up_variable(Compiler& c, const std::string& name) {
  // The whole operand is saved, since even a failed lookup clears operand_name.
  const Operand saved = c.operand;
  std::optional<Operand> found;
  if (Find_variable(c, 0, name) == 1) found = c.operand;
  c.operand = saved;
  return found;
}

std::uint32_t Variable_address(Compiler& c, const std::string& name) {
  auto& op = c.operand;
  // These four fields are the ones put back at the end. Anything else Resolve_operand changes in
  // the operand, such as constant_value, stays changed for the caller.
  const auto saved_type = op.operand_type;
  const auto saved_bit = op.operand_bit;
  const auto saved_address = op.operand_address;
  const std::string saved_text = op.operand_text;
  // A name that resolves to nothing (unknown, or a label) has address 0; a number's
  // address is its own value.
  op.operand_address = 0;
  // A leading sign is stepped over so that \"-5\" or \"~5\" counts as a number by its first digit.
  std::size_t first = (!name.empty() && (name[0] == '-' || name[0] == '~')) ? 1 : 0;
  bool numeric = Is_number_start_char(Char_at(name, static_cast<std::int32_t>(first)));
  Resolve_operand(c, 1, name);
  std::uint32_t result = static_cast<std::uint32_t>(op.operand_address);
  // Both tests are needed: a named constant can also have type stConstant, but its name does not
  // start like a number, so it keeps the address found by the resolver.
  if (numeric && op.operand_type == stConstant) {
    result = static_cast<std::uint32_t>(Sign_rule_number(op.constant_value));
  }
  op.operand_type = saved_type;
  op.operand_bit = saved_bit;
  op.operand_address = saved_address;
  op.operand_text = saved_text;
  return result;
}

// Names that resolve to nothing count as address 0, so two unknown names compare as being in the
// same bank.
bool Same_ram_bank(Compiler& c, const std::string& name1, const std::string& name2) {
  std::uint32_t a = Variable_address(c, name1);
  std::uint32_t b = Variable_address(c, name2);
  return Bank_number(c, a) == Bank_number(c, b);
}

// ---------------------------------------------------------------------------------
// Declarers

namespace {

// A BYTE or WORD variable with its option: AT an address (the next free RAM address stays
// where it was), NO_LIST or SYSTEM. A word's high byte is the byte variable NAME + "H" at
// the next address.
void Declare_ram_variable(Compiler& c, std::string& name, std::int32_t type) {
  auto& op = c.operand;
  auto& sym = c.symbols;
  const std::int32_t saved_next = sym.next_ram_address;
  // The next word is only peeked at, and consumed once it proves to be an option; any other word
  // stays for whoever reads the line next.
  Peek_operand(c);
  const std::string option = c.scan.token;
  const bool at_address = option == "AT";
  std::uint8_t kind = skVariable;
  if (at_address) {
    Read_operand(c);
    kind = skAtAddress;
  } else if (option == "NO_LIST" || option == "SYSTEM") {
    Read_operand(c);
    kind = option == "SYSTEM" ? skSystem : skUnlisted;
  }
  op.operand_type = type;
  op.operand_bit = 0;
  op.operand_text = name;
  if (at_address) {
    const std::int32_t start = c.scan.line_pos;
    const std::int64_t address = Evaluate_constant_expression(c);
    if (c.scan.line_pos > 0) c.scan.line_pos -= 1;
    if (c.expr.expression_failed) return;
    // AT -K as written, AT KC with KC = 4294967295 as that number.
    const std::string shown = Constant_shown(address, Written_span(c, start, c.scan.line_pos));
    // The last byte taken must also be in RAM: with 255 as the last address, a BYTE at 255 is
    // accepted and a WORD there is refused because its high byte would be at 256. The 64-bit value
    // is tested before it is narrowed, so a large number cannot wrap into range.
    const std::int64_t last = address + (type == stWord ? 1 : 0);
    if (address < 0 || last > Last_ram_address(c)) {
      const std::string what = type == stWord ? "AT address " + shown + " (a WORD, two bytes)" : "AT address " + shown;
      Report_error(c, ecText, what + " is outside the RAM of the " + c.device.device_name + " (0 to " +
                                  std::to_string(Last_ram_address(c)) + ")");
      return;
    }
    // Add_symbol takes an allocated address from next_ram_address, so the fixed address is lent to
    // it here and the saved one restored at the end.
    sym.next_ram_address = static_cast<std::int32_t>(address);
  } else {
    Skip_bank_gap(c);
  }
  Add_symbol(c, 1, name, kind, 1);
  sym.next_ram_address += 1;
  if (type == stWord) {
    // Add_symbol has already applied the short-name rule to name, so \"X\" declared as a WORD
    // gives the high byte \"_XH\". The caller's string keeps the added \"H\".
    name += "H";
    op.operand_text = name;
    // The two bytes of a WORD may be split by a gap: with bank 0 ending at 127 and bank 1 starting
    // at 160, a low byte at 127 has its high byte at 160. An AT variable keeps its bytes adjacent.
    if (!at_address) Skip_bank_gap(c);
    op.operand_type = stByte;
    Add_symbol(c, 1, name, kind, 0);
    sym.next_ram_address += 1;
  }
  if (at_address) sym.next_ram_address = saved_next;
}

}  // namespace

void Declare_byte_variable(Compiler& c, std::string& name) { Declare_ram_variable(c, name, stByte); }
void Declare_word_variable(Compiler& c, std::string& name) { Declare_ram_variable(c, name, stWord); }

// Packs eight bit variables into one container byte. The container is an ordinary variable entry,
// and each bit is an alias naming it with a bit number.
void Declare_bit_variable(Compiler& c, std::string& name) {
  auto& op = c.operand;
  auto& sym = c.symbols;
  op.operand_type = stByte;
  op.operand_bit = 0;
  std::string container = "B#VR" + std::to_string(sym.bit_container_number);
  // A count of 0 means no container is open and 8 means the current one is full. The ninth bit
  // finds 8, so a new container is opened and that bit becomes its bit 0.
  if (sym.bit_container_used == 0 || sym.bit_container_used > 7) {
    sym.bit_container_used = 0;
    sym.bit_container_number += 1;
    container = "B#VR" + std::to_string(sym.bit_container_number);
    Skip_bank_gap(c);
    op.operand_text = container;
    std::string entry_name = container;
    Add_symbol(c, 1, entry_name, skVariable, 1);
    // Read after Add_symbol and before the step, so it is the address the container entry
    // received; later bits reuse it.
    sym.bit_container_address = sym.next_ram_address;
    sym.next_ram_address += 1;
  }
  op.operand_type = stBit;
  op.operand_bit = sym.bit_container_used;
  // The alias text names the container rather than its address, so the emitted #Define stays right
  // when Arrange_variables moves the byte.
  op.operand_text = container;
  op.fixed_address = sym.bit_container_address;
  Add_symbol(c, 0, name, skAlias, 1);
  sym.bit_container_used += 1;
}

void Declare_bit_alias(Compiler& c, std::string& name, std::string& target, const std::string& bit_text) {
  auto& op = c.operand;
  std::uint32_t n = Parse_number_literal(c, bit_text);
  if (n >= 32) {
    Report_error(c, ecText, "Bit out of range. Only 0 to 31 allowed");
    return;
  }
  // Kept for the reports, because the lookup may put a prefix on target.
  const std::string target_as_given = target;
  if (Find_variable(c, 1, target) == 0) return;
  switch (op.operand_type) {
    case stConstant:
      Report_error(c, ecText, "Cannot assign a bit to a constant declaration");
      return;
    case stBit:
      Report_error(c, ecText, "Cannot assign a bit, to a bit declaration");
      return;
    case stByte:
      if (n > 7) {
        Report_error(c, ecText, "Variable '" + target_as_given + "' Only has 8-bits");
        return;
      }
      // The lookup left the target's address in fixed_address, so changing type, bit and text is
      // enough to turn the operand into the alias.
      op.operand_type = stBit;
      op.operand_bit = static_cast<std::int32_t>(n);
      op.operand_text = target;
      Add_symbol(c, 0, name, skAlias, 1);
      return;
    case stWord:
      if (n >= 16) {
        Report_error(c, ecText, "Variable '" + target_as_given + "' Only has 16-bits");
        return;
      }
      op.operand_type = stBit;
      if (n < 8) {
        op.operand_bit = static_cast<std::int32_t>(n);
        op.operand_text = target;
      } else {
        // Bits 8 to 15 live in the separate high-byte variable: bit 11 of COUNT becomes bit 3 of
        // COUNTH, one address higher.
        op.operand_bit = static_cast<std::int32_t>(n - 8);
        target += "H";
        op.operand_text = target;
        op.fixed_address += 1;
      }
      Add_symbol(c, 0, name, skAlias, 0);
      return;
    default:
      return;   // bit aliases of wider and array variables are not declared
  }
}

// A modifier is either a cast word, which aliases the target or its high byte after checking the
// target's type, or else the name of a constant giving a bit number.
void Declare_cast_alias(Compiler& c, std::string& name, std::string& target, const std::string& modifier) {
  auto& op = c.operand;
  if (modifier == "WORD" || modifier == "LOWBYTE" || modifier == "BYTE0" || modifier == "HIGHBYTE" ||
      modifier == "BYTE1" || modifier == "LOWWORD" || modifier == "WORD0" || modifier == "HIGHWORD" ||
      modifier == "WORD1") {
    if (Find_variable(c, 1, target) == 0) return;
    const std::int32_t type = op.operand_type;
    const bool is_bit = type == stBit;
    const bool is_constant = type == stConstant;
    if (modifier == "WORD") {
      if (is_bit) return Report_error(c, ecText, "Cannot cast a WORD from a BIT type Variable");
      if (is_constant) return Report_error(c, ecText, "Cannot cast a WORD from a Numeric Constant");
      op.operand_type = stWord;
      op.operand_text = target;
      op.fixed_address = c.symbols.next_ram_address;
      Add_symbol(c, 0, name, skAlias, 1);
    } else if (modifier == "LOWBYTE" || modifier == "BYTE0") {
      if (is_bit) return Report_error(c, ecText, "Cannot extract a LOWBYTE from a BIT type Variable");
      if (is_constant) return Report_error(c, ecText, "Cannot extract a LOWBYTE from a Numeric Constant");
      op.operand_type = stByte;
      op.operand_text = target;
      op.fixed_address = c.symbols.next_ram_address;
      Add_symbol(c, 0, name, skAlias, 1);
    } else if (modifier == "HIGHBYTE" || modifier == "BYTE1") {
      if (type == stByte) return Report_error(c, ecText, "Cannot extract a HIGHBYTE from a BYTE type Variable");
      if (is_bit) return Report_error(c, ecText, "Cannot extract a HIGHBYTE from a BIT type Variable");
      if (is_constant) return Report_error(c, ecText, "Cannot extract a HIGHBYTE from a Numeric Constant");
      if (type != stWord) return;
      op.operand_type = stByte;
      op.operand_text = target + "H";
      op.fixed_address = c.symbols.next_ram_address;
      Add_symbol(c, 0, name, skAlias, 1);
    } else {
      const std::string which = (modifier == "LOWWORD" || modifier == "WORD0") ? "LOWWORD" : "HIGHWORD";
      if (type == stWord) return Report_error(c, ecText, "Cannot extract a " + which + " from a WORD type Variable");
      if (type == stByte) return Report_error(c, ecText, "Cannot extract a " + which + " from a BYTE type Variable");
      if (is_bit) return Report_error(c, ecText, "Cannot extract a " + which + " from a BIT type Variable");
      if (is_constant) return Report_error(c, ecText, "Cannot extract a " + which + " from a Numeric Constant");
    }
    return;
  }
  // The modifier names a constant that gives the bit number.
  if (Find_variable(c, 1, modifier) == 0) return;
  // A constant's value is stored as its entry's address, so it is found in fixed_address. It must
  // be taken now, as looking up the target below overwrites the operand.
  std::int32_t v = op.fixed_address;
  if (v < 0 || v >= 16) {
    Report_error(c, ecText, "Bit number out of range! Only (0 to 15) allowed");
    return;
  }
  const std::int32_t t = op.operand_type;
  // A value of 10 selects bit 2 of the target's high byte, found under the name with \"H\" added.
  // The lookup that follows reports a miss if no such name exists.
  if (v >= 8) {
    v -= 8;
    target += "H";
  }
  if (Find_variable(c, 1, target) == 0) return;
  if (t == stByte || t == stWord) {
    Report_error(c, ecText, "Cannot Assign a VARIABLE to a BIT type variable");
    return;
  }
  if (t == stBit) {
    Report_error(c, ecText, "Cannot Assign a BIT to a BIT type variable");
    return;
  }
  op.operand_type = stBit;
  op.operand_bit = v;
  Add_symbol(c, 0, name, skAlias, 1);
}

void Declare_alias(Compiler& c, std::string& name, std::string& target) {
  auto& op = c.operand;
  // Labels are tried first and without a report, so a name that is both a label and a variable is
  // aliased as the label.
  if (Find_label(c, 0, target) == 1) {
    op.operand_type = stLabel;
    op.operand_text = target;
    Add_symbol(c, 0, name, skAlias, 0);
    return;
  }
  if (Find_variable(c, 1, target) == 0) return;
  // Saved before Add_symbol, which may rewrite operand_text, because the high byte's text is built
  // from it. It is the found entry's own alias text, so an alias of an alias refers directly to
  // the underlying variable.
  const std::string target_text = op.operand_text;
  Add_symbol(c, 0, name, skAlias, 0);
  if (op.operand_type == stWord) {
    // The high byte: target + "H" at the next address.
    std::string high = name + "H";
    op.operand_type = stByte;
    op.operand_text = target_text + "H";
    op.fixed_address += 1;
    Add_symbol(c, 0, high, skAlias, 0);
  }
}

void Declare_constant(Compiler& c, std::string& name, const std::string& value_text) {
  auto& op = c.operand;
  // A leading minus wraps modulo 2^32, so \"-40\" becomes 4294967256.
  std::uint32_t v = static_cast<std::uint32_t>(std::strtoull(value_text.c_str(), nullptr, 10));
  if (c.scan.line_pos > 0) c.scan.line_pos -= 1;
  Peek_operand(c);
  std::uint8_t kind = skConstant;
  if (c.scan.token == "NO_LIST") {
    Read_operand(c);
    kind = skUnlistedConstant;
  }
  // Fills every operand field that Add_symbol reads, so each byte entry starts from a complete
  // operand. The cast to a signed address keeps all 32 bits, and Emit_variable_equates casts them
  // back.
  auto add = [&](std::string& entry_name, std::uint32_t value, const std::string& text) {
    op.operand_type = stConstant;
    op.operand_bit = 0;
    op.fixed_address = static_cast<std::int32_t>(value);
    op.operand_text = text;
    Add_symbol(c, 0, entry_name, kind, 0);
  };
  // Unsigned, 2^31 and above keeping their value, unless declared negative ("-40"); the bytes
  // are those of the 32 bits.
  const bool negative = !value_text.empty() && value_text[0] == '-';
  add(name, v, negative ? value_text : std::to_string(v));   // the short-name rule applies to name here, so X's bytes are _XH ...
  const std::string base = name;
  std::string high = base + "H", higher = base + "HH", highest = base + "HHH";
  auto add_byte = [&](std::string& entry_name, std::uint32_t value) { add(entry_name, value, std::to_string(value)); };
  // Byte entries exist only as far as the value needs them: 200 has none and 300 gets H = 1. From
  // 65536 on, all three are declared even when one is zero: 70000 gives H = 17, HH = 1 and HHH =
  // 0, and -40 gives 255 in each.
  if (v >= 256) add_byte(high, (v >> 8) & 255);
  if (v >= 65536) {
    add_byte(higher, (v >> 16) & 255);
    add_byte(highest, (v >> 24) & 255);
  }
}
