// Item lists: loading entries, shuffling and trimming with a fixed seed,
// restoring from a saved record, pair halves, quest order and counting.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

#include "core/files/log.h"
#include "game/data/gameprogress.h"
#include "game/play/itemlist.h"
#include "game/play/pictmix.h"
#include "tests/core/files/tempfolder.h"
#include "tests/game/support/recordinghost.h"

namespace {

constexpr const char* kLayout =
    R"(lineHeight="20" lineShiftY="26" lineShiftX="180" fontname="f" color="1,2,3,4" rect="40,640,170,24" numRows="3")";

// Builds one List element from the shared layout, the case's own attributes and the item markup,
// then loads it. The counter is in and out: the first test shows it starting at 3 and reaching 6
// after three Item elements, with the first entry taking index 3, so lists loaded in turn with one
// counter get consecutive entry indexes.
std::unique_ptr<ItemList_t> LoadList(const std::string& attributes, const std::string& items, int32_t& counter,
                                     const PictMix_t* set = nullptr) {
  TiXmlDocument doc;
  doc.Parse(("<List " + std::string(kLayout) + " " + attributes + ">" + items + "</List>").c_str());
  auto list = std::make_unique<ItemList_t>();
  list->Load(*doc.RootElement(), set, counter);
  return list;
}

// Makes count entries named p0, p1, and so on, where only the first needed of them carry need="1";
// for example Items(3, 1) marks p0 alone as needed.
std::string Items(int count, int needed) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "<Item name=\"p" + std::to_string(i) + "\"" + (i < needed ? " need=\"1\"" : "") + "/>";
  return text;
}

// Gives the names in the order of items only, so entries still in waitingItems are not listed
// until they are activated.
std::vector<std::string> Names(const ItemList_t& list) {
  std::vector<std::string> names;
  for (const ListItem_t* entry : list.items) names.push_back(entry->name);
  return names;
}

class ItemListTest : public ::testing::Test {
 protected:
  // The seed source captures this and returns the fixture's seed each time it is called, so
  // changing seed later in a test changes the next shuffle.
  void SetUp() override {
    // TearDown clears the source again, so no later test calls a lambda that points into a
    // destroyed fixture.
    SetItemListSeedSource([this] { return seed; });
    // These keys are the LocalID values used below: the plural key yields "2 cups" while both
    // pictures are open, and the singular key yields "Cup" once one is left.
    host.strings.Set("item_cup", "Cup");
    host.strings.Set("item_cups", "cups");
  }
  void TearDown() override { SetItemListSeedSource(nullptr); }
  uint32_t seed = 7;
  RecordingHost host;
};

TEST_F(ItemListTest, EntriesTextsAndInstances) {
  int32_t counter = 3;
  auto list = LoadList(R"(name="one" collectMode="MODE_PAIR" AllowAccessToPortal="0" allnum="2")",
                       R"(<Item name="cup1,cup2" LocalID="item_cup,item_cups" QuestType="QUEST_BEFORE_ALL"/>
                          <Item name="key" art="" Tool="oar" ShowButton="b"/>
                          <Item name="lid" activateAfterFind="cup1"/>)",
                       counter);
  // Three Item elements advance the counter from 3 to 6, including the waiting entry lid.
  EXPECT_EQ(counter, 6);
  EXPECT_EQ(list->collectMode, ItemList_t::kPair);
  EXPECT_FALSE(list->allowAccessToPortal);
  // The rect attribute is left, top, width, height: 40 + 170 = 210 and 640 + 24 = 664 give the
  // right and bottom edges.
  EXPECT_EQ(list->rect, TPixelRect(40, 640, 210, 664));
  ASSERT_EQ(list->items.size(), 2u);
  ASSERT_EQ(list->waitingItems.size(), 1u);
  ListItem_t& cups = *list->items[0];
  EXPECT_EQ(cups.index, 3);
  EXPECT_EQ(cups.questType, ListItem_t::kQuestBeforeAll);
  ASSERT_EQ(cups.instances.size(), 2u);
  EXPECT_EQ(cups.GetDisplayText(), "2 cups");
  EXPECT_TRUE(cups.MarkFound("cup1"));
  EXPECT_EQ(cups.GetDisplayText(), "Cup");
  // Marking the same picture again counts nothing.
  EXPECT_TRUE(cups.MarkFound("cup1"));
  EXPECT_EQ(cups.remaining, 1);
  EXPECT_FALSE(cups.done);
  EXPECT_TRUE(cups.MarkFound("cup2"));
  EXPECT_TRUE(cups.done);
  EXPECT_EQ(list->items[1]->need, 1);  // art entries are never dropped
  EXPECT_EQ(list->items[1]->tool, "oar");
  // GetItem(2) still reaches lid while it sits in waitingItems.
  EXPECT_EQ(list->GetItem(2)->name, "lid");
  // Finding cup1 moves lid from the waiting entries to the end of items.
  list->ActivateWaitingAfter("cup1");
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"cup1,cup2", "key", "lid"}));
}

