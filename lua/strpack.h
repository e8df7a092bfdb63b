// string.pack and string.unpack, independent of the interpreter.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qxlua {

// An error that belongs to one script argument (a bad code names the
// format, a too-long string names the string).
class PackError : public std::runtime_error {
 public:
  PackError(int arg, const std::string& what) : std::runtime_error(what), arg(arg) {}
  int arg;
};

// Values to pack; arguments are numbered as script arguments from `first`.
class PackArgs {
 public:
  virtual ~PackArgs() = default;
  virtual double Number(int arg) = 0;
  virtual int64_t Integer(int arg) = 0;  // the project's defined truncation
  virtual std::string_view String(int arg) = 0;
  virtual std::u16string_view Wide(int arg) = 0;
  virtual bool Boolean(int arg) = 0;  // raises "expected a boolean" for other types
};

struct UnpackValue {
  enum Kind { kNumber, kBoolean, kString, kWide } kind = kNumber;
  double number = 0;
  bool boolean = false;
  std::string str;
  std::u16string wide;
};

// format_arg: the script argument number of the format; values start at
// format_arg + 1. The result is made in `memory`.
std::pmr::string Pack(std::string_view format, PackArgs& args, int format_arg,
                      std::pmr::memory_resource* memory = std::pmr::get_default_resource());

// Reads from byte offset `start` (0-based); returns the offset after the
// last value read. Short data end the reading without an error.
size_t Unpack(std::string_view data, std::string_view format, size_t start, int format_arg,
              std::vector<UnpackValue>& values);

}  // namespace qxlua
