// The one way data files become XML documents: size and nesting caps before
// the parser, and files that are no regular files refused.
#include "backend/datafile/xmlcaps.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "tests/core/files/tempfolder.h"

namespace {

// Wraps `inner` in `levels` nested <a> elements. For example, Nested(2, "x") gives
// "<a><a>x</a></a>".
std::string Nested(int levels, const std::string& inner = "") {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "<a>";
  text += inner;
  for (int i = 0; i < levels; ++i) text += "</a>";
  return text;
}

TEST(XmlCaps, DepthIsCountedOutsideCommentsQuotesAndCdata) {
  struct Case {
    const char* name;
    std::string text;
    int depth;
  } cases[] = {
      {"flat", "<a/><b></b>", 1},
      {"three", "<a><b><c/></b></a>", 2},
      {"quoted brackets", "<a x='<b><c>' y=\"<d>\"><e/></a>", 1},
      {"comment and cdata", "<a><!-- <b><c> --><![CDATA[<d><e>]]></a>", 1},
      {"declaration", "<?xml version='1.0'?><!DOCTYPE a><a></a>", 1},
      {"cut open tag", "<a><b", 2},
      {"unclosed", Nested(10).substr(0, 30), 10},
  };
  for (const Case& c : cases) EXPECT_EQ(datafile::ElementDepth(c.text), c.depth) << c.name;
  // Counting stops just past the limit.
  EXPECT_EQ(datafile::ElementDepth(Nested(100000), 256), 257);
}

// An empty expected error matches any message, because find("") is 0.
TEST(XmlCaps, ParseRefusesWhatIsTooLargeTooDeepOrBroken) {
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    const char* error;
  } cases[] = {
      {"fine", "<root a='1'><b/></root>", true, ""},
      {"256 levels", Nested(256), true, ""},
      {"257 levels", Nested(257), false, "nests deeper than 256"},
      {"40000 levels", Nested(40000), false, "nests deeper"},
      {"truncated", "<root><b></root", false, "line"},
      {"not xml", "\x01\x02garbage", false, ""},
      {"too large", "<r>" + std::string(datafile::kMaxXmlBytes, ' ') + "</r>", false, "larger than"},
  };
  for (const Case& c : cases) {
    TiXmlDocument document;
    std::string error;
    EXPECT_EQ(datafile::ParseCappedXml(document, c.bytes, "some/file.xml", error), c.ok) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    // The document's value is the file name whether or not the parse succeeds.
    EXPECT_STREQ(document.Value(), "some/file.xml") << c.name;
    if (!c.ok) {
      // A refused parse leaves no root element behind.
      EXPECT_EQ(document.RootElement(), nullptr) << c.name;
    }
  }
}

TEST(XmlCaps, ReadingTakesRegularFilesWithinTheCapOnly) {
  TempFolder dir;
  dir.Write("ok.xml", "<r/>");
  // A named pipe exists on disk but is not a regular file, so reading it must be refused.
  ASSERT_EQ(::mkfifo((dir / "pipe.xml").c_str(), 0600), 0);
  {
    std::ofstream big(dir / "big.xml", std::ios::binary);
    // The file is one byte over the cap.
    big << std::string(datafile::kMaxXmlBytes + 1, ' ');
  }
  struct Case {
    const char* name;
    bool ok;
    const char* error;
  } cases[] = {
      {"ok.xml", true, ""},
      {"pipe.xml", false, "not a regular file"},
      {"missing.xml", false, "cannot be opened"},
      {"big.xml", false, "larger than"},
  };
  for (const Case& c : cases) {
    std::string bytes, error;
    EXPECT_EQ(datafile::ReadCappedFile(dir / c.name, bytes, error), c.ok) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    if (c.ok) {
      EXPECT_EQ(bytes, "<r/>");
    }
  }
}

}  // namespace
