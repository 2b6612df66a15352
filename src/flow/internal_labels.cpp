// The internal labels that the compiler makes for its own jumps ("Kw@lb" + number).
#include "core/labels.h"
#include "flow/flow.h"

void New_internal_label(Compiler& c) {
  c.counters.internal_label_counter += 1;
  c.directives.internal_label_text = "Kw@lb" + std::to_string(c.counters.internal_label_counter);
  Emit_label(c, c.directives.internal_label_text);
}
