#pragma once
// Scene pictures for tool tests: opaque squares placed by name, owned by the
// fixture and handed to tools in drawing order.

#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "game/pictures/pictsmall.h"
#include "tests/game/play/scenepicturetesting.h"

class ToolPictTest : public ScenePictTest {
 protected:
  // A size x size opaque picture at (x, y) with the Item attributes given.
  PictSmall_t* Pict(const std::string& name, const std::string& attributes, int32_t x, int32_t y,
                    int32_t size = 20) {
    Add(name, size, size);
    const std::string text = "<Item name='" + name + "' " + attributes + "/>";
    TiXmlDocument document;
    document.Parse(text.c_str());
    PictSmallDesc_t desc;
    desc.Load(*document.RootElement());
    owned.push_back(std::make_unique<PictSmall_t>(desc, false));
    PictSmall_t* pict = owned.back().get();
    pict->Load(pict->name, x, y, false);
    pict->screenRect = pict->sceneRect;
    picts.push_back(pict);
    return pict;
  }
  void TearDown() override {
    picts.clear();
    owned.clear();
    ScenePictTest::TearDown();
  }
  static TiXmlElement Element(const std::string& xml) {
    TiXmlDocument document;
    document.Parse(xml.c_str());
    return document.RootElement() ? *document.RootElement() : TiXmlElement("none");
  }

  std::vector<std::unique_ptr<PictSmall_t>> owned;
  std::vector<PictSmall_t*> picts;  // drawing order
};
