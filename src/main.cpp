#include <string>
#include <vector>

#include "core/front_end.h"
#include "platform/ui.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  TerminalUi ui;
  const int status = Run_dorvex(args, ui);
  ui.End_by_stop_signal();
  return status;
}
