// Recursive-descent parser state shared with the code generator.
#pragma once

#include "lua/lexer.h"
#include "lua/opcodes.h"

namespace qxlua {

enum expkind {
  VVOID,       // no value
  VNIL, VTRUE, VFALSE,
  VK,          // info = constant index
  VLOCAL,      // info = local register
  VUPVAL,      // info = upvalue index
  VGLOBAL,     // info = constant index of the name
  VINDEXED,    // info = table register, aux = key RK
  VJMP,        // info = pc of the jump
  VRELOCABLE,  // info = pc of an instruction whose A is still free
  VNONRELOC,   // info = result register
  VCALL        // info = pc of the CALL
};

struct expdesc {
  expkind k;
  int info, aux;
  int t;  // patch list of `exit when true'
  int f;  // patch list of `exit when false'
};

constexpr int MAXUPVALUES = 32;
constexpr int MAXVARS = 200;
constexpr int LUA_MAXPARSERLEVEL = 200;
constexpr int NO_JUMP = -1;

struct BlockCnt {
  BlockCnt* previous;
  int breaklist;
  int continuelist;
  int nactvar;      // active locals outside the block
  bool upval;       // some local of the block is captured by a closure
  bool isbreakable; // a loop block
};

struct FuncState {
  Proto* f;
  Table* h;  // constant -> index
  FuncState* prev;
  LexState* ls;
  lua_State* L;
  BlockCnt* bl;
  int pc;
  int lasttarget;
  int jpc;  // jumps pending to the next instruction
  int freereg;
  int nk;
  int np;
  int nlocvars;
  int nactvar;
  expdesc upvalues[MAXUPVALUES];
  int actvar[MAXVARS];
};

Proto* luaY_parser(lua_State* L, ZIO* z, TString* source);

}  // namespace qxlua
