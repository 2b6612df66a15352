// The device description file and the DEVICE statement.
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

constexpr const char* kDeviceRegisterHeader = "** HARDWARE REGISTERS **";
// Before the registers: the other names that the device include defines, one a line.
constexpr const char* kDeviceIncludeNamesHeader = "** INCLUDE NAMES **";
// The value line after the 22 fixed ones that gives the device's last register address.
constexpr const char* kDeviceLastRegisterKey = "LAST_REGISTER";

void Compile_device(Compiler& c);
// The description file of the device named in device_name.
std::string Device_file_path(const Compiler& c);
// 1 when the device file was read into the device data, 0 when it does not exist.
std::int32_t Load_device_header(Compiler& c);
void Fetch_device_file_line(Compiler& c, std::size_t n);
std::int32_t Read_device_file_value(Compiler& c, std::size_t n);
// Declares the device's registers, port aliases and built-in names as symbols.
void Load_hardware_registers(Compiler& c);
// True (after a report) when the device include defines `name` (a bit name, an option
// value ...), which a program therefore cannot declare; `what` says what the name was for.
bool Refuse_device_include_name(Compiler& c, const std::string& name, const std::string& what = "");
// 1 when the port name (upper case) is valid for the device, else 0 after a report.
std::int32_t Check_port_for_device(Compiler& c, const std::string& port);
// Check_port_for_device's refusal of the port name, or "" when the device has the port.
std::string Port_refusal_for_device(const Compiler& c, const std::string& port);
// Where the A/D converter's clock select lies, by the device's registers: in ADCON0 bits 6-7
// (the older layout: ADCON1 beside no ANSEL, or an ANSEL not at 145), in ADCON1 bits 4-6
// (ANSEL at 145, or ANSEL/ANSELH), or in ANSEL bits 4-6 (no ADCON1).
enum class AdcClockSelect { kAdcon0, kAdcon1, kAnsel };
AdcClockSelect Adc_clock_select(Compiler& c);
// The name of the port's direction register ("TRISB" and a report for an unknown port).
std::string Tris_name_of_port(Compiler& c, const std::string& port);
