/*
 * Reads a small XML dialect into a tree of TXmlNode, writes the tree back out, and packs or
 * unpacks the "ZXML" form: "ZXML", the compressed length and the text length as little-endian
 * 32-bit values, then a zlib stream. ReadToken splits a character source into words, quoted
 * strings and the delimiters "<", ">" and "=". Reader turns these tokens into children, attributes
 * and text, and keeps its depth, error and stop flags on the source so that every level of the
 * recursion sees them.
 */
#include "core/files/xmlnode.h"

#include <cstring>
#include <zlib.h>

#include "core/base/byteorder.h"
#include "core/files/file.h"
#include "core/files/log.h"

namespace {

inline bool IsBlank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool IsDelimiter(int c) { return c == '<' || c == '>' || c == '='; }

struct Token {
  std::string text;
  bool quoted = false;
  bool reference = false;
  // A lone "<", ">" or "=" that is mark-up rather than text.
  bool Is(char c) const { return !quoted && !reference && text.size() == 1 && text[0] == c; }
  // An empty quoted string ("") is a token, not the end of input.
  bool AtEnd() const { return text.empty() && !quoted; }
};

template <class Src>
void ReadToken(Src& src, Token& t) {
  t.text.clear();
  t.quoted = false;
  t.reference = false;
  int c = src.GetChar();
  while (c >= 0 && IsBlank(c)) c = src.GetChar();
  if (c < 0) return;
  if (IsDelimiter(c)) {
    t.text.push_back(static_cast<char>(c));
    return;
  }
  if (c == '"') {
    t.quoted = true;
    while ((c = src.GetChar()) >= 0 && c != '"') t.text.push_back(static_cast<char>(c));
  } else {
    t.text.push_back(static_cast<char>(c));
    while ((c = src.GetChar()) >= 0 && !IsBlank(c) && !IsDelimiter(c)) t.text.push_back(static_cast<char>(c));
    if (c >= 0) {
      src.UngetChar(c);
      // For "<br/>" the word "br/" loses its slash and "/" goes back before ">", so the next
      // tokens are "/" and ">" and the tag closes itself.
      if (c == '>' && t.text.size() >= 2 && t.text.back() == '/') {
        t.text.pop_back();
        src.UngetChar('/');
      }
    }
  }
  // reference marks a token that began with an entity, so "&lt;" decoded to "<" stays text and Is
  // does not take it for mark-up.
  if (t.text.find('&') != std::string::npos) XmlDecode(t.text, &t.reference);
}

}  // namespace

void XmlDecode(std::string& text, bool* beganWithReference) {
  if (beganWithReference) *beganWithReference = false;
  static const struct {
    const char* name;
    char c;
  } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out.push_back(text[i++]);
      continue;
    }
    bool decoded = false;
    for (const auto& n : kNamed) {
      size_t len = std::strlen(n.name);
      if (text.compare(i, len, n.name) == 0) {
        out.push_back(n.c);
        if (i == 0 && beganWithReference) *beganWithReference = true;
        i += len;
        decoded = true;
        break;
      }
    }
    if (!decoded && i + 2 < text.size() && text[i + 1] == '#') {
      size_t semi = text.find(';', i + 2);
      // A numeric reference must close within 12 characters of its "&"; otherwise the "&" is
      // copied as it is.
      if (semi != std::string::npos && semi - i <= 12) {
        unsigned value = 0;
        for (size_t k = i + 2; k < semi && text[k] >= '0' && text[k] <= '9'; ++k)
          value = value * 10 + unsigned(text[k] - '0');
        out.push_back(static_cast<char>(value & 0xFF));
        if (i == 0 && beganWithReference) *beganWithReference = true;
        i = semi + 1;
        decoded = true;
      }
    }
    if (!decoded) out.push_back(text[i++]);
  }
  text.swap(out);
}

