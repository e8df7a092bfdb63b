#pragma once
// The framework's own small XML reader and writer: tolerant and token based,
// for settings, older preferences, animation descriptions and game files.
// Files may be stored compressed with a "ZXML" header.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/sharedstring.h"

class TFile;

// The reader's character source. Characters come out as 0 to 255, -1 at the end.
class TGetChar {
 public:
  virtual ~TGetChar() = default;
  // Steps back one character; -1 when it cannot.
  virtual int UngetChar(int c) = 0;
  virtual int GetChar() = 0;
  virtual void Rewind() = 0;

  int depth = 0;       // nesting depth of the element being parsed
  bool error = false;  // the input ended inside a tag or an open element, or nested too deep
  bool stop = false;   // nested too deep: every level stops reading
};

class TGetCharString final : public TGetChar {
 public:
  TGetCharString(const char* data, size_t size) : data_(data), size_(size) {}
  int UngetChar(int c) override {
    if (pos_ == 0) return -1;
    --pos_;
    return c;
  }
  int GetChar() override { return pos_ < size_ ? static_cast<unsigned char>(data_[pos_++]) : -1; }
  void Rewind() override { pos_ = 0; }

 private:
  const char* data_;
  size_t size_;
  size_t pos_ = 0;
};

class TGetCharFile : public TGetChar {
 public:
  explicit TGetCharFile(const std::string& path);
  ~TGetCharFile() override;
  int UngetChar(int c) override;
  int GetChar() override;
  void Rewind() override;
  virtual bool Reopen();
  bool IsOpen() const { return file_ != nullptr; }

 private:
  TFile* file_ = nullptr;
  std::string path_;
};

struct TXmlAttribute {
  std::string name;
  std::string value;
  bool quoted = false;
};

class TXmlNode {
 public:
  // Nesting deeper than this stops the reader as if the input ended.
  static constexpr int kMaxDepth = 256;
  // Largest inflated size accepted from a "ZXML" header.
  static constexpr uint32_t kMaxInflated = 64u << 20;

  TXmlNode() = default;
  explicit TXmlNode(const char* name) : name_(name ? name : "") {}
  virtual ~TXmlNode() = default;
  TXmlNode(const TXmlNode&) = delete;
  TXmlNode& operator=(const TXmlNode&) = delete;

  // Reader callbacks.
  virtual TXmlNode* AddChild(const char* name);
  virtual void EndElement(const char* token) {}
  virtual void AddText(const char* text, int length);
  virtual void AddAttribute(const char* name, const char* value, bool quoted);

  // Reads a file (plain or "ZXML") into this node; top-level elements become
  // children. False when the file cannot be opened. The reader is tolerant:
  // `whole`, when given, tells a reader that needs the file as written
  // whether it was (see ParseText).
  bool Load(const std::string& path, bool* whole = nullptr);
  // Parses text in memory; text beginning with "ZXML" is inflated first.
  // False when the text was not whole: it ended inside a tag or an open
  // element, nested too deep or did not inflate; what was read stays.
  bool ParseText(const char* text, size_t length);
  bool ParseText(const std::string& text) { return ParseText(text.data(), text.size()); }
  // False, leaving the node untouched, when the stream is damaged or too
  // large; `whole` as for ParseText of the inflated text.
  bool ParseCompressed(const char* data, size_t length, bool* whole = nullptr);
  void Parse(TGetChar& source);

  TSharedString GetName() const { return TSharedString(name_.data(), static_cast<int>(name_.size())); }
  const std::string& Name() const { return name_; }
  TSharedString GetText() const { return TSharedString(text_.data(), static_cast<int>(text_.size())); }
  const std::string& Text() const { return text_; }
  int GetTextLength() const { return static_cast<int>(text_.size()); }
  TXmlNode* GetChild(const char* name) const;
  size_t GetChildCount() const { return children_.size(); }
  TXmlNode* GetChildAt(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  void ResetChildren() { childCursor_ = 0; }
  bool NextChild(TSharedString& name, TXmlNode*& node);
  TSharedString GetAttribute(const char* name, bool* quoted = nullptr) const;
  bool HasAttribute(const char* name) const;
  size_t GetAttributeCount() const { return attributes_.size(); }
  const TXmlAttribute& GetAttributeAt(size_t i) const { return attributes_[i]; }
  void ResetAttributes() { attributeCursor_ = 0; }
  bool NextAttribute(TSharedString& name, TSharedString& value);

  TXmlNode* CreateChild(const char* name) { return AddChild(name); }
  void SetAttribute(const char* name, const char* value);
  void SetText(const std::string& text) { text_ = text; }

  TSharedString ToString();
  void Write(std::string& out, int indent) const;

 private:
  std::string text_;
  int sizeHint_ = 4096;
  std::string name_;
  std::vector<std::unique_ptr<TXmlNode>> children_;
  size_t childCursor_ = 0;
  std::vector<TXmlAttribute> attributes_;
  size_t attributeCursor_ = 0;
};

std::string XmlEncode(const char* text, size_t length);
inline std::string XmlEncode(const std::string& text) { return XmlEncode(text.data(), text.size()); }
// Decodes the five named entities and "&#<decimal>;" (one byte) in place.
// `beganWithReference` is set when a reference stood at the very start.
void XmlDecode(std::string& text, bool* beganWithReference = nullptr);

// "ZXML" helpers for tools and tests.
bool CompressXml(const std::string& text, std::string& out, int level = 9);
// False (with `error`) for a damaged header or stream.
bool ExpandXml(const char* data, size_t length, std::string& out, std::string& error);
