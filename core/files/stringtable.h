#pragma once
// Every text a player sees, looked up by label, from spreadsheet XML files
// (plain or "ZXML"). Lookups expand numbered arguments and embedded labels.

#include <map>
#include <string>
#include <vector>

#include "core/base/sharedstring.h"

class TStringTable {
 public:
  TStringTable() = default;
  ~TStringTable() { labels_.clear(); }

  // Empties the table, then adds the file. False when it cannot be read.
  bool LoadFile(const std::string& path);
  // Adds every row of a file; a later text of a label replaces the earlier one.
  bool AddFile(const std::string& path);
  // Adds the rows of a file's bytes (plain or "ZXML"); false when a
  // compressed file is damaged.
  bool AddText(const std::string& bytes);

  TSharedString GetString(const TSharedString& label, const TSharedString& a1 = {},
                          const TSharedString& a2 = {}, const TSharedString& a3 = {},
                          const TSharedString& a4 = {}, const TSharedString& a5 = {}) const;
  TSharedString Expand(const TSharedString& label, int argCount, const TSharedString* args) const;
  void GetFlashLabels(std::vector<TSharedString>& list) const;

  bool Has(const TSharedString& label) const { return labels_.count(label) != 0; }
  size_t Size() const { return labels_.size(); }
  void Set(const TSharedString& label, const TSharedString& text) { labels_[label] = text; }

 private:
  bool Resolve(const std::string& name, int argCount, const TSharedString* args, std::string& out) const;

  std::map<TSharedString, TSharedString> labels_;
};
