// System variables, temporaries and the arrangement of variables in RAM.
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

// Declares a compiler work variable (GEN, PP0 ...) the first time it is used.
void Use_system_variable(Compiler& c, const std::string& name);
// The name of a fresh temporary of the given type (stByte, stWord, stDword).
std::string Push_temp_variable(Compiler& c, std::int32_t type);
void Pop_temp_variable(Compiler& c);
// A compiler variable that keeps its value across statements ("KWX@" + owner, the owner
// naming the one statement that uses it): never released, so no other statement reuses it.
std::string Use_held_variable(Compiler& c, const std::string& owner, std::int32_t type);
void Allocate_system_variables_pass2(Compiler& c);
void Allocate_system_variables_pass3(Compiler& c);
// Gives every variable its final address; 0 when the SYSTEM variables do not fit.
std::int32_t Arrange_variables(Compiler& c);
void Emit_variable_equates(Compiler& c);
// Reports (and returns true) when the user names something that the library file defines
// itself: a SYSTEM variable, a shadow register or one of its assembler variables and
// equates. `what` describes the name in the message (" (a label)").
bool Refuse_library_file_name(Compiler& c, const std::string& name, const std::string& what = "");
// Reports (and returns true) when a name the user declares is taken by a file the compile
// writes or includes: the device include or the library file.
bool Refuse_generated_name(Compiler& c, const std::string& name, const std::string& what = "");
