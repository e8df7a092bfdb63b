/*
 * Loads XML documents through the file layer with a byte cap, and routes every number read from
 * data files through datanumber's bounded parsers, naming the source file for the log. Section
 * finds a child of the root element. The GetChild*Attr functions read from that child and fall
 * back to a default. The Read*Attr functions read one attribute. ScanInto parses a comma list and
 * stores each value into up to 16 caller pointers.
 */
#include "game/data/xmldocs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "backend/datafile/xmlcaps.h"
#include "core/files/file.h"
#include "core/files/log.h"

namespace {

const TiXmlElement* Section(const TiXmlDocument& document, const char* section) {
  const TiXmlElement* root = document.RootElement();
  // Gives null when there is no root, no section name, or no such child; the attribute readers
  // then fail and callers use their defaults.
  return root && section ? root->FirstChildElement(section) : nullptr;
}

}  // namespace

bool LoadXmlFile(TiXmlDocument& document, const TSharedString& path) {
  // Clearing first means a failed read or parse leaves an empty document.
  document.Clear();
  document.ClearError();
  std::string bytes;
  // Files over datafile::kMaxXmlBytes are refused by the read itself.
  if (!FileReadAll(path.CStr(), bytes, kFileReadBinary, datafile::kMaxXmlBytes)) {
    LogPrintf("ERROR: cannot read XML file %s", path.CStr());
    return false;
  }
  return ParseXmlText(document, bytes, path.CStr());
}

bool ParseXmlText(TiXmlDocument& document, const std::string& bytes, const char* name) {
  std::string error;
  if (datafile::ParseCappedXml(document, bytes, name, error)) return true;
  LogPrintf("ERROR: XML file %s: %s", name, error.c_str());
  return false;
}

TiXmlDocument& LoadXmlDocument(TiXmlDocument& document, const TSharedString& path) {
  // The result is dropped; on failure the caller gets the cleared, empty document.
  LoadXmlFile(document, path);
  return document;
}

int32_t GetChildIntAttr(const TiXmlDocument& document, const char* section, const char* attribute,
                        int32_t& value, int32_t defaultValue) {
  // Both a missing section and an unparsable attribute end here with the default value and 0.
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

const char* XmlFileName(const TiXmlNode* node) {
  const TiXmlDocument* document = node ? node->GetDocument() : nullptr;
  // Returns "" instead of null, so log lines always get a string.
  return document && document->Value() ? document->Value() : "";
}

bool ParseIntText(const char* text, int32_t& value, const char* file, const char* name, TIntRange range) {
  return datanumber::ParseInt(text, value, range, {file, name});
}

bool ParseFloatText(const char* text, float& value, const char* file, const char* name, TFloatRange range) {
  return datanumber::ParseFloat(text, value, range, {file, name});
}

int ParseIntListText(const char* text, int32_t* values, int count, const char* file, const char* name,
                     TIntRange range) {
  return datanumber::ParseIntList(text, values, count, range, {file, name});
}

int ParseFloatListText(const char* text, float* values, int count, const char* file, const char* name,
                       TFloatRange range) {
  return datanumber::ParseFloatList(text, values, count, range, {file, name});
}

bool ReadIntAttr(const TiXmlElement* element, const char* name, int32_t& value, TIntRange range) {
  // Short-circuits on a null element or name, leaving value untouched.
  return element && name && ParseIntText(element->Attribute(name), value, XmlFileName(element), name, range);
}

bool ReadFloatAttr(const TiXmlElement* element, const char* name, float& value, TFloatRange range) {
  return element && name && ParseFloatText(element->Attribute(name), value, XmlFileName(element), name, range);
}

TSharedString ReadTextAttr(const TiXmlElement* element, const char* name) {
  const char* text = element && name ? element->Attribute(name) : nullptr;
  return text ? TSharedString(text) : TSharedString();
}

namespace {

template <class T, class Range, class Parse>
int ScanInto(const char* text, std::initializer_list<T*> values, const char* file, const char* name, Range range,
             Parse parse) {
  // At most 16 numbers are parsed; pointers past the sixteenth are never filled.
  T read[16];
  const int count = static_cast<int>(std::min<size_t>(values.size(), 16));
  const int n = parse(text, read, count, file, name, range);
  int i = 0;
  for (T* value : values) {
    if (i >= n) break;
    // A null pointer skips its slot: with {&x, nullptr, &z}, three numbers are read and the second
    // is dropped.
    if (value) *value = read[i];
    ++i;
  }
  // Returns the parser's count, which includes slots whose pointers were null.
  return n;
}

}  // namespace

int ScanInts(const char* text, std::initializer_list<int32_t*> values, const char* name, TIntRange range) {
  // The text forms pass no file name, so their log lines name only the value.
  return ScanInto(text, values, nullptr, name, range, ParseIntListText);
}

int ScanFloats(const char* text, std::initializer_list<float*> values, const char* name, TFloatRange range) {
  return ScanInto(text, values, nullptr, name, range, ParseFloatListText);
}

int ScanInts(const TiXmlElement* element, const char* attribute, std::initializer_list<int32_t*> values,
             TIntRange range) {
  // A null element or attribute reads nothing, returns 0 and leaves every value as it was.
  if (!element || !attribute) return 0;
  return ScanInto(element->Attribute(attribute), values, XmlFileName(element), attribute, range, ParseIntListText);
}

int ScanFloats(const TiXmlElement* element, const char* attribute, std::initializer_list<float*> values,
               TFloatRange range) {
  if (!element || !attribute) return 0;
  return ScanInto(element->Attribute(attribute), values, XmlFileName(element), attribute, range,
                  ParseFloatListText);
}

int32_t DataInt(const char* text, const char* name, TIntRange range, const char* file) {
  int32_t value = 0;
  // A failed parse also gives 0, so callers cannot tell it apart from a real 0.
  return ParseIntText(text, value, file, name, range) ? value : 0;
}

float DataFloat(const char* text, const char* name, TFloatRange range, const char* file) {
  float value = 0;
  return ParseFloatText(text, value, file, name, range) ? value : 0.0f;
}
