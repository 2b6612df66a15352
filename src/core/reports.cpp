/*
 * Turns the compiler's errors, warnings and assembly output into lines of two lists, ErrorMemo and
 * asmlist. The pass number in c.driver gates most of it: Report_error lists in pass 3, warnings
 * are written after pass 3, and assembly lines, line markers and request places belong to pass 4.
 * Callers can therefore report or emit in whatever pass they run. Messages pass through
 * Append_text, which splits them at line breaks, and those tied to a source line mostly get their
 * frame from Line_frame.
 */
#include "core/reports.h"

#include <cstring>
#include <type_traits>

#include "platform/line_list.h"

namespace {

// A text holding line breaks becomes several lines of the list; a break at the end
// leaves an empty last line, as it does in the saved file.
void Append_text(LineList& list, const std::string& text) {
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '\r' || ch == '\n') {
      list.Append(line);
      line.clear();
      // "\r\n" is one break: without this skip, "a\r\nb" would give an empty line between "a" and
      // "b".
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += ch;
    }
  }
  list.Append(line);
}

// `head` ends with the open bracket that the "]" here closes. Line numbers are held from 0 and
// shown from 1, so 41 is printed as 42.
std::string Line_frame(const std::string& head, const std::string& file_name, std::int32_t line_number,
                       const std::string& message) {
  return head + std::to_string(line_number + 1) + "]\tIn file [" + file_name + "]\t\t*** " + message + "! ***";
}

std::string Line_frame(const Compiler& c, const std::string& head, const std::string& message) {
  return Line_frame(head, c.source.current_file_name, c.source.current_line_number, message);
}

}  // namespace

// An unlisted code falls back to the caller's text, so it still gives a message. Several cases
// ignore `text` altogether.
std::string Error_message(std::uint8_t code, const std::string& text) {
  switch (code) {
    case ecText: return text;
    case ecSyntax: return text.empty() ? "General Syntax Error" : text + " Syntax Error";
    case ecCommaMissing: return "Comma missing, or command terminated incorrectly";
    case ecOpenBracketMissing: return "'[' missing";
    case ecCloseBracketMissing: return "']' missing";
    case ecOpenBraceMissing: return "'{' missing";
    case ecCloseBraceMissing: return "'}' missing";
    case ecExpressionNotSupported: return "This type of expression not supported in " + text;
    case ecArrayNotSupported: return "ARRAY variables not supported in " + text;
    case ecNot12Bit: return text + " not supported with 12-bit core devices";
    case ecPinExpression: return "Expressions not supported as a PIN declaration";
    case ecPinArray: return "Arrays not allowed as a PIN declaration";
    case ecProtectedKeyword:
      return "'" + text + "' is a PROTECTED keyword, and cannot be used at this position";
    case ecValueMissing: return "Variable or Value is Missing";
    case ecOnly16Bit: return text + " only supported on 16-bit core devices";
    case ecMissing: return text + " Missing";
    case ecOpenParenMissing: return "Preceding parenthasis '(' missing";
    case ecCloseParenMissing: return "End parenthasis ')' missing";
    case ecPinRequired: return text + " PIN variable/value required";
    case ecUnsupportedType: return text + " is an unsupported variable type/value at this position";
    case ecArrayNameMissing: return "Array name is Missing";
    case ecNoUsart: return "PICmicro device does not contain a USART";
    case ecNoUsb: return "PICmicro device does not support USB";
    case ecNoMssp: return "PICmicro device does not contain an MSSP module";
    case ecStrNeedsByteArray: return "Must be a BYTE ARRAY variable for STR";
    case ecStrLengthNotConstant: return "Must be a constant value for STR length";
    default: return text;
  }
}

void Report_error(Compiler& c, std::uint8_t code, const std::string& text) {
  // Done in every pass, before the tests below: with the position at the line's end, the scanner
  // finds nothing more to read on this line.
  c.scan.line_pos = c.scan.line_length;
  auto& d = c.driver;
  // One error per line: later ones are dropped while line_error_reported is set.
  if (d.pass_number != 3 || d.line_error_reported != 0) return;
  // With the cap at 21, the 21st error still finds a count of 20 and is listed; the next finds 21
  // and is not.
  if (d.error_count > kMaxReportedErrors - 1) {
    // Past the cap the error is only counted, so that the result can say more were found.
    d.line_error_reported = 1;
    d.errors_not_listed += 1;
    return;
  }
  d.line_error_reported = 1;
  d.error_count += 1;
  if (code == ecNoLine) {
    Append_text(c.lists.ErrorMemo, "\t*** " + text + " ***");
  } else if (code == ecAtLine) {
    // Here `text` stands in the brackets where the line number would be, so the caller supplies
    // the place itself.
    Append_text(c.lists.ErrorMemo,
                "Error at Line [" + text + "]\tIn file [" + c.source.current_file_name + "]! ***");
  } else {
    Append_text(c.lists.ErrorMemo, Line_frame(c, "Error at Line [", Error_message(code, text)));
  }
}

