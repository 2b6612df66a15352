// Runs gpasm the way the compiler does (-k -i -w 2 -e OFF, in the .asm's folder) and reads
// back what it wrote. Fragments of instruction lines are wrapped into a whole program.
#pragma once
#include <string>
#include <vector>

struct AssembleResult {
  bool ok = false;                   // exit status 0 and a .hex written
  std::string asm_path;
  std::string hex_path;              // absolute; empty when there is none
  std::vector<std::string> errors;   // the "Error[...]" lines of the error file
  std::string listing;               // the .lst text
  std::string output;                // gpasm's own console output, for diagnostics

  // The value of a symbol in the listing's symbol table (labels included, compared
  // without letter case), or -1 when it is not there.
  long Symbol(const std::string& name) const;
  // "Program Memory Words Used", or -1.
  long Words_used() const;
  // Errors and console output in one text, for assertion messages.
  std::string Diagnostics() const;
};

// Assembles an existing file in its own folder.
AssembleResult Assemble_file(const std::string& asm_path);
// Writes the text as prog.asm into `folder` (a fresh temporary folder when empty) and
// assembles it.
AssembleResult Assemble(const std::string& asm_text, const std::string& folder = "");

// The label that ends every wrapped fragment: an endless "goto $" where a simulation stops.
constexpr const char* kFragmentEndLabel = "end@fragment";

// A whole program around fragment lines for a gpasm processor name ("16F877A"): LIST with
// r = DEC, the gputils header, "ram_bank = 0", the `declarations` (equates, macros), the
// lines from address 0, then the end label with "goto $", and END.
std::string Wrap_fragment(const std::string& processor, const std::vector<std::string>& lines,
                          const std::vector<std::string>& declarations = {});
AssembleResult Assemble_fragment(const std::string& processor, const std::vector<std::string>& lines,
                                 const std::vector<std::string>& declarations = {});
