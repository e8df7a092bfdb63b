#include "game/data/xmldocs.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/files/datanames.h"
#include "core/files/file.h"
#include "core/files/log.h"

namespace {

// Game data files are small; this stops a stray huge file from being read whole.
constexpr uint32_t kMaxXmlFile = 64u << 20;

// The XML parser recurses once per nesting level; deeper files are refused
// before it sees them.
constexpr int kMaxXmlDepth = 256;

size_t SkipPast(const std::string& text, size_t from, const char* end) {
  const size_t at = text.find(end, from);
  return at == std::string::npos ? text.size() : at + std::char_traits<char>::length(end);
}

int MaxElementDepth(const std::string& text) {
  int depth = 0, deepest = 0;
  size_t i = 0;
  while ((i = text.find('<', i)) != std::string::npos) {
    if (text.compare(i, 4, "<!--") == 0) { i = SkipPast(text, i + 4, "-->"); continue; }
    if (text.compare(i, 9, "<![CDATA[") == 0) { i = SkipPast(text, i + 9, "]]>"); continue; }
    if (text.compare(i, 2, "<?") == 0) { i = SkipPast(text, i + 2, "?>"); continue; }
    if (text.compare(i, 2, "<!") == 0) { i = SkipPast(text, i + 2, ">"); continue; }
    const bool closing = text.compare(i, 2, "</") == 0;
    // Find the tag's end outside quoted attribute values.
    char quote = 0;
    size_t j = i + 1;
    for (; j < text.size(); ++j) {
      const char c = text[j];
      if (quote) { if (c == quote) quote = 0; }
      else if (c == '"' || c == '\'') quote = c;
      else if (c == '>') break;
    }
    if (closing) depth = depth > 0 ? depth - 1 : 0;
    else if (j >= text.size() || text[j - 1] != '/') deepest = std::max(deepest, ++depth);
    i = j;
  }
  return deepest;
}

const TiXmlElement* Section(const TiXmlDocument& document, const char* section) {
  const TiXmlElement* root = document.RootElement();
  return root && section ? root->FirstChildElement(section) : nullptr;
}

}  // namespace

bool LoadXmlFile(TiXmlDocument& document, const TSharedString& path) {
  document.Clear();
  document.ClearError();
  std::string bytes;
  if (!IsDataFolderName(path.CStr(), "XML file")) return false;
  if (!FileReadAll(path.CStr(), bytes, kFileReadBinary, kMaxXmlFile)) {
    LogPrintf("ERROR: cannot read XML file %s", path.CStr());
    return false;
  }
  return ParseXmlText(document, bytes, path.CStr());
}

bool ParseXmlText(TiXmlDocument& document, const std::string& bytes, const char* name) {
  document.Clear();
  document.ClearError();
  if (MaxElementDepth(bytes) > kMaxXmlDepth) {
    LogPrintf("ERROR: XML file %s nests deeper than %d elements", name, kMaxXmlDepth);
    return false;
  }
  document.Parse(bytes.c_str());
  if (document.Error()) {
    LogPrintf("ERROR: XML file %s: %s (line %d, column %d)", name, document.ErrorDesc(), document.ErrorRow(),
              document.ErrorCol());
    document.Clear();
    document.ClearError();
    return false;
  }
  return true;
}

TiXmlDocument& LoadXmlDocument(TiXmlDocument& document, const TSharedString& path) {
  LoadXmlFile(document, path);
  return document;
}

int32_t GetChildIntAttr(const TiXmlDocument& document, const char* section, const char* attribute,
                        int32_t& value, int32_t defaultValue) {
  if (ReadIntAttr(Section(document, section), attribute, value)) return 1;
  value = defaultValue;
  return 0;
}

int32_t GetChildFloatAttr(const TiXmlDocument& document, const char* section, const char* attribute,
                          float& value, float defaultValue) {
  if (ReadFloatAttr(Section(document, section), attribute, value)) return 1;
  value = defaultValue;
  return 0;
}

bool ParseIntText(const char* text, int32_t& value) {
  if (!text) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text) return false;
  if (v > INT32_MAX) value = INT32_MAX;
  else if (v < INT32_MIN) value = INT32_MIN;
  else value = static_cast<int32_t>(v);
  return true;
}

bool ParseFloatText(const char* text, float& value) {
  if (!text) return false;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || !std::isfinite(v)) return false;
  if (v > 3.0e38) value = 3.0e38f;
  else if (v < -3.0e38) value = -3.0e38f;
  else value = static_cast<float>(v);
  return true;
}

bool ReadIntAttr(const TiXmlElement* element, const char* name, int32_t& value) {
  return element && name && ParseIntText(element->Attribute(name), value);
}

bool ReadFloatAttr(const TiXmlElement* element, const char* name, float& value) {
  return element && name && ParseFloatText(element->Attribute(name), value);
}

TSharedString ReadTextAttr(const TiXmlElement* element, const char* name) {
  const char* text = element && name ? element->Attribute(name) : nullptr;
  return text ? TSharedString(text) : TSharedString();
}
