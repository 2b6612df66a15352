// The device's registers become symbols once the symbol table exists.
#include "core/device.h"

void Load_hardware_registers(Compiler&) {}
