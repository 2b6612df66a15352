// The keyword table: every word the dialect treats specially, with its token and class.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/compiler.h"

using TToken = std::int32_t;
using TTokenClass = std::int32_t;

constexpr TToken tkNone = -1;
constexpr TTokenClass tcNone = -1;
constexpr TTokenClass tcStatement = 0;
constexpr TTokenClass tcFunction = 1;
constexpr TTokenClass tcReserved = 3;
constexpr TTokenClass tcAsmWord = 6;

struct KeywordEntry {
  std::string_view word;
  TToken token;
  TTokenClass token_class;
};

// Every word of the table (305 words), for tests and tools.
const KeywordEntry* Keyword_table_begin();
const KeywordEntry* Keyword_table_end();

// Exact, whole-word, case-sensitive lookup; sets c.scan.token_class (-1 for no keyword).
TToken Lookup_keyword(Compiler& c, std::string_view word);
// True when the word may not be a user name (MAX, MIN, REV, or class 0, 3 or 6).
bool Is_reserved_word(Compiler& c, std::string_view word);
