// Function keywords where they stand as a value (X = PEEK 5, IF INKEY = 3): the switch from
// the keyword to the command compiler that writes its value into the given variable.
#include "commands/commands.h"
#include "core/keywords.h"
#include "core/scanner.h"
#include "flow/flow.h"

std::uint8_t Compile_function_keyword(Compiler& c, const std::string& keyword, std::int32_t type,
                                      const std::string& name, std::int32_t bit) {
  const std::int32_t saved_type = c.operand.operand_type;
  const TToken token = Lookup_keyword(c, keyword);
  const auto t = static_cast<std::uint8_t>(type);
  const bool known = token == tkAdin || token == tkBusin || token == tkCounter || token == tkEread ||
                     token == tkInkey || token == tkLookdown || token == tkLookup || token == tkLookdownl ||
                     token == tkLookupl || token == tkPeek || token == tkPot || token == tkPulsin ||
                     token == tkRead || token == tkRsin;
  if (known) {
    Read_word(c);
    // A command compiler that is not built reports itself under the keyword's name.
    const std::string head = c.labels.command_word;
    c.labels.command_word = keyword + " as a value";
    if (token == tkAdin) Compile_adin(c, 1, t, name, bit);
    if (token == tkBusin) Compile_busin_function(c, type, name, bit);
    if (token == tkCounter) Compile_count(c, 1, t, name, bit);
    if (token == tkEread) Compile_eread(c, type, name, bit);
    if (token == tkInkey) Compile_inkey(c, type, name, bit);
    if (token == tkLookdown) Compile_lookdown(c, 1, t, name, bit);
    if (token == tkLookup) Compile_lookup(c, 1, t, name, bit);
    if (token == tkLookdownl) Compile_lookdownl(c, 1, t, name, bit);
    if (token == tkLookupl) Compile_lookupl(c, 1, t, name, bit);
    if (token == tkPeek) Compile_peek(c, type, name, bit);
    if (token == tkPot) Compile_pot(c, 1, t, name, bit);
    if (token == tkPulsin) Compile_pulsin(c, 1, t, name, bit);
    if (token == tkRead) Compile_read_function(c, type, name, bit);
    if (token == tkRsin) {
      c.device.core_type == 12 ? Compile_rsin_function_12bit(c, type, name, bit) : Compile_rsin_function(c, type, name, bit);
    }
    c.labels.command_word = head;
  }
  c.operand.operand_type = saved_type;
  Peek_nonblank_char(c);
  return known ? 1 : 0;
}
