/*
 * Checks the keyword table and the two functions that search it, Lookup_keyword and
 * Is_reserved_word. Table() hands out a copy of the entries; TableShape first fixes the counts,
 * gaps and shared numbers of that data and then looks up each word in it, while the other tests
 * add hand-picked words and misses. A lookup answers twice, with the token it returns and the
 * class it writes to scan.token_class, so that field has to be read before the next lookup
 * overwrites it.
 */
#include "core/keywords.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Names that do not follow from the first word, and the numbers two classes share.
static_assert(tkHighBankBound == 185 && tkAsmDirective == 223 && tkI2read == 130);
// REPEAT and SIN are both 85, so a token number without its class does not identify a word.
static_assert(tkRepeat == 85 && tkSin == 85 && tkUntil == 86 && tkCos == 86);
static_assert(tkEnable == 226 && tkDt == 226 && tkResume == 227 && tkDe == 227);
static_assert(tkOnInterrupt == 51 && tkSAsm == 95 && tkBin2bcd == 205 && tkLcdCs1pin == 161);

std::vector<KeywordEntry> Table() { return {Keyword_table_begin(), Keyword_table_end()}; }

TEST(Keywords, TableShape) {
  const auto table = Table();
  EXPECT_EQ(table.size(), 305u);

  std::set<std::string_view> words;
  for (const auto& e : table) EXPECT_TRUE(words.insert(e.word).second) << "twice: " << e.word;

  // The set of pairs folds synonyms together: PRINT and LCDOUT both give 59 with tcStatement. 305
  // words leave 249 pairs, so 56 entries repeat a pair that is already there.
  std::set<std::pair<TToken, TTokenClass>> entries;
  for (const auto& e : table) entries.insert({e.token, e.token_class});
  EXPECT_EQ(entries.size(), 249u);

  std::map<TTokenClass, int> per_class;
  std::map<TToken, std::set<TTokenClass>> classes_of;
  for (const auto& [token, cls] : entries) {
    ++per_class[cls];
    classes_of[token].insert(cls);
    EXPECT_GE(token, 0);
    EXPECT_LE(token, 275);
  }
  // These are counts of distinct tokens, not of words: 198 + 37 + 2 + 12 = 249.
  EXPECT_EQ(per_class, (std::map<TTokenClass, int>{
                           {tcStatement, 198}, {tcFunction, 37}, {tcReserved, 2}, {tcAsmWord, 12}}));

  std::set<TToken> unused = {233, 237, 238, 239};
  for (TToken t = 207; t <= 222; ++t) unused.insert(t);
  for (TToken t = 242; t <= 252; ++t) unused.insert(t);
  // Fails both when a gap gets filled and when a used number disappears. The 31 unused numbers
  // leave 245 in use, and the four that belong to two classes bring that to the 249 pairs.
  for (TToken t = 0; t <= 275; ++t) EXPECT_EQ(classes_of.count(t) == 0, unused.count(t) == 1) << t;

  const std::map<TToken, std::set<TTokenClass>> shared = {{85, {tcStatement, tcFunction}},
                                                          {86, {tcStatement, tcFunction}},
                                                          {226, {tcStatement, tcAsmWord}},
                                                          {227, {tcStatement, tcAsmWord}}};
  std::map<TToken, std::set<TTokenClass>> found_shared;
  for (const auto& [token, cls] : classes_of)
    if (cls.size() > 1) found_shared[token] = cls;
  EXPECT_EQ(found_shared, shared);

  // Every table word is found by the lookup as the table states it.
  Compiler c;
  for (const auto& e : table) {
    EXPECT_EQ(Lookup_keyword(c, e.word), e.token) << e.word;
    EXPECT_EQ(c.scan.token_class, e.token_class) << e.word;
  }
}