std::string XmlEncode(const char* text, size_t length) {
  std::string out;
  out.reserve(length * 2);
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // Control bytes and each byte of a multi-byte UTF-8 sequence become decimal references,
        // e.g. 0xC3 becomes "&#195;", which XmlDecode turns back into the same byte.
        if (c < 0x20 || c >= 0x80) {
          out += "&#";
          out += std::to_string(c);
          out += ';';
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out;
}

TGetCharFile::TGetCharFile(const std::string& path) : path_(path) { Reopen(); }
TGetCharFile::~TGetCharFile() { FileClose(file_); }
int TGetCharFile::GetChar() { return FileGetc(file_); }
int TGetCharFile::UngetChar(int c) {
  // Seeks back one byte instead of storing c, so the next character read is the one already in the
  // file. Fails with -1 at the start of the file or when no file is open.
  if (!file_ || FileTell(file_) <= 0) return -1;
  FileSeek(file_, -1, kSeekCurrent);
  return c;
}
void TGetCharFile::Rewind() { FileSeek(file_, 0, kSeekStart); }
bool TGetCharFile::Reopen() {
  FileClose(file_);
  file_ = FileOpen(path_, kFileReadBinary);
  return file_ != nullptr;
}

TXmlNode* TXmlNode::AddChild(const char* name) {
  children_.push_back(std::make_unique<TXmlNode>(name));
  return children_.back().get();
}

void TXmlNode::AddText(const char* text, int length) {
  if (length <= 0) return;
  // Text arrives one word at a time, so the pieces are joined by single spaces: "a  b\nc" is kept
  // as "a b c". Empty pieces are dropped.
  if (!text_.empty()) text_.push_back(' ');
  text_.append(text, static_cast<size_t>(length));
}

void TXmlNode::AddAttribute(const char* name, const char* value, bool quoted) {
  attributes_.push_back(TXmlAttribute{name ? name : "", value ? value : "", quoted});
}

namespace {

// The reader, over one character source type so that reading from memory
// needs no virtual call per character. Scratch tokens are shared by every
// level: each is used up before the next level starts.
template <class Src>
struct Reader {
  Src& source;
  Token t, value;
  std::string pendingName, lastWord;

  void Parse(TXmlNode* node) {
    for (;;) {
      ReadToken(source, t);
      if (t.AtEnd()) {
        // Below the top level the input ended inside an element.
        if (source.depth > 0) source.error = true;
        return;
      }
      if (!t.Is('<')) {
        node->AddText(t.text.data(), static_cast<int>(t.text.size()));
        continue;
      }
      bool endTag = false;
      TXmlNode* child = ParseTag(node, endTag);
      if (child) {
        // A child that would pass kMaxDepth sets stop, which makes every enclosing level return at
        // once.
        if (source.depth >= TXmlNode::kMaxDepth) {
          LogPrintf("XML nested deeper than %d elements; the rest is ignored", TXmlNode::kMaxDepth);
          source.error = true;
          source.stop = true;
          return;
        }
        ++source.depth;
        Parse(child);
        --source.depth;
        if (source.stop) return;
      }
      // An end tag hands control back to the parent; at the top level it ends the whole parse.
      if (endTag) return;
    }
  }

  TXmlNode* ParseTag(TXmlNode* node, bool& endTag) {
    ReadToken(source, t);
    if (t.AtEnd()) {
      source.error = true;
      return nullptr;
    }
    if (t.Is('>')) return node->AddChild("");  // "<>": an element with an empty name
    // A first word starting with "/" marks an end tag, and its tokens up to ">" are skipped.
    if (!t.quoted && !t.text.empty() && t.text[0] == '/') {
      endTag = true;
      node->EndElement(t.text.c_str());
      while (!t.Is('>')) {
        ReadToken(source, t);
        if (t.AtEnd()) {
          source.error = true;
          break;
        }
      }
      return nullptr;
    }
    TXmlNode* child = node->AddChild(t.text.c_str());
    // Declarations and comments close as soon as their ">" is read, so they never receive content.
    const bool declaration =
        t.text == "?xml" || t.text == "!DOCTYPE" || t.text.compare(0, 3, "!--") == 0;
    pendingName.clear();
    lastWord.clear();
    for (;;) {
      ReadToken(source, t);
      if (t.AtEnd()) {
        source.error = true;
        return nullptr;
      }
      if (t.Is('>')) {
        // "/" or "?" as the last bare word before ">" closes the element at once, as in a tag
        // ending "/>" or "?>".
        if (declaration || lastWord == "/" || lastWord == "?") {
          child->EndElement(">");
          return nullptr;
        }
        return child;
      }
      if (t.Is('=')) {
        // The token after "=" is the value whatever its kind; an attribute is added only when a
        // bare word came before the "=".
        ReadToken(source, value);
        if (value.AtEnd()) {
          source.error = true;
          return nullptr;
        }
        if (!pendingName.empty()) child->AddAttribute(pendingName.c_str(), value.text.c_str(), value.quoted);
        pendingName.clear();
        lastWord.clear();
        continue;
      }
      // Bare words with no "=" after them are dropped; only the last word before an "=" names the
      // attribute.
      pendingName = t.text;
      lastWord = t.text;
    }
  }
};

}  // namespace

void TXmlNode::Parse(TGetChar& source) {
  if (auto* memory = dynamic_cast<TGetCharString*>(&source)) {
    Reader<TGetCharString>{*memory, {}, {}, {}, {}}.Parse(this);
  } else {
    Reader<TGetChar>{source, {}, {}, {}, {}}.Parse(this);
  }
}

bool ExpandXml(const char* data, size_t length, std::string& out, std::string& error) {
  out.clear();
  if (length < 12 || std::memcmp(data, "ZXML", 4) != 0) {
    error = "not a ZXML file";
    return false;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  uint32_t packed = ReadU32LE(p + 4), textLength = ReadU32LE(p + 8);
  // length is at least 12 here, so the subtraction cannot wrap.
  if (packed > length - 12) {
    error = "compressed length exceeds the file";
    return false;
  }
  // zlib cannot expand more than about 1032 to 1.
  if (textLength > TXmlNode::kMaxInflated || uint64_t(textLength) > uint64_t(packed) * 1032 + 64) {
    error = "declared text length too large";
    return false;
  }
  // The cap above allows, e.g., at most 103264 text bytes for 100 packed bytes; the buffer is
  // sized to the declared length before expanding.
  out.resize(textLength);
  uLongf produced = textLength;
  int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &produced, p + 12, packed);
  // The stream must expand to exactly the declared length; a shorter result is refused too.
  if (rc != Z_OK || produced != textLength) {
    out.clear();
    error = "damaged compressed stream";
    return false;
  }
  return true;
}

bool CompressXml(const std::string& text, std::string& out, int level) {
  // compressBound gives the worst-case size; compress2 then lowers bound to the bytes it actually
  // wrote.
  uLongf bound = compressBound(static_cast<uLong>(text.size()));
  std::string stream(bound, '\0');
  // Texts over 4 GiB are refused because the header holds 32-bit lengths.
  if (text.size() > UINT32_MAX ||
      compress2(reinterpret_cast<Bytef*>(stream.data()), &bound,
                reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), level) != Z_OK)
    return false;
  out.assign("ZXML", 4);
  // Both lengths are written low byte first, matching ReadU32LE in ExpandXml.
  for (uint32_t v : {static_cast<uint32_t>(bound), static_cast<uint32_t>(text.size())})
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  out.append(stream.data(), bound);
  return true;
}

