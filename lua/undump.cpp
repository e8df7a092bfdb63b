// Loads binary chunks in either byte order and verifies every operand, so a
// damaged or hostile chunk is rejected instead of reaching the interpreter.
#include "lua/undump.h"

#include "lua/do.h"
#include "lua/function.h"
#include "lua/opcodes.h"
#include "lua/string.h"

#include <string>
#include <vector>

namespace qxlua {

namespace {

// Limits how deeply LoadFunction may recurse into nested prototypes.
constexpr int MAXNESTING = 200;
// Upper bound on every count read through LoadCount and on the constant vector's growth.
constexpr uint32_t MAXCOUNT = 1u << 26;

// Reader state shared by every loader. swap and sizesize are set by LoadHeader and read by all
// later numeric reads, and depth counts the open LoadFunction calls.
struct LoadState {
  lua_State* L;
  ZIO* Z;
  const char* name;
  bool swap;
  int sizesize;
  int depth;
};

// Never returns. It pushes the message and throws LUA_ERRSYNTAX, so callers rely on execution
// stopping here.
[[noreturn]] void error(LoadState* S, const char* why) {
  luaO_pushfstring(S->L, "%s: %s in precompiled chunk", S->name, why);
  luaD_throw(S->L, LUA_ERRSYNTAX);
}

void LoadBlock(LoadState* S, void* b, size_t size) {
  if (luaZ_read(S->Z, b, size) != 0) error(S, "unexpected end");
}

void swapbytes(void* p, size_t n) {
  unsigned char* c = static_cast<unsigned char*>(p);
  for (size_t i = 0; i < n / 2; i++) {
    unsigned char t = c[i];
    c[i] = c[n - 1 - i];
    c[n - 1 - i] = t;
  }
}

// Yields 0..255; running out of input raises instead of returning EOZ.
int LoadByte(LoadState* S) {
  int c = zgetbyte(S->Z);
  if (c == EOZ) error(S, "unexpected end");
  return c;
}

int32_t LoadInt(LoadState* S) {
  int32_t x;
  LoadBlock(S, &x, 4);
  if (S->swap) swapbytes(&x, 4);
  return x;
}

// Rejects negative values and values above MAXCOUNT, so the result always fits in an int for the
// size fields it feeds.
uint32_t LoadCount(LoadState* S) {
  int32_t n = LoadInt(S);
  if (n < 0 || uint32_t(n) > MAXCOUNT) error(S, "bad count");
  return uint32_t(n);
}

// The width comes from the header (4 or 8 bytes) and is widened to 64 bits either way.
uint64_t LoadSize(LoadState* S) {
  if (S->sizesize == 8) {
    uint64_t x;
    LoadBlock(S, &x, 8);
    if (S->swap) swapbytes(&x, 8);
    return x;
  }
  uint32_t x;
  LoadBlock(S, &x, 4);
  if (S->swap) swapbytes(&x, 4);
  return x;
}

lua_Number LoadNumber(LoadState* S) {
  lua_Number x;
  LoadBlock(S, &x, sizeof(x));
  if (S->swap) swapbytes(&x, sizeof(x));
  return x;
}

// Reads `count` items of `unit` bytes, growing as data arrives so a bogus
// count cannot make a large allocation.
template <typename T>
void LoadVector(LoadState* S, std::vector<T>& out, uint64_t count) {
  // Each pass resizes by at most 4096 items before reading them. A count of 2^26 with only ten
  // bytes of input fails on the first read after allocating 4096 items.
  out.clear();
  while (out.size() < count) {
    size_t chunk = size_t(count - out.size());
    if (chunk > 4096) chunk = 4096;
    size_t old = out.size();
    out.resize(old + chunk);
    LoadBlock(S, out.data() + old, chunk * sizeof(T));
  }
  // Bytes are swapped only after everything is read, one element of sizeof(T) at a time.
  if (S->swap && sizeof(T) > 1)
    for (T& v : out) swapbytes(&v, sizeof(T));
}

TString* LoadString(LoadState* S) {
  uint64_t size = LoadSize(S);
  // Size 0 encodes no string at all; callers substitute their own default.
  if (size == 0) return nullptr;
  if (size > 0x7FFFFFFF) error(S, "bad string size");
  std::vector<char> buf;
  LoadVector(S, buf, size);
  // The stored size includes the terminator. Size 4 holding "abc\0" gives the three-byte string
  // "abc".
  if (buf.back() != '\0') error(S, "bad string");
  return luaS_newlstr(S->L, buf.data(), size_t(size - 1));
}

TString* LoadWString(LoadState* S) {
  uint64_t size = LoadSize(S);
  // Unlike LoadString, an absent wide string becomes an empty wide string rather than null.
  if (size == 0) return luaS_newlwstr(S->L, nullptr, 0);
  if (size > 0x3FFFFFFF) error(S, "bad string size");
  std::vector<lua_WChar> buf;
  LoadVector(S, buf, size);
  if (buf.back() != 0) error(S, "bad string");
  return luaS_newlwstr(S->L, buf.data(), size_t(size - 1));
}

Proto* LoadFunction(LoadState* S, TString* p);

void checkreg(LoadState* S, const Proto* f, int r) {
  if (r < 0 || r >= f->maxstacksize) error(S, "bad register");
}

// An ISK operand names constant r - MAXSTACK, which must exist; any other operand must be a
// register inside the frame.
void checkrk(LoadState* S, const Proto* f, int r) {
  if (ISK(r)) {
    if (r - MAXSTACK >= f->sizek) error(S, "bad constant index");
  } else {
    checkreg(S, f, r);
  }
}

void checktarget(LoadState* S, const Proto* f, int pc) {
  if (pc < 0 || pc >= f->sizecode) error(S, "bad jump");
}

// Runs after the whole prototype, nested ones included, is loaded, since it reads k, p, nups and
// the sizes of every part.
void verify(LoadState* S, const Proto* f) {
  // At least one register and no more than MAXSTACK, so register operands stay distinct from ISK
  // constant operands.
  if (f->maxstacksize > MAXSTACK || f->maxstacksize < 1) error(S, "bad stack size");
  if (f->numparams + f->is_vararg > f->maxstacksize) error(S, "bad parameter count");
  if (f->is_vararg > 1) error(S, "bad vararg flag");
  if (f->sizeupvalues != 0 && f->sizeupvalues != f->nups) error(S, "bad nupvalues");
  // Line info is either absent or holds one entry per instruction.
  if (f->sizelineinfo != 0 && f->sizelineinfo != f->sizecode) error(S, "bad line info");
  // A final OP_RETURN keeps execution from running past the end of the code.
  if (f->sizecode == 0 || GET_OPCODE(f->code[f->sizecode - 1]) != OP_RETURN) error(S, "bad code end");
  for (int pc = 0; pc < f->sizecode; pc++) {
    Instruction i = f->code[pc];
    int op = GET_OPCODE(i);
    if (op >= NUM_OPCODES) error(S, "bad opcode");
    int a = GETARG_A(i), b = GETARG_B(i), c = GETARG_C(i);
    switch (op) {
      case OP_MOVE: checkreg(S, f, a); checkreg(S, f, b); break;
      case OP_LOADK:
        checkreg(S, f, a);
        if (GETARG_Bx(i) >= f->sizek) error(S, "bad constant index");
        break;
      case OP_LOADBOOL:
        checkreg(S, f, a);
        // A nonzero C skips the next instruction, so pc + 2 must still be code.
        if (c) checktarget(S, f, pc + 2);
        break;
      case OP_LOADNIL: checkreg(S, f, a); checkreg(S, f, b); if (b < a) error(S, "bad range"); break;
      case OP_GETUPVAL:
      case OP_SETUPVAL:
        checkreg(S, f, a);
        if (b >= f->nups) error(S, "bad upvalue index");
        break;
      case OP_GETGLOBAL:
      case OP_SETGLOBAL: {
        checkreg(S, f, a);
        int k = GETARG_Bx(i);
        if (k >= f->sizek || !ttisstring(&f->k[k])) error(S, "bad global name");
        break;
      }
      case OP_GETTABLE: checkreg(S, f, a); checkreg(S, f, b); checkrk(S, f, c); break;
      case OP_SETTABLE: checkreg(S, f, a); checkrk(S, f, b); checkrk(S, f, c); break;
      case OP_NEWTABLE: checkreg(S, f, a); break;
      case OP_SELF: checkreg(S, f, a + 1); checkreg(S, f, b); checkrk(S, f, c); break;
      case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV:
      case OP_BAND: case OP_BOR: case OP_SHL: case OP_SHR: case OP_POW:
        checkreg(S, f, a); checkrk(S, f, b); checkrk(S, f, c); break;
      case OP_UNM:
      case OP_NOT: checkreg(S, f, a); checkreg(S, f, b); break;
      case OP_CONCAT: checkreg(S, f, a); checkreg(S, f, c); if (b >= c) error(S, "bad range"); break;
      case OP_JMP: checktarget(S, f, pc + 1 + GETARG_sBx(i)); break;
      case OP_EQ: case OP_LT: case OP_LE:
        if (a > 1) error(S, "bad condition");
        checkrk(S, f, b); checkrk(S, f, c);
        // A comparison skips the jump that follows it, so both pc + 1 and pc + 2 must exist.
        checktarget(S, f, pc + 2);
        break;
      case OP_TEST:
        checkreg(S, f, a); checkreg(S, f, b);
        if (c > 1) error(S, "bad condition");
        checktarget(S, f, pc + 2);
        break;
      case OP_CALL:
      case OP_TAILCALL:
        checkreg(S, f, a);
        // B and C of zero mean a variable count. Otherwise, with a=2 and b=3, the arguments sit in
        // registers 3 and 4, and 4 must be below maxstacksize.
        if (b > 0 && a + b - 1 >= f->maxstacksize) error(S, "bad argument count");
        if (c > 0 && a + c - 1 > f->maxstacksize) error(S, "bad result count");
        checktarget(S, f, pc + 1);
        break;
      case OP_RETURN:
        if (b > 0 && a + b - 1 > f->maxstacksize) error(S, "bad result count");
        // B of 1 returns nothing, so register A is not read.
        if (b != 1) checkreg(S, f, a);
        break;
      case OP_FORLOOP: checkreg(S, f, a + 2); checktarget(S, f, pc + 1 + GETARG_sBx(i)); break;
      case OP_TFORLOOP:
        if (c < 1) error(S, "bad variable count");
        checkreg(S, f, a + 2 + c + 2);
        checktarget(S, f, pc + 2);
        break;
      case OP_TFORPREP: checkreg(S, f, a + 1); checktarget(S, f, pc + 1 + GETARG_sBx(i)); break;
      // Checks the highest register read, a + (Bx mod LFIELDS_PER_FLUSH) + 1, where the mask acts
      // as the modulus.
      case OP_SETLIST: checkreg(S, f, a + (GETARG_Bx(i) & (LFIELDS_PER_FLUSH - 1)) + 1); break;
      case OP_SETLISTO: checkreg(S, f, a); break;
      // Closing from A equal to maxstacksize is allowed, which is why checkreg is not used here.
      case OP_CLOSE: if (a > f->maxstacksize) error(S, "bad register"); break;
      case OP_CLOSURE: {
        checkreg(S, f, a);
        int bx = GETARG_Bx(i);
        if (bx >= f->sizep) error(S, "bad function index");
        int nup = f->p[bx]->nups;
        // The closure is followed by one MOVE or GETUPVAL per upvalue, and at least one
        // instruction must come after them.
        if (pc + nup + 1 >= f->sizecode) error(S, "bad upvalue list");
        for (int j = 1; j <= nup; j++) {
          Instruction u = f->code[pc + j];
          if (GET_OPCODE(u) == OP_MOVE) {
            checkreg(S, f, GETARG_B(u));
          } else if (GET_OPCODE(u) == OP_GETUPVAL) {
            if (GETARG_B(u) >= f->nups) error(S, "bad upvalue index");
          } else {
            error(S, "bad upvalue list");
          }
        }
        break;
      }
      default: error(S, "bad opcode");
    }
  }
}

// Reads the constants and then the nested prototypes, which recurse through LoadFunction.
void LoadConstants(LoadState* S, Proto* f) {
  lua_State* L = S->L;
  uint32_t n = LoadCount(S);
  for (uint32_t i = 0; i < n; i++) {
    TValue v;
    int t = LoadByte(S);
    switch (t) {
      case LUA_TNUMBER: setnvalue(&v, LoadNumber(S)); break;
      case LUA_TSTRING: {
        TString* s = LoadString(S);
        // A constant string of size 0 becomes the empty string rather than null.
        if (!s) s = luaS_newlstr(L, "", 0);
        setsvalue(&v, s);
        break;
      }
      case LUA_TWSTRING: setsvalue(&v, LoadWString(S)); break;
      case LUA_TNIL: setnilvalue(&v); break;
      default:
        luaO_pushfstring(L, "bad constant type (%d) in %s", t, S->name);
        luaD_throw(L, LUA_ERRSYNTAX);
    }
    // Growth follows the constants actually read, not the declared n. The new slots are nilled so
    // the vector never holds unset values.
    luaM_growvector(L, f->k, int(i), f->sizek, int(MAXCOUNT), "constants");
    for (int j = int(i); j < f->sizek; j++) setnilvalue(&f->k[j]);
    f->k[i] = v;
  }
  // Trims the vector to exactly n entries.
  if (f->sizek != int(n)) {
    luaM_reallocvector(L, f->k, size_t(f->sizek), n);
    f->sizek = int(n);
  }
  n = LoadCount(S);
  if (n > 0) {
    f->p = luaM_newvector<Proto*>(L, 0);
    for (uint32_t i = 0; i < n; i++) {
      // Grows one slot per prototype and nulls it before the nested load fills it, so a large
      // count costs memory only as functions arrive.
      luaM_reallocvector(L, f->p, size_t(f->sizep), size_t(f->sizep) + 1);
      f->p[f->sizep++] = nullptr;
      f->p[i] = LoadFunction(S, f->source);
    }
  }
}

// Reads the fields in a fixed order: header fields, line info, locals, upvalue names, constants
// and nested functions, then code. Verification comes last, once everything it checks exists.
Proto* LoadFunction(LoadState* S, TString* p) {
  lua_State* L = S->L;
  if (++S->depth > MAXNESTING) error(S, "too deep nesting");
  Proto* f = luaF_newproto(L);
  f->source = LoadString(S);
  // A missing source inherits the enclosing function's source, or "=?" for the main function.
  if (f->source == nullptr) f->source = p ? p : luaS_new(L, "=?");
  f->lineDefined = LoadInt(S);
  f->nups = uint8_t(LoadByte(S));
  f->numparams = uint8_t(LoadByte(S));
  f->is_vararg = uint8_t(LoadByte(S));
  f->maxstacksize = uint8_t(LoadByte(S));
  {
    std::vector<int32_t> lines;
    LoadVector(S, lines, LoadCount(S));
    f->lineinfo = luaM_newvector<int>(L, lines.size());
    f->sizelineinfo = int(lines.size());
    for (size_t i = 0; i < lines.size(); i++) f->lineinfo[i] = lines[i];
  }
  {
    uint32_t n = LoadCount(S);
    for (uint32_t i = 0; i < n; i++) {
      TString* name = LoadString(S);
      int sp = LoadInt(S);
      int ep = LoadInt(S);
      luaM_reallocvector(L, f->locvars, size_t(f->sizelocvars), size_t(f->sizelocvars) + 1);
      LocVar& lv = f->locvars[f->sizelocvars++];
      lv.varname = name ? name : luaS_new(L, "?");
      lv.startpc = sp;
      lv.endpc = ep;
    }
  }
  {
    uint32_t n = LoadCount(S);
    // Upvalue names are either absent or exactly one per upvalue.
    if (n != 0 && n != f->nups) error(S, "bad nupvalues");
    for (uint32_t i = 0; i < n; i++) {
      TString* name = LoadString(S);
      luaM_reallocvector(L, f->upvalues, size_t(f->sizeupvalues), size_t(f->sizeupvalues) + 1);
      f->upvalues[f->sizeupvalues++] = name ? name : luaS_new(L, "?");
    }
  }
  LoadConstants(S, f);
  {
    std::vector<Instruction> code;
    LoadVector(S, code, LoadCount(S));
    f->code = luaM_newvector<Instruction>(L, code.size());
    f->sizecode = int(code.size());
    if (!code.empty()) memcpy(f->code, code.data(), code.size() * sizeof(Instruction));
  }
  verify(S, f);
  // depth is restored only on success; an error throws past this point.
  S->depth--;
  return f;
}

void LoadHeader(LoadState* S) {
  char sig[4];
  LoadBlock(S, sig, 4);
  if (memcmp(sig, LUA_SIGNATURE, 4) != 0) error(S, "bad signature");
  if (LoadByte(S) != 0x50) error(S, "bad version");
  int endian = LoadByte(S);
  uint16_t one = 1;
  // The first byte of a native uint16_t 1 is 1 on little-endian machines and 0 on big-endian ones,
  // matching the flag's encoding.
  int native = *reinterpret_cast<uint8_t*>(&one);
  if (endian > 1) error(S, "bad byte order");
  S->swap = endian != native;
  if (LoadByte(S) != 4) error(S, "bad size of int");
  int ss = LoadByte(S);
  if (ss != 4 && ss != 8) error(S, "bad size of size_t");
  S->sizesize = ss;
  if (LoadByte(S) != 4) error(S, "bad size of Instruction");
  if (LoadByte(S) != SIZE_OP || LoadByte(S) != SIZE_A || LoadByte(S) != SIZE_B || LoadByte(S) != SIZE_C)
    error(S, "bad instruction format");
  if (LoadByte(S) != int(sizeof(lua_Number))) error(S, "bad size of number");
  // The test number is compared after any swap, so a different floating-point layout is rejected
  // even when the sizes match.
  if (LoadNumber(S) != lua_Number(3.14159265358979323846E7)) error(S, "unknown number format");
}

}  // namespace

Proto* luaU_undump(lua_State* L, ZIO* Z, const char* name) {
  LoadState S;
  // Strips the '@' or '=' marker from the chunk name, and replaces a name starting with the escape
  // byte by a fixed label, so error messages stay readable.
  if (*name == '@' || *name == '=')
    S.name = name + 1;
  else if (*name == '\033')
    S.name = "binary string";
  else
    S.name = name;
  S.L = L;
  S.Z = Z;
  S.swap = false;
  S.sizesize = 4;
  S.depth = 0;
  LoadHeader(&S);
  Proto* f = LoadFunction(&S, nullptr);
  // The main function is created without upvalues, so a chunk whose main function declares any is
  // refused.
  if (f->nups != 0) error(&S, "bad main function");
  return f;
}

}  // namespace qxlua
