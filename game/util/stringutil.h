#pragma once
// Zero-terminated string helpers beneath the game's one-line descriptors.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/sharedstring.h"

// Cuts `s` at every `delimiter`, trims blanks from each piece and keeps only
// the pieces that are not empty; returns their number. Null or empty gives 0.
int32_t SplitString(const char* s, char delimiter, std::vector<TSharedString>& out);
// The same pieces, for callers that work on std::string.
std::vector<std::string> SplitToStrings(const std::string& s, char delimiter);

// Null gives an empty string.
inline std::string StringOrEmpty(const char* s) { return s ? s : ""; }

// A copy in new memory; null gives null.
std::unique_ptr<char[]> StrDup(const char* s);

// Ends the string before its trailing spaces and returns a pointer past its
// leading ones. Only the space character is a blank (tabs stay).
char* TrimSpaces(char* s);

// `tokenStart` = s. When the delimiter occurs it becomes a terminator and the
// character after it is returned; otherwise s's terminator, or null when s is
// empty (and for null s).
char* NextToken(char* s, char** tokenStart, char delimiter);

// Formats into one of three static 1024-byte buffers used in turn, so a result
// stays valid for the next two calls. Not re-entrant.
const char* FormatTemp(const char* format, ...) __attribute__((format(printf, 1, 2)));
