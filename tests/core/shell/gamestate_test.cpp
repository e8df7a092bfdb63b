/*
 * Tests TGameState, the singleton that stores named string states and passes each change through
 * its handlers, and TDllGameState, a handler loaded from a plug-in module. Handlers are called in
 * the order they were added. Each can filter a value before it is stored, take a change so later
 * handlers miss it, and answer queries such as pause. The module tests copy built test modules
 * into a temporary folder, set the module folder and pass a journal path through
 * QX_TESTMOD_JOURNAL, then read the journal to see which calls reached the module.
 */
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/shell/dllgamestate.h"
#include "core/runtime/gamestate.h"
#include "tests/core/files/tempfolder.h"

namespace {

class GameStateTest : public testing::Test {
 protected:
  void SetUp() override { state = TGameState::Create(); }
  void TearDown() override { TGameState::Destroy(); }
  TGameState* state = nullptr;
};

// A handler that records what it sees, takes one name and filters another.
class TaggedRecordingHandler : public TGameStateHandler {
 public:
  TaggedRecordingHandler(std::vector<std::string>& seen, std::string tag, std::string takes = "")
      : mSeen(seen), mTag(std::move(tag)), mTakes(std::move(takes)) {}
  // Records tag:name=value for every change it is given, and takes the change only when the name
  // equals mTakes.
  bool OnSetState(const char* name, const char* value) override {
    mSeen.push_back(mTag + ":" + name + "=" + value);
    return mTakes == name;
  }
  TSharedString FilterState(const char* name, const char* value) override {
    // Appends its tag only to score values, so the stored result shows the order the filters ran
    // in.
    return std::string(name) == "score" ? TSharedString(value) + TSharedString(mTag.c_str()) : TSharedString(value);
  }
  // Only the handler tagged b asks for a pause, which lets Queries show that one willing handler
  // is enough.
  bool QueryPause() override { return mTag == "b"; }

 private:
  std::vector<std::string>& mSeen;
  std::string mTag;
  std::string mTakes;
};

TEST_F(GameStateTest, SingletonLivesBetweenCreateAndDestroy) {
  EXPECT_EQ(TGameState::Get(), state);
  // Destroy clears the singleton; a new one is made so TearDown has something to destroy.
  TGameState::Destroy();
  EXPECT_EQ(TGameState::Get(), nullptr);
  state = TGameState::Create();
}

TEST_F(GameStateTest, CounterStatesCountUpThroughTheFilters) {
  // A ++ name counts the plain name up and ignores the value given; the ++ name itself is never
  // stored.
  state->SetState("++level", "ignored");
  EXPECT_EQ(state->GetState("level"), TSharedString("1"));
  state->SetState("++level", "");
  EXPECT_EQ(state->GetState("level"), TSharedString("2"));
  EXPECT_FALSE(state->HasState("++level"));
  state->SetState("big", "2147483647");
  // At 2147483647 the counter is left where it is rather than wrapping to a negative value.
  state->SetState("++big", "");
  EXPECT_EQ(state->GetState("big"), TSharedString("2147483647"));
}

TEST_F(GameStateTest, AbsentStateReadsEmptyAndIsEntered) {
  EXPECT_FALSE(state->HasState("nowhere"));
  // Reading an absent name returns an empty value and enters the name, so HasState turns true
  // afterwards.
  EXPECT_EQ(state->GetState("nowhere"), TSharedString(""));
  EXPECT_TRUE(state->HasState("nowhere"));
}

TEST_F(GameStateTest, TakingHandlerHidesTheChangeButTheValueIsStored) {
  std::vector<std::string> seen;
  state->AddHandler(new TaggedRecordingHandler(seen, "a", "mine"));
  state->AddHandler(new TaggedRecordingHandler(seen, "b"));
  state->SetState("mine", "7");
  state->SetStateInt("other", -3);
  // Handler a takes mine, so b never sees it, yet the value is stored anyway. SetStateInt reaches
  // the handlers as the text -3.
  EXPECT_EQ(seen, (std::vector<std::string>{"a:mine=7", "a:other=-3", "b:other=-3"}));
  EXPECT_EQ(state->GetState("mine"), TSharedString("7"));
}

TEST_F(GameStateTest, FiltersChainInHandlerOrder) {
  std::vector<std::string> seen;
  state->AddHandler(new TaggedRecordingHandler(seen, "a"));
  state->AddHandler(new TaggedRecordingHandler(seen, "b"));
  state->SetState("score", "10");
  // The filters run in the order added: 10 becomes 10a, then 10ab.
  EXPECT_EQ(state->GetState("score"), TSharedString("10ab"));
}

TEST_F(GameStateTest, Queries) {
  EXPECT_FALSE(state->QueryPause());
  EXPECT_FALSE(state->QueryMuteGame());
  state->SetState("mute", "1");
  EXPECT_TRUE(state->QueryMuteGame());
  state->SetState("mute", "0");
  EXPECT_FALSE(state->QueryMuteGame());
  std::vector<std::string> seen;
  state->AddHandler(new TaggedRecordingHandler(seen, "a"));
  EXPECT_FALSE(state->QueryPause());
  state->AddHandler(new TaggedRecordingHandler(seen, "b"));
  EXPECT_TRUE(state->QueryPause());
  EXPECT_FALSE(state->QueryRestartMode());
  EXPECT_FALSE(state->QueryJumpToMenu());
}

// --- Plug-in modules ---

std::string BuiltModule(const char* name) { return std::string(QX_BINARY_DIR) + "/tests/" + name; }

class ModuleTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    journal = folder / "journal.txt";
    setenv("QX_TESTMOD_JOURNAL", journal.c_str(), 1);
  }
  void TearDown() override {
    // The module folder is static, so it is reset here to keep one test's folder from affecting
    // the next.
    TDllGameState::SetModuleFolder("");
    unsetenv("QX_TESTMOD_JOURNAL");
    GameStateTest::TearDown();
  }
  std::string Journal() const { return TempFolder::ReadFile(journal); }
  void CopyInto(const std::string& dir, const char* module, const std::string& as) {
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(BuiltModule(module), dir + "/" + as,
                               std::filesystem::copy_options::overwrite_existing);
  }

  TempFolder folder;
  std::string journal;
};

