// string.format's engine, independent of the interpreter: the caller
// supplies the arguments through FormatArgs (which raises the argument
// errors itself) and gets the formatted bytes.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qxlua {

// A malformed format; the library raises it as a script error.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Arguments are numbered as script arguments: the format is argument 1.
class FormatArgs {
 public:
  virtual ~FormatArgs() = default;
  virtual double Number(int arg) = 0;
  virtual int64_t Integer(int arg) = 0;  // the project's defined truncation
  virtual std::string_view String(int arg) = 0;
  virtual bool Boolean(int arg) = 0;     // nil counts as false
  virtual bool IsWide(int arg) = 0;
  virtual std::u16string_view Wide(int arg) = 0;
};

// The result is made in `memory` (the interpreter's: lua/scriptmemory.h).
std::pmr::string FormatString(std::string_view format, FormatArgs& args,
                              std::pmr::memory_resource* memory = std::pmr::get_default_resource());

// Appends the "%Q" form of a byte string or of wide units.
void AppendQuoted(std::pmr::string& out, std::string_view s);
void AppendQuotedWide(std::pmr::string& out, std::u16string_view s);

}  // namespace qxlua
