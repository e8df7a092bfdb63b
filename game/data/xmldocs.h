#pragma once
// Reading the game's XML files (TinyXML documents) through the file layer,
// and typed attribute readers with defaults.

#include <cstdint>
#include <string>

#include <tinyxml.h>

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

// An integer attribute as "%d" reads it (leading blanks skipped, trailing text
// ignored, clamped to 32 bits); false, value untouched, when absent or not a number.
bool ReadIntAttr(const TiXmlElement* element, const char* name, int32_t& value);
bool ReadFloatAttr(const TiXmlElement* element, const char* name, float& value);
// A text attribute; empty when absent.
TSharedString ReadTextAttr(const TiXmlElement* element, const char* name);

// Integer and float of text with the same rules; false when not a number.
bool ParseIntText(const char* text, int32_t& value);
bool ParseFloatText(const char* text, float& value);
