/*
 * Keeps text in a heap record that all copies share and count. Copying raises the count, Release
 * lowers it and frees the record at zero, and each in-place modifier first calls MakePrivate, so a
 * change never shows in another copy. A null record stands for the empty string, so readers check
 * rep_ before touching text. NewRep zero-fills buffers, and writers clear the bytes they free
 * behind the terminator. Comparisons go through CompareStrings, which asks the installed collation
 * source once for a handler and otherwise compares unsigned bytes.
 */
#include "core/base/sharedstring.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/base/utf8.h"

namespace {

const char kEmptyText[1] = {0};

struct TCollationState {
  TCollationSource source = nullptr;
  bool asked = false;
  TCollationCompare handler = nullptr;
};

// Constant-initialised, so comparisons during static start-up see it too.
constinit TCollationState g_collation;

TCollationState& Collation() { return g_collation; }

int SignOf(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Leaves room for n bytes plus a terminator and never goes below 16: n = 3 gives 16, n = 20 gives
// 21.
int NewCapacity(int n) { return n >= 15 ? n + 1 : 16; }

}  // namespace

void SetCollationSource(TCollationSource source) {
  TCollationState& c = Collation();
  c.source = source;
  // Clearing asked makes the next comparison query the new source.
  c.asked = false;
  c.handler = nullptr;
}

int CompareStrings(const char* a, const char* b) {
  TCollationState& c = Collation();
  if (!c.asked) {
    c.asked = true;
    // A source that returns null leaves byte order in force until the next SetCollationSource.
    c.handler = c.source ? c.source() : nullptr;
  }
  if (c.handler) return SignOf(c.handler(a, b));
  // strcmp compares bytes as unsigned char.
  return SignOf(std::strcmp(a, b));
}

// Buffers start zeroed and every writer clears what it frees behind the
// terminator, so no stale byte can reappear as text.
TSharedStringRep* TSharedString::NewRep(int capacity) {
  // Allocates at least one byte so the terminator always fits; the count starts at 1 for the
  // caller.
  if (capacity < 1) capacity = 1;
  auto* rep = new TSharedStringRep;
  rep->text = static_cast<char*>(std::calloc(static_cast<size_t>(capacity), 1));
  if (!rep->text) {
    delete rep;
    throw std::bad_alloc();
  }
  rep->count = 1;
  rep->capacity = capacity;
  return rep;
}

void TSharedString::Release() {
  if (rep_ && --rep_->count == 0) {
    std::free(rep_->text);
    delete rep_;
  }
  // rep_ becomes null whether or not the record was freed, so a released string reads as empty.
  rep_ = nullptr;
}

void TSharedString::MakePrivate() {
  if (rep_ && rep_->count > 1) {
    // Makes a fresh record holding just the text (capacity length + 1); assigning it drops this
    // string's share of the old record.
    TSharedString own(rep_->text);
    *this = own;
  }
}

TSharedString::TSharedString(const char* text) {
  // Null text still gets an allocated empty record, unlike the default constructor.
  if (!text) {
    rep_ = NewRep(16);
    return;
  }
  size_t n = std::strlen(text);
  // Refuses lengths whose terminator would not fit in int.
  if (n >= INT_MAX) throw std::bad_alloc();
  rep_ = NewRep(static_cast<int>(n) + 1);
  std::memcpy(rep_->text, text, n);
}

TSharedString::TSharedString(const char* bytes, int count) {
  // A negative count or missing bytes give an empty string.
  if (count < 0 || (count > 0 && !bytes)) count = 0;
  rep_ = NewRep(NewCapacity(count));
  if (count) std::memcpy(rep_->text, bytes, static_cast<size_t>(count));
}

TSharedString::TSharedString(const TSharedString& other) : rep_(other.rep_) {
  if (rep_) ++rep_->count;
}

TSharedString::TSharedString(TSharedString&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }

TSharedString::~TSharedString() { Release(); }

TSharedString& TSharedString::operator=(const TSharedString& other) {
  if (rep_ == other.rep_) return *this;
  TSharedStringRep* keep = other.rep_;
  if (keep) ++keep->count;
  Release();
  rep_ = keep;
  return *this;
}

TSharedString& TSharedString::operator=(TSharedString&& other) noexcept {
  if (this != &other) {
    Release();
    rep_ = other.rep_;
    other.rep_ = nullptr;
  }
  return *this;
}

TSharedString& TSharedString::operator=(const char* text) {
  // Building the copy first keeps text that points into this string's own buffer readable until it
  // has been copied.
  TSharedString fresh(text);
  return *this = fresh;
}

void TSharedString::Assign(const char* bytes, int count) {
  TSharedString fresh(bytes, count);
  *this = fresh;
}

TSharedString TSharedString::FromCodePoint(uint32_t codePoint) {
  char buf[4];
  int n = Utf8EncodeChar(codePoint, buf);
  if (n == 0) return TSharedString();
  return TSharedString(buf, n);
}

TSharedString TSharedString::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  TSharedString s = PrintfV(format, args);
  va_end(args);
  return s;
}

