#pragma once
// Hostile data for tests: every number of a data file's values replaced by
// one value (2147483647, -2147483648, ...), as a damaged or malicious file
// would give it. Attribute values and element texts of XML, and the values
// of ini lines, are cut into pieces at commas, semicolons, colons and
// blanks; each piece that is a whole number is replaced. Names, file names
// ("minigame1_1.xml") and hexadecimal colours stay, so the file still names
// what it named. With an attribute (or ini key) named, only its values change.
// A script's number literals change alike (ReplaceEveryScriptNumber).

#include <algorithm>
#include <cctype>
#include <string>

namespace hostile {

inline bool IsNumber(const std::string& piece) {
  size_t i = 0;
  if (i < piece.size() && (piece[i] == '-' || piece[i] == '+')) ++i;
  bool digits = false;
  while (i < piece.size() && std::isdigit(static_cast<unsigned char>(piece[i]))) ++i, digits = true;
  if (i < piece.size() && piece[i] == '.') {
    ++i;
    while (i < piece.size() && std::isdigit(static_cast<unsigned char>(piece[i]))) ++i, digits = true;
  }
  if (digits && i < piece.size() && (piece[i] == 'e' || piece[i] == 'E')) {
    size_t j = i + 1;
    if (j < piece.size() && (piece[j] == '-' || piece[j] == '+')) ++j;
    const size_t start = j;
    while (j < piece.size() && std::isdigit(static_cast<unsigned char>(piece[j]))) ++j;
    if (j > start) i = j;
  }
  return digits && i == piece.size();
}

// The numbers among the pieces of one value replaced; the count is added up.
inline std::string ReplaceInValue(const std::string& text, const std::string& value, int& count) {
  static const std::string kCuts = ",;: \t\r\n";
  std::string out, piece;
  auto flush = [&] {
    if (IsNumber(piece)) {
      out += value;
      ++count;
    } else {
      out += piece;
    }
    piece.clear();
  };
  for (char c : text) {
    if (kCuts.find(c) != std::string::npos) {
      flush();
      out += c;
    } else {
      piece += c;
    }
  }
  flush();
  return out;
}

// The name before a '=' that ends at `end` (blanks allowed around it); empty
// when there is none.
inline std::string NameBefore(const std::string& text, size_t begin, size_t end) {
  auto blank = [&](size_t k) { return std::isspace(static_cast<unsigned char>(text[k])) != 0; };
  while (end > begin && blank(end - 1)) --end;
  if (end == begin || text[end - 1] != '=') return std::string();
  --end;
  while (end > begin && blank(end - 1)) --end;
  size_t start = end;
  while (start > begin && !blank(start - 1) && text[start - 1] != '<' && text[start - 1] != '"' &&
         text[start - 1] != '\'')
    --start;
  return text.substr(start, end - start);
}

// The file with its numbers replaced (only those of `only`'s values when it
// names an attribute or ini key); count (when given) says how many.
inline std::string ReplaceEveryNumber(const std::string& text, const std::string& value, int* count = nullptr,
                                      const std::string& only = std::string()) {
  int n = 0;
  std::string out;
  if (text.find('<') == std::string::npos) {
    // An ini file: the value after the first '=' of each line.
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      end = end == std::string::npos ? text.size() : end + 1;
      const std::string line = text.substr(start, end - start);
      const size_t eq = line.find('=');
      if (eq == std::string::npos || line[0] == ';' || line[0] == '[' ||
          (!only.empty() && NameBefore(line, 0, eq + 1) != only)) {
        out += line;
      } else {
        out += line.substr(0, eq + 1) + ReplaceInValue(line.substr(eq + 1), value, n);
      }
      start = end;
    }
  } else {
    size_t i = 0;
    while (i < text.size()) {
      if (text.compare(i, 4, "<!--") == 0 || text.compare(i, 2, "<?") == 0 || text.compare(i, 9, "<![CDATA[") == 0) {
        const char* close = text[i + 1] == '?' ? "?>" : text[i + 2] == '-' ? "-->" : "]]>";
        size_t end = text.find(close, i);
        end = end == std::string::npos ? text.size() : end + std::char_traits<char>::length(close);
        out += text.substr(i, end - i);
        i = end;
      } else if (text[i] == '<') {
        // A tag: only its quoted values change.
        size_t j = i;
        while (j < text.size() && text[j] != '>') {
          if (text[j] == '"' || text[j] == '\'') {
            const char quote = text[j];
            size_t end = text.find(quote, j + 1);
            if (end == std::string::npos) end = text.size();
            out += quote;
            const std::string piece = text.substr(j + 1, end - j - 1);
            out += only.empty() || NameBefore(text, i, j) == only ? ReplaceInValue(piece, value, n) : piece;
            if (end < text.size()) out += quote;
            j = end + 1;
          } else {
            out += text[j++];
          }
        }
        if (j < text.size()) out += '>';
        i = j + 1;
      } else {
        size_t end = text.find('<', i);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(i, end - i);
        out += only.empty() ? ReplaceInValue(piece, value, n) : piece;
        i = end;
      }
    }
  }
  if (count) *count = n;
  return out;
}

// A Lua script with every number literal outside its strings and comments
// replaced (a unary minus goes with its number); count (when given) says
// how many. A negative value right after a binary minus is put in brackets,
// so that no "--" begins a comment.
inline std::string ReplaceEveryScriptNumber(const std::string& text, const std::string& value, int* count = nullptr) {
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  // Where a bracketed long string or comment that opens at `at` ends.
  auto longEnd = [&](size_t at) {
    const size_t end = text.find("]]", at + 2);
    return end == std::string::npos ? text.size() : end + 2;
  };
  int n = 0;
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    size_t end = i + 1;
    if (text.compare(i, 2, "--") == 0) {
      if (text.compare(i + 2, 2, "[[") == 0) {
        end = longEnd(i + 2);
      } else {
        end = text.find('\n', i);
        if (end == std::string::npos) end = text.size();
      }
    } else if (text.compare(i, 2, "[[") == 0) {
      end = longEnd(i);
    } else if (c == '"' || c == '\'') {
      while (end < text.size() && text[end] != c) end += text[end] == '\\' ? 2 : 1;
      end = std::min(end + 1, text.size());
    } else if (word(c) && !digit(c)) {
      while (end < text.size() && word(text[end])) ++end;
    } else if (digit(c) || (c == '.' && end < text.size() && digit(text[end]) && (out.empty() || out.back() != '.'))) {
      while (end < text.size() && (word(text[end]) || text[end] == '.' ||
                                   ((text[end] == '+' || text[end] == '-') && (text[end - 1] == 'e' || text[end - 1] == 'E'))))
        ++end;
      // A minus with no value before it is the number's own sign.
      size_t sign = out.size();
      while (sign > 0 && std::isspace(static_cast<unsigned char>(out[sign - 1]))) --sign;
      if (sign > 0 && out[sign - 1] == '-') {
        size_t before = sign - 1;
        while (before > 0 && std::isspace(static_cast<unsigned char>(out[before - 1]))) --before;
        const char left = before > 0 ? out[before - 1] : '(';
        if (!word(left) && left != ')' && left != ']' && left != '}' && left != '"' && left != '\'') {
          out.erase(sign - 1);
        }
      }
      const bool afterMinus = !out.empty() && out.back() == '-';
      out += afterMinus && value[0] == '-' ? "(" + value + ")" : value;
      ++n;
      i = end;
      continue;
    }
    out.append(text, i, end - i);
    i = end;
  }
  if (count) *count = n;
  return out;
}

}  // namespace hostile
