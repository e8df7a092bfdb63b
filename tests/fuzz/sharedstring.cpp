// Random edit sequences on the framework string, checked against std::string.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/base/sharedstring.h"
#include "core/base/utf8.h"

namespace {

// Aborting on a mismatch is how a failed check reaches the fuzzer: the process crashes and the
// input is saved.
void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TSharedString s;
  std::string ref;
  TSharedString copy;
  std::string copyRef;
  size_t i = 0;
  // Past the end of the input every read yields 0, so a cut-off last operation still runs with
  // zeros for its start, length and piece.
  auto next = [&]() -> int { return i < size ? data[i++] : 0; };
  while (i < size) {
    const int op = next() % 9;
    // Taking the byte modulo 40 and subtracting 2 puts a and b in -2..37, so negative starts and
    // lengths and positions past the end all occur; byte 0 gives -2 and byte 39 gives 37.
    const int a = next() % 40 - 2;
    const int b = next() % 40 - 2;
    std::string piece;
    // The piece has 0 to 5 letters drawn from only 'a', 'b' and 'c', so it often matches text
    // already in the string.
    for (int n = next() % 6; n > 0; --n) piece += static_cast<char>('a' + next() % 3);
    const int len = static_cast<int>(ref.size());
    switch (op) {
      case 0:
        s += TSharedString(piece.c_str());
        ref += piece;
        break;
      case 1:
        s.Erase(a, b);
        // The model erases only when the start lies inside the text and the length is non-zero,
        // and a negative length erases to the end; the framework call gets the raw values either
        // way.
        if (a >= 0 && a < len && b != 0) ref.erase(a, b < 0 ? std::string::npos : static_cast<size_t>(b));
        break;
      case 2: {
        const std::string got = s.Substring(a, b).CStr();
        std::string want;
        if (a >= 0 && a < len && b != 0) want = ref.substr(a, b < 0 ? std::string::npos : static_cast<size_t>(b));
        Check(got == want);
        break;
      }
      case 3:
        if (!piece.empty()) {
          s.Replace(piece.c_str(), "xy", TSharedString::kAll);
          // Searching again two characters past each match skips the "xy" just inserted, so the
          // model never matches inside its own replacement.
          for (size_t at = ref.find(piece); at != std::string::npos; at = ref.find(piece, at + 2)) ref.replace(at, piece.size(), "xy");
        }
        break;
      case 4:
        s.Replace(piece.c_str(), "q", b & 7, a);  // any flags and start: must stay in bounds
        // For these operations the expected text is copied back from the string, so only the
        // bounds and the later comparisons are checked.
        ref = s.CStr();
        break;
      case 5:
        s.WriteAt(a, piece.data(), static_cast<int>(piece.size()), b & 1);
        ref = s.CStr();
        break;
      case 6:
        s.Reserve(a);
        // The model expects Reserve to cut the text to one less than the room asked for, with at
        // least 15 characters kept; a = 20 keeps at most 19, and a = -2 keeps 15.
        if (static_cast<int>(ref.size()) > (a < 16 ? 15 : a - 1)) ref.resize(a < 16 ? 15 : a - 1);
        break;
      case 7:
        // The copy is checked after every later step, so edits to s must never show through in
        // copy.
        copy = s;
        copyRef = ref;
        break;
      case 8:
        (void)s.Find(piece.c_str(), b & 7, a);
        (void)s.FindChar(static_cast<char>('a' + (b & 3)), b & 7, a);
        (void)Utf8DecodeChar(s.CStr());
        break;
    }
    Check(std::string(s.CStr()) == ref);
    Check(std::string(copy.CStr()) == copyRef);
    // Length must stay below capacity, which leaves room for the terminating NUL, unless nothing
    // is allocated at all.
    Check(s.Length() < s.Capacity() || s.Capacity() == 0);
  }
  return 0;
}
