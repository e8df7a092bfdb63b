// Damaged or huge data files never crash or hold up the real program: it
// starts, logs what it refused and ends normally when asked to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramDamagedData, DeeplyNestedSettingsStartAndEndNormally) {
  ProgramSandbox sandbox;
  const fs::path data = fs::path(sandbox.folder().path()) / "data";
  fs::create_directories(data / "assets");
  {
    std::ofstream settings(data / "assets" / "settings.xml");
    settings << "<settings>";
    for (int i = 0; i < 40000; ++i) settings << "<a>";
    for (int i = 0; i < 40000; ++i) settings << "</a>";
    settings << "</settings>";
  }
  const ProgramResult result = sandbox.Play(data.string(), "window;" + Logged("The game's main loop starts") + "close");
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_NE(result.log.find("settings.xml is damaged"), std::string::npos) << result.log;
}

// A main.xml with 200,000 locations is read whole at the start; a
// termination request (as the system sends at shut-down) or a quit request
// that comes once the reading began still ends the program in order, long
// before the run's ceiling, with the players' store saved.
TEST(ProgramDamagedData, AHugeMainXmlStillEndsOnSigtermAndOnQuit) {
  const DemoData demo(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  std::string xml = demo.Read("main.xml");
  // Every location a new one of the first chapter, its name in the table.
  std::string locs, names;
  for (int i = 0; i < 200000; ++i) {
    const std::string id = std::to_string(100 + i);
    locs += "<Loc filename=\"garden\" buttid=\"loc_garden\" textitemsid=\"" + id + "\"/>\n";
    names += "<Location id=\"" + id + "\" nameid=\"locname_garden\"/>\n";
  }
  const size_t chapterEnd = xml.find("</Chapt>");
  ASSERT_NE(chapterEnd, std::string::npos);
  xml.insert(chapterEnd, locs);
  const size_t namesEnd = xml.find("</Locations>");
  ASSERT_NE(namesEnd, std::string::npos);
  xml.insert(namesEnd, names);
  const struct {
    const char* name;
    const char* ask;
  } asks[] = {{"SIGTERM", "term"}, {"quit request", "quit"}};
  for (const auto& ask : asks) {
    SCOPED_TRACE(ask.name);
    ProgramSandbox sandbox;
    const fs::path data = sandbox.LinkDemoData(demo.Read("scripts/mainloop.lua"));
    const fs::path mainXml = data / "assets" / "main.xml";
    fs::remove(mainXml);  // a link into the build's demo data
    std::ofstream(mainXml, std::ios::binary) << xml;
    const ProgramResult result = sandbox.Play(data.string(), "window;" + Logged("The game's data loads") + ask.ask);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
    EXPECT_TRUE(fs::exists(fs::path(sandbox.UserFolder()) / "prefs.dat")) << result.log;
    // The file was read, not refused as too big.
    EXPECT_EQ(result.log.find("ERROR: XML file main.xml"), std::string::npos) << result.log;
  }
}

}  // namespace
