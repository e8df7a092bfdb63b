// Every string label the demo's data asks for has its text in
// data/strings.xml, so no screen shows the missing-label mark: the labels
// its XML files and scripts name, and those the mini-games ask for by their
// data (the win message of each level file and data file there is, the
// panel's pause caption, the skip and try-again questions).

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path(QX_SOURCE_DIR) / "data";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Label to text, from the string table's rows.
std::map<std::string, std::string> StringTable() {
  std::map<std::string, std::string> table;
  const std::string text = ReadText(kData / "strings.xml");
  const std::regex row("<Row><Cell><Data ss:Type=\"String\">([^<]*)</Data></Cell><Cell><Data ss:Type=\"String\">"
                       "([^<]*)</Data>");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it)
    table[(*it)[1].str()] = (*it)[2].str();
  return table;
}

// The element and attribute pairs whose values are labels in the demo's XML files.
const std::set<std::pair<std::string, std::string>> kLabelAttributes = {
    {"Common", "strPanelText"},       // a mini-game's panel text
    {"MG", "textId"},                 // a map button's caption
    {"Level", "name"},                {"Location", "nameid"},
    {"List", "CommonString"},         {"Item", "LocalID"},  // the things to find
    {"fragm", "text"},                // an info window's text
    {"EffShapeText", "text"},         {"LetterText", "text"},
    {"InfogameLetter", "textForChangeLoc"},
    {"Text", "str"},                  {"Text", "string"},
    {"TextItem", "str"},              {"page", "Text"},  // cut-scenes and the diary
    {"text", "name"},                 // a tutor step's text
};

void AddElementLabels(const TiXmlElement& e, const std::string& file, std::multimap<std::string, std::string>& out) {
  for (const TiXmlAttribute* a = e.FirstAttribute(); a; a = a->Next()) {
    if (kLabelAttributes.count({e.Value(), a->Name()}) && *a->Value())
      out.insert({a->Value(), file + ": <" + e.Value() + " " + a->Name() + ">"});
  }
  for (const TiXmlElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement()) AddElementLabels(*c, file, out);
}

// The labels the scripts name: GetString("x"), LabelText("x", ...) and the
// body and title of a yes/no question.
void AddScriptLabels(const std::string& text, const std::string& file, std::multimap<std::string, std::string>& out) {
  const std::regex named(R"((?:GetString|LabelText)\(\s*["']([^"']+)["']|\b(?:body|title)\s*=\s*["']([^"']+)["'])");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator(); ++it) {
    const std::string label = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
    out.insert({label, file});
  }
}

TEST(DemoStrings, EveryLabelTheDataAsksForHasItsText) {
  const std::map<std::string, std::string> table = StringTable();
  ASSERT_GT(table.size(), 50u);
  std::multimap<std::string, std::string> asked;  // label, where
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kData)) {
    if (!entry.is_regular_file()) continue;
    const std::string file = fs::relative(entry.path(), kData).string();
    const std::string ext = entry.path().extension().string();
    if (ext == ".lua") AddScriptLabels(ReadText(entry.path()), file, asked);
    if (ext != ".xml" || file == "strings.xml") continue;
    TiXmlDocument document;
    const std::string text = ReadText(entry.path());
    document.Parse(text.c_str());
    if (document.RootElement()) AddElementLabels(*document.RootElement(), file, asked);
  }
  // The mini-games: each level file or data file there is makes its game ask
  // for its win message; every game's panel asks for the pause caption, its
  // skip button for the skip question; the shooting gallery may ask to try again.
  const std::regex levelFile(R"(minigame(\d+)_(\d+)\.xml)");
  for (const fs::directory_entry& entry : fs::directory_iterator(kData / "assets")) {
    std::smatch m;
    const std::string name = entry.path().filename().string();
    if (std::regex_match(name, m, levelFile))
      asked.insert({"minigameWinMsg" + m[1].str() + "_" + m[2].str(), "assets/" + name});
  }
  const std::pair<const char*, const char*> namedGames[] = {{"assets/sudoku/sudoku.xml", "minigameSudokuWinMsg"},
                                                            {"assets/simon/simon.xml", "minigameSimonWinMsg"},
                                                            {"assets/shooter/shooter.xml", "minigameShooterWinMsg"},
                                                            {"assets/clothesmatch/clothesmatch.xml",
                                                             "minigameClothesMatchWinMsg"}};
  for (const auto& [file, label] : namedGames) {
    if (fs::exists(kData / file)) asked.insert({label, file});
  }
  for (const char* label : {"GamePaused", "skipMinigame", "tryagainMinigame"}) asked.insert({label, "the mini-games"});

  // The search found what it looks for: labels from each kind of source.
  for (const char* known : {"mg01PanelText", "map_shooter", "infolosegame_text", "mapTitle", "minigameWinMsg6_1"})
    EXPECT_TRUE(asked.count(known)) << known << " was not found asked for";
  for (const auto& [label, where] : asked) {
    const auto found = table.find(label);
    EXPECT_TRUE(found != table.end() && !found->second.empty()) << where << " asks for \"" << label << "\"";
  }
}

}  // namespace