TEST_F(ItemListTest, ShuffleAndTrimKeepNeededEntries) {
  struct Case {
    const char* attributes;
    int count, needed;
    size_t kept;
    int keptNeeded;
  };
  // Each case reads as the list's attributes, then the entry count and how many of them are
  // needed, then how many entries remain after Prepare and how many of those are needed. A limit
  // of 0, a limit above the count, and puzzle mode all keep every entry.
  const Case cases[] = {
      {R"(allnum="5")", 8, 4, 5, 4},
      {R"(allnum="5")", 8, 7, 7, 7},  // steps without a removable entry remove nothing
      {R"(allnum="0")", 6, 0, 6, 0},
      {R"(allnum="9")", 6, 0, 6, 0},
      {R"(allnum="2" collectMode="MODE_SOLVE_PUZZLE")", 6, 0, 6, 0},
  };
  for (const Case& c : cases) {
    int32_t counter = 0;
    auto list = LoadList(c.attributes, Items(c.count, c.needed), counter);
    // With no saved record the list is built as on a first visit: it is shuffled by the seed and
    // trimmed to allnum.
    list->Prepare(nullptr, 0, nullptr);
    EXPECT_EQ(list->items.size(), c.kept) << c.attributes << " " << c.needed;
    int needed = 0;
    for (const ListItem_t* entry : list->items) needed += entry->need != 0 ? 1 : 0;
    EXPECT_EQ(needed, c.keptNeeded) << c.attributes;
  }
  // One seed gives one order; the puzzle list keeps its file order.
  int32_t counter = 0;
  // Both lists are prepared under seed 7, so their orders must match, and that order must differ
  // from the file order.
  auto a = LoadList("", Items(8, 0), counter);
  auto b = LoadList("", Items(8, 0), counter);
  a->Prepare(nullptr, 0, nullptr);
  b->Prepare(nullptr, 0, nullptr);
  EXPECT_EQ(Names(*a), Names(*b));
  EXPECT_NE(Names(*a), (std::vector<std::string>{"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7"}));
  // The seed source reads this field, so list c is shuffled under seed 8.
  seed = 8;
  auto c = LoadList("", Items(8, 0), counter);
  c->Prepare(nullptr, 0, nullptr);
  EXPECT_NE(Names(*a), Names(*c));
  auto puzzle = LoadList(R"(collectMode="MODE_SOLVE_PUZZLE")", Items(4, 0), counter);
  puzzle->Prepare(nullptr, 0, nullptr);
  EXPECT_EQ(Names(*puzzle), (std::vector<std::string>{"p0", "p1", "p2", "p3"}));
}

TEST_F(ItemListTest, RestoreKeepsExactlyTheSavedEntries) {
  int32_t counter = 0;
  // Entry indexes are a = 0, b1,b2 = 1, c = 2 and the waiting w = 3. With allnum="1" a fresh build
  // would keep one entry, but a restore keeps both saved entries.
  auto list = LoadList(R"(allnum="1")",
                       R"(<Item name="a"/><Item name="b1,b2"/><Item name="c"/><Item name="w" activateAfterFind="b2"/>)",
                       counter);
  std::vector<ListEntryState_t> saved(2);
  saved[0].entryIndex = 1;
  // As many indexes as instances, but one past them: b1 is still to find.
  saved[0].foundInstances = {1, 5};
  saved[1].entryIndex = 2;
  // For c, index 0 is its only picture, so c comes back done.
  saved[1].foundInstances = {0, 7};  // an index past the entry's instances is skipped
  list->Prepare(&saved, 0, nullptr);
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"b1,b2", "c"}));
  EXPECT_FALSE(list->items[0]->done);
  EXPECT_TRUE(list->items[0]->instances[1].found);
  EXPECT_EQ(list->items[0]->remaining, 1);
  EXPECT_TRUE(list->items[1]->done);
  // IsStarted holds because at least one picture is found; CountDone counts only c, since b still
  // has b1 open.
  EXPECT_TRUE(list->IsStarted());
  EXPECT_EQ(list->CountDone(), 1);
  // Without a picture set nothing waiting is activated by the found pictures.
  EXPECT_EQ(list->waitingItems.size(), 1u);
}

