// The assembler run is not built yet: no HEX file can be made.
#include "core/assembler.h"
#include "platform/file_names.h"

std::int32_t Run_assembler(Compiler&) { return 0; }
std::int32_t Count_assembler_errors(Compiler& c) {
  c.lists.loadfile.Clear();
  return 1;
}
bool Read_words_used(Compiler& c) {
  c.driver.words_used = 0;
  return true;
}
std::string Listing_file_path(const Compiler& c) { return Change_file_ext(c.paths.asm_file_path, ".lst"); }
