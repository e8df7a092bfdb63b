/*
 * Loads a cross-sell XML file into a TXSellConfig, keeping each game entry in file order along
 * with the optional site link and centre texts. It also builds a game's description with a link
 * tag whose id carries the game's number.
 */
#include "core/script/xsellconfig.h"

#include "core/files/xmlnode.h"

bool ReadXSellConfig(const std::string& path, TXSellConfig& config) {
  // Reset first, so a failed read leaves the defaults: no games and both flags false.
  config = TXSellConfig();
  TXmlNode document;
  if (!document.Load(path)) return false;
  const TXmlNode* root = document.GetChild("xsell");
  if (!root) return false;
  for (std::size_t i = 0; i < root->GetChildCount(); ++i) {
    const TXmlNode* node = root->GetChildAt(i);
    // Unknown child names are skipped; a repeated sitelink or centertext node overwrites the
    // earlier one.
    if (node->Name() == "gameinfo") {
      config.games.push_back({node->GetAttribute("description"), node->GetAttribute("linktext"),
                              node->GetAttribute("link")});
    } else if (node->Name() == "sitelink") {
      config.hasSiteLink = true;
      config.siteLink = node->GetAttribute("link");
    } else if (node->Name() == "centertext") {
      config.hasCenterText = true;
      config.centerText1 = node->GetAttribute("text1");
      config.centerText2 = node->GetAttribute("text2");
    }
  }
  return true;
}

TSharedString XSellDescription(const TXSellGame& game, int number) {
  if (game.linkText.IsEmpty()) return game.description;
  // Example: description "A", link text "Play" and number 2 give "A " followed by the underlined,
  // coloured anchor "xsellbutton2" with text "Play".
  return TSharedString::Printf("%s <u><font color=\"003cff\"><a id='xsellbutton%d'>%s</a></font></u>",
                               game.description.CStr(), number, game.linkText.CStr());
}
