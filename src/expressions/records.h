// The expression compiler's insides, shared by its files: the operation records and
// temporaries (temporaries.cpp), the operation dispatcher's family tables (operations.cpp,
// families/*.cpp) and the parser (parser.cpp). The statement compilers use
// expressions/expressions.h.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/compiler.h"

// ---- Operation records and temporaries (temporaries.cpp) ---------------------------------

// The two-letter code of an operand type ("BT", "WD", "BI", "NM", "SN", "NN", "DW", "FL",
// "WR"); empty for a type that has none.
std::string Operand_type_code(std::int32_t type);
// The type of the intermediate results: BYTE for a BYTE destination under DECLARE
// BYTE_MATH, else WORD.
std::int32_t Intermediate_type(const Compiler& c);
// "PP" + expr_temp_number into the left record's name, declared by `type` (PP7 to PP12).
std::string Declare_expression_temp(Compiler& c, std::int32_t type);
// The sign that a constant record's type carries: '-' (stNegConstant), '~' (stComplConstant) or ' '.
char Constant_sign(std::int32_t type);
// An operator was read: the current operand becomes the pending left operand.
void Push_operand(Compiler& c);
// The right operand was read: the pending left operand comes back into the left record.
void Pop_operand(Compiler& c);
// Builds the records of the operation (operator_index set) and generates it.
void Emit_operation(Compiler& c);
void Generate_operation_two_terms(Compiler& c);
void Generate_operation_three_terms(Compiler& c);
// The signature from the three codes, then the operation dispatcher.
void Generate_operation(Compiler& c);
// True once every operation of the expression has been generated: the value is then in
// the destination.
bool All_operations_generated(const Compiler& c);

// ---- Operation families (operations.cpp, families/*.cpp) --------------------------------

// One operand of a family member: a register's name and bit number, or a constant's integer
// (0 to 4294967295) with the decimal text the member writes for it, made from the integer
// when the member is called.
struct OperationArg {
  std::string text;
  std::uint8_t bit = 0;
  std::int64_t value = 0;
};

// A constant as a member's operand: its integer, and the decimal text written from it.
OperationArg Constant_arg(std::int64_t value);

// The sequence a member emits for a op b into d (d.text empty for W).
using OperationSequence = void (*)(Compiler& c, const OperationArg& a, const OperationArg& b,
                                   const OperationArg& d);

// One pair of operand codes: a sequence per destination code, in the order WR, BT, BI, WD.
// `exchanged` calls the sequence with the two operands the other way round: the members
// that emit what their twin emits for b op a, and the rows whose sequences name their
// operands in the opposite order (register + constant written constant + register).
struct FamilyRow {
  bool exchanged = false;
  std::array<OperationSequence, 4> to{};
};

// A family's 16 rows by the operand codes, 4 x i(a) + i(b) with BT 0, NM 1, BI 2, WD 3.
struct OperationFamily {
  const char* name;
  std::array<FamilyRow, 16> rows;
};

extern const OperationFamily kAdditionFamily;
extern const OperationFamily kSubtractionFamily;   // families/subtract.cpp
extern const OperationFamily kAndFamily;           // families/and.cpp
extern const OperationFamily kOrFamily;            // families/or.cpp
extern const OperationFamily kXorFamily;           // families/xor.cpp
extern const OperationFamily kShiftLeftFamily;     // families/shift_left.cpp
extern const OperationFamily kShiftRightFamily;    // families/shift_right.cpp
extern const OperationFamily kMultiplyFamily;      // families/multiply.cpp, with the high
extern const OperationFamily kMultiplyHighFamily;  // (**) and middle (*/) forms
extern const OperationFamily kMultiplyMiddleFamily;
extern const OperationFamily kDivideFamily;        // families/divide.cpp
extern const OperationFamily kModulusFamily;       // families/modulus.cpp

// Calls the member of `family` for the signature "aabbdd" (codes BT, NM, BI, WD; result
// WR, BT, BI, WD). False when the signature has no member.
bool Call_family_member(Compiler& c, const OperationFamily& family, const std::string& signature,
                        const OperationArg& a, const OperationArg& b, const OperationArg& d);

// After Select_ram_bank(selected) the register `other` can be addressed without a bank
// selection of its own (it is unbanked, or lies in the bank that is then selected).
bool Reachable_with_bank_of(Compiler& c, const std::string& selected, const std::string& other);
// Both names denote one register (Variable_address gives both the same address).
bool Same_register(Compiler& c, const std::string& a, const std::string& b);
// A 12-bit core's RAM copy of a direction or option register (TRISA, TRISB, TRISC, TRISIO,
// OPTION_REG), which a store must send on to the hardware with Tris or Option.
bool Is_hardware_copy(const Compiler& c, const std::string& name);
// The destination d may be worked on in place as the operand x: the same register, and
// not a hardware copy (whose in-place forms would leave the hardware register behind).
bool Works_in_place(Compiler& c, const std::string& d, const std::string& x);
// One instruction line that a member writes itself, without a bank selection of its own.
void Emit_direct(Compiler& c, const std::string& text);