bool TXmlNode::ParseCompressed(const char* data, size_t length, bool* whole) {
  std::string text, error;
  if (!ExpandXml(data, length, text, error)) {
    LogPrintf("Compressed XML not read: %s", error.c_str());
    return false;
  }
  TGetCharString src(text.data(), text.size());
  Parse(src);
  // False only when the data cannot be expanded; whole separately reports a parse error, and the
  // nodes already read stay either way.
  if (whole) *whole = !src.error;
  return true;
}

bool TXmlNode::ParseText(const char* text, size_t length) {
  if (length >= 4 && std::memcmp(text, "ZXML", 4) == 0) {
    bool whole = false;
    // Compressed input needs both the expansion and the parse to succeed.
    return ParseCompressed(text, length, &whole) && whole;
  }
  TGetCharString src(text, length);
  Parse(src);
  return !src.error;
}

bool TXmlNode::Load(const std::string& path, bool* whole) {
  std::string bytes;
  if (whole) *whole = false;
  if (!FileReadAll(path, bytes)) return false;
  const bool parsed = ParseText(bytes);
  // Returns true whenever the file was read, even if its content did not parse; whole tells the
  // two cases apart.
  if (whole) *whole = parsed;
  return true;
}

TXmlNode* TXmlNode::GetChild(const char* name) const {
  for (const auto& c : children_)
    if (c->name_ == (name ? name : "")) return c.get();
  return nullptr;
}

