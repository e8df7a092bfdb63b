/*
 * Turns a stream of bytes or UTF-16 units, read through a ZIO, into tokens for the parser.
 * luaX_setinput primes a LexState with its first character. Each luaX_next call then either takes
 * the pending lookahead or calls luaX_lex, which skips blanks and comments and hands numerals,
 * long strings and quoted strings to helpers. The helpers gather the token's text in ls->buff, one
 * unit per element, before making a TString or number from it. Every error goes through
 * luaX_errorline, which throws LUA_ERRSYNTAX, and luaX_init's marks on the keyword strings are how
 * names and keywords are told apart.
 */
#include "lua/lexer.h"

#include "lua/do.h"
#include "lua/string.h"

#include <climits>
#include <cstdio>
#include <string>

namespace qxlua {

namespace {

// Indexed by token - FIRST_RESERVED, so the order must match enum RESERVED. The first NUM_RESERVED
// entries are the interned keywords; the rest only name other tokens in messages.
const char* const token2string[] = {
    "and", "break", "continue", "do", "else", "elseif", "end", "false", "for", "function",
    "if", "in", "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while",
    "*name", "..", "...", "==", ">=", "<=", "~=", "*number", "*string", "*wstring", "<<", ">>", "<eof>"};

inline bool isalpha_(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
inline bool isdigit_(int c) { return c >= '0' && c <= '9'; }
inline bool isalnum_(int c) { return isalpha_(c) || isdigit_(c); }
inline int hexdigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

inline void next(LexState* ls) { ls->current = zgetc(ls->z); }
inline void save(LexState* ls, int c) { ls->buff.push_back(lua_WChar(c)); }
inline void save_and_next(LexState* ls) {
  save(ls, ls->current);
  next(ls);
}

// Called with current on '\n'. It consumes the newline and counts it, failing with "too many lines
// in a chunk" past INT_MAX - 2.
void inclinenumber(LexState* ls) {
  next(ls);  // skip '\n'
  ++ls->linenumber;
  luaX_checklimit(ls, ls->linenumber, INT_MAX - 2, "lines in a chunk");
}

// Keeps only the low byte of each unit, so wide-string units above 0xFF lose their high byte. Used
// for error text and numeral parsing.
std::string bufftext(LexState* ls) {
  std::string s;
  s.reserve(ls->buff.size());
  for (lua_WChar u : ls->buff) s.push_back(char(u & 0xFF));
  return s;
}

// Literal tokens are shown by their gathered text and others by name; luaX_errorline throws, so
// the second call runs only for non-literals.
[[noreturn]] void lexerror(LexState* ls, const char* s, int token) {
  if (token == TK_STRING || token == TK_WSTRING || token == TK_NAME || token == TK_NUMBER) {
    std::string t = bufftext(ls);
    luaX_errorline(ls, s, t.c_str(), ls->linenumber);
  }
  luaX_errorline(ls, s, luaX_token2str(ls, token), ls->linenumber);
}

TString* newbytes(LexState* ls, size_t from, size_t to) {
  std::string s;
  s.reserve(to - from);
  for (size_t i = from; i < to; i++) s.push_back(char(ls->buff[i] & 0xFF));
  return luaS_newlstr(ls->L, s.data(), s.size());
}

// comma is true when the caller already consumed a leading '.', which is saved again so the text
// reads like ".5". Decimal text is judged as a whole by luaO_str2d.
void read_numeral(LexState* ls, bool comma, SemInfo* seminfo) {
  bool isint = !comma;
  if (comma) save(ls, '.');
  // Hexadecimal: "0x" (lower-case x) and at most 8 digits, unsigned 32-bit.
  if (!comma && ls->current == '0') {
    save_and_next(ls);
    // Only a lower-case x counts: "0X1" lexes as the number 0 followed by the name X1.
    if (ls->current == 'x') {
      save_and_next(ls);
      uint32_t v = 0;
      // At most eight digits, so v stays within 0xFFFFFFFF; "0xff" gives 255 and "0x" alone gives
      // 0.
      for (int n = 0; n < 8; n++) {
        int d = ls->current < 128 ? hexdigit(ls->current) : -1;
        if (d < 0) break;
        v = v * 16 + uint32_t(d);
        save_and_next(ls);
      }
      seminfo->r = lua_Number(v);
      return;
    }
  }
  while (isdigit_(ls->current)) save_and_next(ls);
  if (ls->current == '.') {
    isint = false;
    save_and_next(ls);
    // A second dot right after the point, as in "1..2", is refused rather than read as "1."
    // concatenated with 2.
    if (ls->current == '.') {
      save_and_next(ls);
      lexerror(ls, "ambiguous syntax (decimal point x string concatenation)", TK_NUMBER);
    }
  }
  while (isdigit_(ls->current)) save_and_next(ls);
  if (ls->current == 'e' || ls->current == 'E') {
    isint = false;
    save_and_next(ls);
    if (ls->current == '+' || ls->current == '-') save_and_next(ls);
    while (isdigit_(ls->current)) save_and_next(ls);
  }
  std::string text = bufftext(ls);
  if (!luaO_str2d(text.data(), text.size(), &seminfo->r))
    lexerror(ls, isint ? "malformed integer" : "malformed number", TK_NUMBER);
}

// Entered with buff holding the first '[' and current on the second. Nested "[[" raise cont, and
// only a "]]" at depth zero ends the literal. With a null seminfo it is a comment: plain
// characters are skipped, not saved, and buff is emptied at each newline.
void read_long_string(LexState* ls, SemInfo* seminfo) {
  int cont = 0;
  save_and_next(ls);  // second '['
  if (ls->current == '\n') inclinenumber(ls);  // a first newline is skipped
  for (;;) {
    switch (ls->current) {
      case EOZ:
        save(ls, '\0');
        ls->buff.pop_back();
        lexerror(ls, seminfo ? "unfinished long string" : "unfinished long comment", TK_EOS);
      case '[':
        save_and_next(ls);
        if (ls->current == '[') {
          cont++;
          save_and_next(ls);
        }
        continue;
      case ']':
        save_and_next(ls);
        if (ls->current == ']') {
          if (cont == 0) goto endloop;
          cont--;
          save_and_next(ls);
        }
        continue;
      case '\n':
        save(ls, '\n');
        inclinenumber(ls);
        if (!seminfo) ls->buff.clear();
        continue;
      default:
        if (seminfo)
          save_and_next(ls);
        else
          next(ls);
    }
  }
endloop:
  save_and_next(ls);  // closing ']'
  // buff holds "[[" + text + "]]" and both pairs are cut off; "[[\nab]]" gives "ab", since the
  // first newline was never saved.
  if (seminfo) seminfo->ts = newbytes(ls, 2, ls->buff.size() - 2);
}

// On entry the opening quote del is still current, and start marks where its copy lands in buff.
// The backslash of an escape is never saved, only the value it stands for. Wide strings keep whole
// units, while narrow ones keep each unit's low byte.
void read_string(LexState* ls, int del, SemInfo* seminfo, bool wide) {
  size_t start = ls->buff.size();
  save_and_next(ls);
  while (ls->current != del) {
    switch (ls->current) {
      case EOZ: lexerror(ls, "unfinished string", TK_EOS);
      case '\n': lexerror(ls, "unfinished string", wide ? TK_WSTRING : TK_STRING);
      case '\\': {
        next(ls);
        int c;
        switch (ls->current) {
          case 'a': c = '\a'; break;
          case 'b': c = '\b'; break;
          case 'f': c = '\f'; break;
          case 'n': c = '\n'; break;
          case 'r': c = '\r'; break;
          case 't': c = '\t'; break;
          case 'v': c = '\v'; break;
          case '\n':
            save(ls, '\n');
            inclinenumber(ls);
            continue;
          case EOZ: continue;  // the loop reports it
          case 'x': {
            next(ls);
            // "\x41" gives 65 either way. In a wide string "\x4E2D" is one unit 0x4E2D, while a
            // narrow one reads "\x4E" and keeps "2D" as text. No hex digit saves a plain 'x'.
            int maxd = wide ? 4 : 2;
            int v = 0, n = 0;
            while (n < maxd && ls->current >= 0 && ls->current < 128 && hexdigit(ls->current) >= 0) {
              v = v * 16 + hexdigit(ls->current);
              n++;
              next(ls);
            }
            save(ls, n == 0 ? 'x' : v);
            continue;
          }
          default:
            if (!isdigit_(ls->current)) {
              save_and_next(ls);  // \\, \", \', \? and any other character
            } else {
              // Up to three decimal digits: "\065" gives 65 and "\1234" gives 123 then '4'. A
              // value above 255, like "\300", is an error even in a wide string.
              int i = 0;
              c = 0;
              do {
                c = 10 * c + (ls->current - '0');
                next(ls);
              } while (++i < 3 && isdigit_(ls->current));
              if (c > UCHAR_MAX) {
                save(ls, '\0');
                ls->buff.pop_back();
                lexerror(ls, "escape sequence too large", wide ? TK_WSTRING : TK_STRING);
              }
              save(ls, c);
            }
            continue;
        }
        save(ls, c);
        next(ls);
        continue;
      }
      default: save_and_next(ls);
    }
  }
  save_and_next(ls);  // closing delimiter
  size_t from = start + 1, to = ls->buff.size() - 1;
  if (wide) {
    seminfo->ts = luaS_newlwstr(ls->L, ls->buff.data() + from, to - from);
  } else {
    seminfo->ts = newbytes(ls, from, to);
  }
}

}  // namespace

// reserved holds the keyword's index plus one, so 0 still means an ordinary name. "and" gets 1,
// which luaX_lex maps back to 1 - 1 + 257 = TK_AND.
void luaX_init(lua_State* L) {
  for (int i = 0; i < NUM_RESERVED; i++) {
    TString* ts = luaS_new(L, token2string[i]);
    luaS_fix(ts);
    ts->reserved = uint8_t(i + 1);
  }
}

void luaX_checklimit(LexState* ls, int val, int limit, const char* msg) {
  if (val > limit) {
    std::string m = "too many " + std::string(msg);
    luaX_syntaxerror(ls, m.c_str());
  }
}

// Pushes "<chunk>:<line>: <message> near `<token>'" as the error value, then throws.
void luaX_errorline(LexState* ls, const char* s, const char* token, int line) {
  lua_State* L = ls->L;
  char buff[LUA_IDSIZE];
  luaO_chunkid(buff, ls->source->data(), LUA_IDSIZE);
  luaO_pushfstring(L, "%s:%d: %s near `%s'", buff, line, s, token);
  luaD_throw(L, LUA_ERRSYNTAX);
}

const char* luaX_token2str(LexState* ls, int token) {
  if (token < FIRST_RESERVED) {
    if (token < 32 || token == 127 || token > 254) return luaO_pushfstring(ls->L, "char(%d)", token);
    return luaO_pushfstring(ls->L, "%c", token);
  }
  return token2string[token - FIRST_RESERVED];
}

// Reports against the current token t: a name by its string, a literal by the text left in buff,
// anything else by its token name.
void luaX_syntaxerror(LexState* ls, const char* msg) {
  const char* lasttoken;
  std::string text;
  switch (ls->t.token) {
    case TK_NAME: lasttoken = ls->t.seminfo.ts->data(); break;
    case TK_STRING:
    case TK_NUMBER:
    case TK_WSTRING:
      text = bufftext(ls);
      lasttoken = text.c_str();
      break;
    default: lasttoken = luaX_token2str(ls, ls->t.token); break;
  }
  luaX_errorline(ls, msg, lasttoken, ls->linenumber);
}

void luaX_setinput(lua_State* L, LexState* ls, ZIO* z, TString* source) {
  ls->L = L;
  ls->lookahead.token = TK_EOS;
  ls->z = z;
  ls->fs = nullptr;
  ls->linenumber = 1;
  ls->lastline = 1;
  ls->source = source;
  ls->nestlevel = 0;
  next(ls);
  // The '\n' ending that line stays current, so the next luaX_lex counts it.
  if (ls->current == '#') {  // skip a first line starting with '#'
    do {
      next(ls);
    } while (ls->current != '\n' && ls->current != EOZ);
  }
}

int luaX_lex(LexState* ls, SemInfo* seminfo) {
  for (;;) {
    ls->buff.clear();
    switch (ls->current) {
      case '\n': inclinenumber(ls); continue;
      case '-':
        next(ls);
        if (ls->current != '-') return '-';
        next(ls);
        // Only "--[[" opens a long comment. Anything else after "--" is a line comment, read up to
        // but not including '\n' so the next pass counts the line.
        if (ls->current == '[') {
          next(ls);
          if (ls->current == '[') {
            save(ls, '[');
            read_long_string(ls, nullptr);
            ls->buff.clear();
            continue;
          }
        }
        while (ls->current != '\n' && ls->current != EOZ) next(ls);
        continue;
      case '[':
        save_and_next(ls);
        if (ls->current != '[') return '[';
        read_long_string(ls, seminfo);
        return TK_STRING;
      case '=':
        next(ls);
        if (ls->current != '=') return '=';
        next(ls);
        return TK_EQ;
      case '<':
        next(ls);
        if (ls->current == '=') {
          next(ls);
          return TK_LE;
        }
        if (ls->current == '<') {
          next(ls);
          return TK_SHL;
        }
        return '<';
      case '>':
        next(ls);
        if (ls->current == '=') {
          next(ls);
          return TK_GE;
        }
        if (ls->current == '>') {
          next(ls);
          return TK_SHR;
        }
        return '>';
      case '~':
        next(ls);
        if (ls->current != '=') return '~';
        next(ls);
        return TK_NE;
      case '"':
      case '\'': read_string(ls, ls->current, seminfo, false); return TK_STRING;
      case '.':
        save_and_next(ls);
        if (ls->current == '.') {
          next(ls);
          if (ls->current == '.') {
            next(ls);
            return TK_DOTS;
          }
          return TK_CONCAT;
        }
        if (!isdigit_(ls->current)) return '.';
        // Drops the '.' saved above; read_numeral saves it again because comma is true.
        ls->buff.clear();
        read_numeral(ls, true, seminfo);
        return TK_NUMBER;
      case EOZ: return TK_EOS;
      default: {
        int c = ls->current;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
          next(ls);
          continue;
        }
        if (isdigit_(c)) {
          read_numeral(ls, false, seminfo);
          return TK_NUMBER;
        }
        if (isalpha_(c)) {
          do {
            save_and_next(ls);
          } while (isalnum_(ls->current));
          // Only the name L directly followed by a double quote opens a wide string. L'x' lexes as
          // the name L followed by a narrow string, and "Lx" stays a name.
          if (ls->buff.size() == 1 && ls->buff[0] == 'L' && ls->current == '"') {
            ls->buff.clear();
            read_string(ls, '"', seminfo, true);
            return TK_WSTRING;
          }
          TString* ts = newbytes(ls, 0, ls->buff.size());
          if (ts->reserved > 0) return ts->reserved - 1 + FIRST_RESERVED;
          seminfo->ts = ts;
          return TK_NAME;
        }
        if (c > 254) {
          next(ls);
          luaX_errorline(ls, "invalid wide char", luaO_pushfstring(ls->L, "char(%d)", c), ls->linenumber);
        }
        if (c < 32 || c == 127) {
          next(ls);
          luaX_errorline(ls, "invalid control char", luaO_pushfstring(ls->L, "char(%d)", c), ls->linenumber);
        }
        next(ls);
        return c;  // single-char tokens (+ - / etc.)
      }
    }
  }
}

// lastline is taken before any lexing moves linenumber on; a pending lookahead is used once and
// then cleared.
void luaX_next(LexState* ls) {
  ls->lastline = ls->linenumber;
  if (ls->lookahead.token != TK_EOS) {
    ls->t = ls->lookahead;
    ls->lookahead.token = TK_EOS;
  } else {
    ls->t.token = luaX_lex(ls, &ls->t.seminfo);
  }
}

// There is one slot: a second call before luaX_next overwrites the earlier lookahead.
void luaX_lookahead(LexState* ls) { ls->lookahead.token = luaX_lex(ls, &ls->lookahead.seminfo); }

}  // namespace qxlua