// A pair saved with one half found (an older save, killed between the two
// halves' finds) is to be matched anew: the found half comes back, as only
// two pictures make a match. A whole pair stays found.
TEST_F(ItemListTest, AHalfMatchedPairIsMatchedAnew) {
  TempFolder logs;
  // The log is read and the folder is reset before any ASSERT, so a failing assertion cannot leave
  // the log folder pointing at a removed temporary folder.
  SetLogFolder(logs.path().c_str());
  int32_t counter = 0;
  auto list = LoadList(R"(name="pairs" collectMode="MODE_PAIR")",
                       R"(<Item name="a1,a2"/><Item name="b1,b2"/>)", counter);
  std::vector<ListEntryState_t> saved(2);
  saved[0].entryIndex = 0;
  // Only a2 of the first pair was saved as found, while both halves of the second pair were.
  saved[0].foundInstances = {1};
  saved[1].entryIndex = 1;
  saved[1].foundInstances = {0, 1};
  list->Prepare(&saved, 0, nullptr);
  const std::string log = logs.Read("logfile.txt");
  SetLogFolder(nullptr);
  ASSERT_EQ(Names(*list), (std::vector<std::string>{"a1,a2", "b1,b2"}));
  const ListItem_t& half = *list->items[0];
  EXPECT_FALSE(half.done);
  EXPECT_FALSE(half.instances[0].found);
  EXPECT_FALSE(half.instances[1].found);
  // Both halves of the first pair are cleared, so two pictures are open again.
  EXPECT_EQ(half.remaining, 2);
  EXPECT_TRUE(list->items[1]->done);
  EXPECT_NE(log.find("list 'pairs': entry 0 was saved half matched"), std::string::npos) << log;
}

