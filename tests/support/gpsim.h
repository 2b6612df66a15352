// Runs a HEX file in gpsim (batch mode) and reads back RAM, W and the data EEPROM.
// Every run has a cycle limit and a time limit; answers are paired with requests by order.
#pragma once
#include <string>
#include <vector>

#include "support/process.h"

struct SimRequest {
  std::string processor;           // gpsim model, e.g. "p16f877a", "p16f505"
  std::string hex_path;            // made absolute before use
  long stop_address = -1;          // program address to stop at (numeric); -1: none
  long max_cycles = 1000000;       // always set: the run ends here at the latest
  std::vector<int> ram;            // register addresses to read after the run
  std::vector<std::string> registers;   // gpsim register names to read ("trisb", "option")
  bool read_w = false;
  bool dump_eeprom = false;
  std::vector<std::string> commands;   // extra commands before "run" (logs, stimuli); no '@'
  int timeout_ms = kHangGuardMs;   // a hang guard: the cycle limit ends every run
};

struct SimResult {
  bool ok = false;                  // gpsim ran and answered every request
  bool stopped_at_address = false;  // the stop address was reached before the cycle limit
  long cycles = -1;
  std::vector<int> ram;             // one value per requested address, in order
  std::vector<int> registers;       // one value per requested register name, in order
  int w = -1;
  std::vector<int> eeprom;          // the data EEPROM, when requested
  std::string error;                // why ok is false
  std::string output;               // gpsim's console text, for diagnostics
};

SimResult Simulate(const SimRequest& request);
// Runs to the stop address (or the cycle limit) and reads the given RAM addresses.
SimResult Run_and_read_ram(const std::string& processor, const std::string& hex_path, long stop_address,
                           const std::vector<int>& addresses, long max_cycles = 1000000);
