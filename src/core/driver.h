// The compile driver: loading, the four passes, the assembly file, the library and
// assembler steps, and the result file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/compiler.h"

// 1 when the compile succeeded (no error, not cancelled), else 0.
std::int32_t Compile_program(Compiler& c);
void Reset_pass_state(Compiler& c);
// Runs the line loop from line_index; false only in pass 2 on a misplaced block end.
bool Compile_pass_lines(Compiler& c);
void Compile_line_statements(Compiler& c);
// Reports a control character found inside the current line once; the scan position stays.
void Report_control_character(Compiler& c);
// The same for a line that no statement reads (a line of blanks and control characters, or
// a line of an ASM block): the error at that line leaves the current line's error state.
void Report_control_character_apart(Compiler& c);
// Hands pending input to the front end; a Cancel seen there takes effect here.
void Process_pending_messages(Compiler& c);
// What the Cancel button does.
void Cancel_compile(Compiler& c);
// Writes the result file anew, while the compile holds its outputs. When it cannot be
// written (or the program includes it), the compile's other outputs are removed, nothing is
// written, result_unwritable is set and the result is false.
bool Save_result_file(Compiler& c, const std::vector<std::string>& lines);
// A Cancel that comes after the compile's own last check (while its result file or the
// report is written): the compile is cancelled all the same, its files removed and the
// cancelled result written. True when it was cancelled now.
bool Cancel_if_stopped(Compiler& c);
