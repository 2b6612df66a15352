// Integer conversion that never throws.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Decimal text with an optional sign and surrounding blanks; nullopt when it is not one
// or does not fit in 64 bits.
std::optional<std::int64_t> Parse_int(const std::string& text);
// Parse_int, or `fallback` when the text is no number or lies outside the 32-bit range.
std::int32_t Str_to_int_def(const std::string& text, std::int32_t fallback);
