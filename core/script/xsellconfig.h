#pragma once
// The cross-sell file: games with a description, an optional link text and an
// address; an optional site link and two centred texts.

#include <string>
#include <vector>

#include "core/base/sharedstring.h"

struct TXSellGame {
  TSharedString description;
  TSharedString linkText;
  TSharedString link;
};

struct TXSellConfig {
  std::vector<TXSellGame> games;  // in file order
  bool hasSiteLink = false;
  TSharedString siteLink;
  bool hasCenterText = false;
  TSharedString centerText1;
  TSharedString centerText2;
};

// False when the file cannot be read or its root is not "xsell".
bool ReadXSellConfig(const std::string& path, TXSellConfig& config);
// The description text of game `number` (from 1), with the link mark-up
// naming its button when the game has a link text.
TSharedString XSellDescription(const TXSellGame& game, int number);
