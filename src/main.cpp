#include <csignal>
#include <string>
#include <vector>

#include "core/front_end.h"
#include "platform/ui.h"

int main(int argc, char** argv) {
  // A write past a file-size limit fails (and is reported) instead of ending the compiler
  // in the middle of a file; the assembler, which inherits this, ends its run, and the
  // compile finds what it wrote cut short.
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args(argv, argv + argc);
  TerminalUi ui;
  const int status = Run_dorvex(args, ui);
  ui.End_by_stop_signal();
  return status;
}
