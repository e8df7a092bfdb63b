/*
 * Tests TXmlNode's tolerant reader and its writer. On the reading side they cover collapsing
 * blanks in text, quoted and unquoted attributes, declarations and comments kept as children,
 * entities, the nameless root of older files, the depth limit, and whether ParseText saw a whole
 * document. On the writing side they cover encoding, a round trip of every byte, the compressed
 * ZXML layout, and loading through Load and TGetCharFile. Parsed top-level elements become
 * children of the node that did the parsing.
 */
#include "core/files/xmlnode.h"

#include <gtest/gtest.h>

#include "tests/core/base/sharedstringtext.h"
#include "tests/core/files/filesystem_fixture.h"

namespace {

// The helper returns the root rather than the first element, so tests look up top-level children
// by name.
std::unique_ptr<TXmlNode> Parse(const std::string& text) {
  auto root = std::make_unique<TXmlNode>();
  root->ParseText(text);
  return root;
}

TEST(XmlReader, TextBlanksCollapseAndMarkupWordsSplit) {
  auto root = Parse("<a>two   \n words x=1 \"  kept  blanks \"</a>");
  TXmlNode* a = root->GetChild("a");
  ASSERT_NE(a, nullptr);
  // Runs of blanks collapse to one, and "=" splits into " = ". The quoted part loses its quote
  // marks but keeps its inner blanks, so three spaces follow the 1.
  EXPECT_EQ(a->Text(), "two words x = 1   kept  blanks ");
}

TEST(XmlReader, AttributesQuotedAndUnquoted) {
  // In this input, b is unquoted and c uses single quotes, which are not quote marks to the
  // reader, so its value keeps them. A bare name without "=" is dropped, and d="" exists with an
  // empty value.
  auto root = Parse("<e a=\"1\" b=2 c='3' dropped d=\"\"/><next/>");
  TXmlNode* e = root->GetChild("e");
  ASSERT_NE(e, nullptr);
  bool quoted = false;
  EXPECT_EQ(Str(e->GetAttribute("a", &quoted)), "1");
  EXPECT_TRUE(quoted);
  EXPECT_EQ(Str(e->GetAttribute("b", &quoted)), "2");
  EXPECT_FALSE(quoted);
  EXPECT_EQ(Str(e->GetAttribute("c")), "'3'");
  EXPECT_FALSE(e->HasAttribute("dropped"));
  EXPECT_TRUE(e->HasAttribute("d"));
  EXPECT_EQ(e->GetChildCount(), 0u);
  EXPECT_NE(root->GetChild("next"), nullptr);  // the parser went on after the self-closing child

  std::string out;
  e->Write(out, 0);
  // Write puts each attribute on its own line with four spaces of indent. It keeps b unquoted,
  // encodes the apostrophes of c, and writes an open and close pair instead of a self-closing tag.
  EXPECT_EQ(out, "<e\n    a=\"1\"\n    b=2\n    c=&apos;3&apos;\n    d=\"\">\n</e>\n");
}

TEST(XmlReader, DeclarationsCommentsAndMismatchedEndTags) {
  // The mismatched </y> still closes x, so z lands in root as x's sibling.
  auto root = Parse("<?xml version=\"1.0\"?>\n<!-- note -->\n<root><x>1</y><z/></root>");
  ASSERT_EQ(root->GetChildCount(), 3u);
  EXPECT_EQ(Str(root->GetChildAt(0)->GetName()), "?xml");
  EXPECT_EQ(Str(root->GetChildAt(1)->GetName()), "!--");
  TXmlNode* r = root->GetChild("root");
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->GetChildCount(), 2u);
  EXPECT_EQ(r->GetChild("x")->Text(), "1");
  EXPECT_NE(r->GetChild("z"), nullptr);
}

TEST(XmlReader, EntitiesAndReferences) {
  auto root = Parse("<t v=\"&#65;&amp;&quot;\">&lt; tag &#x41; &#233; &unknown;</t>");
  TXmlNode* t = root->GetChild("t");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Str(t->GetAttribute("v")), "A&\"");
  // &#x41; gives a zero byte, so the expected string is built with an explicit length of 19.
  EXPECT_EQ(t->Text(), std::string("< tag \0 \xE9 &unknown;", 19));
}

TEST(XmlReader, EmptyNamedRootOfOlderPreferences) {
  // Older preference files wrap their contents in "<>" and "</>", which read as one child with an
  // empty name.
  auto root = Parse("<>\n    <data1\n        data=\"abc\">\n    </data1>\n</>\n");
  ASSERT_EQ(root->GetChildCount(), 1u);
  TXmlNode* anon = root->GetChildAt(0);
  EXPECT_EQ(Str(anon->GetName()), "");
  ASSERT_NE(anon->GetChild("data1"), nullptr);
  EXPECT_EQ(Str(anon->GetChild("data1")->GetAttribute("data")), "abc");
}

