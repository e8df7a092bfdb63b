/*
 * Maps instructions to source lines, names the value involved in a runtime error, builds
 * positioned error messages and runs the error handler. luaG_typeerror asks getobjname, which uses
 * findsetreg to find the last instruction that wrote the register. The opcode of that instruction
 * classifies the value as global, field, upvalue or method, and a named local is found before
 * that. luaG_runerror prefixes chunk and line through addinfo, then luaG_errormsg calls the
 * handler and throws. lua_getstack turns a level into a CallInfo index from base_ci, which
 * lua_getinfo reads.
 */
#include "lua/debug.h"

#include "lua/do.h"
#include "lua/function.h"
#include "lua/opcodes.h"
#include "lua/string.h"
#include "lua/tm.h"
#include "lua/vm.h"

#include <string>

namespace qxlua {

int luaG_getline(const Proto* p, int pc) {
  // -1 stands for an unknown line: a pc outside the table or a function without line info.
  if (pc < 0 || pc >= p->sizelineinfo || !p->lineinfo) return -1;
  return p->lineinfo[pc];
}

int luaG_currentpc(CallInfo* ci) {
  if (!ci->isLua) return -1;
  Proto* p = clvalue(ci->func)->p;
  // savedpc already points past the running instruction, hence the -1.
  return int(ci->savedpc - p->code) - 1;
}

int luaG_currentline(CallInfo* ci) {
  int pc = luaG_currentpc(ci);
  if (pc < 0) return -1;
  return luaG_getline(clvalue(ci->func)->p, pc);
}

namespace {

// The last instruction before lastpc that wrote register reg, or -1.
int findsetreg(const Proto* p, int lastpc, int reg) {
  int setreg = -1;
  for (int pc = 0; pc < lastpc; pc++) {
    Instruction i = p->code[pc];
    int op = GET_OPCODE(i);
    int a = GETARG_A(i);
    switch (op) {
      case OP_LOADNIL:
        // LOADNIL clears registers a through b, so any register in that range counts as written.
        if (a <= reg && reg <= GETARG_B(i)) setreg = pc;
        break;
      case OP_TFORLOOP:
        // The loop's results land in registers a + 2 and above.
        if (reg >= a + 2) setreg = pc;
        break;
      case OP_CALL:
      case OP_TAILCALL:
        // A call's results are placed from register a upward, so every higher register may be
        // overwritten.
        if (reg >= a) setreg = pc;
        break;
      case OP_JMP: {
        int dest = pc + 1 + GETARG_sBx(i);
        // A forward jump over lastpc leaves the writer unknown.
        if (pc < dest && dest <= lastpc && dest > setreg) {
        }
        break;
      }
      case OP_CLOSURE: {
        if (a == reg) setreg = pc;
        // A closure is followed by one pseudo-instruction per upvalue; they are skipped so they
        // are not decoded as instructions.
        pc += p->p[GETARG_Bx(i)]->nups;  // skip the upvalue pseudo-instructions
        break;
      }
      case OP_SELF:
        if (reg == a || reg == a + 1) setreg = pc;
        break;
      default:
        if (luaP_opinfo[op].setsA && a == reg) setreg = pc;
        break;
    }
  }
  return setreg;
}

const char* kname(const Proto* p, int c) {
  // Constant operands are encoded as index + MAXSTACK; a register operand or a non-string constant
  // names nothing, which gives "?".
  if (ISK(c) && ttisstring(&p->k[c - MAXSTACK])) return tsvalue(&p->k[c - MAXSTACK])->data();
  return "?";
}

const char* getobjname(CallInfo* ci, int stackpos, const char** name, int depth = 0) {
  // depth limits how many register-to-register moves are followed, at most 8 hops.
  if (!ci->isLua || depth > 8) return nullptr;
  Proto* p = clvalue(ci->func)->p;
  int pc = luaG_currentpc(ci);
  *name = luaF_getlocalname(p, stackpos + 1, pc);
  if (*name) return "local";
  int setpc = findsetreg(p, pc, stackpos);
  if (setpc < 0) return nullptr;
  Instruction i = p->code[setpc];
  switch (GET_OPCODE(i)) {
    case OP_GETGLOBAL: {
      int g = GETARG_Bx(i);
      if (g < p->sizek && ttisstring(&p->k[g])) {
        *name = tsvalue(&p->k[g])->data();
        return "global";
      }
      return nullptr;
    }
    case OP_MOVE: {
      int a = GETARG_A(i), b = GETARG_B(i);
      // Only a copy from a lower register is followed, so each step of the recursion moves to a
      // smaller register.
      if (b < a) return getobjname(ci, b, name, depth + 1);
      return nullptr;
    }
    case OP_GETTABLE: {
      *name = kname(p, GETARG_C(i));
      return "field";
    }
    case OP_GETUPVAL: {
      int u = GETARG_B(i);
      *name = (p->upvalues && u < p->sizeupvalues) ? p->upvalues[u]->data() : "?";
      return "upvalue";
    }
    case OP_SELF: {
      *name = kname(p, GETARG_C(i));
      return "method";
    }
    default: return nullptr;
  }
}

const char* getfuncname(lua_State* L, CallInfo* ci, const char** name) {
  // After a tail call the calling frame is gone, so no name can be recovered.
  if (ci == L->base_ci || ci->tailcalls > 0) return nullptr;
  CallInfo* prev = ci - 1;
  if (!prev->isLua) return nullptr;
  int pc = luaG_currentpc(prev);
  Instruction i = clvalue(prev->func)->p->code[pc];
  if (GET_OPCODE(i) == OP_CALL || GET_OPCODE(i) == OP_TAILCALL) return getobjname(prev, GETARG_A(i), name);
  return nullptr;
}

bool isinstack(CallInfo* ci, const TValue* o) {
  for (TValue* p = ci->base; p < ci->top; p++)
    if (o == p) return true;
  return false;
}

void addinfo(lua_State* L, const char* msg) {
  CallInfo* ci = L->ci;
  if (ci->isLua) {
    char buff[LUA_IDSIZE];
    int line = luaG_currentline(ci);
    luaO_chunkid(buff, clvalue(ci->func)->p->source->data(), LUA_IDSIZE);
    luaO_pushfstring(L, "%s:%d: %s", buff, line, msg);
  }
}

}  // namespace

void luaG_typeerror(lua_State* L, const TValue* o, const char* op) {
  const char* name = nullptr;
  const char* t = luaT_typenames[o->tt];
  // Only values in the current frame's registers can be named; anything else gets the generic
  // message.
  const char* kind = isinstack(L->ci, o) ? getobjname(L->ci, int(o - L->base), &name) : nullptr;
  if (kind)
    luaG_runerror(L, "attempt to %s %s `%s' (a %s value)", op, kind, name, t);
  else
    luaG_runerror(L, "attempt to %s a %s value", op, t);
}

void luaG_concaterror(lua_State* L, const TValue* p1, const TValue* p2) {
  // Blames the operand that cannot be concatenated; for "a" .. {} that is the table.
  if (ttisstring(p1) || ttisnumber(p1)) p1 = p2;
  luaG_typeerror(L, p1, "concatenate");
}

void luaG_aritherror(lua_State* L, const TValue* p1, const TValue* p2) {
  TValue temp;
  // Blames the first operand if it does not convert to a number, otherwise the second.
  if (luaV_tonumber(p1, &temp) == nullptr) p2 = p1;
  luaG_typeerror(L, p2, "perform arithmetic on");
}

void luaG_ordererror(lua_State* L, const TValue* p1, const TValue* p2) {
  const char* t1 = luaT_typenames[p1->tt];
  const char* t2 = luaT_typenames[p2->tt];
  if (t1[2] == t2[2])
    luaG_runerror(L, "attempt to compare two %s values", t1);
  else
    luaG_runerror(L, "attempt to compare %s with %s", t1, t2);
}

void luaG_errormsg(lua_State* L) {
  // An ending program runs no error handler: one that loops, or errs again,
  // would keep the script alive past the end request.
  if (L->errfunc != 0 && !G(L)->interrupted) {
    TValue* errfunc = restorestack(L, L->errfunc);
    if (!ttisfunction(errfunc)) luaD_throw(L, LUA_ERRERR);
    // Shifts the message up one slot and puts the handler below it, so the handler is called with
    // the message and its single result replaces the message.
    setobj(L->top, L->top - 1);
    setobj(L->top - 1, errfunc);
    api_incr_top(L);
    luaD_call(L, L->top - 2, 1);
  }
  luaD_throw(L, LUA_ERRRUN);
}

void luaG_runerror(lua_State* L, const char* fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  const char* msg = luaO_pushvfstring(L, fmt, argp);
  va_end(argp);
  if (L->ci->isLua) {
    // Replace the message by the positioned one.
    std::string copy(msg);
    // The unpositioned message is popped, and the copy keeps its text valid for addinfo, which
    // pushes the positioned one.
    L->top--;
    addinfo(L, copy.c_str());
  }
  luaG_errormsg(L);
}

int lua_getstack(lua_State* L, int level, lua_Debug* ar) {
  CallInfo* ci = L->ci;
  // Level 0 is the running function. Each level steps one CallInfo down, and base_ci itself is
  // never a valid level.
  for (; level > 0 && ci > L->base_ci; ci--) level--;
  if (level != 0 || ci == L->base_ci) return 0;
  ar->i_ci = int(ci - L->base_ci);
  return 1;
}

int lua_getinfo(lua_State* L, const char* what, lua_Debug* ar) {
  TValue func;
  CallInfo* ci = nullptr;
  // With '>', the function is taken from the stack top and popped; with no CallInfo, 'l' then
  // gives -1 and 'n' gives an empty name.
  if (*what == '>') {
    func = *(L->top - 1);
    L->top--;
    what++;
  } else {
    ci = L->base_ci + ar->i_ci;
    func = *ci->func;
  }
  if (!ttisfunction(&func)) return 0;
  Closure* cl = clvalue(&func);
  int status = 1;
  for (; *what; what++) {
    switch (*what) {
      case 'S':
        if (cl->isC) {
          ar->source = "=[C]";
          ar->linedefined = -1;
          ar->what = "C";
        } else {
          ar->source = cl->p->source->data();
          ar->linedefined = cl->p->lineDefined;
          // A lineDefined of 0 marks the main chunk of a file or string.
          ar->what = ar->linedefined == 0 ? "main" : "Lua";
        }
        luaO_chunkid(ar->short_src, ar->source, LUA_IDSIZE);
        break;
      case 'l': ar->currentline = ci ? luaG_currentline(ci) : -1; break;
      case 'u': ar->nups = cl->nupvalues; break;
      case 'n':
        ar->namewhat = ci ? getfuncname(L, ci, &ar->name) : nullptr;
        if (ar->namewhat == nullptr) {
          ar->namewhat = "";
          ar->name = nullptr;
        }
        break;
      case 'f':
        setobj(L->top, &func);
        api_incr_top(L);
        break;
      default: status = 0;
    }
  }
  return status;
}

}  // namespace qxlua