void Report_error_code(Compiler& c, std::uint8_t code) { Report_error(c, code, ""); }

SourcePlace Current_place(const Compiler& c) {
  return {c.source.current_file_name, c.source.current_line_number, -1};
}

void Start_request_places(Compiler& c) {
  c.request_places = RequestPlaces{};
  // Flags already set when the pass starts count as placed, so no statement of this pass is named
  // for them.
  c.request_places.placed = c.requests;
}

void Note_request_places(Compiler& c) {
  // Alignment 1 leaves no padding between the flags, so the byte compare and the byte index below
  // meet only real members.
  static_assert(std::is_standard_layout_v<TLibraryRequests> && alignof(TLibraryRequests) == 1,
                "the request flags are read as bytes");
  if (c.driver.pass_number != 4) return;
  auto& places = c.request_places;
  const auto* set = reinterpret_cast<const std::uint8_t*>(&c.requests);
  auto* placed = reinterpret_cast<std::uint8_t*>(&places.placed);
  if (std::memcmp(set, placed, sizeof(TLibraryRequests)) == 0) return;
  SourcePlace here = Current_place(c);
  // Flags first seen in the same call share one order number.
  here.order = places.count++;
  for (std::size_t i = 0; i < sizeof(TLibraryRequests); ++i) {
    if (set[i] == 0 || placed[i] != 0) continue;
    placed[i] = 1;
    places.first[i] = here;
  }
}

// Neither tests nor sets line_error_reported, so several errors at one statement are all listed.
void Report_error_at(Compiler& c, const SourcePlace& place, const std::string& message) {
  Append_text(c.lists.ErrorMemo, Line_frame("Error at Line [", place.file_name, place.line_number, message));
  c.driver.error_count += 1;
}

void Report_warning(Compiler& c, std::uint8_t kind, const std::string& text) {
  // Set in every pass, even when the text is not written.
  c.driver.warnings_issued = 1;
  if (c.driver.pass_number <= 3) return;
  if (kind == wkNoLine) {
    Append_text(c.lists.ErrorMemo, "\tWarning!\t*** " + text + " ***");
  } else if (kind == wkAtLine) {
    Append_text(c.lists.ErrorMemo, Line_frame(c, "Warning! Line [", text));
  }
}

void Emit_asm_line(Compiler& c, const std::string& text) {
  if (c.driver.pass_number == 4) Append_text(c.lists.asmlist, text);
}

void Emit_line_marker(Compiler& c) {
  auto& d = c.driver;
  if (!d.source_remarks_enabled || !d.line_remark_pending) return;
  if (d.pass_number != 4) {   // only the last pass writes the assembly
    // Cleared here too, so that a remark pending in an earlier pass is not carried on.
    d.line_remark_pending = 0;
    return;
  }
  std::string remark = c.scan.line_original;
  // Only the text after the first colon is kept for a labelled line; without a colon the remark is
  // empty.
  if (c.labels.line_has_label) {
    auto colon = remark.find(':');
    remark = colon == std::string::npos ? std::string() : remark.substr(colon + 1);
  }
  for (char& ch : remark) {
    if (ch == '\t') ch = ' ';
  }
  std::size_t first = 0;
  while (first < remark.size() && static_cast<unsigned char>(remark[first]) <= ' ') ++first;
  remark.erase(0, first);
  std::string number = std::to_string(c.source.current_line_number + 1);
  // Pads to six digits: file 0, line index 41 gives "F1_000042". Longer numbers stay whole.
  if (number.size() < 6) number.insert(0, 6 - number.size(), '0');
  Emit_asm_line(c, "F" + std::to_string(c.source.current_file_number + 1) + "_" + number +
                       " equ $ ; in [" + c.source.current_file_name + "] " + remark);
  d.line_remark_pending = 0;
}