TEST(Keywords, LookupCases) {
  struct Case {
    std::string word;
    TToken token;
    TTokenClass cls;
  };
  // Token 0 is a real answer (ADIN), so a miss has to be -1. Matching is exact: a trailing blank
  // or lower case misses, and callers must trim and upper-case first. The last row passes the
  // length 7 to keep the NUL inside the string, and the lookup still answers PRINT because it
  // stops reading at the NUL.
  const Case cases[] = {
      {"ASM", 1, tcStatement},           {"PRINT", 59, tcStatement},
      {"LCDOUT", 59, tcStatement},       {"DELAYMS", 17, tcStatement},
      {"PAUSE", 17, tcStatement},        {"REPEAT", 85, tcStatement},
      {"UNTIL", 86, tcStatement},        {"ENABLE", 226, tcStatement},
      {"RESUME", 227, tcStatement},      {"I2CREAD", 130, tcStatement},
      {"BANK2_END", 184, tcStatement},   {"BANK3_START", 185, tcStatement},
      {"BANK7_END", 185, tcStatement},   {"BANK15_END", 185, tcStatement},
      {"BYTE_MATH", 275, tcStatement},   {"FLOAT", 234, tcStatement},
      {"ADIN", 0, tcFunction},           {"ADCIN", 0, tcFunction},
      {"SIN", 85, tcFunction},           {"COS", 86, tcFunction},
      {"LOW", 49, tcFunction},           {"REV", 240, tcFunction},
      {"GETBIT", 269, tcFunction},       {"DWORD", 241, tcReserved},
      {"FILE_REF", 253, tcReserved},     {"RES", 223, tcAsmWord},
      {"UDATA", 223, tcAsmWord},         {"EQU", 224, tcAsmWord},
      {"DT", 226, tcAsmWord},            {"DW", 226, tcAsmWord},
      {"DE", 227, tcAsmWord},            {"FSRSAVE", 258, tcAsmWord},
      {"", -1, -1},                      {"PRINT ", -1, -1},
      {"print", -1, -1},                 {"Print", -1, -1},
      {"PRIN", -1, -1},                  {"PRINTX", -1, -1},
      {"BANK16_START", -1, -1},          {"BANK2_START2", -1, -1},
      {std::string("PRINT\0X", 7), 59, tcStatement},
  };
  for (const auto& k : cases) {
    Compiler c;
    // No row expects 99, so a lookup that left the class unwritten on a miss would be caught.
    c.scan.token_class = 99;
    EXPECT_EQ(Lookup_keyword(c, k.word), k.token) << "'" << k.word << "'";
    EXPECT_EQ(c.scan.token_class, k.cls) << "'" << k.word << "'";
  }
}

TEST(Keywords, MissAfterHitClearsClass) {
  Compiler c;
  EXPECT_EQ(Lookup_keyword(c, "DT"), 226);
  EXPECT_EQ(c.scan.token_class, tcAsmWord);
  EXPECT_EQ(Lookup_keyword(c, "COUNTER1"), tkNone);
  EXPECT_EQ(c.scan.token_class, tcNone);
}

// Neither class nor number settles this alone: MAX is reserved and SIN is not, though both are
// functions, and REPEAT is reserved although it shares 85 with SIN.
TEST(Keywords, ReservedWords) {
  Compiler c;
  for (const char* word : {"MAX", "MIN", "REV", "VAR", "BYTE", "DWORD", "FILE_REF", "EQU", "WSAVE",
                           "ENABLE", "REPEAT"})
    EXPECT_TRUE(Is_reserved_word(c, word)) << word;
  for (const char* word : {"ADIN", "LOOKUP", "LOW", "SIN", "COS", "COUNTER", "X", "LED", "", "max"})
    EXPECT_FALSE(Is_reserved_word(c, word)) << word;

  for (const auto& e : Table()) {
    if (e.token_class == tcStatement) {
      EXPECT_TRUE(Is_reserved_word(c, e.word)) << e.word;
    }
  }

  // The class stays as the lookup left it.
  EXPECT_TRUE(Is_reserved_word(c, "MAX"));
  EXPECT_EQ(c.scan.token_class, tcFunction);
  EXPECT_FALSE(Is_reserved_word(c, "LED"));
  EXPECT_EQ(c.scan.token_class, tcNone);
}

}  // namespace
