/*
 * Reads ini text into named sections of key, value and comment entries. LoadFile checks and reads
 * a file whole into memory, then hands the text to Parse, which splits it at CR LF and classifies
 * each line as a header, a comment or a key line. Comment lines collect in a pending buffer that
 * attaches to the next header or key, and a blank or stray line drops it. Sections are kept in a
 * map, so a header seen twice reopens the same section and its keys merge. IniSection's getters
 * look a key up and fall back to the caller's default when it is absent.
 */
#include "game/data/inifile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "backend/posix/posixfiles.h"
#include "core/files/log.h"
#include "game/data/xmldocs.h"

namespace {

// Ini files are a few kilobytes; larger files are refused rather than read whole.
constexpr long kMaxIniFile = 16L << 20;

// Only the space character is trimmed; tabs stay part of a key.
std::string_view TrimSpacesView(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The name of a header: from after "[" to the first "]" (or the line's end).
std::string HeaderName(std::string_view rest) {
  // "Main] x" gives "Main"; an unclosed "Main" gives the rest of the line whole.
  const size_t close = rest.find(']');
  return std::string(close == std::string_view::npos ? rest : rest.substr(0, close));
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

const IniSection::Entry* IniSection::Find(const char* key) const {
  // A null key finds nothing rather than building a std::string from null.
  if (!key) return nullptr;
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

void IniSection::GetString(const char* key, const char* defaultValue, TSharedString& out) const {
  const Entry* entry = Find(key);
  // The length is passed along with the data, so the value is copied at its stored size.
  if (entry) out = TSharedString(entry->value.data(), static_cast<int>(entry->value.size()));
  else out = defaultValue ? defaultValue : "";
}

int32_t IniSection::GetInt(const char* key, int32_t defaultValue) const {
  const Entry* entry = Find(key);
  if (!entry) return defaultValue;
  // The key and the source file name go along so the number's check can name them in its log
  // lines.
  return DataInt(entry->value.c_str(), key, kDataInts, file.c_str());
}

float IniSection::GetFloat(const char* key, float defaultValue) const {
  const Entry* entry = Find(key);
  if (!entry) return defaultValue;
  return DataFloat(entry->value.c_str(), key, kDataFloats, file.c_str());
}

bool IniFile_t::LoadFile(const char* path, bool clear) {
  if (!path) return false;
  std::string why;
  std::unique_ptr<std::FILE, FileCloser> file(posixfs::OpenRegularFile(path, "rb", &why));
  if (!file) {
    // The refusal is logged only when the opener gave a reason; with an empty reason the call just
    // fails.
    if (!why.empty()) LogPrintf("ERROR: ini file %s is %s: refused", path, why.c_str());
    return false;
  }
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  // The size comes from seeking to the end, so the file is rewound before the read below.
  const long size = std::ftell(file.get());
  if (size < 0 || size > kMaxIniFile) {
    LogPrintf("ERROR: ini file %s cannot be read (size %ld)", path, size);
    return false;
  }
  std::fseek(file.get(), 0, SEEK_SET);
  std::string text(static_cast<size_t>(size), '\0');
  if (size > 0 && std::fread(text.data(), 1, text.size(), file.get()) != text.size()) {
    LogPrintf("ERROR: ini file %s could not be read whole", path);
    return false;
  }
  // Parse splits only at CR LF, so a file using bare LF ends would give a single line; this warns
  // about it but still parses.
  if (text.find("\r\n") == std::string::npos && text.find('\n') != std::string::npos)
    LogPrintf("Warning: ini file %s has no CR LF line ends; it reads as one line", path);
  Parse(text.data(), text.size(), clear, path);
  return true;
}

void IniFile_t::Parse(const char* text, size_t length, bool clear, const char* name) {
  // Empty or null text returns before `clear` is applied, so the existing sections survive.
  if (!text || length == 0) return;
  if (clear) sections_.clear();
  // The text ends at its first NUL, as a C string would.
  const void* nul = std::memchr(text, '\0', length);
  std::string_view all(text, nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : length);
  IniSection* current = nullptr;
  std::string pending;
  size_t start = 0;
  // The test uses <= and the loop breaks at the text's end, so a last line without CR LF is still
  // parsed; text ending in CR LF gives one final empty line.
  while (start <= all.size()) {
    size_t end = all.find("\r\n", start);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view line = all.substr(start, end - start);
    // Skips past the two-byte CR LF separator.
    start = end + 2;

    bool comment = false, header = false;
    std::string_view headerRest, commentText, key, value;
    bool hasEquals = false;
    if (!line.empty() && line.front() == ';') {
      comment = true;
      commentText = line;
    } else if (!line.empty() && line.front() == '[') {
      header = true;
      headerRest = line.substr(1);
    } else {
      const size_t eq = line.find('=');
      if (eq != std::string_view::npos) {
        hasEquals = true;
        key = line.substr(0, eq);
        // The value is not trimmed: "a = 1" stores key "a" with value " 1".
        value = line.substr(eq + 1);
        // The start of a value is tested like the start of a line.
        if (!value.empty() && value.front() == ';') {
          comment = true;
          commentText = value;
        } else if (!value.empty() && value.front() == '[') {
          header = true;
          headerRest = value.substr(1);
        }
      }
    }

    if (header) {
      // operator[] creates the section on first sight and returns the existing one after, which is
      // how keys merge when `clear` is false.
      current = &sections_[HeaderName(headerRest)];
      if (name) current->file = name;
      // Comments gathered before the header become the section's comment; with none, an earlier
      // comment is left in place.
      if (!pending.empty()) current->comment = pending;
      pending.clear();
    } else if (comment) {
      pending.append(commentText);
      pending.append("\r\n");
    } else if (current) {
      // A key seen again overwrites its value and comment; the later line wins.
      if (hasEquals) {
        const std::string name(TrimSpacesView(key));
        current->SetValue(name, std::string(value));
        current->SetComment(name, pending);
      } else {
        const std::string name(TrimSpacesView(line));
        // A blank line sets no key but still clears the pending comments, so a blank line
        // separates a comment from the key below it.
        if (!name.empty()) {
          current->SetValue(name, std::string());
          current->SetComment(name, pending);
        }
      }
      pending.clear();
    } else {
      // Lines before any header are dropped along with their pending comments.
      pending.clear();
    }
    if (end == all.size()) break;
  }
}

const IniSection* IniFile_t::FindSection(const char* name) const {
  if (!name) return nullptr;
  auto it = sections_.find(name);
  return it == sections_.end() ? nullptr : &it->second;
}
