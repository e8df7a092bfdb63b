#pragma once
// The one way data files become XML documents: the bytes are checked against
// a size and a nesting cap before the parser sees them (it recurses once per
// nesting level, and so does freeing its tree), then parsed. The game's
// readers reach it through game/data/xmldocs.h; the particle-effects library
// reads its effect files through it too.

#include <cstddef>
#include <string>

#include <tinyxml.h>

namespace datafile {

constexpr std::size_t kMaxXmlBytes = 64u << 20;
constexpr int kMaxXmlDepth = 256;

// The deepest element nesting of an XML text, scanned without recursion;
// stops counting once past limit. Comments, CDATA, declarations and quoted
// attribute values are skipped, so their brackets do not count.
int ElementDepth(const std::string& text, int limit = kMaxXmlDepth);

// Clears the document and parses the bytes into it, named `name` (its
// numbers' log lines say where they came from). False with the reason in
// error (the document left empty) when the bytes are too many, nest too
// deep or do not parse.
bool ParseCappedXml(TiXmlDocument& document, const std::string& bytes, const char* name, std::string& error);

// Reads a regular file of at most kMaxXmlBytes whole (a named pipe or a
// device is refused, never waited for); false with the reason otherwise.
bool ReadCappedFile(const std::string& path, std::string& bytes, std::string& error);

}  // namespace datafile