TSharedString TSharedString::PrintfV(const char* format, va_list args) {
  if (!format) return TSharedString();
  char buf[4096];
  va_list first;
  va_copy(first, args);
  // Most results fit the stack buffer. Each pass uses its own copy of the va_list, because one
  // consumed by vsnprintf cannot be reused.
  int n = std::vsnprintf(buf, sizeof buf, format, first);
  va_end(first);
  if (n >= 0 && n < static_cast<int>(sizeof buf)) return TSharedString(buf);
  va_list measure;
  va_copy(measure, args);
  // With a null buffer and size 0, vsnprintf only returns the needed length.
  n = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (n < 0) return TSharedString();
  TSharedString s;
  s.rep_ = NewRep(n + 1);
  va_list second;
  va_copy(second, args);
  std::vsnprintf(s.rep_->text, static_cast<size_t>(n) + 1, format, second);
  va_end(second);
  return s;
}

void TSharedString::AssignPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  *this = PrintfV(format, args);
  va_end(args);
}

// Counts up to the first zero byte on every call, so an embedded NUL shortens the string.
int TSharedString::Length() const { return rep_ ? static_cast<int>(std::strlen(rep_->text)) : 0; }

const char* TSharedString::CStr() const { return rep_ ? rep_->text : kEmptyText; }

char TSharedString::CharAt(int index) const {
  if (index < 0 || index >= Length()) return 0;
  return rep_->text[index];
}

int TSharedString::ToInt() const { return rep_ ? std::atoi(rep_->text) : 0; }

float TSharedString::ToFloat() const { return rep_ ? static_cast<float>(std::atof(rep_->text)) : 0.0f; }

int TSharedString::SkipCharsInSet(const char* set, int pos) const {
  if (!rep_) return 0;
  int len = Length();
  // A position at or past the end returns the length; a negative one starts at 0.
  if (pos >= len) return len;
  if (pos < 0) pos = 0;
  if (!set) return pos;
  return pos + static_cast<int>(std::strspn(rep_->text + pos, set));
}

int TSharedString::FindChar(char c, int flags, int start) const {
  int len = Length();
  if (!rep_ || start < 0 || start >= len) return -1;
  const bool nocase = flags & kCaseInsensitive;
  auto same = [&](char a) {
    return nocase ? std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(c)) : a == c;
  };
  // Backwards, start counts from the end: with length 5, start 0 begins at index 4 and start 1 at
  // index 3.
  if (flags & kBackwards) {
    for (int i = len - start - 1; i >= 0; --i)
      if (same(rep_->text[i])) return i;
  } else {
    for (int i = start; i < len; ++i)
      if (same(rep_->text[i])) return i;
  }
  return -1;
}

int TSharedString::Find(const char* needle, int flags, int start) const {
  int len = Length();
  if (!rep_ || start < 0 || start >= len) return -1;
  if (!needle) needle = kEmptyText;
  const int nlen = static_cast<int>(std::strlen(needle));
  // The last position where the needle still fits; a needle longer than the text makes it
  // negative, so no position is tried.
  const int last = len - nlen;
  const bool nocase = flags & kCaseInsensitive;
  auto matchesAt = [&](int pos) {
    for (int k = 0; k < nlen; ++k) {
      unsigned char a = static_cast<unsigned char>(rep_->text[pos + k]);
      unsigned char b = static_cast<unsigned char>(needle[k]);
      if (nocase ? std::toupper(a) != std::toupper(b) : a != b) return false;
    }
    return true;
  };
  if (flags & kBackwards) {
    // Backwards, start again counts from the end: text length 5 and needle length 2 give last = 3,
    // so start 0 begins at index 3.
    for (int i = last - start; i >= 0; --i)
      if (matchesAt(i)) return i;
  } else {
    for (int i = start; i <= last; ++i)
      if (matchesAt(i)) return i;
  }
  return -1;
}

