// Source loading, INCLUDE merging into the work file, and fetching its lines.
#pragma once
#include <string>

#include "core/compiler.h"

bool Load_and_merge_source(Compiler& c);
void Insert_include_file(Compiler& c, std::size_t index, const std::string& path);
bool Fetch_source_line(Compiler& c);
// True when the work-file line at `index` holds only a comment: no statement, label or
// character that a pass would report.
bool Is_comment_only_line(const Compiler& c, std::int32_t index);
char Next_statement_separator(Compiler& c);
void Emit_file_ref_label(Compiler& c);
void Mangle_short_name(Compiler& c, std::string& name);
