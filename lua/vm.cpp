/*
 * Implements the bytecode interpreter and the value operations it shares with the API: number and
 * string coercion, table reads and writes that follow __index and __newindex chains, ordering and
 * equality with metamethods, concatenation of narrow and wide strings, and arithmetic.
 * luaV_execute decodes instructions from the current frame's savedpc and handles the common cases
 * inline (plain numbers, table hits, script calls). It falls back to the helpers here through
 * PROTECT, which saves the pc first and reloads ci and base afterwards, because metamethods and
 * the collector may move the stack. Script calls and returns jump back to reentry instead of
 * recursing, so one C activation runs nested script frames until the frame at depth stopci
 * returns. Each metamethod call pushes the handler and its operands at L->top and runs luaD_call.
 */
#include "lua/vm.h"

#include "lua/debug.h"
#include "lua/do.h"
#include "lua/function.h"
#include "lua/gc.h"
#include "lua/opcodes.h"
#include "lua/string.h"
#include "lua/table.h"
#include "lua/tm.h"

#include <cmath>
#include <vector>

namespace qxlua {

namespace {

// Limit on how many non-function __index or __newindex values luaV_gettable and luaV_settable
// follow before they report a loop.
constexpr int MAXTAGLOOP = 100;

// Calls f(p1, p2) for one result and stores it in res. All three values are copied to locals
// first, because luaD_checkstack may reallocate the stack that p1 or p2 point into.
void callTMres(lua_State* L, TValue* res, const TValue* f, const TValue* p1, const TValue* p2) {
  ptrdiff_t result = savestack(L, res);
  TValue fv = *f, a = *p1, b = *p2;
  luaD_checkstack(L, 3);
  setobj(L->top, &fv);
  setobj(L->top + 1, &a);
  setobj(L->top + 2, &b);
  L->top += 3;
  luaD_call(L, L->top - 3, 1);
  // res is found again from its saved offset, since the call may have moved the stack.
  res = restorestack(L, result);
  L->top--;
  setobj(res, L->top);
}

// Calls f(p1, p2, p3) for no results; it is used for __newindex. The values are copied before the
// stack can grow, as in callTMres.
void callTM(lua_State* L, const TValue* f, const TValue* p1, const TValue* p2, const TValue* p3) {
  TValue fv = *f, a = *p1, b = *p2, c = *p3;
  luaD_checkstack(L, 4);
  setobj(L->top, &fv);
  setobj(L->top + 1, &a);
  setobj(L->top + 2, &b);
  setobj(L->top + 3, &c);
  L->top += 4;
  luaD_call(L, L->top - 4, 0);
}

// Binary metamethod: found only when it is a function. The per-type
// metatable that a plain first operand yields counts as none, so 1 + t still
// reaches the metamethod of t.
bool call_binTM(lua_State* L, const TValue* p1, const TValue* p2, TValue* res, TMS event) {
  const TValue* tm = luaT_gettmbyobj(L, p1, event);
  // The second operand is consulted only when the first yields no function, so the left operand's
  // handler wins when both have one.
  if (!ttisfunction(tm)) tm = luaT_gettmbyobj(L, p2, event);
  if (!ttisfunction(tm)) return false;
  callTMres(L, res, tm, p1, p2);
  return true;
}

// Returns a handler only when both metatables agree on it: either they are the same table, or both
// have raw-equal handlers. A missing handler on either side gives null, which luaV_equalval treats
// as unequal.
const TValue* get_compTM(lua_State* L, Table* mt1, Table* mt2, TMS event) {
  const TValue* tm1 = fasttm(L, mt1, event);
  if (tm1 == nullptr) return nullptr;
  if (mt1 == mt2) return tm1;
  const TValue* tm2 = fasttm(L, mt2, event);
  if (tm2 == nullptr) return nullptr;
  if (luaO_rawequalObj(tm1, tm2)) return tm1;
  return nullptr;
}

// Returns -1 when no handler applies (p1 has none, or p2's is not raw-equal to it), otherwise the
// handler's result as 0 or 1. The result goes into a slot pushed above top, so the caller's
// registers are left untouched; the slot is popped and then read.
int call_orderTM(lua_State* L, const TValue* p1, const TValue* p2, TMS event) {
  const TValue* tm1 = luaT_gettmbyobj(L, p1, event);
  if (ttisnil(tm1)) return -1;
  const TValue* tm2 = luaT_gettmbyobj(L, p2, event);
  if (!luaO_rawequalObj(tm1, tm2)) return -1;
  TValue tm = *tm1;
  luaD_checkstack(L, 1);
  TValue* slot = L->top++;
  setnilvalue(slot);
  callTMres(L, slot, &tm, p1, p2);
  L->top--;
  return !l_isfalse(L->top);
}

// Compares bytes over the shorter length and then lets the shorter string sort first. For example,
// "ab" against "abc": memcmp over 2 bytes gives 0, and ll < lr gives -1. Since lengths are
// explicit, embedded zero bytes compare like any other byte.
int l_strcmp(const TString* ls, const TString* rs) {
  size_t ll = ls->len, lr = rs->len;
  int r = memcmp(ls->data(), rs->data(), ll < lr ? ll : lr);
  if (r != 0) return r;
  return ll < lr ? -1 : (ll > lr ? 1 : 0);
}

// Operands of different types are an error. Numbers and strings compare directly. Otherwise __le
// is tried, and after it __lt with the operands swapped and the result negated. For example, with
// only __lt defined, a <= b is computed as not (b < a).
int lessequal(lua_State* L, const TValue* l, const TValue* r) {
  if (l->tt != r->tt) luaG_ordererror(L, l, r);
  if (ttisnumber(l)) return nvalue(l) <= nvalue(r);
  if (ttisstring(l)) return l_strcmp(tsvalue(l), tsvalue(r)) <= 0;
  int res = call_orderTM(L, l, r, TM_LE);
  if (res != -1) return res;
  res = call_orderTM(L, r, l, TM_LT);
  if (res != -1) return !res;
  luaG_ordererror(L, l, r);
}

// Shift counts are masked to 0..31, so 1 << 33 gives 2. Any op other than AND, OR and SHL is taken
// as a right shift; on unsigned operands this shift fills with zeros.
inline uint32_t bitop(int op, uint32_t a, uint32_t b) {
  switch (op) {
    case OP_BAND: return a & b;
    case OP_BOR: return a | b;
    case OP_SHL: return a << (b & 31);
    default: return a >> (b & 31);
  }
}

// Slow path for the arithmetic opcodes. The bitwise ops convert both numbers to uint32 and store
// the result back as a number. The others first coerce strings through luaV_tonumber; when
// coercion fails they try the operands' metamethods, and without one they raise an arithmetic
// error.
void Arith(lua_State* L, TValue* ra, const TValue* rb, const TValue* rc, int op) {
  TValue tempb, tempc;
  const TValue *b, *c;
  if (op >= OP_BAND && op <= OP_SHR) {
    // Plain numbers only: no string coercion, no metamethods.
    if (!ttisnumber(rb) || !ttisnumber(rc)) luaG_aritherror(L, rb, rc);
    uint32_t r = bitop(op, lua_number2uint32(nvalue(rb)), lua_number2uint32(nvalue(rc)));
    setnvalue(ra, lua_Number(r));
    return;
  }
  // Among the opcodes the interpreter sends here, OP_POW is the only one that falls through to
  // TM_POW.
  TMS event = op == OP_ADD ? TM_ADD : op == OP_SUB ? TM_SUB : op == OP_MUL ? TM_MUL : op == OP_DIV ? TM_DIV : TM_POW;
  // rc is converted only when rb converted. tempb and tempc hold the numbers parsed from strings.
  if ((b = luaV_tonumber(rb, &tempb)) != nullptr && (c = luaV_tonumber(rc, &tempc)) != nullptr) {
    switch (op) {
      case OP_ADD: setnvalue(ra, nvalue(b) + nvalue(c)); break;
      case OP_SUB: setnvalue(ra, nvalue(b) - nvalue(c)); break;
      case OP_MUL: setnvalue(ra, nvalue(b) * nvalue(c)); break;
      case OP_DIV: setnvalue(ra, nvalue(b) / nvalue(c)); break;
      default: {
        // ^ calls the global __pow (defined by the math library).
        const TValue* f = luaH_getstr(hvalue(&L->gt), G(L)->tmname[TM_POW]);
        if (!ttisfunction(f)) luaG_runerror(L, "`__pow' (`^' operator) is not defined");
        TValue fb = *b, fc = *c, ff = *f;
        callTMres(L, ra, &ff, &fb, &fc);
        break;
      }
    }
  } else if (!call_binTM(L, rb, rc, ra, event)) {
    luaG_aritherror(L, rb, rc);
  }
}

}  // namespace

// Returns obj itself for a number. For a narrow or wide string that parses, it returns n filled
// with the value, for example "10" gives n holding 10. Otherwise it returns null. Callers must
// read the returned pointer, not obj.
const TValue* luaV_tonumber(const TValue* obj, TValue* n) {
  lua_Number num;
  if (ttisnumber(obj)) return obj;
  if (ttisstring(obj) && luaO_str2d(tsvalue(obj)->data(), tsvalue(obj)->len, &num)) {
    setnvalue(n, num);
    return n;
  }
  if (ttiswstring(obj) && luaO_wstr2d(tsvalue(obj)->wdata(), tsvalue(obj)->len, &num)) {
    setnvalue(n, num);
    return n;
  }
  return nullptr;
}

// Returns 0 and leaves obj unchanged unless it is a number.
int luaV_tostring(lua_State* L, TValue* obj) {
  if (!ttisnumber(obj)) return 0;
  char s[32];
  int n = luaO_num2str(nvalue(obj), s);
  setsvalue(obj, luaS_newlstr(L, s, size_t(n)));
  return 1;
}

int luaV_towstring(lua_State* L, TValue* obj) {
  if (!ttisnumber(obj)) return 0;
  char s[32];
  lua_WChar w[32];
  int n = luaO_num2str(nvalue(obj), s);
  // Each byte of the narrow text becomes one code unit.
  for (int i = 0; i < n; i++) w[i] = lua_WChar((unsigned char)s[i]);
  setsvalue(obj, luaS_newlwstr(L, w, size_t(n)));
  return 1;
}

// A table hit with a non-nil value, or a table without __index, yields the raw result, which may
// be nil. A function handler is called with (t, key). Any other handler takes the place of t, and
// the loop goes on. Working on the copy tv lets each step replace the indexed value while orig
// still names the caller's slot in the first step's error.
void luaV_gettable(lua_State* L, const TValue* t, const TValue* key, TValue* val) {
  const TValue* orig = t;  // a stack slot names the variable in errors
  TValue tv = *t;
  t = &tv;
  for (int loop = 0; loop < MAXTAGLOOP; loop++) {
    const TValue* tm;
    if (ttistable(t)) {
      Table* h = hvalue(t);
      const TValue* res = luaH_get(h, key);
      // Metamethods are looked at only after a raw lookup returns nil, so stored values never
      // reach __index.
      if (!ttisnil(res) || (tm = fasttm(L, h->metatable, TM_INDEX)) == nullptr) {
        setobj(val, res);
        return;
      }
    } else if (ttisnil(tm = luaT_gettmbyobj(L, t, TM_INDEX))) {
      luaG_typeerror(L, loop == 0 ? orig : t, "index");
    }
    if (ttisfunction(tm)) {
      callTMres(L, val, tm, t, key);
      return;
    }
    // A table or other non-function handler is indexed in turn on the next pass.
    tv = *tm;
  }
  luaG_runerror(L, "loop in gettable");
}

// Mirrors luaV_gettable: existing non-nil entries, or any key in a table without __newindex, are
// stored raw. A function handler is called with (t, key, val), and any other handler is written to
// in turn.
void luaV_settable(lua_State* L, const TValue* t, const TValue* key, const TValue* val) {
  const TValue* orig = t;
  TValue tv = *t;
  t = &tv;
  for (int loop = 0; loop < MAXTAGLOOP; loop++) {
    const TValue* tm;
    if (ttistable(t)) {
      Table* h = hvalue(t);
      const TValue* oldval = luaH_get(h, key);
      if (!ttisnil(oldval) || (tm = fasttm(L, h->metatable, TM_NEWINDEX)) == nullptr) {
        // luaH_get signals an absent key with the shared nil object, which must not be written.
        // Only then is a new slot created with luaH_set; a slot that exists but holds nil is
        // reused.
        TValue* slot = oldval == &luaO_nilobject ? luaH_set(L, h, key) : const_cast<TValue*>(oldval);
        setobj(slot, val);
        if (ttisnil(val)) luaH_nilstored(L, h);
        h->flags = 0;  // the table may be a metatable: forget cached absent events
        return;
      }
    } else if (ttisnil(tm = luaT_gettmbyobj(L, t, TM_NEWINDEX))) {
      luaG_typeerror(L, loop == 0 ? orig : t, "index");
    }
    if (ttisfunction(tm)) {
      callTM(L, tm, t, key, val);
      return;
    }
    tv = *tm;
  }
  luaG_runerror(L, "loop in settable");
}

// Same rules as lessequal, but only __lt is consulted; a missing or mismatched handler is an order
// error.
int luaV_lessthan(lua_State* L, const TValue* l, const TValue* r) {
  if (l->tt != r->tt) luaG_ordererror(L, l, r);
  if (ttisnumber(l)) return nvalue(l) < nvalue(r);
  if (ttisstring(l)) return l_strcmp(tsvalue(l), tsvalue(r)) < 0;
  int res = call_orderTM(L, l, r, TM_LT);
  if (res != -1) return res;
  luaG_ordererror(L, l, r);
}

// Expects both operands to have the same type tag, which luaV_equalObj checks first. Userdata and
// tables are equal when they are the same object, or else when a shared __eq handler returns true.
// Other collectable types compare by object identity.
int luaV_equalval(lua_State* L, const TValue* t1, const TValue* t2) {
  const TValue* tm;
  switch (t1->tt) {
    case LUA_TNIL: return 1;
    case LUA_TNUMBER: return nvalue(t1) == nvalue(t2);
    case LUA_TBOOLEAN: return t1->value.b == t2->value.b;
    case LUA_TLIGHTUSERDATA: return t1->value.p == t2->value.p;
    case LUA_TUSERDATA:
      if (uvalue(t1) == uvalue(t2)) return 1;
      tm = get_compTM(L, uvalue(t1)->metatable, uvalue(t2)->metatable, TM_EQ);
      break;
    case LUA_TTABLE:
      if (hvalue(t1) == hvalue(t2)) return 1;
      tm = get_compTM(L, hvalue(t1)->metatable, hvalue(t2)->metatable, TM_EQ);
      break;
    default: return gcvalue(t1) == gcvalue(t2);
  }
  // Absent or differing handlers mean unequal, without any call.
  if (tm == nullptr) return 0;
  TValue f = *tm;
  luaD_checkstack(L, 1);
  TValue* slot = L->top++;
  setnilvalue(slot);
  callTMres(L, slot, &f, t1, t2);
  L->top--;
  return !l_isfalse(L->top);
}

// Folds operands from the right. Each pass joins the longest run of usable values that ends at the
// top, or joins the top two through __concat, and leaves one value in place of the run. For
// example, with "a", "b", 1 and total 3: the 1 becomes "1", the run takes all three (n = 3), "ab1"
// is written over the first, and total drops to 1.
void luaV_concat(lua_State* L, int total, int last) {
  // Wide when the last operand that is a string of either kind is wide.
  bool wide = false;
  // Scans from the rightmost operand downward and stops at the first string of either kind. For
  // {L"y", "x"}, the narrow "x" is found first, so the mode is narrow, and the wide operand later
  // fails.
  for (int i = 0; i < total; i++) {
    const TValue* o = L->base + last - i;
    if (ttisstring(o)) break;
    if (ttiswstring(o)) {
      wide = true;
      break;
    }
  }
  do {
    // top is one past the current rightmost operand; the first check looks only at the last two.
    TValue* top = L->base + last + 1;
    int n = 2;
    // Numbers are converted only when both operands can be: a __concat
    // handler receives the operands as they were.
    bool ok;
    if (wide) {
      ok = (ttiswstring(top - 2) || ttisnumber(top - 2)) && (ttiswstring(top - 1) || ttisnumber(top - 1));
      if (ok) {
        if (ttisnumber(top - 2)) luaV_towstring(L, top - 2);
        if (ttisnumber(top - 1)) luaV_towstring(L, top - 1);
      }
    } else {
      ok = (ttisstring(top - 2) || ttisnumber(top - 2)) && (ttisstring(top - 1) || ttisnumber(top - 1));
      if (ok) {
        if (ttisnumber(top - 2)) luaV_tostring(L, top - 2);
        if (ttisnumber(top - 1)) luaV_tostring(L, top - 1);
      }
    }
    if (!ok) {
      // The handler's result replaces the left operand, and n stays 2, so the pair collapses into
      // one value.
      if (!call_binTM(L, top - 2, top - 1, top - 2, TM_CONCAT)) {
        const TValue* p1 = top - 2;
        const TValue* p2 = top - 1;
        const TValue* bad;
        // The error names the first operand that cannot take part. In wide mode a narrow string
        // cannot take part either.
        if (wide) {
          bad = (ttiswstring(p1) || ttisnumber(p1)) ? p2 : p1;
          if (ttisstring(bad)) bad = ttiswstring(p1) ? p1 : p2;  // name the wide operand
        } else {
          bad = (ttisstring(p1) || ttisnumber(p1)) ? p2 : p1;
        }
        luaG_typeerror(L, bad, "concatenate");
      }
    } else {
      const int tag = wide ? LUA_TWSTRING : LUA_TSTRING;
      // tl starts with the rightmost length, and the run grows leftward. Overflow is tested as l >
      // max - tl before the addition, so the total never wraps.
      size_t tl = tsvalue(top - 1)->len;
      for (n = 1; n < total; n++) {
        TValue* o = top - n - 1;
        // A string of the other kind ends the run, since the conversion functions accept only
        // numbers.
        if (o->tt != tag && !(wide ? luaV_towstring(L, o) : luaV_tostring(L, o))) break;
        size_t l = tsvalue(o)->len;
        if (l > kMaxStringLength - tl) luaG_runerror(L, "string size overflow");
        tl += l;
      }
      // A wide code unit takes two bytes here. The shared global buffer only grows and is reused
      // from one concatenation to the next.
      size_t unit = wide ? 2 : 1;
      if (G(L)->buffsize < tl * unit + 2) {
        size_t ns = tl * unit + 2;
        G(L)->buff = static_cast<char*>(luaM_realloc(L, G(L)->buff, G(L)->buffsize, ns));
        G(L)->buffsize = ns;
      }
      char* buffer = G(L)->buff;
      size_t pos = 0;
      // Copies from the leftmost run member to the rightmost, so the text keeps operand order.
      for (int i = n; i > 0; i--) {
        TString* s = tsvalue(top - i);
        memcpy(buffer + pos, s->data(), s->len * unit);
        pos += s->len * unit;
      }
      if (wide)
        setsvalue(top - n, luaS_newlwstr(L, reinterpret_cast<const lua_WChar*>(buffer), tl));
      else
        setsvalue(top - n, luaS_newlstr(L, buffer, tl));
    }
    // n values became one. For example, with total 5 and a run of 3, total becomes 3 and last
    // moves down by 2 to the joined value.
    total -= n - 1;
    last -= n - 1;
  } while (total > 1);
}

namespace {

// The array-part slot for a number key with an integer value in range, or
// null (then the general table access decides).
inline TValue* ArraySlot(Table* h, const TValue* key) {
  if (!ttisnumber(key)) return nullptr;
  const lua_Number n = nvalue(key);
  // The range test runs on the floating value before int(n), so the conversion stays in range; NaN
  // fails both comparisons. For example, with sizearray 4, key 3 gives &array[2].
  if (!(n >= 1 && n <= lua_Number(h->sizearray))) return nullptr;
  const int k = int(n);
  // A non-integral key such as 2.5 truncates to 2, fails the comparison and gives null.
  return lua_Number(k) == n ? &h->array[k - 1] : nullptr;
}

// Enters a script function with fixed parameters when its stack and frame
// are already in place, without the general luaD_precall; false otherwise.
inline bool EnterScriptCall(lua_State* L, TValue* func, int nresults) {
  if (!ttisfunction(func) || clvalue(func)->isC) return false;
  Proto* p = clvalue(func)->p;
  // Falls back to the general path for vararg functions, when fewer than maxstacksize + 2 free
  // slots remain, when no further CallInfo slot exists, and at the call-depth limit.
  if (p->is_vararg || L->stack_last - L->top <= p->maxstacksize + 1 || L->ci == L->end_ci ||
      L->ci - L->base_ci + 1 == LUA_MAXCALLS)
    return false;
  TValue* nbase = func + 1;
  // Extra arguments beyond numparams are dropped by lowering top. Missing parameters and the rest
  // of the frame's registers are then filled with nil.
  if (L->top > nbase + p->numparams) L->top = nbase + p->numparams;
  CallInfo* nci = ++L->ci;
  nci->func = func;
  L->base = nci->base = nbase;
  nci->top = nbase + p->maxstacksize;
  nci->savedpc = p->code;
  nci->tailcalls = 0;
  nci->nresults = nresults;
  nci->isLua = true;
  for (TValue* st = L->top; st < nci->top; st++) setnilvalue(st);
  L->top = nci->top;
  return true;
}

}  // namespace

// The running frame's ci->savedpc is stored only before what can observe it:
// calls, metamethods, errors, hooks and the collector (SAVEPC, PROTECT).
#if defined(__GNUC__) || defined(__clang__)
#define QX_VM_COMPUTED_GOTO 1
#define QX_UNLIKELY(x) __builtin_expect(!!(x), 0)
#define QX_LIKELY(x) __builtin_expect(!!(x), 1)
#else
#define QX_UNLIKELY(x) (x)
#define QX_LIKELY(x) (x)
#endif

void luaV_execute(lua_State* L, int stopci) {
#ifdef QX_VM_COMPUTED_GOTO
  // Indexed by the 6-bit opcode field, so it has 64 entries. Every value past OP_CLOSURE lands on
  // the bad-opcode handler, and the static_assert keeps the table in step with the opcode list.
  static const void* const kDispatch[64] = {
      &&L_OP_MOVE,     &&L_OP_LOADK,    &&L_OP_LOADBOOL, &&L_OP_LOADNIL,  &&L_OP_GETUPVAL,
      &&L_OP_GETGLOBAL, &&L_OP_GETTABLE, &&L_OP_SETGLOBAL, &&L_OP_SETUPVAL, &&L_OP_SETTABLE,
      &&L_OP_NEWTABLE, &&L_OP_SELF,     &&L_OP_ADD,      &&L_OP_SUB,      &&L_OP_MUL,
      &&L_OP_DIV,      &&L_OP_BAND,     &&L_OP_BOR,      &&L_OP_SHL,      &&L_OP_SHR,
      &&L_OP_POW,      &&L_OP_UNM,      &&L_OP_NOT,      &&L_OP_CONCAT,   &&L_OP_JMP,
      &&L_OP_EQ,       &&L_OP_LT,       &&L_OP_LE,       &&L_OP_TEST,     &&L_OP_CALL,
      &&L_OP_TAILCALL, &&L_OP_RETURN,   &&L_OP_FORLOOP,  &&L_OP_TFORLOOP, &&L_OP_TFORPREP,
      &&L_OP_SETLIST,  &&L_OP_SETLISTO, &&L_OP_CLOSE,    &&L_OP_CLOSURE,
      // The rest of the opcode field's range.
      &&L_bad_opcode, &&L_bad_opcode, &&L_bad_opcode, &&L_bad_opcode, &&L_bad_opcode,
      &&L_bad_opcode, &&L_bad_opcode, &&L_bad_opcode, &&L_bad_opcode, &&L_bad_opcode,
      &&L_bad_opcode, &&L_bad_opcode, &&L_bad_opcode, &&L_bad_opcode, &&L_bad_opcode,
      &&L_bad_opcode, &&L_bad_opcode, &&L_bad_opcode, &&L_bad_opcode, &&L_bad_opcode,
      &&L_bad_opcode, &&L_bad_opcode, &&L_bad_opcode, &&L_bad_opcode, &&L_bad_opcode};
  static_assert(OP_CLOSURE == 38 && NUM_OPCODES == 39 && SIZE_OP == 6,
                "dispatch table follows the opcode list and covers the opcode field");
#define vmdispatch(o) goto* kDispatch[o];
#define vmcase(op) L_##op:
// Straight to the next instruction's handler unless the count hook is on,
// which the loop's top counts. (Not wrapped in do-while: its continue must
// reach the main loop.)
#define vmbreak                                            \
  {                                                        \
    if (QX_UNLIKELY(L->hookmask != 0)) continue;           \
    i = *pc++;                                             \
    ra = base + GETARG_A(i);                               \
    goto* kDispatch[GET_OPCODE(i)];                        \
  }
#define vmdefault L_bad_opcode:
#else
#define vmdispatch(o) switch (o)
#define vmcase(op) case op:
#define vmbreak continue
#define vmdefault default:
#endif
// Reached after a script call, a tail call or a return switches frames. The frame's closure,
// constants, base and pc are all reloaded from L->ci.
reentry:
  CallInfo* ci = L->ci;
  Closure* cl = clvalue(ci->func);
  TValue* k = cl->p->k;
  TValue* base = L->base;
  const Instruction* pc = ci->savedpc;
  Instruction i;
  TValue* ra;
  for (;;) {
    i = *pc++;
    // Only tested, not counted, without a hook: a count kept in memory would
    // chain every instruction to the previous one's store.
    if (QX_UNLIKELY(L->hookmask != 0) && --L->hookcount == 0) {
      ci->savedpc = pc;
      L->hookcount = L->basehookcount;
      // The hook may push: keep the frame's registers and any pending call
      // results below where it starts.
      const ptrdiff_t top = savestack(L, L->top);
      if (L->top < ci->top) L->top = ci->top;
      luaD_callhook(L, LUA_HOOKCOUNT);
      L->top = restorestack(L, top);
      ci = L->ci;  // the call-info array may have moved
      base = L->base;
    }
    ra = base + GETARG_A(i);
#define RB() (base + GETARG_B(i))
// An RK operand with the ISK bit set indexes the constant table, offset by MAXSTACK; otherwise it
// names a register of the frame.
#define RKB() (ISK(GETARG_B(i)) ? k + (GETARG_B(i) - MAXSTACK) : base + GETARG_B(i))
#define RKC() (ISK(GETARG_C(i)) ? k + (GETARG_C(i) - MAXSTACK) : base + GETARG_C(i))
#define KBx() (k + GETARG_Bx(i))
#define SAVEPC() (ci->savedpc = pc)
// A test is followed by the jump it guards (the compiler always emits one):
// taken now, it costs no dispatch of its own; otherwise the jump is skipped.
#define CONDJUMP(taken)                                           \
  do {                                                            \
    if (taken) {                                                  \
      const Instruction next = *pc;                               \
      if (GET_OPCODE(next) == OP_JMP) pc += GETARG_sBx(next) + 1; \
    } else {                                                      \
      pc++;                                                       \
    }                                                             \
  } while (0)
// What may run other code (a metamethod, a finaliser of the collector) may
// grow the stack and the call-info array and so move them: the frame's
// registers and call record are found again afterwards.
#define PROTECT(x)  \
  do {              \
    SAVEPC();       \
    x;              \
    ci = L->ci;     \
    base = L->base; \
  } while (0)
    vmdispatch(GET_OPCODE(i)) {
      vmcase(OP_MOVE) setobj(ra, RB()); vmbreak;
      vmcase(OP_LOADK) setobj(ra, KBx()); vmbreak;
      // A nonzero C skips the next instruction.
      vmcase(OP_LOADBOOL)
        setbvalue(ra, GETARG_B(i));
        if (GETARG_C(i)) pc++;
        vmbreak;
      // Clears registers from B down to A inclusive.
      vmcase(OP_LOADNIL) {
        TValue* rb = RB();
        do setnilvalue(rb--);
        while (rb >= ra);
        vmbreak;
      }
      vmcase(OP_GETUPVAL) setobj(ra, cl->lup[GETARG_B(i)]->v); vmbreak;
      // The closure's environment is searched raw first. Only a nil result goes through
      // luaV_gettable, so the environment's __index can run. The key constant is taken to be a
      // string.
      vmcase(OP_GETGLOBAL) {
        TValue* rb = KBx();
        const TValue* v = luaH_getstr(cl->env, tsvalue(rb));
        if (!ttisnil(v)) {
          setobj(ra, v);
        } else {
          TValue env;
          sethvalue(&env, cl->env);
          PROTECT(luaV_gettable(L, &env, rb, ra));
        }
        vmbreak;
      }
      vmcase(OP_GETTABLE) {
        TValue* rb = RB();
        TValue* rc = RKC();
        // String keys use the string lookup. Integral number keys inside the array part index it
        // directly, and other keys go through luaH_get. A nil result falls to luaV_gettable, which
        // consults __index.
        if (ttistable(rb)) {
          Table* h = hvalue(rb);
          const TValue* v = ttisstring(rc) ? luaH_getstr(h, tsvalue(rc)) : ArraySlot(h, rc);
          if (!v) v = luaH_get(h, rc);
          if (!ttisnil(v)) {
            setobj(ra, v);
            vmbreak;
          }
        }
        PROTECT(luaV_gettable(L, rb, rc, ra));
        vmbreak;
      }
      // Globals are always stored through luaV_settable, so __newindex on the environment is
      // honoured.
      vmcase(OP_SETGLOBAL) {
        TValue env;
        sethvalue(&env, cl->env);
        PROTECT(luaV_settable(L, &env, KBx(), ra));
        vmbreak;
      }
      vmcase(OP_SETUPVAL) setobj(cl->lup[GETARG_B(i)]->v, ra); vmbreak;
      vmcase(OP_SETTABLE) {
        TValue* rb = RKB();
        TValue* rc = RKC();
        if (ttistable(ra)) {
          // A slot in use, or any key when there is no __newindex.
          Table* h = hvalue(ra);
          const bool strkey = ttisstring(rb);
          TValue* slot = strkey ? const_cast<TValue*>(luaH_getstr(h, tsvalue(rb))) : ArraySlot(h, rb);
          // luaH_getstr reports an absent key with the shared nil object, which must not be
          // written; null from here on means no existing slot.
          if (slot == &luaO_nilobject) slot = nullptr;
          if (slot && !ttisnil(slot)) {
            setobj(slot, rc);
            if (ttisnil(rc)) luaH_nilstored(L, h);
            // Cached absent-event flags are reset as in luaV_settable.
            h->flags = 0;
            vmbreak;
          }
          // A nil slot or an absent key may be written directly only when the table has no
          // __newindex.
          if (fasttm(L, h->metatable, TM_NEWINDEX) == nullptr) {
            if (!slot) {
              // Creating a key may allocate or raise an error, so the pc is saved first.
              SAVEPC();
              // A string key was just looked up: straight to a new node.
              slot = strkey ? luaH_newstrkey(L, h, tsvalue(rb)) : luaH_set(L, h, rb);
            }
            setobj(slot, rc);
            if (ttisnil(rc)) luaH_nilstored(L, h);
            h->flags = 0;
            vmbreak;
          }
        }
        PROTECT(luaV_settable(L, ra, rb, rc));
        vmbreak;
      }
      vmcase(OP_NEWTABLE) {
        // B is decoded by luaO_fb2int into the array size; C goes to luaH_new as the second size.
        int b = luaO_fb2int(GETARG_B(i));
        Table* t = luaH_new(L, b, GETARG_C(i));
        sethvalue(ra, t);
        // Raising top to the frame's top keeps every register, the new table included, below top
        // during the collection check.
        L->top = ci->top;
        PROTECT(luaC_checkGC(L));
        vmbreak;
      }
      vmcase(OP_SELF) {
        TValue* rb = RB();
        TValue* rc = RKC();
        // The object is copied first because writing ra + 1 may overwrite rb when the two are the
        // same register. The slow path then still finds the same value in rb.
        TValue obj = *rb;
        setobj(ra + 1, &obj);
        if (ttistable(&obj)) {
          Table* h = hvalue(&obj);
          const TValue* v = ttisstring(rc) ? luaH_getstr(h, tsvalue(rc)) : luaH_get(h, rc);
          if (!ttisnil(v)) {
            setobj(ra, v);
            vmbreak;
          }
        }
        PROTECT(luaV_gettable(L, rb, rc, ra));
        vmbreak;
      }
      vmcase(OP_ADD) {
        TValue* rb = RKB();
        TValue* rc = RKC();
        // Only two plain numbers are added inline; strings and metamethods go through Arith.
        if (QX_LIKELY(ttisnumber(rb) && ttisnumber(rc))) setnvalue(ra, nvalue(rb) + nvalue(rc));
        else PROTECT(Arith(L, ra, rb, rc, OP_ADD));
        vmbreak;
      }
      vmcase(OP_SUB) {
        TValue* rb = RKB();
        TValue* rc = RKC();
        if (QX_LIKELY(ttisnumber(rb) && ttisnumber(rc))) setnvalue(ra, nvalue(rb) - nvalue(rc));
        else PROTECT(Arith(L, ra, rb, rc, OP_SUB));
        vmbreak;
      }
      vmcase(OP_MUL) {
        TValue* rb = RKB();
        TValue* rc = RKC();
        if (QX_LIKELY(ttisnumber(rb) && ttisnumber(rc))) setnvalue(ra, nvalue(rb) * nvalue(rc));
        else PROTECT(Arith(L, ra, rb, rc, OP_MUL));
        vmbreak;
      }
      vmcase(OP_DIV) {
        TValue* rb = RKB();
        TValue* rc = RKC();
        if (QX_LIKELY(ttisnumber(rb) && ttisnumber(rc))) setnvalue(ra, nvalue(rb) / nvalue(rc));
        else PROTECT(Arith(L, ra, rb, rc, OP_DIV));
        vmbreak;
      }
      vmcase(OP_BAND)
      vmcase(OP_BOR)
      vmcase(OP_SHL)
      vmcase(OP_SHR)
      vmcase(OP_POW) PROTECT(Arith(L, ra, RKB(), RKC(), GET_OPCODE(i))); vmbreak;
      vmcase(OP_UNM) {
        TValue* rb = RB();
        TValue temp;
        // A coercible operand is negated. Otherwise __unm is looked up with nil as the second
        // operand, and the error names rb for both operands.
        const TValue* n = luaV_tonumber(rb, &temp);
        if (n) {
          setnvalue(ra, -nvalue(n));
        } else {
          PROTECT(if (!call_binTM(L, rb, &luaO_nilobject, ra, TM_UNM)) luaG_aritherror(L, rb, rb));
        }
        vmbreak;
      }
      vmcase(OP_NOT) {
        int res = l_isfalse(RB());
        setbvalue(ra, res);
        vmbreak;
      }
      vmcase(OP_CONCAT) {
        // The operands are registers B..C, and the joined value lands in base + B before it is
        // copied to A. For example, B = 2 and C = 4 give total 3 and last 4. A is read again
        // because PROTECT reloaded base.
        int b = GETARG_B(i);
        int c = GETARG_C(i);
        PROTECT(luaV_concat(L, c - b + 1, c));
        setobj(base + GETARG_A(i), base + b);
        // Top is raised for the collection check, as in OP_NEWTABLE.
        L->top = ci->top;
        PROTECT(luaC_checkGC(L));
        vmbreak;
      }
      // The offset is relative to the following instruction, since pc has already moved past the
      // jump.
      vmcase(OP_JMP) pc += GETARG_sBx(i); vmbreak;
      vmcase(OP_EQ) {
        TValue* rb = RKB();
        TValue* rc = RKC();
        int res;
        // A is the expected outcome, and the following jump is taken only when res matches it.
        // Values of different types compare unequal inside luaV_equalObj.
        if (QX_LIKELY(ttisnumber(rb) && ttisnumber(rc)))
          res = nvalue(rb) == nvalue(rc);
        else
          PROTECT(res = luaV_equalObj(L, rb, rc));
        CONDJUMP(res == GETARG_A(i));
        vmbreak;
      }
      vmcase(OP_LT) {
        TValue* rb = RKB();
        TValue* rc = RKC();
        int res;
        if (QX_LIKELY(ttisnumber(rb) && ttisnumber(rc)))
          res = nvalue(rb) < nvalue(rc);
        else
          PROTECT(res = luaV_lessthan(L, rb, rc));
        CONDJUMP(res == GETARG_A(i));
        vmbreak;
      }
      vmcase(OP_LE) {
        TValue* rb = RKB();
        TValue* rc = RKC();
        int res;
        if (QX_LIKELY(ttisnumber(rb) && ttisnumber(rc)))
          res = nvalue(rb) <= nvalue(rc);
        else
          PROTECT(res = lessequal(L, rb, rc));
        CONDJUMP(res == GETARG_A(i));
        vmbreak;
      }
      vmcase(OP_TEST) {
        TValue* rb = RB();
        // When the truth of RB differs from C, RB is copied to A and the guarded jump is taken;
        // otherwise the jump is skipped. For example, with C = 1 a truthy RB is copied.
        if (l_isfalse(rb) != GETARG_C(i)) {
          setobj(ra, rb);
          CONDJUMP(true);
        } else {
          pc++;
        }
        vmbreak;
      }
      vmcase(OP_CALL) {
        // A nonzero B passes B - 1 arguments; B = 0 passes everything up to the current top. C - 1
        // is the result count, so C = 0 gives -1 (all results).
        int b = GETARG_B(i);
        int nresults = GETARG_C(i) - 1;
        if (b != 0) L->top = ra + b;
        // The pc is saved before the call, since the callee's return resumes this frame from
        // savedpc.
        SAVEPC();
        if (EnterScriptCall(L, ra, nresults)) goto reentry;
        // A native function goes through luaD_precallC when luaD_roomforC allows it; everything
        // else goes through luaD_precall.
        const bool nativeHere = ttisfunction(ra) && clvalue(ra)->isC && luaD_roomforC(L);
        switch (nativeHere ? luaD_precallC(L, ra, nresults) : luaD_precall(L, ra, nresults)) {
          case PCRLUA: goto reentry;
          case PCRC:
            ci = L->ci;
            // With a fixed result count, the caller's top goes back to its frame top.
            if (nresults >= 0) L->top = ci->top;
            base = L->base;
            vmbreak;
          default: return;  // yielded
        }
        vmbreak;
      }
      vmcase(OP_TAILCALL) {
        int b = GETARG_B(i);
        if (b != 0) L->top = ra + b;
        SAVEPC();
        // After the callee frame is set up, the callee's function and arguments are slid down over
        // the caller's frame, and the callee's CallInfo is dropped. The caller's record is reused,
        // so the call depth does not grow; tailcalls counts how often this happens.
        switch (EnterScriptCall(L, ra, LUA_MULTRET) ? PCRLUA : luaD_precall(L, ra, LUA_MULTRET)) {
          case PCRLUA: {
            CallInfo* nci = L->ci;
            CallInfo* oci = nci - 1;
            // The caller's open upvalues are closed first, because its registers are about to be
            // overwritten.
            if (L->openupval) luaF_close(L, oci->base);
            TValue* src = nci->func;
            TValue* dst = oci->func;
            // n covers the function and every slot up to top, including the registers
            // EnterScriptCall filled with nil.
            int n = int(L->top - src);
            for (int aux = 0; aux < n; aux++) setobj(dst + aux, src + aux);
            oci->base = dst + 1;
            oci->top = dst + 1 + (nci->top - nci->base);
            L->top = oci->top;
            oci->savedpc = nci->savedpc;
            oci->tailcalls++;
            oci->isLua = true;
            L->ci = oci;
            L->base = oci->base;
            goto reentry;
          }
          case PCRC:
            ci = L->ci;
            base = L->base;
            vmbreak;
          default: return;
        }
        vmbreak;
      }
      vmcase(OP_RETURN) {
        int b = GETARG_B(i);
        // A nonzero B returns B - 1 values starting at A; B = 0 returns everything up to top.
        if (b != 0) L->top = ra + b - 1;
        SAVEPC();
        // Upvalues pointing into this frame are closed before its registers are released.
        if (L->openupval && L->openupval->v >= base) luaF_close(L, base);
        // The depth is read before luaD_poscall pops the frame. At or below stopci, control
        // returns to the C caller; otherwise it goes on in the caller's frame.
        int idx = ci_index(L, ci);
        luaD_poscall(L, ci->nresults, ra);
        if (idx <= stopci) return;
        if (ci->nresults >= 0) L->top = L->ci->top;
        goto reentry;
      }
      vmcase(OP_FORLOOP) {
        // A is the index, A + 1 the limit and A + 2 the step. The step is added before the test.
        // For example, index 1, limit 3 and step 1 give 2 <= 3, so the loop jumps back. A step
        // that is not positive makes the loop test idx >= limit instead.
        if (ttisnumber(ra) && ttisnumber(ra + 1) && ttisnumber(ra + 2)) {
          const lua_Number step = nvalue(ra + 2);
          const lua_Number idx = nvalue(ra) + step;
          const lua_Number limit = nvalue(ra + 1);
          setnvalue(ra, idx);
          if (step > 0 ? idx <= limit : idx >= limit) pc += GETARG_sBx(i);
          vmbreak;
        }
        // Slow path: the initial value must already be a number. The limit and the step may be
        // strings, which are coerced once and written back as numbers, so later iterations take
        // the fast path.
        SAVEPC();
        if (!ttisnumber(ra)) luaG_runerror(L, "`for' initial value must be a number");
        TValue* plimit = ra + 1;
        TValue* pstep = ra + 2;
        TValue tmp;
        const TValue* lim = luaV_tonumber(plimit, &tmp);
        if (!lim) luaG_runerror(L, "`for' limit must be a number");
        // lim may point into tmp, so its value is stored into plimit before tmp is reused for the
        // step.
        setnvalue(plimit, nvalue(lim));
        const TValue* st = luaV_tonumber(pstep, &tmp);
        if (!st) luaG_runerror(L, "`for' step must be a number");
        setnvalue(pstep, nvalue(st));
        lua_Number step = nvalue(pstep), limit = nvalue(plimit);
        lua_Number idx = nvalue(ra) + step;
        setnvalue(ra, idx);
        if (step > 0 ? idx <= limit : idx >= limit) pc += GETARG_sBx(i);
        vmbreak;
      }
      vmcase(OP_TFORLOOP) {
        int nvars = GETARG_C(i);
        // A is the iterator, A + 1 the state and A + 2 the control. Results go to cb, a scratch
        // area past the loop variables, and are then copied down. A nil first variable skips the
        // following jump and so ends the loop.
        TValue* cb = ra + 2 + nvars;
        // pairs and ipairs over a plain table: the step without a native call.
        if (ttisfunction(ra) && clvalue(ra)->isC && ttistable(ra + 1)) {
          const lua_CFunction f = clvalue(ra)->f;
          int nres = -1;
          if (f == luaB_next) {
            setobj(cb, ra + 2);
            // A negative result leaves the step to the native call below; zero gives no results,
            // which ends the loop.
            const int more = luaH_trynext(L, hvalue(ra + 1), cb);
            if (more >= 0) nres = more ? 2 : 0;
          } else if (f == luaB_ipairsaux && ttisnumber(ra + 2)) {
            // The next index is the control plus one, and a nil value at that index ends the loop.
            const lua_Number n = nvalue(ra + 2) + 1;
            const TValue* v = luaH_getnum(hvalue(ra + 1), static_cast<int>(n));
            if (ttisnil(v)) {
              nres = 0;
            } else {
              setobj(cb + 1, v);
              setnvalue(cb, n);
              nres = 2;
            }
          }
          if (nres >= 0) {
            for (int j = 0; j < nvars; j++) {
              if (j < nres) setobj(ra + 2 + j, cb + j);
              else setnilvalue(ra + 2 + j);
            }
            if (ttisnil(ra + 2)) pc++;
            vmbreak;
          }
        }
        // General case: iterator(state, control) is called with nvars results placed at cb.
        setobj(cb + 2, ra + 2);
        setobj(cb + 1, ra + 1);
        setobj(cb, ra);
        L->top = cb + 3;
        PROTECT(luaD_call(L, cb, nvars));
        L->top = ci->top;
        // ra and cb are recomputed because PROTECT reloaded base.
        ra = base + GETARG_A(i);
        cb = ra + 2 + nvars;
        for (int j = 0; j < nvars; j++) setobj(ra + 2 + j, cb + j);
        if (ttisnil(ra + 2)) pc++;  // skip the jump back: loop ends
        vmbreak;
      }
      vmcase(OP_TFORPREP) {
        SAVEPC();
        // A table in the iterator slot becomes the pair next, t. The table moves to the state
        // slot, and next is looked up raw in the globals table, which gives nil when absent.
        if (ttistable(ra)) {
          setobj(ra + 1, ra);
          setobj(ra, luaH_getstr(hvalue(&L->gt), luaS_newlstr(L, "next", 4)));
        }
        pc += GETARG_sBx(i);
        vmbreak;
      }
      vmcase(OP_SETLIST)
      vmcase(OP_SETLISTO) {
        // Bx packs a base index, a multiple of LFIELDS_PER_FLUSH, with count - 1 in the low bits
        // for OP_SETLIST. For example, Bx = 2 * LFIELDS_PER_FLUSH + 4 stores ra + 1..ra + 5 at
        // indices 2 * LFIELDS_PER_FLUSH + 1 up to + 5. OP_SETLISTO takes the count from top and
        // then resets top.
        int bc = GETARG_Bx(i);
        int n;
        if (GET_OPCODE(i) == OP_SETLIST) {
          n = (bc & (LFIELDS_PER_FLUSH - 1)) + 1;
        } else {
          n = int(L->top - ra) - 1;
          L->top = ci->top;
        }
        bc &= ~(LFIELDS_PER_FLUSH - 1);
        SAVEPC();
        if (!ttistable(ra)) luaG_runerror(L, "table expected");
        Table* h = hvalue(ra);
        luaH_nilstored(L, h);
        // Stores from the last value down to the first.
        for (; n > 0; n--) setobj(luaH_setnum(L, h, bc + n), ra + n);
        vmbreak;
      }
      // Closes the open upvalues at register A and above.
      vmcase(OP_CLOSE) luaF_close(L, ra); vmbreak;
      vmcase(OP_CLOSURE) {
        // The instruction is followed by one pseudo-instruction per upvalue. GETUPVAL shares the
        // enclosing closure's upvalue B; any other opcode captures register B of this frame
        // through luaF_findupval. pc steps past all of them.
        Proto* p = cl->p->p[GETARG_Bx(i)];
        int nup = p->nups;
        Closure* ncl = luaF_newLclosure(L, nup, cl->env);
        ncl->p = p;
        for (int j = 0; j < nup; j++, pc++) {
          if (GET_OPCODE(*pc) == OP_GETUPVAL)
            ncl->lup[j] = cl->lup[GETARG_B(*pc)];
          else
            ncl->lup[j] = luaF_findupval(L, base + GETARG_B(*pc));
        }
        setclvalue(ra, ncl);
        // Top is raised for the collection check, as in OP_NEWTABLE.
        L->top = ci->top;
        PROTECT(luaC_checkGC(L));
        vmbreak;
      }
      vmdefault {
        SAVEPC();
        luaG_runerror(L, "bad opcode");
      }
    }
  }
}

}  // namespace qxlua
