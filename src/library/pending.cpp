// The library writer is not built yet: it refuses to write a library file.
#include "core/reports.h"
#include "library/library.h"

namespace {
std::int32_t Not_built(Compiler& c) {
  c.lists.ErrorMemo.Append("\tThe run-time library writer is not supported yet: no HEX file can be made.");
  c.driver.error_count += 1;
  return 0;
}
}  // namespace

std::int32_t Write_library_12(Compiler& c) { return Not_built(c); }
std::int32_t Write_library_14(Compiler& c) { return Not_built(c); }
