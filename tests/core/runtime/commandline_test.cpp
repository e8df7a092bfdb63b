/*
 * Checks ParseCommandLine, ParseOptions and JoinArguments against table-driven inputs. Each case
 * in the first test pairs a raw line with a lambda that inspects the parsed switches, so a single
 * loop runs every case under its own trace. The tests pin down where switch values end (at a blank
 * unless quoted), how options= pairs are split, and that JoinArguments quotes arguments containing
 * blanks so that parsing the joined line gives the original values back.
 */
#include "core/runtime/commandline.h"

#include <gtest/gtest.h>

namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

TEST(CommandLine, SwitchesAnywhereOnTheLine) {
  // Captureless lambdas convert to the plain function pointer in check, which lets all the cases
  // sit in one aggregate array.
  struct Case {
    const char* line;
    void (*check)(const TCommandLineSwitches&);
  } cases[] = {
      {"", [](const TCommandLineSwitches& s) {
         // An empty line must leave every flag false.
         EXPECT_FALSE(s.embedded || s.multiple || s.cheat || s.msn || s.zylom || s.aol || s.axTest);
         EXPECT_FALSE(s.hasWorkingFolder || s.hasOptions || s.pqHosted || s.hasDownloadUrl || s.stringTest || s.hasHost);
       }},
      {"-wnd=1A2b --multiple", [](const TCommandLineSwitches& s) {
         EXPECT_TRUE(s.embedded);
         // The -wnd value is read as hex with mixed-case digits, so 1A2b gives 0x1A2B; any -wnd
         // sets embedded, even with the value 0 in the next case.
         EXPECT_EQ(s.externalWindow, 0x1A2Bu);
         EXPECT_TRUE(s.multiple);
       }},
      {"-wnd=0", [](const TCommandLineSwitches& s) {
         EXPECT_TRUE(s.embedded);
         EXPECT_EQ(s.externalWindow, 0u);
       }},
      {"a --cheat=C0DE b", [](const TCommandLineSwitches& s) {
         EXPECT_TRUE(s.cheat);
         EXPECT_EQ(s.cheatCode, "C0DE");
       }},
      {"--cheat XYZ", [](const TCommandLineSwitches& s) { EXPECT_EQ(s.cheatCode, "XYZ"); }},
      // At the end of the line the code is empty; nothing past the end is read.
      {"x --cheat", [](const TCommandLineSwitches& s) {
         EXPECT_TRUE(s.cheat);
         EXPECT_EQ(s.cheatCode, "");
       }},
      {"--cheat=", [](const TCommandLineSwitches& s) { EXPECT_EQ(s.cheatCode, ""); }},
      {"-msn -zylom -aol --axtest", [](const TCommandLineSwitches& s) {
         EXPECT_TRUE(s.msn && s.zylom && s.aol && s.axTest);
         EXPECT_FALSE(s.embedded);
       }},
      {"-wd=/tmp/a b", [](const TCommandLineSwitches& s) { EXPECT_EQ(s.workingFolder, "/tmp/a"); }},
      {"-wd=\"/tmp/a b\" c", [](const TCommandLineSwitches& s) { EXPECT_EQ(s.workingFolder, "/tmp/a b"); }},
      {"-wd=\"/tmp/open", [](const TCommandLineSwitches& s) { EXPECT_EQ(s.workingFolder, "/tmp/open"); }},
      {"-pq=1 -url=http://x/y?a=b z", [](const TCommandLineSwitches& s) {
         EXPECT_TRUE(s.pqHosted);
         // The URL value runs up to the next blank, keeping its ? and = characters.
         EXPECT_EQ(s.downloadUrl, "http://x/y?a=b");
       }},
      {"--stringtest -host=browser", [](const TCommandLineSwitches& s) {
         EXPECT_TRUE(s.stringTest);
         EXPECT_EQ(s.hostProgram, "browser");
       }},
      {"options=volume=5&fullscreen=1", [](const TCommandLineSwitches& s) {
         // Pairs come out in line order, split at & and at the first = of each pair.
         EXPECT_EQ(s.options, (Options{{"volume", "5"}, {"fullscreen", "1"}}));
       }},
      // Switches are case-sensitive.
      {"--MULTIPLE -WND=5 --Cheat", [](const TCommandLineSwitches& s) {
         // Wrong-case spellings are not recognised, so none of these flags is set.
         EXPECT_FALSE(s.multiple || s.embedded || s.cheat);
       }},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE tags any failure inside check with the line being parsed.
    SCOPED_TRACE(c.line);
    c.check(ParseCommandLine(c.line));
  }
}

TEST(CommandLine, OptionsWalk) {
  const struct {
    const char* rest;
    Options expected;
  } cases[] = {
      {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
      {"a=1 -wd=x", {{"a", "1"}, {"-wd", "x"}}},
      {" a=1", {}},
      {"", {}},
      {"a=1 word", {{"a", "1"}}},
      {"a=&b=2", {{"a", ""}, {"b", "2"}}},
      {"a=x=y", {{"a", "x=y"}}},
      {"a=1&", {{"a", "1"}}},
      {"a=1  b=2", {{"a", "1"}}},
  };
  // As the cases show, a single blank or & separates pairs and a trailing & is ignored; a word
  // without =, a doubled blank or a leading blank ends the walk; a value keeps any further =
  // signs.
  for (const auto& c : cases) EXPECT_EQ(ParseOptions(c.rest), c.expected) << c.rest;
  // With a blank right after options= the list is empty, yet hasOptions is still set.
  EXPECT_EQ(ParseCommandLine("x options= a=1").options, Options{});
  EXPECT_TRUE(ParseCommandLine("x options= a=1").hasOptions);
}

TEST(CommandLine, JoinedArgumentsKeepBlanksTogether) {
  // argv[0] is the program name and is left out of the joined line.
  const char* argv[] = {"prog", "-wd=/a b/c", "--multiple", "two words", "options=a=1"};
  const std::string line = JoinArguments(5, argv);
  // Only arguments containing a blank are quoted, and in -wd=/a b/c the quote starts after the =,
  // so the parser still sees the -wd switch.
  EXPECT_EQ(line, "-wd=\"/a b/c\" --multiple \"two words\" options=a=1");
  const TCommandLineSwitches s = ParseCommandLine(line);
  EXPECT_EQ(s.workingFolder, "/a b/c");
  EXPECT_TRUE(s.multiple);
  // With argc 1 only the program name is present, so the result is empty.
  EXPECT_EQ(JoinArguments(1, argv), "");
}

}  // namespace
