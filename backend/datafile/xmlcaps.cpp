/*
 * Turns file bytes into a TinyXML document within caps. ReadCappedFile loads a file whole,
 * refusing it past kMaxXmlBytes. ParseCappedXml rejects bytes that are too many or nest too deep,
 * measured by ElementDepth without recursion, before the parser sees them. On any failure it
 * leaves the document empty and puts a reason in error.
 */
#include "backend/datafile/xmlcaps.h"

#include <cstdio>
#include <memory>

#include "backend/posix/posixfiles.h"

namespace datafile {

// A single pass with a depth counter. Scanning stops once deepest passes limit, so the result can
// be limit + 1 rather than the true depth: "<a><b/></a>" gives 1.
int ElementDepth(const std::string& text, int limit) {
  int depth = 0, deepest = 0;
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto skipPast = [&](const char* end) {
    const std::size_t at = text.find(end, i);
    // An unterminated comment or section skips to the end of the text.
    i = at == std::string::npos ? n : at + std::char_traits<char>::length(end);
  };
  while (i < n && deepest <= limit) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    if (text.compare(i, 4, "<!--") == 0) {
      skipPast("-->");
    } else if (text.compare(i, 9, "<![CDATA[") == 0) {
      skipPast("]]>");
    } else if (text.compare(i, 2, "<?") == 0) {
      skipPast("?>");
    } else if (text.compare(i, 2, "<!") == 0) {
      skipPast(">");
    } else if (text.compare(i, 2, "</") == 0) {
      skipPast(">");
      // A stray close tag never makes the depth negative.
      if (depth > 0) --depth;
    } else {
      // The tag's end, outside quoted attribute values.
      char quote = 0;
      std::size_t j = i + 1;
      for (; j < n; ++j) {
        if (quote) {
          if (text[j] == quote) quote = 0;
        } else if (text[j] == '"' || text[j] == '\'') {
          quote = text[j];
        } else if (text[j] == '>') {
          break;
        }
      }
      // An open tag cut off by the file's end still counts: the parser nests into it.
      if (j >= n || text[j - 1] != '/') {
        if (++depth > deepest) deepest = depth;
      }
      // When the tag runs to the end, i passes n and the loop stops.
      i = j + 1;
    }
  }
  return deepest;
}

bool ParseCappedXml(TiXmlDocument& document, const std::string& bytes, const char* name, std::string& error) {
  // The document is cleared and named first, so a failure leaves it empty but named.
  document.Clear();
  document.ClearError();
  document.SetValue(name ? name : "");
  if (bytes.size() > kMaxXmlBytes) {
    error = "larger than " + std::to_string(kMaxXmlBytes) + " bytes";
    return false;
  }
  // The depth is checked before Parse because the parser recurses once per nesting level.
  if (ElementDepth(bytes) > kMaxXmlDepth) {
    error = "nests deeper than " + std::to_string(kMaxXmlDepth) + " elements";
    return false;
  }
  document.Parse(bytes.c_str());
  if (document.Error()) {
    char where[64];
    std::snprintf(where, sizeof where, " (line %d, column %d)", document.ErrorRow(), document.ErrorCol());
    error = std::string(document.ErrorDesc() ? document.ErrorDesc() : "does not parse") + where;
    // A failed parse can leave part of a tree, so the document is cleared again.
    document.Clear();
    document.ClearError();
    return false;
  }
  return true;
}

bool ReadCappedFile(const std::string& path, std::string& bytes, std::string& error) {
  bytes.clear();
  std::string why;
  // fclose runs on every return path through the unique_ptr.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(posixfs::OpenRegularFile(path, "rb", &why), &std::fclose);
  if (!f) {
    error = why.empty() ? "cannot be opened" : why;
    return false;
  }
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) {
    // The size is checked before appending, so bytes never go past the cap, and a file one byte
    // over fails.
    if (bytes.size() + got > kMaxXmlBytes) {
      error = "larger than " + std::to_string(kMaxXmlBytes) + " bytes";
      bytes.clear();
      return false;
    }
    bytes.append(buffer, got);
  }
  // fread returns 0 both at end of file and on an error; ferror tells them apart.
  if (std::ferror(f.get())) {
    error = "cannot be read";
    bytes.clear();
    return false;
  }
  return true;
}

}  // namespace datafile