TEST_F(ModuleTest, ModuleFromTheProgramFolderLoadsSeesStatesAndUnloads) {
  auto* module = new TDllGameState;
  ASSERT_TRUE(module->Load(BuiltModule("test.qxmod")));
  state->AddHandler(module);
  state->SetState("taken", "x");
  state->SetState("secret", "42");
  // The module's filter rewrites secret before it is stored.
  EXPECT_EQ(state->GetState("secret"), TSharedString("module:42"));
  EXPECT_FALSE(state->QueryPause());
  state->SetState("pause", "1");
  EXPECT_TRUE(state->QueryPause());
  state->SetState("mutegame", "1");
  EXPECT_TRUE(state->QueryMuteGame());
  EXPECT_TRUE(state->QueryRestartMode());
  // Destroying the game state ends the module, which writes destroy to the journal; a fresh state
  // is made for TearDown.
  TGameState::Destroy();
  state = TGameState::Create();
  EXPECT_EQ(Journal(), "create\nset taken=x\nset secret=42\nset pause=1\nset mutegame=1\ndestroy\n");
}

TEST_F(ModuleTest, StartUpScanOffersEveryQxmodNameInTheModuleFolder) {
  std::string dir = folder / "program";
  CopyInto(dir, "test.qxmod", "a.qxmod");
  CopyInto(dir, "test.qxmod", "b.qxmod.bak");       // offered: the name holds ".qxmod"
  CopyInto(dir, "nodestroy.qxmod", "c.qxmod");      // refused: no DestroyHandler
  CopyInto(dir, "test.qxmod", "d.so");              // not offered
  CopyInto(dir + "/assets", "test.qxmod", "g.qxmod");  // not the program folder itself
  folder.Write("program/e.qxmod", "not a library");  // refused
  std::filesystem::create_directories(dir + "/f.qxmod");
  TDllGameState::SetModuleFolder(dir);
  // Only a and b load, so the returned count, the handler count and the two create lines agree.
  // The directory named f.qxmod is passed over as well.
  EXPECT_EQ(LoadGameStateModules(*state), 2);
  EXPECT_EQ(state->HandlerCount(), 2u);
  EXPECT_EQ(Journal(), "create\ncreate\n");
}

TEST_F(ModuleTest, ModuleOutsideTheProgramFolderIsRefused) {
  std::string program = folder / "program";
  std::string elsewhere = folder / "data";
  CopyInto(program, "test.qxmod", "ok.qxmod");
  CopyInto(elsewhere, "test.qxmod", "evil.qxmod");
  std::filesystem::create_directory_symlink(program, folder / "link");
  TDllGameState::SetModuleFolder(program);

  const std::string refused[] = {elsewhere + "/evil.qxmod", program + "/../data/evil.qxmod",
                                 program + "/missing.qxmod", "evil.qxmod"};
  for (const auto& path : refused) {
    TDllGameState module;
    EXPECT_FALSE(module.Load(path)) << path;
  }
  TDllGameState viaLink;
  // A path through a symlink that resolves into the program folder is accepted.
  EXPECT_TRUE(viaLink.Load(folder / "link/ok.qxmod"));
  EXPECT_EQ(Journal(), "create\n");
}

TEST_F(ModuleTest, ModuleWithoutDestroyHandlerIsRefusedAndAnswersLikeNoModule) {
  TDllGameState module;
  EXPECT_FALSE(module.Load(BuiltModule("nodestroy.qxmod")));
  EXPECT_FALSE(module.OnSetState("a", "b"));
  EXPECT_EQ(module.FilterState("secret", "v"), TSharedString("v"));
  EXPECT_FALSE(module.QueryPause());
  // An empty journal shows that a refused module is never created.
  EXPECT_EQ(Journal(), "");
}

}  // namespace
