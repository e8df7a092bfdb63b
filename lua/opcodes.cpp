/*
 * Gives, for each opcode, its printable name, its encoding format, whether it writes register A,
 * and the kinds of its B and C operands, for code such as the loader's verifier that checks
 * instructions generically.
 */
#include "lua/opcodes.h"

namespace qxlua {

// Indexed by OpCode value, so the entries must stay in the enum's order, with the bitwise BAND,
// BOR, SHL and SHR rows between DIV and POW.
const OpInfo luaP_opinfo[NUM_OPCODES] = {
    {"MOVE", iABC, true, ArgR, ArgN},       {"LOADK", iABx, true, ArgK, ArgN},
    {"LOADBOOL", iABC, true, ArgU, ArgU},   {"LOADNIL", iABC, true, ArgR, ArgN},
    {"GETUPVAL", iABC, true, ArgU, ArgN},   {"GETGLOBAL", iABx, true, ArgK, ArgN},
    {"GETTABLE", iABC, true, ArgR, ArgRK},  {"SETGLOBAL", iABx, false, ArgK, ArgN},
    {"SETUPVAL", iABC, false, ArgU, ArgN},  {"SETTABLE", iABC, false, ArgRK, ArgRK},
    {"NEWTABLE", iABC, true, ArgU, ArgU},   {"SELF", iABC, true, ArgR, ArgRK},
    {"ADD", iABC, true, ArgRK, ArgRK},      {"SUB", iABC, true, ArgRK, ArgRK},
    {"MUL", iABC, true, ArgRK, ArgRK},      {"DIV", iABC, true, ArgRK, ArgRK},
    {"BAND", iABC, true, ArgRK, ArgRK},     {"BOR", iABC, true, ArgRK, ArgRK},
    {"SHL", iABC, true, ArgRK, ArgRK},      {"SHR", iABC, true, ArgRK, ArgRK},
    {"POW", iABC, true, ArgRK, ArgRK},      {"UNM", iABC, true, ArgR, ArgN},
    {"NOT", iABC, true, ArgR, ArgN},        {"CONCAT", iABC, true, ArgR, ArgR},
    {"JMP", iAsBx, false, ArgJ, ArgN},      {"EQ", iABC, false, ArgRK, ArgRK},
    {"LT", iABC, false, ArgRK, ArgRK},      {"LE", iABC, false, ArgRK, ArgRK},
    {"TEST", iABC, true, ArgR, ArgU},       {"CALL", iABC, true, ArgU, ArgU},
    {"TAILCALL", iABC, true, ArgU, ArgU},   {"RETURN", iABC, false, ArgU, ArgN},
    {"FORLOOP", iAsBx, true, ArgJ, ArgN},   {"TFORLOOP", iABC, true, ArgN, ArgU},
    {"TFORPREP", iAsBx, true, ArgJ, ArgN},  {"SETLIST", iABx, false, ArgU, ArgN},
    {"SETLISTO", iABx, false, ArgU, ArgN},  {"CLOSE", iABC, false, ArgN, ArgN},
    {"CLOSURE", iABx, true, ArgU, ArgN},
};

}  // namespace qxlua
