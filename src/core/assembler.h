// The assembler run and the files it writes.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/compiler.h"

// The assembler program, found on PATH, and how long a run may take.
constexpr const char* kAssemblerProgram = "gpasm";
constexpr int kAssemblerTimeLimitSeconds = 300;

// Runs gpasm on the assembly file in the file's folder, after deleting its stale .err,
// .lst, .hex and .cod (never a folder of those names). 1 when it ran, ended with status 0
// and wrote a whole HEX file and listing, each a file of its own (not a link); 0 when it
// could not be found or started, was stopped after the time limit, crashed (ended by a
// signal), left a stale file it could not replace, or wrote its files cut short or through
// a link (each with a message on the screen and in the result), or failed (its error file
// then holds the reasons, or else its own output lines go into the result). When the compiler is stopped while it runs, its group is ended, the
// files of the run are deleted and the compile is cancelled.
std::int32_t Run_assembler(Compiler& c);
// 1: no error file; 2: at least one error line; 0: no errors. The lines stay in loadfile.
std::int32_t Count_assembler_errors(Compiler& c);
// Sets words_used from the listing; always true.
bool Read_words_used(Compiler& c);
// 1 and words_used from the listing's last "MEMORY WORDS USED" line; 0 (words_used := 0)
// when there is no listing.
std::int32_t Read_listing_words_used(Compiler& c);
// The files the assembler writes beside the assembly file, in lower case.
std::string Listing_file_path(const Compiler& c);
std::string Error_file_path(const Compiler& c);
std::string Assembler_hex_file_path(const Compiler& c);
std::string Assembler_cod_file_path(const Compiler& c);
// Every file a compile writes or deletes beside the source: the result, assembly, library
// and HEX files and the assembler's own (empty paths left out).
std::vector<std::string> Compile_output_paths(const Compiler& c);
// The lock file that keeps a second compile off the same outputs while one runs: the result
// file's name with ".lock" added; it is there only while a compile runs.
std::string Output_lock_path(const Compiler& c);
// The outputs and the lock file: every file the compile may write.
std::vector<std::string> Compile_written_paths(const Compiler& c);
// Why a HEX file is not whole ("" when it is): every line must be an Intel HEX record of
// the length its count gives and a checksum that holds, and the end record must come last.
std::string Hex_file_fault(const std::string& path);
// Why the assembler's listing is not whole ("" when it is): it must end in its memory
// summary ("Program Memory Words Used").
std::string Listing_fault(const std::string& path);
// The assembly file's name as gpasm is given it, in the file's folder: "./" in front, so
// that no name (one beginning with '-') can be taken for an option.
std::string Assembler_source_argument(const Compiler& c);

// The program words the listing's memory map marks as used: runs of addresses, in order.
struct UsedWords {
  bool found = false;   // the listing holds a memory map
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;   // first and last address of each run
  // Used words from `first` up to and including `last`.
  std::int64_t Count(std::uint32_t first, std::uint32_t last) const;
  bool Used(std::uint32_t address) const { return Count(address, address) != 0; }
};
UsedWords Read_listing_memory_map(const Compiler& c);
// The addresses, each once and in order, of the assembler's "Overwriting previous address
// contents" errors (two things placed on one word).
std::vector<std::uint32_t> Read_overwritten_addresses(const Compiler& c);
