// Error and warning reports and the assembly output line.
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

enum TErrorCode : std::uint8_t {
  ecNoLine = 0,
  ecText = 1,
  ecSyntax = 2,
  ecCommaMissing = 3,
  ecOpenBracketMissing = 4,
  ecCloseBracketMissing = 5,
  ecOpenBraceMissing = 6,
  ecCloseBraceMissing = 7,
  ecAtLine = 8,
  ecExpressionNotSupported = 9,
  ecArrayNotSupported = 10,
  ecNot12Bit = 11,
  ecPinExpression = 12,
  ecPinArray = 13,
  ecProtectedKeyword = 14,
  ecValueMissing = 15,
  ecOnly16Bit = 16,
  ecMissing = 17,
  ecOpenParenMissing = 18,
  ecCloseParenMissing = 19,
  ecPinRequired = 20,
  ecUnsupportedType = 21,
  ecArrayNameMissing = 22,
  ecNoUsart = 23,
  ecNoUsb = 24,
  ecNoMssp = 25,
  ecStrNeedsByteArray = 26,
  ecStrLengthNotConstant = 27,
};

enum TWarningKind : std::uint8_t { wkNoLine = 0, wkAtLine = 1 };

constexpr std::int32_t kMaxReportedErrors = 21;

// The message of an error code built from the caller's text (codes 0 and 8 excluded).
std::string Error_message(std::uint8_t code, const std::string& text);

void Report_error(Compiler& c, std::uint8_t code, const std::string& text);
void Report_error_code(Compiler& c, std::uint8_t code);
// The place of the line last fetched.
SourcePlace Current_place(const Compiler& c);
// The last pass notes, for each library request flag, the statement that first set it:
// Start_request_places at the start of a pass, Note_request_places before the current line
// changes and at the end of the pass (the flags set since the last call belong to the line
// that is still current).
void Start_request_places(Compiler& c);
void Note_request_places(Compiler& c);
// An error found after the passes (while the library is written), in the error frame of the
// statement at `place`; it is always written and counted.
void Report_error_at(Compiler& c, const SourcePlace& place, const std::string& message);
void Report_warning(Compiler& c, std::uint8_t kind, const std::string& text);
void Emit_asm_line(Compiler& c, const std::string& text);
void Emit_line_marker(Compiler& c);
