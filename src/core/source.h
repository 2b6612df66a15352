// Source loading, INCLUDE merging into the work file, and fetching its lines.
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

// The most lines of a program, its source file's and its include files' together: a longer
// program is refused while it loads, before more lines than that are read.
constexpr std::int32_t kProgramLineLimit = 100000;
// The most work-file lines the passes compile: the program's lines, the main file's start
// marker and the two markers of each include file.
constexpr std::int32_t kWorkLineLimit =
    kProgramLineLimit + 1 + 2 * static_cast<std::int32_t>(SourceState::kMaxSourceFiles - 1);
// The load error of a program longer than kProgramLineLimit lines with its include files.
std::string Program_too_long_text();

bool Load_and_merge_source(Compiler& c);
void Insert_include_file(Compiler& c, std::size_t index, const std::string& path);
bool Fetch_source_line(Compiler& c);
// True when the work-file line at `index` holds only a comment: no statement, label or
// character that a pass would report.
bool Is_comment_only_line(const Compiler& c, std::int32_t index);
// True when the work-file line at `index` is an INCLUDE line as the loader reads one: a
// line whose file was merged right after it.
bool Is_include_line(const Compiler& c, std::int32_t index);
char Next_statement_separator(Compiler& c);
void Emit_file_ref_label(Compiler& c);
void Mangle_short_name(Compiler& c, std::string& name);
