// Lexical analyser: byte and UTF-16LE sources.
#pragma once

#include "lua/zio.h"

#include <vector>

namespace qxlua {

// Character tokens use their own code, so reserved token codes start above every byte value.
constexpr int FIRST_RESERVED = 257;

// The order must match token2string in lexer.cpp; TK_AND through TK_WHILE are the keywords.
enum RESERVED {
  TK_AND = FIRST_RESERVED, TK_BREAK, TK_CONTINUE, TK_DO, TK_ELSE, TK_ELSEIF, TK_END, TK_FALSE,
  TK_FOR, TK_FUNCTION, TK_IF, TK_IN, TK_LOCAL, TK_NIL, TK_NOT, TK_OR, TK_REPEAT, TK_RETURN,
  TK_THEN, TK_TRUE, TK_UNTIL, TK_WHILE,
  TK_NAME, TK_CONCAT, TK_DOTS, TK_EQ, TK_GE, TK_LE, TK_NE, TK_NUMBER, TK_STRING, TK_WSTRING,
  TK_SHL, TK_SHR, TK_EOS
};
constexpr int NUM_RESERVED = TK_WHILE - FIRST_RESERVED + 1;

// r carries a number's value, and ts carries a name's or a string's text.
struct SemInfo {
  lua_Number r;
  TString* ts;
};

struct Token {
  int token;
  SemInfo seminfo;
};

struct FuncState;

struct LexState {
  int current;     // current character (byte or unit)
  int linenumber;
  int lastline;    // line of the last consumed token
  Token t;
  // A lookahead token of TK_EOS means no token is pending.
  Token lookahead;
  FuncState* fs;
  lua_State* L;
  ZIO* z;
  std::vector<lua_WChar> buff;  // text of the current token
  TString* source;
  int nestlevel;
};

void luaX_init(lua_State* L);
void luaX_setinput(lua_State* L, LexState* ls, ZIO* z, TString* source);
int luaX_lex(LexState* ls, SemInfo* seminfo);
void luaX_next(LexState* ls);
void luaX_lookahead(LexState* ls);
[[noreturn]] void luaX_syntaxerror(LexState* ls, const char* msg);
[[noreturn]] void luaX_errorline(LexState* ls, const char* s, const char* token, int line);
void luaX_checklimit(LexState* ls, int val, int limit, const char* msg);
const char* luaX_token2str(LexState* ls, int token);

}  // namespace qxlua