TEST(XmlReader, TruncatedAndDeepInputEndsQuietly) {
  // The length 8 covers the whole text, so input ends in the middle of an attribute. The error
  // flag is set, but the element a that was already read stays.
  TGetCharString src("<a><b x=", 8);
  TXmlNode root;
  root.Parse(src);
  EXPECT_TRUE(src.error);
  ASSERT_NE(root.GetChild("a"), nullptr);

  std::string deep;
  // Nesting stops at the depth limit. Following first children from the root therefore counts
  // kMaxDepth + 1 nodes, and the remaining tags end the parse with an error.
  for (int i = 0; i < 100000; ++i) deep += "<d>";
  TGetCharString src2(deep.data(), deep.size());
  TXmlNode root2;
  root2.Parse(src2);
  EXPECT_TRUE(src2.error);
  int depth = 0;
  for (TXmlNode* n = root2.GetChildAt(0); n; n = n->GetChildAt(0)) ++depth;
  EXPECT_EQ(depth, TXmlNode::kMaxDepth + 1);
}

// The tolerant reader keeps what it could read; it tells whether the text
// was whole, for the readers that must not play a cut file.
TEST(XmlReader, TellsWhetherTheTextWasWhole) {
  std::string deep = "<a>";
  // One a plus kMaxDepth + 5 d elements goes past the limit.
  for (int i = 0; i < TXmlNode::kMaxDepth + 5; ++i) deep += "<d>";
  std::string packed;
  ASSERT_TRUE(CompressXml("<a><b/></a>", packed));
  std::string packedCut;
  ASSERT_TRUE(CompressXml("<a><b/>", packedCut));
  // A mismatched end tag still counts as whole. "<a><b/><c></c>" does not, because a is never
  // closed. Compressed input is judged by the text it holds, and a cut stream is never whole.
  const struct {
    const char* name;
    std::string text;
    bool whole;
  } cases[] = {
      {"elements closed", "<?xml version=\"1.0\"?><!-- note --><a x=\"1\"><b/>text</a>", true},
      {"empty", "", true},
      {"mismatched end tag", "<root><x>1</y><z/></root>", true},
      {"compressed", packed, true},
      {"cut inside a tag", "<a><b x=", false},
      {"cut between the tags of an open element", "<a><b/><c></c>", false},
      {"cut inside an inner element", "<a><b>text", false},
      {"nested too deep", deep, false},
      {"compressed text cut between tags", packedCut, false},
      {"compressed stream cut", packed.substr(0, packed.size() - 3), false},
  };
  for (const auto& c : cases) {
    TXmlNode root;
    EXPECT_EQ(root.ParseText(c.text), c.whole) << c.name;
  }
  // What was read stays.
  TXmlNode cut;
  // The parse reports a cut text, but a and its finished child b are kept.
  EXPECT_FALSE(cut.ParseText("<a><b/><c>"));
  ASSERT_NE(cut.GetChild("a"), nullptr);
  EXPECT_NE(cut.GetChild("a")->GetChild("b"), nullptr);
}

TEST(XmlWriter, EncodesMarkupAndBytes) {
  EXPECT_EQ(XmlEncode("a<b"), "a&lt;b");
  // Bytes above 127 and tab become decimal references one byte at a time, so the two-byte é gives
  // two references; 0x7F passes through unchanged.
  EXPECT_EQ(XmlEncode("\xC3\xA9\t\x7F"), "&#195;&#169;&#9;\x7F");
}

// Every byte value, in attribute values and in text, survives writing and reading.
TEST(XmlWriter, RoundTripOfEveryByte) {
  std::string all;
  // Zero is left out because the value is handed on through c_str(), where a zero byte would end
  // the string.
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  TXmlNode root;
  TXmlNode* child = root.CreateChild("item");
  child->SetAttribute("value", all.c_str());
  child->SetAttribute("value", ("x" + all).c_str());  // replaces, stays quoted
  // "=" in text is mark-up to the reader (x=1 reads as x = 1), so text leaves it out.
  std::string text = "word " + all;
  // "word " holds no "=" and the byte range holds exactly one, so this erases the only one.
  text.erase(text.find('='), 1);
  child->SetText(text);
  child->CreateChild("inner")->SetAttribute("k", "v w");
  // The root has no name, so it is written as a nameless element and reads back as the first child
  // of the new root.
  auto back = Parse(Str(root.ToString()));
  TXmlNode* anon = back->GetChildAt(0);
  ASSERT_NE(anon, nullptr);
  TXmlNode* item = anon->GetChild("item");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetAttributeCount(), 1u);
  EXPECT_EQ(Str(item->GetAttribute("value")), "x" + all);
  EXPECT_EQ(item->Text(), text);
  EXPECT_EQ(Str(item->GetChild("inner")->GetAttribute("k")), "v w");
}

