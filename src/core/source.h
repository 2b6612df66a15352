// Source loading, INCLUDE merging into the work file, and fetching its lines.
#pragma once
#include <string>

#include "core/compiler.h"

bool Load_and_merge_source(Compiler& c);
void Insert_include_file(Compiler& c, std::size_t index, const std::string& path);
bool Fetch_source_line(Compiler& c);
char Next_statement_separator(Compiler& c);
void Emit_file_ref_label(Compiler& c);
void Mangle_short_name(Compiler& c, std::string& name);
