#pragma once
// Reading the game's XML files (TinyXML documents) through the file layer,
// and typed attribute readers with defaults.

#include <cstdint>
#include <initializer_list>
#include <string>

#include <tinyxml.h>

#include "backend/datafile/datanumber.h"
#include "core/base/rect.h"
#include "core/base/sharedstring.h"

// Clears the document and parses the file's bytes into it. A file that cannot
// be read or parsed leaves the document empty (logged); false then.
bool LoadXmlFile(TiXmlDocument& document, const TSharedString& path);
// The same for bytes already read; `name` names them in the log.
bool ParseXmlText(TiXmlDocument& document, const std::string& bytes, const char* name);

// Fills a document from a file (LoadXmlFile) and returns it.
TiXmlDocument& LoadXmlDocument(TiXmlDocument& document, const TSharedString& path);

// Root element -> first child named `section` -> attribute. 1 when found and
// parsed; else value = default and 0.
int32_t GetChildIntAttr(const TiXmlDocument& document, const char* section, const char* attribute,
                        int32_t& value, int32_t defaultValue);
int32_t GetChildFloatAttr(const TiXmlDocument& document, const char* section, const char* attribute,
                          float& value, float defaultValue);

// Numbers of data files are bounded where they are read (see
// backend/datafile/datanumber.h): a value outside the range is replaced by
// the nearest bound, with a log line naming the file (the document's name,
// set by LoadXmlFile and ParseXmlText) and the value.
using TIntRange = datanumber::IntRange;
using TFloatRange = datanumber::FloatRange;
constexpr TIntRange kDataInts = datanumber::kInts;
constexpr TFloatRange kDataFloats = datanumber::kFloats;

// An integer attribute as "%d" reads it (leading blanks skipped, trailing text
// ignored, bounded to range); false, value untouched, when absent or not a number.
bool ReadIntAttr(const TiXmlElement* element, const char* name, int32_t& value, TIntRange range = kDataInts);
bool ReadFloatAttr(const TiXmlElement* element, const char* name, float& value, TFloatRange range = kDataFloats);
// A text attribute; empty when absent.
TSharedString ReadTextAttr(const TiXmlElement* element, const char* name);
// The name of the file an element was read from ("" when unknown).
const char* XmlFileName(const TiXmlNode* node);

// Integer and float of text with the same rules; false when not a number.
// `file` and `name` say where the text came from, for the log line.
bool ParseIntText(const char* text, int32_t& value, const char* file = nullptr, const char* name = nullptr,
                  TIntRange range = kDataInts);
bool ParseFloatText(const char* text, float& value, const char* file = nullptr, const char* name = nullptr,
                    TFloatRange range = kDataFloats);
int ParseIntListText(const char* text, int32_t* values, int count, const char* file, const char* name,
                     TIntRange range = kDataInts);
int ParseFloatListText(const char* text, float* values, int count, const char* file, const char* name,
                       TFloatRange range = kDataFloats);

// sscanf("%d,%d,...") and sscanf("%f,%f,...") of a data file's text, each
// number bounded (blanks around the commas are allowed); the count read, 0
// for a null text. Values after the last one read stay as they were.
int ScanInts(const char* text, std::initializer_list<int32_t*> values, const char* name = nullptr,
             TIntRange range = kDataInts);
int ScanFloats(const char* text, std::initializer_list<float*> values, const char* name = nullptr,
               TFloatRange range = kDataFloats);
// The same of an element's attribute, named in the log with its file.
int ScanInts(const TiXmlElement* element, const char* attribute, std::initializer_list<int32_t*> values,
             TIntRange range = kDataInts);
int ScanFloats(const TiXmlElement* element, const char* attribute, std::initializer_list<float*> values,
               TFloatRange range = kDataFloats);
// atoi and atof of a data file's text, bounded; 0 when it is no number.
int32_t DataInt(const char* text, const char* name = nullptr, TIntRange range = kDataInts,
                const char* file = nullptr);
float DataFloat(const char* text, const char* name = nullptr, TFloatRange range = kDataFloats,
                const char* file = nullptr);

// An integer attribute as a switch: true when it is there and not 0.
inline bool ReadFlagAttr(const TiXmlElement* element, const char* name) {
  int32_t value = 0;
  return ReadIntAttr(element, name, value) && value != 0;
}
// An attribute's text that is exactly "true"; null (absent) is false.
inline bool IsTrueText(const char* text) { return text && std::string(text) == "true"; }
// "x,y,w,h" as left x, top y, right x + w, bottom y + h; false, rect
// untouched, when absent or when fewer than four numbers read.
inline bool ReadRectAttr(const TiXmlElement* element, const char* name, TPixelRect& rect) {
  const char* text = element ? element->Attribute(name) : nullptr;
  int32_t x = 0, y = 0, w = 0, h = 0;
  if (!text || ScanInts(text, {&x, &y, &w, &h}) != 4) return false;
  rect = TPixelRect::FromXYWH(x, y, w, h);
  return true;
}