// The count is clamped to the text, so a long count never reads past it.
TSharedString TSharedString::Substring(int pos, int count) const {
  int len = Length();
  // A bad position or a zero count gives the null string.
  if (pos < 0 || pos >= len || count == 0) return TSharedString();
  if (count < 0 || count > len - pos) count = len - pos;
  return TSharedString(rep_->text + pos, count);
}

int TSharedString::Compare(const TSharedString& other) const {
  if (rep_ == other.rep_) return 0;
  // A null record equals an empty text.
  if (!rep_) return other.rep_->text[0] ? -1 : 0;
  if (!other.rep_) return rep_->text[0] ? 1 : 0;
  return CompareStrings(rep_->text, other.rep_->text);
}

TSharedString& TSharedString::operator+=(const TSharedString& other) {
  // The copy raises the share count, so MakePrivate in Append moves this string to a new record
  // while the bytes being read stay in keep's record.
  TSharedString keep(other);  // other may be this string
  Append(keep.CStr(), keep.Length());
  return *this;
}

TSharedString& TSharedString::operator+=(char c) {
  Append(&c, 1);
  return *this;
}

void TSharedString::Append(const char* bytes, int count) {
  if (count <= 0 || !bytes) return;
  MakePrivate();
  const int len = Length();
  // Refuses sizes where len + count + 1 would overflow int.
  if (count > INT_MAX - len - 1) throw std::bad_alloc();
  const int need = len + count + 1;
  // Grows to exactly the needed size, with at least 16.
  if (!rep_ || rep_->capacity < need) {
    // Bytes may point into the old buffer, which lives until the copy is made.
    TSharedStringRep* grown = NewRep(need < 16 ? 16 : need);
    if (rep_) std::memcpy(grown->text, rep_->text, static_cast<size_t>(len));
    std::memcpy(grown->text + len, bytes, static_cast<size_t>(count));
    Release();
    rep_ = grown;
    return;
  }
  // Uses memmove because bytes may lie inside this buffer.
  std::memmove(rep_->text + len, bytes, static_cast<size_t>(count));
  rep_->text[need - 1] = 0;
}

int TSharedString::WriteAt(int pos, const void* bytes, int count, bool terminate) {
  if (count < 0 || (count > 0 && !bytes)) return -1;
  MakePrivate();
  const int len = Length();
  if (pos == -1) pos = len;
  if (pos < 0 || pos > INT_MAX - count - 1) return -1;
  const int need = pos + count + 1;
  if (!rep_) {
    rep_ = NewRep(need < 16 ? 16 : need);
  } else if (rep_->capacity < need) {
    // Doubles from the current capacity: 16 with need 40 goes to 32, then 64. Past INT_MAX it uses
    // exactly need.
    long long cap = rep_->capacity;
    while (cap < need) cap *= 2;
    if (cap > INT_MAX) cap = need;
    TSharedStringRep* grown = NewRep(static_cast<int>(cap));
    std::memcpy(grown->text, rep_->text, static_cast<size_t>(len));
    if (bytes) std::memcpy(grown->text + pos, bytes, static_cast<size_t>(count));
    Release();
    rep_ = grown;
    if (terminate) rep_->text[pos + count] = 0;
    return pos + count;
  }
  // A gap past the old end is zero-filled, never left undefined.
  if (pos > len) std::memset(rep_->text + len, 0, static_cast<size_t>(pos - len));
  if (count) std::memmove(rep_->text + pos, bytes, static_cast<size_t>(count));
  // A write that ends inside the old text clears the rest of it and its terminator: length 10, pos
  // 2 and count 3 zero indices 5 to 10.
  if (terminate && pos + count <= len) std::memset(rep_->text + pos + count, 0, static_cast<size_t>(len - pos - count) + 1);
  else if (terminate) rep_->text[pos + count] = 0;
  return pos + count;
}

