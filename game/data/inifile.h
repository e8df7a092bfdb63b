#pragma once
// Read-only ini files: "[section]" headers, "key=value" lines and ";"
// comment lines, with lines ending at CR LF.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "core/base/sharedstring.h"

class IniSection {
 public:
  struct Entry {
    std::string value;
    std::string comment;
  };

  void GetString(const char* key, const char* defaultValue, TSharedString& out) const;
  // atoi / atof of the value (0 when it does not parse), bounded as every
  // number of a data file is (game/data/xmldocs.h); the default when absent.
  int32_t GetInt(const char* key, int32_t defaultValue) const;
  float GetFloat(const char* key, float defaultValue) const;
  bool HasKey(const char* key) const { return key && entries_.count(key) != 0; }
  void SetValue(const std::string& key, const std::string& value) { entries_[key].value = value; }
  void SetComment(const std::string& key, const std::string& comment) { entries_[key].comment = comment; }

  const std::map<std::string, Entry>& Entries() const { return entries_; }
  std::string comment;  // the comment lines before the header, each ending "\r\n"
  std::string file;     // the file it was read from, for log lines

 private:
  const Entry* Find(const char* key) const;
  std::map<std::string, Entry> entries_;
};

class IniFile_t {
 public:
  virtual ~IniFile_t() = default;

  // A loose file read whole; one that cannot be opened leaves the object unchanged.
  bool LoadFile(const char* path, bool clear);
  // With `clear` every section goes first; otherwise keys merge into existing
  // sections. `name` names the text's file in log lines.
  void Parse(const char* text, size_t length, bool clear, const char* name = nullptr);
  const IniSection* FindSection(const char* name) const;
  size_t SectionCount() const { return sections_.size(); }

 private:
  std::map<std::string, IniSection> sections_;
};
