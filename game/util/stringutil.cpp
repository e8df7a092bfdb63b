/*
 * Splits delimited text by copying it, cutting at each delimiter with NextToken and trimming
 * spaces from each piece, dropping pieces that end up empty. FormatTemp formats into three static
 * buffers in rotation.
 */
#include "game/util/stringutil.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

int32_t SplitString(const char* s, char delimiter, std::vector<TSharedString>& out) {
  out.clear();
  if (!s || !*s) return 0;
  // The split works on a copy, so s stays unchanged.
  std::unique_ptr<char[]> copy = StrDup(s);
  char* rest = copy.get();
  while (rest) {
    char* token = nullptr;
    rest = NextToken(rest, &token, delimiter);
    // Example: "a; ;b" gives "a" and "b"; the middle piece trims to empty and is dropped, and the
    // last call reaches the terminator, yields an empty token and ends the loop.
    if (!token) break;
    const char* piece = TrimSpaces(token);
    if (*piece) out.emplace_back(piece);
  }
  return static_cast<int32_t>(out.size());
}

std::vector<std::string> SplitToStrings(const std::string& s, char delimiter) {
  std::vector<TSharedString> pieces;
  SplitString(s.c_str(), delimiter, pieces);
  std::vector<std::string> out;
  out.reserve(pieces.size());
  for (const TSharedString& piece : pieces) out.emplace_back(piece.CStr());
  return out;
}

std::unique_ptr<char[]> StrDup(const char* s) {
  if (!s) return nullptr;
  const size_t n = std::strlen(s);
  std::unique_ptr<char[]> copy(new char[n + 1]);
  // The terminator is copied too.
  std::memcpy(copy.get(), s, n + 1);
  return copy;
}

char* TrimSpaces(char* s) {
  if (!s) return nullptr;
  size_t n = std::strlen(s);
  while (n > 0 && s[n - 1] == ' ') s[--n] = '\0';
  while (*s == ' ') ++s;
  return s;
}

char* NextToken(char* s, char** tokenStart, char delimiter) {
  if (tokenStart) *tokenStart = s;
  if (!s || !*s) return nullptr;
  // A NUL delimiter would match the terminator and never move on.
  if (delimiter != '\0') {
    if (char* at = std::strchr(s, delimiter)) {
      *at = '\0';
      return at + 1;
    }
  }
  // Without a delimiter the terminator is returned, so the next call yields an empty token and
  // returns null.
  return s + std::strlen(s);
}

const char* FormatTemp(const char* format, ...) {
  static char buffers[3][1024];
  static int next = 0;
  char* buffer = buffers[next];
  // The fourth call reuses the first call's buffer.
  next = (next + 1) % 3;
  va_list args;
  va_start(args, format);
  // Output past 1023 characters is cut off; a null format gives an empty string.
  std::vsnprintf(buffer, sizeof buffers[0], format ? format : "", args);
  va_end(args);
  return buffer;
}
