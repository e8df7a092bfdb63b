// The pack, compressed-XML, strings and preferences tools, run as programs.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "core/files/prefs.h"
#include "core/files/stringtable.h"
#include "core/files/xmlnode.h"
#include "tests/core/base/sharedstringtext.h"
#include "tests/core/files/filesystem_fixture.h"

namespace {

// status is the exit code, or -1 when the tool did not exit normally or could not be started; out
// holds everything it wrote on both streams.
struct ToolRun {
  int status;
  std::string out;
};

// Runs a tool from the build with its output (and errors) captured.
ToolRun Tool(const std::string& args) {
  // args begins with the tool's name, which is looked up in the build's bin folder, and 2>&1
  // merges the errors into the captured text.
  std::string cmd = std::string(QX_BINARY_DIR) + "/bin/" + args + " 2>&1";
  ToolRun r{-1, ""};
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

using FileTools = FileSystemTest;

TEST_F(FileTools, EveryToolExplainsItselfAndRefusesBadInput) {
  // Each tool must print a usage and exit 0 with --help, and must fail when run with no arguments.
  for (const char* tool : {"qxpack", "zxml", "qxstrings", "qxprefs"}) {
    ToolRun help = Tool(std::string(tool) + " --help");
    EXPECT_EQ(help.status, 0) << tool;
    EXPECT_NE(help.out.find("usage:"), std::string::npos) << tool;
    EXPECT_NE(Tool(tool).status, 0) << tool;
  }
  dir.Write("junk", "not a pack or anything");
  // Each command meets a missing file or a file of the wrong kind, and must exit with 1 and print
  // a message that contains a colon.
  for (const char* cmd : {"qxpack list junk", "zxml expand junk out", "qxprefs --key abcdefghIJKL junk",
                                 "qxstrings missing.txt out.xml", "qxpack create out.qxp nofolder"}) {
    ToolRun r = Tool(cmd);
    EXPECT_EQ(r.status, 1) << cmd;
    EXPECT_NE(r.out.find(':'), std::string::npos) << cmd << ": " << r.out;
  }
}

TEST_F(FileTools, PackRoundTrip) {
  dir.Write("src/Levels/Level1.xml", "<level/>");
  // The explicit length keeps the zero byte and the CRLF in the file, so the pack must store the
  // bytes exactly as they are.
  dir.Write("src/readme.txt", std::string("line\r\n\0bin", 10));
  ASSERT_EQ(Tool("qxpack create assets/data.qxp src").status, 0);
  ToolRun list = Tool("qxpack list assets/data.qxp");
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find("Levels/Level1.xml"), std::string::npos);
  // cat is given the path in lower case, so a lookup inside the pack ignores case.
  EXPECT_EQ(Tool("qxpack cat assets/data.qxp levels/level1.xml").out, "<level/>");
  // The file index built after the pack is written reads both files, whatever case the path is
  // given in.
  BuildFileIndex(Options());
  EXPECT_EQ(ReadPath("levels/level1.xml"), "<level/>");
  EXPECT_EQ(ReadPath("README.TXT"), std::string("line\r\n\0bin", 10));
}

TEST_F(FileTools, ZxmlRoundTrip) {
  const std::string xml = "<settings>\n  <vsync>1</vsync>\n  <name>caf\xC3\xA9</name>\n</settings>\n";
  dir.Write("in.xml", xml);
  // The compressed file is written under user/ and then loaded through the user: root by TXmlNode,
  // so the game can read what zxml writes.
  ASSERT_EQ(Tool("zxml compress in.xml user/packed.xml").status, 0);
  ASSERT_EQ(Tool("zxml expand user/packed.xml back.xml").status, 0);
  EXPECT_EQ(dir.Read("back.xml"), xml);
  TXmlNode root;
  ASSERT_TRUE(root.Load("user:packed.xml"));
  EXPECT_EQ(root.GetChild("settings")->GetChild("name")->Text(), "caf\xC3\xA9");
}

TEST_F(FileTools, StringsListBecomesATable) {
  dir.Write("list.txt",
            "# comment\n\ntitle\tThe <Quill> & Mere\nlines\tone\\ntwo \\\\ three\naccent\tcaf\xC3\xA9 %1%\r\n");
  for (const char* flag : {"", "--zxml "}) {
    ASSERT_EQ(Tool(std::string("qxstrings ") + flag + "list.txt user/strings_t.xml").status, 0) << flag;
    TStringTable t;
    ASSERT_TRUE(t.LoadFile("user:strings_t.xml"));
    EXPECT_EQ(t.Size(), 3u);
    EXPECT_EQ(Str(t.GetString("title")), "The <Quill> & Mere");
    EXPECT_EQ(Str(t.GetString("lines")), "one\ntwo \\ three");
    // The %1% placeholder is filled from the second argument to GetString.
    EXPECT_EQ(Str(t.GetString("accent", "!")), "caf\xC3\xA9 !");
  }
  // After the loop the file holds the output of the --zxml run, which starts with ZXML.
  EXPECT_EQ(dir.Read("user/strings_t.xml").substr(0, 4), "ZXML");
  dir.Write("bad.txt", "no tab here\n");
  ToolRun bad = Tool("qxstrings bad.txt out.xml");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("bad.txt:1"), std::string::npos);
}

