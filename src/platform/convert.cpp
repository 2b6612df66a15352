/*
 * Turns decimal text into integers through std::from_chars, the 32-bit form narrowing the 64-bit
 * result.
 */
#include "platform/convert.h"

#include <charconv>
#include <limits>

std::optional<std::int64_t> Parse_int(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::nullopt;
  std::size_t end = text.find_last_not_of(" \t") + 1;
  const char* first = text.data() + begin;
  const char* last = text.data() + end;
  // from_chars accepts a minus sign but no plus.
  if (*first == '+') ++first;
  if (first == last) return std::nullopt;
  std::int64_t value = 0;
  auto result = std::from_chars(first, last, value, 10);
  // Text after the digits, as in "12x", leaves ptr short of last.
  if (result.ec != std::errc() || result.ptr != last) return std::nullopt;
  return value;
}

std::int32_t Str_to_int_def(const std::string& text, std::int32_t fallback) {
  auto value = Parse_int(text);
  // Compared in 64 bits, before the cast could wrap 2147483648 to a negative.
  if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max()) {
    return fallback;
  }
  return static_cast<std::int32_t>(*value);
}