TEST(Zxml, MatchesDocumentedLayoutAndReadsAsPlainText) {
  const std::string xml = "<settings><vsync>1</vsync></settings>";
  std::string packed;
  ASSERT_TRUE(CompressXml(xml, packed));
  EXPECT_EQ(packed.substr(0, 4), "ZXML");
  // The total size is the 12-byte header plus the compressed length at byte 4, and the plain
  // length sits at byte 8. Reading one byte of each is enough here, because both lengths are below
  // 256.
  EXPECT_EQ(packed.size(), 12 + static_cast<unsigned char>(packed[4]));
  EXPECT_EQ(static_cast<unsigned char>(packed[8]), xml.size());
  const unsigned char documented[] = {0x5A, 0x58, 0x4D, 0x4C, 0x21, 0x00, 0x00, 0x00, 0x25, 0x00, 0x00, 0x00,
                                      0x78, 0xDA, 0xB3, 0x29, 0x4E, 0x2D, 0x29, 0xC9, 0xCC, 0x4B, 0x2F, 0xB6,
                                      0xB3, 0x29, 0x2B, 0xAE, 0xCC, 0x4B, 0xB6, 0x33, 0xB4, 0xD1, 0x87, 0x30,
                                      0x6C, 0xF4, 0xE1, 0x52, 0x00, 0x07, 0x2C, 0x0D, 0xC0};
  // A stream given byte for byte in the test must read the same as one made by CompressXml.
  auto fromDoc = Parse(std::string(reinterpret_cast<const char*>(documented), sizeof documented));
  auto fromOurs = Parse(packed);
  for (auto* root : {fromDoc.get(), fromOurs.get()}) {
    TXmlNode* s = root->GetChild("settings");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetChild("vsync")->Text(), "1");
  }
  // A 0xFF byte inside compressed text is an ordinary byte, not the end.
  ASSERT_TRUE(CompressXml("<a>\xFF tail</a>", packed));
  EXPECT_EQ(Parse(packed)->GetChild("a")->Text(), "\xFF tail");
}

// The damaged inputs are a cut stream, a changed compressed length, a plain length of all 0xFF
// bytes, a plain length too small, and an 11-byte partial header. Each one yields no children at
// all, rather than a partial tree.
TEST(Zxml, DamagedFilesGiveAnEmptyTree) {
  std::string good;
  ASSERT_TRUE(CompressXml("<a><b/></a>", good));
  std::string truncated = good.substr(0, good.size() - 3);
  std::string longer = good;
  longer[4] = '\x7F';
  std::string huge = good;
  for (int i = 8; i < 12; ++i) huge[i] = '\xFF';
  std::string shorter = good;
  shorter[8] = 3;
  for (const std::string& bad : {truncated, longer, huge, shorter, good.substr(0, 11)}) {
    auto root = Parse(bad);
    EXPECT_EQ(root->GetChildCount(), 0u);
  }
}

using XmlFileTest = FileSystemTest;

// Load reads plain and compressed files alike and sets whole to true. A missing file makes it
// return false, set whole to false and add nothing. A cut file still loads, with whole set to
// false.
TEST_F(XmlFileTest, LoadsPlainAndCompressedFiles) {
  std::string packed;
  ASSERT_TRUE(CompressXml("<r a=\"1\"/>", packed));
  dir.Write("user/plain.xml", "<r a=\"1\"/>");
  dir.Write("user/packed.xml", packed);
  for (const char* path : {"user:plain.xml", "user:packed.xml"}) {
    TXmlNode root;
    bool whole = false;
    ASSERT_TRUE(root.Load(path, &whole));
    EXPECT_TRUE(whole) << path;
    ASSERT_NE(root.GetChild("r"), nullptr) << path;
    EXPECT_EQ(Str(root.GetChild("r")->GetAttribute("a")), "1");
  }
  TXmlNode missing;
  bool whole = true;
  EXPECT_FALSE(missing.Load("user:none.xml", &whole));
  EXPECT_FALSE(whole);
  EXPECT_EQ(missing.GetChildCount(), 0u);
  dir.Write("user/cut.xml", "<r a=\"1\"><s/>");
  TXmlNode cut;
  EXPECT_TRUE(cut.Load("user:cut.xml", &whole));
  EXPECT_FALSE(whole);
  EXPECT_NE(cut.GetChild("r"), nullptr);

  TGetCharFile chars("user:plain.xml");
  EXPECT_EQ(chars.GetChar(), '<');
  // UngetChar pushes one character back and returns it, so the next GetChar reads it again.
  EXPECT_EQ(chars.UngetChar('<'), '<');
  EXPECT_EQ(chars.GetChar(), '<');
  EXPECT_EQ(chars.GetChar(), 'r');
  // Two characters have been read by this point, and Rewind makes Parse start again from the first
  // byte.
  chars.Rewind();
  TXmlNode viaFile;
  viaFile.Parse(chars);
  EXPECT_NE(viaFile.GetChild("r"), nullptr);
}

}  // namespace
