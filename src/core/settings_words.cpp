/*
 * Turns an on/off word into a bool.
 */
#include "core/declarations.h"
#include "core/reports.h"

bool Parse_on_off(Compiler& c, const std::string& word) {
  if (word == "ON" || word == "TRUE" || word == "1") return true;
  // Comparison is case-sensitive, so "on" or an empty word is reported.
  if (word != "OFF" && word != "FALSE" && word != "0") Report_error_code(c, ecSyntax);
  return false;
}