// A record from before the level's lists changed: a list none of whose items
// it names is built from the level, as on a first visit, so it can be won.
TEST_F(ItemListTest, AListTheRecordDoesNotNameIsBuiltFromTheLevel) {
  TempFolder logs;
  SetLogFolder(logs.path().c_str());
  int32_t counter = 0;
  // One counter runs through both loads: first holds entries 0 and 1, and second holds entries 2,
  // 3 and 4.
  auto first = LoadList(R"(name="first")", Items(2, 0), counter);
  auto second = LoadList(R"(name="second" allnum="2")", Items(3, 0), counter);
  // Both saved entries point into first: p1 with its picture found, and p0 with none found. None
  // of them names an entry of second.
  std::vector<ListEntryState_t> saved(2);
  saved[0].entryIndex = 1;
  saved[0].foundInstances = {0};
  saved[1].entryIndex = 0;
  first->Prepare(&saved, 0, nullptr);
  second->Prepare(&saved, 0, nullptr);
  const std::string log = logs.Read("logfile.txt");
  SetLogFolder(nullptr);
  EXPECT_EQ(Names(*first), (std::vector<std::string>{"p0", "p1"}));
  EXPECT_FALSE(first->items[0]->done);
  EXPECT_TRUE(first->items[1]->done);
  // Second is built fresh and trimmed to its allnum of 2, with nothing found.
  ASSERT_EQ(second->items.size(), 2u);
  for (const ListItem_t* entry : second->items) EXPECT_FALSE(entry->done) << entry->name;
  EXPECT_NE(log.find("list 'second': the saved entries name none of its items; it is built from the level"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("list 'first'"), std::string::npos) << log;
}

TEST_F(ItemListTest, QuestHintOrderAndIdleQuests) {
  struct Case {
    const char* items;
    const char* target;
  };
  // Each case gives the entries and the instance name the hint should point at; an empty target
  // means no hint. When two plain quests are open, the later one is chosen. A before-all quest
  // wins over a plain one. An after-all quest waits while an ordinary entry is open, but once only
  // an idle quest is left it can be chosen.
  const Case cases[] = {
      {R"(<Item name="o"/><Item name="q1" QuestType="QUEST"/><Item name="q2" QuestType="QUEST"/>)", "q2"},
      {R"(<Item name="q" QuestType="QUEST"/><Item name="b" QuestType="QUEST_BEFORE_ALL"/>)", "b"},
      {R"(<Item name="o"/><Item name="after" QuestType="QUEST_AFTER_ALL"/>)", ""},
      {R"(<Item name="after" QuestType="QUEST_AFTER_ALL"/><Item name="i" QuestType="QUEST_IDLE"/>)", "after"},
      {R"(<Item name="o"/>)", ""},
  };
  for (const Case& c : cases) {
    int32_t counter = 0;
    auto list = LoadList(R"(HintQuestEmiterParticle="glow")", c.items, counter);
    // Starting from a non-empty value shows that the call overwrites the instance even when it
    // finds no target.
    std::string instance = "stale";
    const std::string particle = list->GetQuestHintTarget(instance);
    EXPECT_EQ(instance, c.target) << c.items;
    // The particle comes from HintQuestEmiterParticle and is returned only when there is a target.
    EXPECT_EQ(particle, *c.target ? "glow" : "") << c.items;
  }
  int32_t counter = 0;
  auto list = LoadList("", R"(<Item name="o"/><Item name="i" QuestType="QUEST_IDLE"/>)", counter);
  // An idle quest cannot complete while the ordinary entry o is open. After o is found, the call
  // completes it and the whole list is complete.
  EXPECT_FALSE(list->CompleteIdleQuests());
  list->MarkFound("o");
  EXPECT_TRUE(list->CompleteIdleQuests());
  EXPECT_TRUE(list->items[1]->done);
  EXPECT_TRUE(list->IsComplete());
}

TEST_F(ItemListTest, PairHalvesAndHeading) {
  TiXmlDocument doc;
  doc.Parse(R"(<Pict><Item name="s1" pos="0,0"/><Item name="s2" pos="50,0"/><Item name="s1_glow" vis="0"/>
               <Item name="m1" pos="0,50"/><Item name="m2" pos="50,50"/></Pict>)");
  PictMixDesc_t desc;
  desc.Load(*doc.RootElement());
  PictMix_t set(&desc, 0, 0, 1.0f, 0, nullptr);
  // CommonString gives the key for the heading while pairs are open; its "One" form is used for
  // the last open pair.
  host.strings.Set("pairs", "Pairs left: %1%");
  host.strings.Set("pairsOne", "Last pair");
  int32_t counter = 0;
  auto list = LoadList(R"(collectMode="MODE_PAIR" CommonString="pairs")",
                       R"(<Item name="s1,s2"/><Item name="m1,m2"/>)", counter, &set);
  ListItem_t* stars = list->items[0];
  ListItem_t* moons = list->items[1];
  PictSmall_t* s1 = set.FindPict("s1");
  PictSmall_t* s2 = set.FindPict("s2");
  PictSmall_t* glow = set.FindPict("s1_glow");
  // The first half returns true, shows the picture s1_glow and stores the values 4 and 5. These
  // values come back from TakePairState once the pair is complete.
  EXPECT_TRUE(list->SelectPairHalf(stars, s1, &set, 4, 5));
  EXPECT_TRUE(glow->visible);
  EXPECT_EQ(list->GetPairPartnerName(), "s2");
  EXPECT_TRUE(list->SelectPairHalf(stars, s1, &set, 0, 0));   // the same half again
  // Picking the second half completes the match and returns false; the stored state keeps the
  // first half's picture and values, and the picked entry is cleared.
  EXPECT_FALSE(list->SelectPairHalf(stars, s2, &set, 0, 0));  // the second half
  const PairState_t state = list->TakePairState();
  EXPECT_EQ(state.picture, s1);
  EXPECT_EQ(state.data[0], 4);
  EXPECT_EQ(state.data[1], 5);
  EXPECT_EQ(list->pairItem, nullptr);
  EXPECT_EQ(list->GetPairPartnerName(), "");
  // Picking another entry hides the previous glow.
  EXPECT_TRUE(list->SelectPairHalf(stars, s1, &set, 0, 0));
  EXPECT_TRUE(list->SelectPairHalf(moons, set.FindPict("m1"), &set, 0, 0));
  EXPECT_FALSE(glow->visible);
  // Headings: the count of open pairs, and the "One" key for the last.
  EXPECT_EQ(list->GetCommonText(), "Pairs left: 2");
  // Once stars is done, one pair is left open, so the "One" heading is used.
  stars->MarkAllFound();
  EXPECT_EQ(list->GetCommonText(), "Last pair");
  // Outside pair mode nothing is picked.
  auto plain = LoadList("", R"(<Item name="s1,s2"/>)", counter, &set);
  EXPECT_FALSE(plain->SelectPairHalf(plain->items[0], s1, &set, 0, 0));
}

}  // namespace
