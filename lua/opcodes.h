// The instruction set: Lua 5.0's format with four bitwise opcodes after DIV.
#pragma once

#include "lua/object.h"

namespace qxlua {

enum OpMode { iABC, iABx, iAsBx };

// An instruction packs the opcode in bits 0 to 5, C in bits 6 to 14, B in bits 15 to 23 and A in
// bits 24 to 31. Bx spans the 18 bits of C and B together.
constexpr int SIZE_C = 9;
constexpr int SIZE_B = 9;
constexpr int SIZE_Bx = SIZE_C + SIZE_B;
constexpr int SIZE_A = 8;
constexpr int SIZE_OP = 6;
constexpr int POS_C = SIZE_OP;
constexpr int POS_B = POS_C + SIZE_C;
constexpr int POS_Bx = POS_C;
constexpr int POS_A = POS_B + SIZE_B;

constexpr int MAXARG_Bx = (1 << SIZE_Bx) - 1;
// sBx is stored with a bias of MAXARG_sBx (131071): SETARG_sBx(i, -1) writes Bx = 131070, and
// GETARG_sBx subtracts the bias again.
constexpr int MAXARG_sBx = MAXARG_Bx >> 1;
constexpr int MAXARG_A = (1 << SIZE_A) - 1;
constexpr int MAXARG_B = (1 << SIZE_B) - 1;
constexpr int MAXARG_C = (1 << SIZE_C) - 1;

constexpr int MAXSTACK = 250;  // registers per function; RK operands >= MAXSTACK are constants
// With 9-bit B and C fields reaching 511, RK operands at or above MAXSTACK leave 261 values above
// the register range.
constexpr int MAXINDEXRK = MAXARG_B - MAXSTACK;
constexpr int LFIELDS_PER_FLUSH = 32;
// 255, the largest value A can hold, used as a placeholder register number.
constexpr int NO_REG = MAXARG_A;

inline int GET_OPCODE(Instruction i) { return int(i & ((1u << SIZE_OP) - 1)); }
// A occupies the top bits, so the shift alone isolates it without a mask.
inline int GETARG_A(Instruction i) { return int(i >> POS_A); }
inline int GETARG_B(Instruction i) { return int((i >> POS_B) & MAXARG_B); }
inline int GETARG_C(Instruction i) { return int((i >> POS_C) & MAXARG_C); }
inline int GETARG_Bx(Instruction i) { return int((i >> POS_Bx) & MAXARG_Bx); }
inline int GETARG_sBx(Instruction i) { return GETARG_Bx(i) - MAXARG_sBx; }
// Each setter clears only its own field and ORs in the new value, so the value must fit the
// field's width.
inline void SET_OPCODE(Instruction& i, int o) { i = (i & ~Instruction((1u << SIZE_OP) - 1)) | Instruction(o); }
inline void SETARG_A(Instruction& i, int a) { i = (i & ~(Instruction(MAXARG_A) << POS_A)) | (Instruction(a) << POS_A); }
inline void SETARG_B(Instruction& i, int b) { i = (i & ~(Instruction(MAXARG_B) << POS_B)) | (Instruction(b) << POS_B); }
inline void SETARG_C(Instruction& i, int c) { i = (i & ~(Instruction(MAXARG_C) << POS_C)) | (Instruction(c) << POS_C); }
inline void SETARG_Bx(Instruction& i, int b) { i = (i & ~(Instruction(MAXARG_Bx) << POS_Bx)) | (Instruction(b) << POS_Bx); }
inline void SETARG_sBx(Instruction& i, int b) { SETARG_Bx(i, b + MAXARG_sBx); }
inline Instruction CREATE_ABC(int o, int a, int b, int c) {
  return Instruction(o) | (Instruction(a) << POS_A) | (Instruction(b) << POS_B) | (Instruction(c) << POS_C);
}
inline Instruction CREATE_ABx(int o, int a, int bc) {
  return Instruction(o) | (Instruction(a) << POS_A) | (Instruction(bc) << POS_Bx);
}

enum OpCode {
  OP_MOVE, OP_LOADK, OP_LOADBOOL, OP_LOADNIL, OP_GETUPVAL, OP_GETGLOBAL, OP_GETTABLE,
  OP_SETGLOBAL, OP_SETUPVAL, OP_SETTABLE, OP_NEWTABLE, OP_SELF,
  OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_BAND, OP_BOR, OP_SHL, OP_SHR, OP_POW,
  OP_UNM, OP_NOT, OP_CONCAT, OP_JMP, OP_EQ, OP_LT, OP_LE, OP_TEST,
  OP_CALL, OP_TAILCALL, OP_RETURN, OP_FORLOOP, OP_TFORLOOP, OP_TFORPREP,
  OP_SETLIST, OP_SETLISTO, OP_CLOSE, OP_CLOSURE
};
constexpr int NUM_OPCODES = OP_CLOSURE + 1;

inline bool ISK(int x) { return x >= MAXSTACK; }

// Operand kinds used by the loader's verifier.
enum OpArgKind { ArgN, ArgR, ArgRK, ArgK, ArgU, ArgJ };
struct OpInfo {
  const char* name;
  OpMode mode;
  bool setsA;  // writes register A
  OpArgKind b, c;
};
extern const OpInfo luaP_opinfo[NUM_OPCODES];

}  // namespace qxlua
