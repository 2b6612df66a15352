// The assembler run and the files it writes.
#pragma once
#include <cstdint>

#include "core/compiler.h"

// 1 when the assembler was started and has ended, 0 when it could not be run.
std::int32_t Run_assembler(Compiler& c);
// 1: no error file; 2: at least one error line; 0: no errors. The lines stay in loadfile.
std::int32_t Count_assembler_errors(Compiler& c);
bool Read_words_used(Compiler& c);
// The listing file's name.
std::string Listing_file_path(const Compiler& c);
