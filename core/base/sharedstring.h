#pragma once

#include <cstdarg>
#include <cstdint>

// The shared record behind a TSharedString. The count is a plain integer:
// string values stay on the thread that made them (the cursor and sound
// threads must not share them).
struct TSharedStringRep {
  char* text;
  int32_t count;
  int32_t capacity;
};

// Copy-on-write, reference-counted byte string (normally UTF-8). Null is the
// empty string. Copies share one record; every modifier first makes the
// record private.
class TSharedString {
 public:
  // Flags of Find, FindChar and Replace.
  enum : int { kCaseInsensitive = 1, kAll = 2, kBackwards = 4 };

  TSharedString() = default;
  TSharedString(const char* text);  // NOLINT: implicit like a string literal
  TSharedString(const char* bytes, int count);
  TSharedString(const TSharedString& other);
  TSharedString(TSharedString&& other) noexcept;
  ~TSharedString();

  TSharedString& operator=(const TSharedString& other);
  TSharedString& operator=(TSharedString&& other) noexcept;
  TSharedString& operator=(const char* text);
  void Assign(const char* bytes, int count);

  static TSharedString FromCodePoint(uint32_t codePoint);
  static TSharedString Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static TSharedString PrintfV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
  void AssignPrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  int Length() const;
  const char* CStr() const;
  bool IsEmpty() const { return Length() == 0; }
  char CharAt(int index) const;
  int ToInt() const;
  float ToFloat() const;
  int SkipCharsInSet(const char* set, int pos) const;
  int Find(const char* needle, int flags = 0, int start = 0) const;
  int FindChar(char c, int flags = 0, int start = 0) const;
  TSharedString Substring(int pos, int count = -1) const;
  int Compare(const TSharedString& other) const;
  int Capacity() const { return rep_ ? rep_->capacity : 0; }
  // How many strings share this one's record (0 for null); for tests.
  int ShareCount() const { return rep_ ? rep_->count : 0; }

  TSharedString& operator+=(const TSharedString& other);
  TSharedString& operator+=(char c);
  void Append(const char* bytes, int count);
  int WriteAt(int pos, const void* bytes, int count, bool terminate);
  void Reserve(int n);
  void Erase(int pos, int count = -1);
  void ToLowerInPlace();
  TSharedString& Replace(const char* find, const char* with, int flags = 0, int start = 0);

 private:
  static TSharedStringRep* NewRep(int capacity);
  void Release();
  void MakePrivate();

  TSharedStringRep* rep_ = nullptr;
};

TSharedString operator+(const TSharedString& a, const TSharedString& b);
TSharedString operator+(const TSharedString& a, char c);
bool operator==(const TSharedString& a, const TSharedString& b);
bool operator!=(const TSharedString& a, const TSharedString& b);
bool operator<(const TSharedString& a, const TSharedString& b);

// Three-way comparison of two texts: the installed collation handler when
// there is one, else unsigned bytes. Returns -1, 0 or 1.
int CompareStrings(const char* a, const char* b);

// A collation handler compares two NUL-terminated texts; only the sign of
// its result counts. The source is asked once, on the first comparison.
using TCollationCompare = int (*)(const char* a, const char* b);
using TCollationSource = TCollationCompare (*)();
// Installs the source and forgets any remembered answer (null: no source).
void SetCollationSource(TCollationSource source);