TEST_F(FileTools, PrefsDumpDeciphersRecords) {
  TPrefsConfig c;
  c.encryptionKey = "abcdefghIJKL";
  c.installKey = "/opt/game/";
  {
    // The block ends the TPrefs object after Save, before the tool opens user/prefs.dat.
    TPrefs p(true, c);
    p.SetString("name", "Bob", 0);
    const char blob[] = {1, 2};
    p.SetData("blob", blob, 2);
    p.Save();
  }
  dir.Write("settings.xml", "<settings><encryptionkey>abcdefghIJKL</encryptionkey></settings>");
  // The key is passed once directly and once through a settings file that holds the same key, and
  // both runs must decode the file.
  for (const char* keyArg : {"--key abcdefghIJKL", "--settings settings.xml"}) {
    ToolRun r = Tool(std::string("qxprefs ") + keyArg + " user/prefs.dat");
    EXPECT_EQ(r.status, 0) << r.out;
    // Each slot ends in the check of its values, the shared slot in the
    // list of players; a player has an id made at random.
    EXPECT_TRUE(std::regex_match(r.out, std::regex("IKEY /opt/game/\nIKEY /opt/game/\nUSER 0\nKVPR blob = bytes 01 02\n"
                                                   "KVPR prefs.check = \"032d623e\"\nKVPR prefs.roster = bytes( [0-9A-F]{2})+\n"
                                                   "USER 1\nKVPR name = \"Bob\"\nKVPR prefs.check = \"[0-9a-f]{8}\"\n"
                                                   "KVPR prefs.id = \"[0-9a-f]{16}\"\nCSUM ok\n")))
        << r.out;
    EXPECT_EQ(r.out.find("abcdefgh"), std::string::npos);  // the key is never printed
  }
  ToolRun wrong = Tool("qxprefs --key zzzzzzzzzzzz user/prefs.dat");
  EXPECT_NE(wrong.status, 0);
  // A file whose check fails is said to be damaged.
  std::string flipped = dir.Read("user/prefs.dat");
  flipped[56] ^= 0x04;  // the first USER record's index: still a readable record
  dir.Write("flipped.dat", flipped);
  ToolRun damaged = Tool("qxprefs --key abcdefghIJKL flipped.dat");
  EXPECT_NE(damaged.status, 0);
  // A nonzero exit alone is not enough: the message must say that the check failed.
  EXPECT_NE(damaged.out.find("fails its check"), std::string::npos) << damaged.out;

  // The older form prints its deciphered inner text.
  const std::string inner = "<install qxinstallkey=\"k\"><g a=\"b\"/></install>";
  TStringCipher cipher("abcdefghIJKL");
  // Encrypt is called first with no buffer to get the size it needs, then again to fill the
  // buffer; the length includes the terminating zero.
  std::vector<char> text(static_cast<size_t>(cipher.Encrypt(inner.c_str(), static_cast<int>(inner.size() + 1), nullptr, 0, true)));
  cipher.Encrypt(inner.c_str(), static_cast<int>(inner.size() + 1), text.data(), static_cast<int>(text.size()), true);
  // The old layout keeps the ciphertext in data1 and the check value of the plain text in data2.
  dir.Write("old.dat", "<>\n<data1 data=\"" + std::string(text.data()) + "\"></data1>\n<data2 data=\"" +
                           std::to_string(PrefsCheckValue(inner)) + "\"></data2>\n</>\n");
  ToolRun old = Tool("qxprefs --key abcdefghIJKL old.dat");
  EXPECT_EQ(old.status, 0) << old.out;
  EXPECT_NE(old.out.find(inner), std::string::npos) << old.out;
  // A wrong key must fail for the old layout too.
  EXPECT_NE(Tool("qxprefs --key zzzzzzzzzzzz old.dat").status, 0);
}

}  // namespace
