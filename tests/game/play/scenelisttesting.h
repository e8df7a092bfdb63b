#pragma once
// A scene's pictures and item lists made from XML text, as a location load
// makes them, for the scene tests that play finds, hints and lists.

#include <tinyxml.h>

#include <cstdint>
#include <string>

#include "game/play/itemlist.h"
#include "game/play/maingameres.h"
#include "game/play/pictmix.h"

// pictures: the children of the scene's Pict element; lists: List elements.
// The documents keep the text the scene's objects point into.
inline void LoadScenePicturesAndLists(MainGameRes_t& scene, TiXmlDocument& picturesDoc, TiXmlDocument& listsDoc,
                                      const char* pictures, const std::string& lists) {
  picturesDoc.Clear();
  picturesDoc.Parse((std::string("<Pict name='scene'>") + pictures + "</Pict>").c_str());
  auto* desc = new PictMixDesc_t();
  desc->Load(*picturesDoc.RootElement());
  scene.pictures.desc = desc;
  scene.pictures.mix = new PictMix_t(desc, 0, 0, 1.0f, 0, nullptr);
  listsDoc.Clear();
  listsDoc.Parse(("<Lists>" + lists + "</Lists>").c_str());
  int32_t counter = 0;
  for (const TiXmlElement* e = listsDoc.RootElement()->FirstChildElement("List"); e; e = e->NextSiblingElement("List")) {
    auto* list = new ItemList_t();
    list->Load(*e, scene.pictures.mix, counter);
    scene.items.lists.push_back(list);
  }
  scene.BuildListCells();
}

// A List element of three rows at (600, 450) holding these items, with the
// extra attributes given.
inline std::string ListXml(const std::string& items, const std::string& extra = "") {
  return "<List lineHeight='20' lineShiftY='24' lineShiftX='160' fontname='' color='20,20,20,255' "
         "rect='600,450,150,22' numRows='3' " +
         extra + ">" + items + "</List>";
}
