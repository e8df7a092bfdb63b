/*
 * Turns the lexer's token stream into function prototypes by recursive descent, emitting bytecode
 * through the luaK code generator as each construct is read. Each function under compilation has a
 * FuncState linked to its enclosing one through prev, and each scope a BlockCnt on the C stack
 * linked through previous. Name lookup walks these chains to choose local, upvalue or global.
 * Expressions travel as expdesc descriptors left pending until a caller needs them in a register,
 * and after each statement the free-register mark drops back to the active locals. The grammar
 * adds bitwise operators, numbered break and continue, and size hints in table constructors.
 */
#include "lua/parser.h"

#include "lua/codegen.h"
#include "lua/function.h"
#include "lua/string.h"
#include "lua/table.h"

#include <cmath>
#include <string>

namespace qxlua {

namespace {

struct Priority {
  uint8_t left, right;
};
// Indexed by BinOpr, so rows must follow its order. An operator is taken while its left priority
// exceeds the caller's limit, and its right operand is parsed with its right priority as the new
// limit. a + b + c stops the inner call at the second +, giving left association. ^ and .. have
// right below left, so 2^3^2 parses as 2^(3^2).
const Priority priority[] = {
    {6, 6}, {6, 6}, {7, 7}, {7, 7},  // + - * /
    {8, 8}, {8, 8}, {8, 8}, {8, 8},  // & | << >>
    {10, 9}, {5, 4},                 // ^ ..
    {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3},  // ~= == < <= > >=
    {2, 2}, {1, 1}                   // and or
};
// Unary operands are parsed with limit 8, so only ^ (left 10) binds tighter: -x^2 is -(x^2), but
// -a*b and -a&b apply the minus first.
constexpr int UNARY_PRIORITY = 8;
// Caps the sizes given with & in a constructor and the array size written into NEWTABLE.
constexpr int MAXPRESIZE = 1 << 16;

// One target of a multiple assignment. The chain runs through prev from the last target read back
// to the first, each link living in a frame of the recursive assignment call.
struct LHS_assign {
  LHS_assign* prev;
  expdesc v;
};

// nh counts name-keyed fields, na counts list items so far, and tostore counts list items not yet
// flushed by a SETLIST.
struct ConsControl {
  expdesc v;   // last list item read
  expdesc* t;  // table descriptor
  int nh;
  int na;
  int tostore;
};

void expr(LexState* ls, expdesc* v);
void chunk(LexState* ls);
void body(LexState* ls, expdesc* e, bool needself, int line);

inline void next(LexState* ls) { luaX_next(ls); }

[[noreturn]] void error_expected(LexState* ls, int token) {
  std::string m = std::string("`") + luaX_token2str(ls, token) + "' expected";
  luaX_syntaxerror(ls, m.c_str());
}

bool testnext(LexState* ls, int c) {
  if (ls->t.token == c) {
    next(ls);
    return true;
  }
  return false;
}

void check(LexState* ls, int c) {
  if (!testnext(ls, c)) error_expected(ls, c);
}

void check_condition(LexState* ls, bool c, const char* msg) {
  if (!c) luaX_syntaxerror(ls, msg);
}

void check_match(LexState* ls, int what, int who, int where) {
  if (!testnext(ls, what)) {
    if (where == ls->linenumber) {
      error_expected(ls, what);
    } else {
      std::string w1 = luaX_token2str(ls, what);
      std::string w2 = luaX_token2str(ls, who);
      const char* m = luaO_pushfstring(ls->L, "`%s' expected (to close `%s' at line %d)", w1.c_str(), w2.c_str(), where);
      luaX_syntaxerror(ls, m);
    }
  }
}

TString* str_checkname(LexState* ls) {
  check_condition(ls, ls->t.token == TK_NAME, "<name> expected");
  TString* ts = ls->t.seminfo.ts;
  next(ls);
  return ts;
}

void init_exp(expdesc* e, expkind k, int i) {
  e->f = e->t = NO_JUMP;
  e->k = k;
  e->info = i;
  e->aux = 0;
}

void codestring(LexState* ls, expdesc* e, TString* s) { init_exp(e, VK, luaK_stringK(ls->fs, s)); }

void checkname(LexState* ls, expdesc* e) { codestring(ls, e, str_checkname(ls)); }

// Appends a debug record with pcs 0 and returns its index in f->locvars; the pc range is filled in
// when the variable is activated and removed.
int registerlocalvar(LexState* ls, TString* varname) {
  FuncState* fs = ls->fs;
  Proto* f = fs->f;
  luaM_growvector(ls->L, f->locvars, fs->nlocvars, f->sizelocvars, INT32_MAX / 16, "local variables");
  f->locvars[fs->nlocvars].varname = varname;
  f->locvars[fs->nlocvars].startpc = 0;
  f->locvars[fs->nlocvars].endpc = 0;
  return fs->nlocvars++;
}

inline LocVar& getlocvar(FuncState* fs, int i) { return fs->f->locvars[fs->actvar[i]]; }

// Declares the name in slot nactvar + n without activating it, so in `local x = x` the right side
// still resolves to the outer x until adjustlocalvars runs.
void new_localvar(LexState* ls, TString* name, int n) {
  FuncState* fs = ls->fs;
  luaX_checklimit(ls, fs->nactvar + n + 1, MAXVARS, "local variables");
  fs->actvar[fs->nactvar + n] = registerlocalvar(ls, name);
}

void new_localvarstr(LexState* ls, const char* name, int n) { new_localvar(ls, luaS_new(ls->L, name), n); }

void adjustlocalvars(LexState* ls, int nvars) {
  FuncState* fs = ls->fs;
  fs->nactvar += nvars;
  // Newly active variables start at the current pc, just after their initialising code.
  for (; nvars; nvars--) getlocvar(fs, fs->nactvar - nvars).startpc = fs->pc;
}

void removevars(LexState* ls, int tolevel) {
  FuncState* fs = ls->fs;
  while (fs->nactvar > tolevel) getlocvar(fs, --fs->nactvar).endpc = fs->pc;
}

// Reuses an entry already recorded with the same kind and index, so a variable captured twice
// occupies one slot. New array slots are nulled before the name is stored.
int indexupvalue(FuncState* fs, TString* name, expdesc* v) {
  Proto* f = fs->f;
  for (int i = 0; i < f->nups; i++)
    if (fs->upvalues[i].k == v->k && fs->upvalues[i].info == v->info) return i;
  luaX_checklimit(fs->ls, f->nups + 1, MAXUPVALUES, "upvalues");
  int size = f->sizeupvalues;
  luaM_growvector(fs->L, f->upvalues, f->nups, f->sizeupvalues, MAXUPVALUES, "upvalues");
  for (int i = size; i < f->sizeupvalues; i++) f->upvalues[i] = nullptr;
  f->upvalues[f->nups] = name;
  fs->upvalues[f->nups] = *v;
  return f->nups++;
}

// Searches from the innermost active variable outward, so a shadowing declaration wins.
int searchvar(FuncState* fs, TString* n) {
  for (int i = fs->nactvar - 1; i >= 0; i--)
    if (n == getlocvar(fs, i).varname) return i;
  return -1;
}

// Flags the innermost block that declared the captured variable, so leaving that block emits
// OP_CLOSE.
void markupval(FuncState* fs, int level) {
  BlockCnt* bl = fs->bl;
  while (bl && bl->nactvar > level) bl = bl->previous;
  if (bl) bl->upval = true;
}

// Resolves a name outward through enclosing functions; passing the outermost means global. A local
// found in an enclosing function (base false) is marked captured, and each function in between
// gets an upvalue. For x local to a, used in c inside b inside a, b records upvalue 0 for a's
// local, and c records upvalue 0 for b's upvalue 0.
expkind singlevaraux(FuncState* fs, TString* n, expdesc* var, bool base) {
  if (fs == nullptr) {
    init_exp(var, VGLOBAL, NO_REG);
    return VGLOBAL;
  }
  int v = searchvar(fs, n);
  if (v >= 0) {
    init_exp(var, VLOCAL, v);
    if (!base) markupval(fs, v);
    return VLOCAL;
  }
  if (singlevaraux(fs->prev, n, var, false) == VGLOBAL) return VGLOBAL;
  var->info = indexupvalue(fs, n, var);
  var->k = VUPVAL;
  return VUPVAL;
}

TString* singlevar(LexState* ls, expdesc* var, bool base) {
  TString* varname = str_checkname(ls);
  // A global keeps the constant index of its name in info instead of a register.
  if (singlevaraux(ls->fs, varname, var, base) == VGLOBAL) var->info = luaK_stringK(ls->fs, varname);
  return varname;
}

// Makes nexps values fill nvars registers. A trailing call is asked for the missing results plus
// its own: local a, b, c = f() has extra 3, reserves 2 registers and requests 3 results. Otherwise
// missing values are nil: local a, b, c = 1 nils two registers. Surplus values are left for the
// caller to drop.
void adjust_assign(LexState* ls, int nvars, int nexps, expdesc* e) {
  FuncState* fs = ls->fs;
  int extra = nvars - nexps;
  if (e->k == VCALL) {
    extra++;
    if (extra <= 0) extra = 0;
    else luaK_reserveregs(fs, extra - 1);
    luaK_setcallreturns(fs, e, extra);
  } else {
    if (e->k != VVOID) luaK_exp2nextreg(fs, e);
    if (extra > 0) {
      int reg = fs->freereg;
      luaK_reserveregs(fs, extra);
      luaK_nil(fs, reg, extra);
    }
  }
}

// Caps recursion depth, since each nesting level adds C stack frames.
void enterlevel(LexState* ls) {
  if (++ls->nestlevel > LUA_MAXPARSERLEVEL) luaX_syntaxerror(ls, "too many syntax levels");
}
inline void leavelevel(LexState* ls) { ls->nestlevel--; }

void enterblock(FuncState* fs, BlockCnt* bl, bool isbreakable) {
  bl->breaklist = NO_JUMP;
  bl->continuelist = NO_JUMP;
  bl->isbreakable = isbreakable;
  bl->nactvar = fs->nactvar;
  bl->upval = false;
  bl->previous = fs->bl;
  fs->bl = bl;
}

// Releases registers above the remaining locals. Pending breaks are patched after the CLOSE, so
// they jump past it.
void leaveblock(FuncState* fs) {
  BlockCnt* bl = fs->bl;
  fs->bl = bl->previous;
  removevars(fs->ls, bl->nactvar);
  if (bl->upval) luaK_codeABC(fs, OP_CLOSE, bl->nactvar, 0, 0);
  fs->freereg = fs->nactvar;
  luaK_patchtohere(fs, bl->breaklist);
}

// After CLOSURE, one MOVE or GETUPVAL per upvalue gives its source: a register of this function
// for a captured local, or this function's upvalue index otherwise. Their A is unused.
void pushclosure(LexState* ls, FuncState* func, expdesc* v) {
  FuncState* fs = ls->fs;
  Proto* f = fs->f;
  int oldsize = f->sizep;
  luaM_growvector(ls->L, f->p, fs->np, f->sizep, MAXARG_Bx, "constant table");
  for (int i = oldsize; i < f->sizep; i++) f->p[i] = nullptr;
  f->p[fs->np++] = func->f;
  init_exp(v, VRELOCABLE, luaK_codeABx(fs, OP_CLOSURE, 0, fs->np - 1));
  for (int i = 0; i < func->f->nups; i++) {
    int o = func->upvalues[i].k == VLOCAL ? OP_MOVE : OP_GETUPVAL;
    luaK_codeABC(fs, o, 0, func->upvalues[i].info, 0);
  }
}

// Makes a fresh FuncState current in ls->fs; maxstacksize starts at 2 registers.
void open_func(LexState* ls, FuncState* fs) {
  Proto* f = luaF_newproto(ls->L);
  fs->f = f;
  fs->prev = ls->fs;
  fs->ls = ls;
  fs->L = ls->L;
  ls->fs = fs;
  fs->pc = 0;
  fs->lasttarget = 0;
  fs->jpc = NO_JUMP;
  fs->freereg = 0;
  fs->nk = 0;
  fs->h = luaH_new(ls->L, 0, 0);
  fs->np = 0;
  fs->nlocvars = 0;
  fs->nactvar = 0;
  fs->bl = nullptr;
  f->source = ls->source;
  f->maxstacksize = 2;
}

template <typename T>
void shrink(lua_State* L, T*& v, int& size, int n) {
  luaM_reallocvector(L, v, size_t(size), size_t(n));
  size = n;
}

// Ends every function with a RETURN of no values, trims each growable array to the count used, and
// returns to the enclosing FuncState.
void close_func(LexState* ls) {
  lua_State* L = ls->L;
  FuncState* fs = ls->fs;
  Proto* f = fs->f;
  removevars(ls, 0);
  luaK_codeABC(fs, OP_RETURN, 0, 1, 0);
  shrink(L, f->code, f->sizecode, fs->pc);
  shrink(L, f->lineinfo, f->sizelineinfo, fs->pc);
  shrink(L, f->k, f->sizek, fs->nk);
  shrink(L, f->p, f->sizep, fs->np);
  shrink(L, f->locvars, f->sizelocvars, fs->nlocvars);
  shrink(L, f->upvalues, f->sizeupvalues, f->nups);
  ls->fs = fs->prev;
}

// ---- expressions ----

void luaY_field(LexState* ls, expdesc* v) {
  // The object is moved into a register because the indexed form refers to it by register.
  FuncState* fs = ls->fs;
  expdesc key;
  luaK_exp2anyreg(fs, v);
  next(ls);  // skip the dot or colon
  checkname(ls, &key);
  luaK_indexed(fs, v, &key);
}

void yindex(LexState* ls, expdesc* v) {
  next(ls);  // skip '['
  expr(ls, v);
  luaK_exp2val(ls->fs, v);
  check(ls, ']');
}

// Only keys written as names count toward nh; a [key] = value field is emitted but not counted.
// Restoring freereg releases the key and value temporaries.
void recfield(LexState* ls, ConsControl* cc) {
  FuncState* fs = ls->fs;
  int reg = fs->freereg;
  expdesc key, val;
  if (ls->t.token == TK_NAME) {
    luaX_checklimit(ls, cc->nh, INT32_MAX / 2, "items in a constructor");
    cc->nh++;
    checkname(ls, &key);
  } else {
    yindex(ls, &key);
  }
  check(ls, '=');
  int rkkey = luaK_exp2RK(fs, &key);
  expr(ls, &val);
  luaK_codeABC(fs, OP_SETTABLE, cc->t->info, rkkey, luaK_exp2RK(fs, &val));
  fs->freereg = reg;
}

// Runs before each new item, so the previous item is placed in the next register only once it is
// known not to be the last, which may expand. Every LFIELDS_PER_FLUSH items a SETLIST stores them
// with Bx = na - 1, so the first flush has Bx 31.
void closelistfield(FuncState* fs, ConsControl* cc) {
  if (cc->v.k == VVOID) return;
  luaK_exp2nextreg(fs, &cc->v);
  cc->v.k = VVOID;
  if (cc->tostore == LFIELDS_PER_FLUSH) {
    luaK_codeABx(fs, OP_SETLIST, cc->t->info, cc->na - 1);
    cc->tostore = 0;
    fs->freereg = cc->t->info + 1;
  }
}

void lastlistfield(FuncState* fs, ConsControl* cc) {
  if (cc->tostore == 0) return;
  // A trailing call expands to all its results, stored by SETLISTO.
  if (cc->v.k == VCALL) {
    luaK_setcallreturns(fs, &cc->v, LUA_MULTRET);
    luaK_codeABx(fs, OP_SETLISTO, cc->t->info, cc->na - 1);
  } else {
    if (cc->v.k != VVOID) luaK_exp2nextreg(fs, &cc->v);
    luaK_codeABx(fs, OP_SETLIST, cc->t->info, cc->na - 1);
  }
  fs->freereg = cc->t->info + 1;
}

void listfield(LexState* ls, ConsControl* cc) {
  // The item stays pending in cc->v for closelistfield or lastlistfield.
  expr(ls, &cc->v);
  luaX_checklimit(ls, cc->na, MAXARG_Bx, "items in a constructor");
  cc->na++;
  cc->tostore++;
}

// Truncates the number. Zero, negatives and NaN give 0, and values above MAXPRESIZE are capped.
int presize(LexState* ls) {
  if (ls->t.token != TK_NUMBER) {
    const char* m = luaO_pushfstring(ls->L, "size expected following & (line %d)", ls->linenumber);
    luaX_syntaxerror(ls, m);
  }
  lua_Number n = std::trunc(ls->t.seminfo.r);
  next(ls);
  if (!(n > 0)) return 0;
  return n > MAXPRESIZE ? MAXPRESIZE : int(n);
}

void constructor(LexState* ls, expdesc* t) {
  FuncState* fs = ls->fs;
  int line = ls->linenumber;
  // NEWTABLE is emitted with zero sizes and patched once the fields are counted.
  int pc = luaK_codeABC(fs, OP_NEWTABLE, 0, 0, 0);
  ConsControl cc;
  cc.na = cc.nh = cc.tostore = 0;
  cc.t = t;
  init_exp(t, VRELOCABLE, pc);
  init_exp(&cc.v, VVOID, 0);
  luaK_exp2nextreg(fs, t);
  check(ls, '{');
  int givenh = 0, givena = 0;
  // Optional hints after the brace: the first & gives the hash size, a second the array size, as
  // in { &8 &100; ... }. Each hint only raises the counted size.
  if (testnext(ls, '&')) {
    givenh = presize(ls);
    if (testnext(ls, '&')) givena = presize(ls);
    testnext(ls, ';');
  }
  do {
    if (ls->t.token == '}') break;
    closelistfield(fs, &cc);
    switch (ls->t.token) {
      case TK_NAME:
        // A name followed by = starts a record field; otherwise the name begins a list expression.
        luaX_lookahead(ls);
        if (ls->lookahead.token != '=')
          listfield(ls, &cc);
        else
          recfield(ls, &cc);
        break;
      case '[': recfield(ls, &cc); break;
      default: listfield(ls, &cc); break;
    }
  } while (testnext(ls, ',') || testnext(ls, ';'));
  check_match(ls, '}', '{', line);
  lastlistfield(fs, &cc);
  int na = cc.na > givena ? cc.na : givena;
  int nh = cc.nh > givenh ? cc.nh : givenh;
  if (na > MAXPRESIZE) na = MAXPRESIZE;
  // B holds the array size as a floating point byte. For C, nh = 1 gives 1 (one node) and nh = 5
  // gives log2(4) + 2 = 4 (eight nodes).
  SETARG_B(fs->f->code[pc], luaO_int2fb(unsigned(na)));
  // C - 1 is the log2 of the node count: rounded up, so the fields fit
  // without a rehash.
  SETARG_C(fs->f->code[pc], nh == 0 ? 0 : (nh == 1 ? 1 : luaO_log2(unsigned(nh - 1)) + 2));
}

// Reading stops after `...`, which must come last. numparams includes self when present, and a
// vararg function gets one more local, arg, after the fixed parameters. Registers are reserved for
// all of them.
void parlist(LexState* ls) {
  FuncState* fs = ls->fs;
  Proto* f = fs->f;
  int nparams = 0;
  bool dots = false;
  if (ls->t.token != ')') {
    do {
      switch (ls->t.token) {
        case TK_DOTS:
          next(ls);
          dots = true;
          break;
        case TK_NAME: new_localvar(ls, str_checkname(ls), nparams++); break;
        default: luaX_syntaxerror(ls, "<name> or `...' expected");
      }
    } while (!dots && testnext(ls, ','));
  }
  adjustlocalvars(ls, nparams);
  f->numparams = uint8_t(fs->nactvar);
  f->is_vararg = dots;
  if (dots) {
    new_localvarstr(ls, "arg", 0);
    adjustlocalvars(ls, 1);
  }
  luaK_reserveregs(fs, fs->nactvar);
}

// Compiles the function in its own FuncState, then emits the closure into the enclosing one. With
// needself, self is its first parameter.
void body(LexState* ls, expdesc* e, bool needself, int line) {
  FuncState new_fs;
  open_func(ls, &new_fs);
  new_fs.f->lineDefined = line;
  check(ls, '(');
  if (needself) {
    new_localvarstr(ls, "self", 0);
    adjustlocalvars(ls, 1);
  }
  parlist(ls);
  check(ls, ')');
  chunk(ls);
  check_match(ls, TK_END, TK_FUNCTION, line);
  close_func(ls);
  pushclosure(ls, &new_fs, e);
}

// Every expression but the last goes to consecutive registers. The last stays pending so the
// caller can expand or truncate a call there.
int explist1(LexState* ls, expdesc* v) {
  int n = 1;
  expr(ls, v);
  while (testnext(ls, ',')) {
    luaK_exp2nextreg(ls->fs, v);
    expr(ls, v);
    n++;
  }
  return n;
}

void funcargs(LexState* ls, expdesc* f) {
  FuncState* fs = ls->fs;
  expdesc args;
  int line = ls->linenumber;
  switch (ls->t.token) {
    case '(':
      // A ( beginning a new line could start a new statement, so a call written that way is
      // rejected.
      if (line != ls->lastline) luaX_syntaxerror(ls, "ambiguous syntax (function call x new statement)");
      next(ls);
      if (ls->t.token == ')') {
        args.k = VVOID;
      } else {
        explist1(ls, &args);
        luaK_setcallreturns(fs, &args, LUA_MULTRET);
      }
      check_match(ls, ')', '(', line);
      break;
    case '{': constructor(ls, &args); break;
    case TK_STRING:
      codestring(ls, &args, ls->t.seminfo.ts);
      next(ls);
      break;
    default: luaX_syntaxerror(ls, "function arguments expected");
  }
  // The function sits in register base with its arguments above it. B is the argument count plus
  // 1, or LUA_MULTRET + 1 after an open call. C = 2 asks for one result until a caller changes it,
  // and freereg then keeps only that slot.
  int base = f->info;
  int nparams;
  if (args.k == VCALL) {
    nparams = LUA_MULTRET;
  } else {
    if (args.k != VVOID) luaK_exp2nextreg(fs, &args);
    nparams = fs->freereg - (base + 1);
  }
  init_exp(f, VCALL, luaK_codeABC(fs, OP_CALL, base, nparams + 1, 2));
  luaK_fixline(fs, line);
  fs->freereg = base + 1;
}

void prefixexp(LexState* ls, expdesc* v) {
  switch (ls->t.token) {
    case '(': {
      int line = ls->linenumber;
      next(ls);
      expr(ls, v);
      check_match(ls, ')', '(', line);
      luaK_dischargevars(ls->fs, v);
      return;
    }
    case TK_NAME: singlevar(ls, v, true); return;
    default: luaX_syntaxerror(ls, "unexpected symbol");
  }
}

// Reads a prefix, then any chain of .name, [key], :method(args) and call suffixes, left to right.
void primaryexp(LexState* ls, expdesc* v) {
  FuncState* fs = ls->fs;
  prefixexp(ls, v);
  for (;;) {
    switch (ls->t.token) {
      case '.': luaY_field(ls, v); break;
      case '[': {
        expdesc key;
        luaK_exp2anyreg(fs, v);
        yindex(ls, &key);
        luaK_indexed(fs, v, &key);
        break;
      }
      case ':': {
        expdesc key;
        next(ls);
        checkname(ls, &key);
        luaK_self(fs, v, &key);
        funcargs(ls, v);
        break;
      }
      case '(':
      case TK_STRING:
      case '{':
        // The callee must occupy the next free register so its arguments follow it.
        luaK_exp2nextreg(fs, v);
        funcargs(ls, v);
        break;
      default: return;
    }
  }
}

// Literal tokens share the final next(ls). Constructors, functions and primary expressions consume
// their own tokens and return early.
void simpleexp(LexState* ls, expdesc* v) {
  switch (ls->t.token) {
    case TK_NUMBER: init_exp(v, VK, luaK_numberK(ls->fs, ls->t.seminfo.r)); break;
    case TK_STRING: codestring(ls, v, ls->t.seminfo.ts); break;
    case TK_WSTRING: init_exp(v, VK, luaK_wstringK(ls->fs, ls->t.seminfo.ts)); break;
    case TK_NIL: init_exp(v, VNIL, 0); break;
    case TK_TRUE: init_exp(v, VTRUE, 0); break;
    case TK_FALSE: init_exp(v, VFALSE, 0); break;
    case '{': constructor(ls, v); return;
    case TK_FUNCTION:
      next(ls);
      body(ls, v, false, ls->linenumber);
      return;
    default: primaryexp(ls, v); return;
  }
  next(ls);
}

UnOpr getunopr(int op) {
  switch (op) {
    case TK_NOT: return OPR_NOT;
    case '-': return OPR_MINUS;
    default: return OPR_NOUNOPR;
  }
}

BinOpr getbinopr(int op) {
  switch (op) {
    case '+': return OPR_ADD;
    case '-': return OPR_SUB;
    case '*': return OPR_MUL;
    case '/': return OPR_DIV;
    case '&': return OPR_BAND;
    case '|': return OPR_BOR;
    case TK_SHL: return OPR_SHL;
    case TK_SHR: return OPR_SHR;
    case '^': return OPR_POW;
    case TK_CONCAT: return OPR_CONCAT;
    case TK_NE: return OPR_NE;
    case TK_EQ: return OPR_EQ;
    case '<': return OPR_LT;
    case TK_LE: return OPR_LE;
    case '>': return OPR_GT;
    case TK_GE: return OPR_GE;
    case TK_AND: return OPR_AND;
    case TK_OR: return OPR_OR;
    default: return OPR_NOBINOPR;
  }
}

// Returns the first operator it did not consume, so the caller continues from it without
// rescanning.
BinOpr subexpr(LexState* ls, expdesc* v, int limit) {
  enterlevel(ls);
  UnOpr uop = getunopr(ls->t.token);
  if (uop != OPR_NOUNOPR) {
    next(ls);
    subexpr(ls, v, UNARY_PRIORITY);
    luaK_prefix(ls->fs, uop, v);
  } else {
    simpleexp(ls, v);
  }
  BinOpr op = getbinopr(ls->t.token);
  while (op != OPR_NOBINOPR && priority[op].left > limit) {
    expdesc v2;
    next(ls);
    luaK_infix(ls->fs, op, v);
    BinOpr nextop = subexpr(ls, &v2, priority[op].right);
    luaK_posfix(ls->fs, op, v, &v2);
    op = nextop;
  }
  leavelevel(ls);
  return op;
}

void expr(LexState* ls, expdesc* v) { subexpr(ls, v, 0); }

// ---- statements ----

bool block_follow(int token) {
  switch (token) {
    case TK_ELSE:
    case TK_ELSEIF:
    case TK_END:
    case TK_UNTIL:
    case TK_EOS: return true;
    default: return false;
  }
}

void block(LexState* ls) {
  FuncState* fs = ls->fs;
  BlockCnt bl;
  enterblock(fs, &bl, false);
  chunk(ls);
  leaveblock(fs);
}

// Stores run from the last target back, so in local i; t[i], i = 1, 2 the local i would change
// before t[i] is stored. When a later local is the table or key register of an earlier indexed
// target, the local is copied to a fresh register and the earlier target redirected there.
void check_conflict(LexState* ls, LHS_assign* lh, expdesc* v) {
  FuncState* fs = ls->fs;
  int extra = fs->freereg;
  bool conflict = false;
  for (; lh; lh = lh->prev) {
    if (lh->v.k == VINDEXED) {
      if (lh->v.info == v->info) {
        conflict = true;
        lh->v.info = extra;
      }
      if (lh->v.aux == v->info) {
        conflict = true;
        lh->v.aux = extra;
      }
    }
  }
  if (conflict) {
    luaK_codeABC(fs, OP_MOVE, fs->freereg, v->info, 0);
    luaK_reserveregs(fs, 1);
  }
}

void assignment(LexState* ls, LHS_assign* lh, int nvars) {
  expdesc e;
  // Only the kinds from VLOCAL to VINDEXED can be assigned.
  check_condition(ls, VLOCAL <= lh->v.k && lh->v.k <= VINDEXED, "syntax error");
  if (testnext(ls, ',')) {
    LHS_assign nv;
    nv.prev = lh;
    primaryexp(ls, &nv.v);
    if (nv.v.k == VLOCAL) check_conflict(ls, lh, &nv.v);
    assignment(ls, &nv, nvars + 1);
  } else {
    check(ls, '=');
    int nexps = explist1(ls, &e);
    // With matching counts, the last target takes the last expression directly. Otherwise values
    // are adjusted into consecutive registers and surplus ones freed.
    if (nexps != nvars) {
      adjust_assign(ls, nvars, nexps, &e);
      if (nexps > nvars) ls->fs->freereg -= nexps - nvars;
    } else {
      luaK_setcallreturns(ls->fs, &e, 1);
      luaK_storevar(ls->fs, &lh->v, &e);
      return;
    }
  }
  // Each recursion level stores the top register into its own target, pairing targets with values
  // from the last back to the first.
  init_exp(&e, VNONRELOC, ls->fs->freereg - 1);
  luaK_storevar(ls->fs, &lh->v, &e);
}

// A literal nil condition counts as false. True exits fall into the body, and the caller must
// patch the returned false list.
int cond(LexState* ls) {
  expdesc v;
  expr(ls, &v);
  if (v.k == VNIL) v.k = VFALSE;
  luaK_goiftrue(ls->fs, &v);
  luaK_patchtohere(ls->fs, v.t);
  return v.f;
}

// break N / continue N: the N-th enclosing loop, with captured locals closed.
void loopjump(LexState* ls, bool isbreak) {
  FuncState* fs = ls->fs;
  next(ls);
  int n = 1;
  // The number picks the loop, 1 being the innermost, and must be an integer from 1 to 100.
  if (ls->t.token == TK_NUMBER) {
    lua_Number r = ls->t.seminfo.r;
    if (r != std::floor(r)) luaX_syntaxerror(ls, "loop block number must be integer");
    if (r < 1 || r > 100) luaX_syntaxerror(ls, "loop block number out of range");
    n = int(r);
    next(ls);
  }
  // A break also closes captured variables of the target loop block itself
  // (a for loop's variables): it jumps past that block's own CLOSE, and the
  // registers are reused after the loop.
  BlockCnt* bl = fs->bl;
  bool upval = false;
  while (bl) {
    if (bl->isbreakable && --n == 0) {
      if (isbreak) upval = upval || bl->upval;
      break;
    }
    upval = upval || bl->upval;
    bl = bl->previous;
  }
  if (!bl) luaX_syntaxerror(ls, isbreak ? "no loop to break" : "no loop to continue");
  if (upval) luaK_codeABC(fs, OP_CLOSE, bl->nactvar, 0, 0);
  // The jump joins the target loop's list and is patched once that loop's destination is known.
  luaK_concat(fs, isbreak ? &bl->breaklist : &bl->continuelist, luaK_jump(fs));
}

void whilestat(LexState* ls, int line) {
  FuncState* fs = ls->fs;
  BlockCnt bl;
  next(ls);
  // Both continue and the end of the body jump back to the condition at whileinit.
  int whileinit = luaK_getlabel(fs);
  int condexit = cond(ls);
  enterblock(fs, &bl, true);
  check(ls, TK_DO);
  block(ls);
  luaK_patchlist(fs, bl.continuelist, whileinit);
  luaK_patchlist(fs, luaK_jump(fs), whileinit);
  check_match(ls, TK_END, TK_WHILE, line);
  leaveblock(fs);
  // The false exit is patched after leaveblock, landing after the loop together with the breaks.
  luaK_patchtohere(fs, condexit);
}

void repeatstat(LexState* ls, int line) {
  FuncState* fs = ls->fs;
  int repeat_init = luaK_getlabel(fs);
  BlockCnt bl;
  enterblock(fs, &bl, true);
  next(ls);
  block(ls);
  check_match(ls, TK_UNTIL, TK_REPEAT, line);
  // continue goes to the until test, which is parsed inside the loop scope and so can read the
  // body's locals. A false result loops back to repeat_init.
  luaK_patchtohere(fs, bl.continuelist);
  int flist = cond(ls);
  luaK_patchlist(fs, flist, repeat_init);
  leaveblock(fs);
}

// Returns the expression's kind from before it was moved to the next register.
int exp1(LexState* ls) {
  expdesc e;
  expr(ls, &e);
  int k = e.k;
  luaK_exp2nextreg(ls->fs, &e);
  return k;
}

// prepjump is aimed at the loop test emitted after the body, so the test runs before the first
// pass; continue lands there too. A numeric loop ends with FORLOOP back to bodystart, a generic
// one with TFORLOOP and a JMP back.
void forbody(LexState* ls, int base, int line, int nvars, bool isnum, int prepjump) {
  FuncState* fs = ls->fs;
  adjustlocalvars(ls, nvars);
  check(ls, TK_DO);
  int bodystart = luaK_getlabel(fs);
  block(ls);
  luaK_patchtohere(fs, fs->bl->continuelist);
  fs->bl->continuelist = NO_JUMP;
  // Marks the current pc as a jump target before the loop test is emitted.
  luaK_getlabel(fs);
  luaK_fixjump(fs, prepjump, fs->pc);
  if (isnum) {
    int endfor = luaK_codeAsBx(fs, OP_FORLOOP, base, NO_JUMP);
    luaK_fixline(fs, line);
    luaK_fixjump(fs, endfor, bodystart);
  } else {
    // C is the number of user variables: for k, v in ... has nvars 4 and C 2.
    luaK_codeABC(fs, OP_TFORLOOP, base, 0, nvars - 2);
    luaK_fixline(fs, line);
    luaK_patchlist(fs, luaK_jump(fs), bodystart);
  }
}

void fornum(LexState* ls, TString* varname, int line) {
  FuncState* fs = ls->fs;
  // Variable, limit and step occupy three consecutive registers from base. The hidden two have
  // names scripts cannot write.
  int base = fs->freereg;
  new_localvar(ls, varname, 0);
  new_localvarstr(ls, "(for limit)", 1);
  new_localvarstr(ls, "(for step)", 2);
  check(ls, '=');
  exp1(ls);
  check(ls, ',');
  exp1(ls);
  if (testnext(ls, ',')) {
    exp1(ls);
  } else {
    // Without a step, the constant 1 is loaded.
    luaK_codeABx(fs, OP_LOADK, fs->freereg, luaK_numberK(fs, 1));
    luaK_reserveregs(fs, 1);
  }
  // Subtracts the step from the start value before the first jump to the loop test.
  luaK_codeABC(fs, OP_SUB, fs->freereg - 3, fs->freereg - 3, fs->freereg - 1);
  int prep = luaK_jump(fs);
  forbody(ls, base, line, 3, true, prep);
}

void forlist(LexState* ls, TString* indexname) {
  FuncState* fs = ls->fs;
  expdesc e;
  int nvars = 0;
  // Generator, state and user variables take consecutive registers from base. The list is adjusted
  // to exactly that many values: for k, v in f, s fills four registers with f, s, nil, nil.
  int base = fs->freereg;
  new_localvarstr(ls, "(for generator)", nvars++);
  new_localvarstr(ls, "(for state)", nvars++);
  new_localvar(ls, indexname, nvars++);
  while (testnext(ls, ',')) new_localvar(ls, str_checkname(ls), nvars++);
  check(ls, TK_IN);
  int line = ls->linenumber;
  adjust_assign(ls, nvars, explist1(ls, &e), &e);
  // Makes room for three registers beyond those.
  luaK_checkstack(fs, 3);
  int prep = luaK_codeAsBx(fs, OP_TFORPREP, base, NO_JUMP);
  forbody(ls, base, line, nvars, false, prep);
}

void forstat(LexState* ls, int line) {
  FuncState* fs = ls->fs;
  BlockCnt bl;
  // The breakable loop block holds the hidden control variables as well as the user ones.
  enterblock(fs, &bl, true);
  next(ls);
  TString* varname = str_checkname(ls);
  switch (ls->t.token) {
    case '=': fornum(ls, varname, line); break;
    case ',':
    case TK_IN: forlist(ls, varname); break;
    default: luaX_syntaxerror(ls, "`=' or `in' expected");
  }
  check_match(ls, TK_END, TK_FOR, line);
  leaveblock(fs);
}

int test_then_block(LexState* ls) {
  next(ls);
  int flist = cond(ls);
  check(ls, TK_THEN);
  block(ls);
  return flist;
}

// Every branch but the last ends with a jump into escapelist, and each condition's false list is
// patched to the next elseif or else. Without an else, the last false list joins the escapes,
// patched to after end.
void ifstat(LexState* ls, int line) {
  FuncState* fs = ls->fs;
  int escapelist = NO_JUMP;
  int flist = test_then_block(ls);
  while (ls->t.token == TK_ELSEIF) {
    luaK_concat(fs, &escapelist, luaK_jump(fs));
    luaK_patchtohere(fs, flist);
    flist = test_then_block(ls);
  }
  if (ls->t.token == TK_ELSE) {
    luaK_concat(fs, &escapelist, luaK_jump(fs));
    luaK_patchtohere(fs, flist);
    next(ls);
    block(ls);
  } else {
    luaK_concat(fs, &escapelist, flist);
  }
  luaK_patchtohere(fs, escapelist);
  check_match(ls, TK_END, TK_IF, line);
}

void localfunc(LexState* ls) {
  expdesc v, b;
  FuncState* fs = ls->fs;
  // Activated before the body is compiled, so the function can call itself through the local. Its
  // startpc is afterwards moved past the store.
  new_localvar(ls, str_checkname(ls), 0);
  init_exp(&v, VLOCAL, fs->freereg);
  luaK_reserveregs(fs, 1);
  adjustlocalvars(ls, 1);
  body(ls, &b, false, ls->linenumber);
  luaK_storevar(fs, &v, &b);
  getlocvar(fs, fs->nactvar - 1).startpc = fs->pc;
}

void localstat(LexState* ls) {
  int nvars = 0;
  int nexps;
  expdesc e;
  do {
    new_localvar(ls, str_checkname(ls), nvars++);
  } while (testnext(ls, ','));
  if (testnext(ls, '=')) {
    nexps = explist1(ls, &e);
  } else {
    e.k = VVOID;
    nexps = 0;
  }
  adjust_assign(ls, nvars, nexps, &e);
  // Activated only after the expressions, so they see outer variables of the same names.
  adjustlocalvars(ls, nvars);
}

// For a.b.c:m, yields field m of a.b.c and returns true so body adds self.
bool funcname(LexState* ls, expdesc* v) {
  bool needself = false;
  singlevar(ls, v, true);
  while (ls->t.token == '.') luaY_field(ls, v);
  if (ls->t.token == ':') {
    needself = true;
    luaY_field(ls, v);
  }
  return needself;
}

void funcstat(LexState* ls, int line) {
  expdesc v, b;
  next(ls);
  bool needself = funcname(ls, &v);
  body(ls, &b, needself, line);
  luaK_storevar(ls->fs, &v, &b);
  luaK_fixline(ls->fs, line);
}

void exprstat(LexState* ls) {
  FuncState* fs = ls->fs;
  LHS_assign v;
  primaryexp(ls, &v.v);
  if (v.v.k == VCALL) {
    // A call used as a statement keeps none of its results.
    SETARG_C(getcode(fs, &v.v), 1);  // call statement uses no results
  } else {
    v.prev = nullptr;
    assignment(ls, &v, 1);
  }
}

void retstat(LexState* ls) {
  FuncState* fs = ls->fs;
  expdesc e;
  int first, nret;
  next(ls);
  if (block_follow(ls->t.token) || ls->t.token == ';') {
    first = nret = 0;
  } else {
    nret = explist1(ls, &e);
    if (e.k == VCALL) {
      luaK_setcallreturns(fs, &e, LUA_MULTRET);
      if (nret == 1) {
        // return f(...) with a single call becomes a tail call.
        SET_OPCODE(getcode(fs, &e), OP_TAILCALL);
      }
      // Results are collected from the first register above the active locals.
      first = fs->nactvar;
      nret = LUA_MULTRET;
    } else if (nret == 1) {
      first = luaK_exp2anyreg(fs, &e);
    } else {
      luaK_exp2nextreg(fs, &e);
      first = fs->nactvar;
    }
  }
  // B is the number of values plus one.
  luaK_codeABC(fs, OP_RETURN, first, nret + 1, 0);
}

// Returns true for return, break and continue, which must end their block.
bool statement(LexState* ls) {
  int line = ls->linenumber;
  switch (ls->t.token) {
    case TK_IF: ifstat(ls, line); return false;
    case TK_WHILE: whilestat(ls, line); return false;
    case TK_DO:
      next(ls);
      block(ls);
      check_match(ls, TK_END, TK_DO, line);
      return false;
    case TK_FOR: forstat(ls, line); return false;
    case TK_REPEAT: repeatstat(ls, line); return false;
    case TK_FUNCTION: funcstat(ls, line); return false;
    case TK_LOCAL:
      next(ls);
      if (testnext(ls, TK_FUNCTION))
        localfunc(ls);
      else
        localstat(ls);
      return false;
    case TK_RETURN: retstat(ls); return true;
    case TK_BREAK: loopjump(ls, true); return true;
    case TK_CONTINUE: loopjump(ls, false); return true;
    default: exprstat(ls); return false;
  }
}

void chunk(LexState* ls) {
  bool islast = false;
  enterlevel(ls);
  while (!islast && !block_follow(ls->t.token)) {
    islast = statement(ls);
    testnext(ls, ';');
    // Releases each statement's temporaries, keeping only registers of active locals.
    ls->fs->freereg = ls->fs->nactvar;
  }
  leavelevel(ls);
}

}  // namespace

// Compiles the whole chunk as one top-level function and returns its prototype. Any token left
// before end of input is a syntax error.
Proto* luaY_parser(lua_State* L, ZIO* z, TString* source) {
  LexState lexstate;
  FuncState funcstate;
  luaX_setinput(L, &lexstate, z, source);
  open_func(&lexstate, &funcstate);
  next(&lexstate);
  chunk(&lexstate);
  check_condition(&lexstate, lexstate.t.token == TK_EOS, "`<eof>' expected");
  close_func(&lexstate);
  return funcstate.f;
}

}  // namespace qxlua