// Copies no more than the new buffer holds, so a shrinking call truncates.
void TSharedString::Reserve(int n) {
  // Capacity never drops below 16. A fresh record is made even when the old one is shared, and
  // Release drops the old share.
  if (n < 16) n = 16;
  TSharedStringRep* fresh = NewRep(n);
  if (rep_) {
    int keep = Length();
    if (keep > n - 1) keep = n - 1;
    std::memcpy(fresh->text, rep_->text, static_cast<size_t>(keep));
  }
  Release();
  rep_ = fresh;
}

void TSharedString::Erase(int pos, int count) {
  MakePrivate();
  const int len = Length();
  if (pos < 0 || pos >= len || count == 0) return;
  if (count < 0 || count > len - pos) count = len - pos;
  // Moves the tail, with its terminator, down by count.
  std::memmove(rep_->text + pos, rep_->text + pos + count, static_cast<size_t>(len - pos - count) + 1);
  std::memset(rep_->text + len - count + 1, 0, static_cast<size_t>(count));
}

void TSharedString::ToLowerInPlace() {
  MakePrivate();
  if (!rep_) return;
  for (char* p = rep_->text; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
}

TSharedString& TSharedString::Replace(const char* find, const char* with, int flags, int start) {
  if (!find) find = kEmptyText;
  if (!with) with = kEmptyText;
  const int flen = static_cast<int>(std::strlen(find));
  const int wlen = static_cast<int>(std::strlen(with));
  MakePrivate();
  if (!rep_) {
    if (flen == 0) Reserve(wlen + 1);
    return *this;
  }
  // An empty needle matches where the search starts and would match again
  // after every insertion, so it is replaced once; the bound stops any
  // other pattern of repeated matches.
  const bool all = (flags & kAll) && flen > 0;
  const int d = wlen - flen;
  int guard = Length() + 1;
  int next = start;
  while (guard-- > 0) {
    const int at = Find(find, flags, next);
    if (at < 0) break;
    const int len = Length();
    // Only a growing replacement can need more room; Reserve keeps the text.
    if (d > 0 && rep_->capacity < len + d + 1) {
      if (len > INT_MAX - d - 1) break;
      Reserve(len + d + 1);
    }
    // Shifts the tail, terminator included, to fit the replacement.
    std::memmove(rep_->text + at + wlen, rep_->text + at + flen, static_cast<size_t>(len - at - flen) + 1);
    std::memcpy(rep_->text + at, with, static_cast<size_t>(wlen));
    // Clears the bytes freed by a shrinking replacement.
    if (d < 0) std::memset(rep_->text + len + d + 1, 0, static_cast<size_t>(-d));
    // In a forward search, searching resumes after the inserted text, so a replacement that
    // contains find is not replaced again.
    next = at + wlen;
    if (!all) break;
  }
  return *this;
}

TSharedString operator+(const TSharedString& a, const TSharedString& b) {
  const int la = a.Length(), lb = b.Length();
  const int sum = la + lb;
  TSharedString s;
  // Leaves room for both texts and the terminator, with at least 16.
  s.Reserve(sum >= 15 ? sum + 1 : 16);
  // Writes no terminator yet, because the second write follows directly and ends with one.
  s.WriteAt(0, a.CStr(), la, false);
  s.WriteAt(la, b.CStr(), lb, true);
  return s;
}

TSharedString operator+(const TSharedString& a, char c) {
  const int la = a.Length();
  TSharedString s;
  // Leaves room for a, the character and the terminator: la = 20 reserves 22.
  s.Reserve(la >= 14 ? la + 2 : 16);
  s.WriteAt(0, a.CStr(), la, false);
  s.WriteAt(la, &c, 1, true);
  return s;
}

// Equality and order follow Compare, so they use the collation handler when one is installed.
bool operator==(const TSharedString& a, const TSharedString& b) { return a.Compare(b) == 0; }
bool operator!=(const TSharedString& a, const TSharedString& b) { return a.Compare(b) != 0; }
bool operator<(const TSharedString& a, const TSharedString& b) { return a.Compare(b) < 0; }