bool TXmlNode::NextChild(TSharedString& name, TXmlNode*& node) {
  // NextChild only moves the cursor forward, so it hands out each child once, in order.
  if (childCursor_ >= children_.size()) return false;
  node = children_[childCursor_++].get();
  name = node->GetName();
  return true;
}

TSharedString TXmlNode::GetAttribute(const char* name, bool* quoted) const {
  for (const TXmlAttribute& a : attributes_) {
    if (a.name == (name ? name : "")) {
      if (quoted) *quoted = a.quoted;
      return TSharedString(a.value.data(), static_cast<int>(a.value.size()));
    }
  }
  // An absent attribute and an empty value both give an empty string; HasAttribute tells them
  // apart.
  return TSharedString();
}

bool TXmlNode::HasAttribute(const char* name) const {
  for (const TXmlAttribute& a : attributes_)
    if (a.name == (name ? name : "")) return true;
  return false;
}

bool TXmlNode::NextAttribute(TSharedString& name, TSharedString& value) {
  if (attributeCursor_ >= attributes_.size()) return false;
  const TXmlAttribute& a = attributes_[attributeCursor_++];
  name = TSharedString(a.name.data(), static_cast<int>(a.name.size()));
  value = TSharedString(a.value.data(), static_cast<int>(a.value.size()));
  return true;
}

void TXmlNode::SetAttribute(const char* name, const char* value) {
  for (TXmlAttribute& a : attributes_) {
    if (a.name == (name ? name : "")) {
      a.value = value ? value : "";
      // A value set here is written in quotes, even when the attribute was read unquoted.
      a.quoted = true;
      return;
    }
  }
  attributes_.push_back(TXmlAttribute{name ? name : "", value ? value : "", true});
}

void TXmlNode::Write(std::string& out, int indent) const {
  const std::string pad(static_cast<size_t>(indent), ' ');
  const std::string attrPad(static_cast<size_t>(indent) + 4, ' ');
  out += pad;
  out += '<';
  out += name_;
  // Each attribute goes on its own line, four spaces deeper than the tag, and unquoted values are
  // written without quotes.
  for (const TXmlAttribute& a : attributes_) {
    out += '\n';
    out += attrPad;
    out += XmlEncode(a.name);
    out += '=';
    if (a.quoted) out += '"';
    out += XmlEncode(a.value);
    if (a.quoted) out += '"';
  }
  out += ">\n";
  if (!text_.empty()) {
    out += pad;
    out += XmlEncode(text_);
    out += '\n';
  }
  for (const auto& c : children_) c->Write(out, indent + 4);
  // The end tag is written even for an element with no text and no children.
  out += pad;
  out += "</";
  out += XmlEncode(name_);
  out += ">\n";
}

TSharedString TXmlNode::ToString() {
  std::string out;
  out.reserve(static_cast<size_t>(sizeHint_));
  Write(out, 0);
  // The hint grows to one past the longest output so far, so the next call reserves enough space
  // at once.
  if (static_cast<int>(out.size()) > sizeHint_) sizeHint_ = static_cast<int>(out.size()) + 1;
  return TSharedString(out.data(), static_cast<int>(out.size()));
}
