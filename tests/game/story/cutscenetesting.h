#pragma once
// A cut-scene owner of 800 x 600, recording pictures for its textures, a
// string table of its own and the log of the test.

#include <fstream>
#include <sstream>
#include <string>

#include "core/files/stringtable.h"
#include "core/windows/window.h"
#include "game/data/gametext.h"
#include "game/story/cutscene.h"
#include "tests/core/graphics/display/displaytestsupport.h"
#include "tests/game/ui/gamewindowtesting.h"

class CutSceneTest : public ::testing::Test {
 protected:
  CutSceneTest() {
    owner.SetSize(800, 600);
    for (const char* name : {"cs/a", "cs/b", "cs/shadow"}) shelf.Add(name, 1024, 768);
    shelf.Add("cs/c", 300, 200);
    for (const char* label : {"cs_label", "cs_title", "cap1", "cap2"}) strings.Set(label, (std::string("T:") + label).c_str());
    SetGameStringTable(&strings);
  }
  ~CutSceneTest() override { SetGameStringTable(nullptr); }

  static std::string Fixture() {
    std::ifstream in(std::string(QX_TEST_DATA_DIR) + "/game/menus/fixtures/handover/cutscene.xml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Advances by `seconds` in steps of a quarter second (exact in floats).
  static void Run(CutScene_t& scene, float seconds) {
    for (float t = 0; t < seconds; t += 0.25f) scene.Update(0.25f);
  }

  TWindow owner;
  PictureShelf shelf;
  TStringTable strings;
  LogCapture log;
};
