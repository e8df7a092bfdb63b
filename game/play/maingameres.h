#pragma once
// The scene of one location: everything the hidden-object screen shows and
// plays apart from the window itself. Loaded once (Init, in
// locationloading.cpp), attached to a main game window, updated and drawn
// each frame, then detached and either kept as the preloaded scene for the
// next window or deleted. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/colour.h"
#include "core/base/mersennetwister.h"
#include "core/base/rect.h"
#include "core/base/sharedstring.h"
#include "core/runtime/task.h"
#include "game/pictures/effholder.h"
#include "game/play/picttexteffect.h"
#include "game/play/gameevents.h"
#include "game/play/gamepane.h"
#include "game/pictures/pictsmall.h"
#include "game/play/portals/portallist.h"
#include "game/play/scenecutscene.h"
#include "game/play/sceneobserver.h"
#include "game/play/screens/gamescreenset.h"
#include "game/play/screens/hotspotinformer.h"
#include "game/story/infowin.h"
#include "game/ui/shadowoverlay.h"
#include "game/sound/commonsound.h"

class AnimButton_t;
class AnimHintObj_t;
class Button_t;
class TMessage;
class ClickPenalty_t;
class CloudsLayer_t;
class EmitterManager_t;
class GameTutor_t;
class IniParticleSystem_t;
class InfogameLetter_t;
class ItemList_t;
class ListCell_t;
class ListItem_t;
class MainGameRes_t;
class MovingEmitter_t;
class PanePict_t;
class ParticlesSystem_t;
class PictMix_t;
class TMainGame;
class TSound;
class TTextBlock;
class TText;
class TTexture;
class TiXmlDocument;
class TiXmlElement;
class TimedAmbient_t;
class Tool_t;
class ToolsPane_t;
struct LocInfo_t;
struct PictMixDesc_t;

// Renews what a lost display took from the scene.
class MainGameTextureRefreshTask_t : public TTask {
 public:
  explicit MainGameTextureRefreshTask_t(MainGameRes_t* scene) : scene_(scene) {}
  bool Run() override;

 private:
  MainGameRes_t* scene_;
};

// The 13 named sounds of the scene: name and file.
struct SceneSoundName_t {
  const char* name;
  const char* file;
};
extern const SceneSoundName_t kSceneSounds[13];

// The item lists of the location, the cells that show the current one on
// the list panel, and how those cells look and type.
struct SceneItems_t {
  // The list the player works on now; null once all are done.
  ItemList_t* Current() const { return current < lists.size() ? lists[current] : nullptr; }
  ListCell_t* FindCell(const ListItem_t* item) const;
  void DeleteCells();

  std::vector<ItemList_t*> lists;  // owned
  uint32_t current = 0;
  std::vector<ListCell_t*> cells;  // owned
  // The cells of the current list have written their texts (logged once).
  bool written = false;
  // The art item taken in this visit, for the progress.
  std::string artName;
  // Defaults for a configuration that lacks them.
  TRgbaColor obliterateColor{0.55f, 0.55f, 0.55f, 1.0f};
  TRgbaColor inaccessibleColor{0.35f, 0.35f, 0.35f, 1.0f};
  TRgbaColor artColor{0.9f, 0.75f, 0.25f, 1.0f};
  std::string typingSound;
  float typingInterval = 0.1f;
  float textPause = 0, textDelayAfterObliterate = 0;
};

// What the scene draws of the location itself: its pictures, the pane
// picture, the free-standing effects and the clouds.
struct ScenePictures_t {
  // In drawing order; none before the set exists.
  const std::vector<PictSmall_t*>& All() const;
  // The topmost shown picture of the scene (not of a close-up) under the point, or null.
  PictSmall_t* ShownAt(const TPixelPoint& point) const;

  PictMixDesc_t* desc = nullptr;  // owned
  PictMix_t* mix = nullptr;       // owned
  PanePict_t* pane = nullptr;     // owned
  std::vector<IniParticleSystem_t*> effects;  // owned
  CloudsLayer_t* clouds = nullptr;            // owned
  // Kept from loading so that the destructor needs no second parse.
  std::string atlasXml;
};

// The tools pane and the secret tools pane with their buttons.
struct SceneTools_t {
  // The held tool of the tools pane, else of the secret tools pane.
  Tool_t* Selected() const;
  bool InHand() const { return Selected() != nullptr; }
  bool Have(const std::string& toolName, bool present) const;
  // A tool appears, the secret pane slides or a found tool flies to its button.
  bool IsBusy() const;
  bool Click(const TPixelPoint& point);
  bool IsSecretOpen() const;
  bool IsSecretMoving() const;
  bool IsSecret(const GamePane_t* pane) const;

  ToolsPane_t* pane = nullptr;        // owned
  ToolsPane_t* secretPane = nullptr;  // owned
  AnimButton_t* secretButton = nullptr;
  AnimButton_t* hideSecretButton = nullptr;
  // A tool was loaded since the last update.
  bool changed = false;
  bool flyingToButton = false;
  // The level's settings for the secret tools button and pane.
  bool secretButtonHidden = false, secretButtonEnabled = false, autoShowSecret = false;
};

// The portals of the location and the way out through them.
struct ScenePortals_t {
  PortalList_t list;
  // The location a portal leads to, once clicked; the scene leaves for it.
  std::string target;
  // The level leaves by itself through its portal once all items are done.
  bool autoExit = false;
  // That leave is due at the next update.
  bool exitPending = false;
};

// The screens of the location: the scene itself (1) and its close-ups.
struct SceneScreens_t {
  int32_t current = 1;
  // The screen of the last find; -1 once its close-up was left.
  int32_t lastFind = -1;
  GameScreenSet_t* set = nullptr;  // owned
  // Darkens the scene under an open close-up.
  ShadowOverlay_t switchOverlay;
  Button_t* closeButton = nullptr;  // owned
  HotSpotInformer_t hotSpots;
};

// The hint button and what a hint shows: the flying sparks, the glow at the
// target, the item's shape, and the quest hint's timing.
struct SceneHints_t {
  AnimHintObj_t* button = nullptr;  // owned
  // The picture the last hint pointed at.
  std::string targetName;
  IniParticleSystem_t* particles = nullptr;  // owned
  std::shared_ptr<TTexture> starTexture;
  // Seconds the glow at the target has shown; -1 when none shows.
  float glowTime = -1.0f;
  std::vector<MovingEmitter_t*> flying;  // owned
  float flySpeed = 500.0f;
  std::unique_ptr<class Shaper_t> shaper;
  float testQuestTime = 20.0f, infoQuestTime = 3.0f;
  float questTimer = 0;
  bool questArmed = false, questRunning = false;
  // 0..32767, as the classic C library draws; tests replace it.
  std::function<int32_t()> random;
};

// The level's music and ambient sounds and the scene's named sounds.
struct SceneSounds_t {
  // The named sounds of the sound table.
  void Load();
  // The shared sound of that name from the sound table; null when unknown.
  std::shared_ptr<TSound> Get(const std::string& soundName) const;

  std::map<std::string, std::shared_ptr<TSound>> named;
  std::string music, ambient;
  TimedAmbient_t* secondAmbient = nullptr;  // owned
  // The music goes on into the cut-scene the level leaves for.
  bool keepMusicForCutScenes = false;
};

// The end of the level: finishing it, the letter and the final message,
// and where the diary opens afterwards.
struct SceneWin_t {
  // The last list is done: the level is finished.
  bool finished = false;
  // The win still plays (the letter, then the completion); kept in the record.
  bool completionPending = false;
  bool finalSequenceDone = false;
  InfogameLetter_t* letter = nullptr;  // owned
  // The shade the letter lies on, the screen's own as its dialogs have it
  // (the window's "shadow"): dark at once as the letter comes.
  ShadowOverlay_t letterShade;
  std::string script = "DoModal('scripts/infogamewin.lua')";
  std::string finalMessageId;
  bool showFinalMessageBox = true;
  std::string diarySheetAfterDone;
  int32_t openDiaryPage = -1;
};

// The location's tutorial and the event it is still to be told.
struct SceneTutorial_t {
  // An event waits to be told to the tutorial (after an effect ends).
  bool HoldsScene() const { return !pendingEvent.empty(); }

  GameTutor_t* tutor = nullptr;  // owned
  std::string pendingEvent;
  PictSmall_t* pendingPict = nullptr;
};

// The scene's buttons.
struct SceneButtons_t {
  // Those made from descriptors (CreateSceneButton), the menu button among them.
  std::vector<AnimButton_t*> all;  // owned
  AnimButton_t* menu = nullptr;
  AnimButton_t* skipVideo = nullptr;  // owned
};

// The game's pause as the scene shows it.
struct ScenePause_t {
  bool on = false;
  TTextBlock* text = nullptr;  // owned
  TPixelRect textRect;
};

class MainGameRes_t : public CommonSound_t,
                      public TEffHolder_t,
                      public PictAnimationListener_t,
                      public TGamePaneEffectHolder_t,
                      public GameTutorListener_t {
 public:
  MainGameRes_t();
  ~MainGameRes_t() override;
  MainGameRes_t(const MainGameRes_t&) = delete;
  MainGameRes_t& operator=(const MainGameRes_t&) = delete;

  // Loads the location named by GetNextLocName (locationloading.cpp).
  void Init();
  bool LoadLevelXml(TiXmlDocument& document) const;
  // Gives a tool named by the picture (or else by the entry) back to the pane.
  bool AddToolFromLevel(ToolsPane_t* pane, PictSmall_t* pict, ListItem_t* entry, LocInfo_t* record);
  // Lets the pane load that one tool from the level file.
  bool LoadToolById(ToolsPane_t* pane, const std::string& toolName, LocInfo_t* record);
  ToolsPane_t* CreateToolsPane(const TiXmlElement* settings, const char* descriptor, const TiXmlElement* tools,
                               LocInfo_t& record, bool secret);
  // The tools pane holds the tool the picture needs, hidden (in hand).
  bool HeldHiddenFor(const PictSmall_t* pict) const;
  // Uses the held tool at the point of the current screen.
  bool UseToolAt(const TPixelPoint& point, Tool_t* tool, std::string& usedOn);
  // After a use that passed no list item: the quest item it marks, the
  // close-up it opens, the items it makes reachable.
  void OnToolUsedOn(const std::string& usedOn, const TPixelPoint& point);
  // The pointer over the scene: the held tool's cursor, and the topmost
  // shown picture under the pointer.
  PictSmall_t* HoverOnScene(const TPixelPoint& point, const Tool_t* tool);

  void AttachWindow(TMainGame* window);
  void StopSceneSounds();
  void RefreshTextures();
  void ShowSceneButton(const std::string& buttonName);
  // A scene button from a descriptor, kept with the scene buttons; null when it does not parse.
  AnimButton_t* CreateSceneButton(const std::string& descriptor);

  // Screen-wide settings of "scripts/maingameres.xml" (root attributes).
  void ReadSettings(const TiXmlElement& root);
  void ReadColours(const TiXmlElement& root);
  // The level's Common attributes.
  void ReadCommon(const TiXmlElement& common, const TiXmlElement& levelRoot);

  TMainGame* GetWindow() const { return window; }
  const std::string& GetLocationName() const { return locationName; }
  // The level file or the screen-wide settings could not be read: the scene
  // is empty, nothing of it is saved and its window leads the player away.
  bool IsUnplayable() const { return unplayable; }

  // --- play: click, find, lists, update, drawing, buttons ---
  // Bodies in sceneplay's files (scene_play_stubs.cpp until they exist).
  virtual void Draw(float timeMs, bool paused);
  void Update(float seconds, int32_t ms);
  bool OnMouseDown(const TPixelPoint& point);
  bool OnMouseUp(const TPixelPoint& point);
  // Enter or Escape: the open letter's or the guide's panel's button, as a
  // click would press it; false when neither takes the key.
  bool OnKeyDown(uint8_t key);
  bool OnMouseMove(const TPixelPoint& point);
  bool OnMessage(TMessage* message);
  void DeselectToolsOnModal();
  void DropUsedTool();
  void SetListCellsFlag(bool paused);
  void PlayLevelMusic();
  void FinishAllItems();
  void ChargeHint();
  bool SetQuestHint(bool on, bool immediate);
  void SyncToolPanes();
  void StepBackForSecretTool();
  void SkipSecretToolLists();
  void BuildListCells();
  void RefreshItemAccess();
  void OnSecretToolOpened(const std::string& toolName);
  bool PlaySound(const std::string& soundName);
  // Writes lists, tools and flags into the location's record and saves it.
  void SaveLocationState();
  // Each find reaches the preferences file as it is made: a kill loses at
  // most the one in flight.
  void SaveFind();
  void RecordListEntries(LocInfo_t& record) const;
  // Click on the scene.
  bool ClickScene(const TPixelPoint& point, PictSmall_t* pict, bool hit, int32_t index, ListItem_t* item,
                  int32_t screenBefore, bool primary);
  bool WrongClick(PictSmall_t* pict, ListItem_t* item, bool toolInHand);
  bool WrongClickEvents(PictSmall_t* pict, ListItem_t* item, bool toolInHand);
  bool MayTakeByHand(const PictSmall_t* pict, bool toolInHand) const;
  bool CloseUpHasItems(int32_t screen) const;
  // The tools pane holds a present tool usable on that screen.
  bool PaneHasToolForScreen(int32_t screen) const;
  bool HasScreenTool() const;
  bool OfferToTutorStep(const TPixelPoint& point, int32_t phase);
  bool ClickHintButton(const TPixelPoint& point);
  bool IsOnHintButton(const TPixelPoint& point) const;
  void ClearHint();
  // Hides the pictures drawn with this one (its name followed by "_", "__",
  // "_reflect" or "_glow") and clears their depend-on names and the given
  // tool name: the for-tool name when the picture is found, the tool name
  // when a revisit restores it.
  void HideCompanionPict(PictSmall_t* pict, std::string PictSmall_t::*toolName);
  void EnterScreen(const TPixelPoint& point, bool toolInHand, int32_t previousScreen);
  bool ClickPortalItem(PictSmall_t* pict, int32_t itemIndex, const TPixelPoint& point);
  bool ClickPortal(PictSmall_t* pict, const TPixelPoint& point);
  // Tells the tutorial; true when a step took the event.
  bool RaiseEvent(const std::string& name, const std::string& value, int32_t number, bool screenTool,
                  bool toolInHand);
  // Find effect and its end.
  void StartFindEffect(PictSmall_t* pict, ListItem_t* item, bool primary);
  void FindEnd(PictSmall_t* pict, bool& keep);
  void RefreshListDisplay(ListItem_t* item);
  void OnToolAppearanceEnd(PictSmall_t* appearance, bool& out) override;
  void StartPendingCutScene();
  static int32_t RemainingOf(ListItem_t* item);
  // List display and progression.
  LocInfo_t& CurrentRecord();
  ListCell_t* AddListCell(ItemList_t* list, ListItem_t* item, TText* normal, TText* found, bool typed);
  void AddItemCell(ItemList_t* list, ListItem_t* item);
  void AddCellsForNewItems();
  static void SetCellText(ListCell_t* cell, const std::string& value);
  void LayoutListCells();
  bool IsPictAccessible(const PictSmall_t* pict, int32_t depth) const;
  bool AreFreeItemsDone() const;
  bool IsLastListDone();
  void RefreshPortals(bool someAccessible);
  bool OpenPortalItemPortal();
  void AdvanceItemList(float dt);
  bool ShowPendingItemInfo();
  // Update, completion and leaving.
  bool StepWinning(float seconds);
  void CompleteLevel(bool runWinScript);
  float HintChargeForRecord() const;
  void StepQuestHintTimer(float seconds);
  void AnnounceNewTools(ToolsPane_t* pane);
  void ShowToolNotice(const std::string& first, const std::string& second, const std::string& key);
  // Drawing and pointer.
  bool IsMoveGated() const;
  // Hovers again where the pointer rests once the scene takes moves, so the
  // cursor shows what now lies under it (a door just unlocked).
  void RefreshHover();
  // Buttons and messages.
  void HideSecretTools();
  void UpdateSecretToolButton();
  bool GetSceneButtonPos(const std::string& buttonName, float& x, float& y) const;
  void ResetParticles();
  bool PaneContains(const ToolsPane_t* pane, const TPixelPoint& point) const;
  int32_t PaneLeft(const ToolsPane_t* pane) const;
  void SlideSecretPane(bool open, const std::string& toolName);
  // --- hints (scenehints.cpp) ---
  bool ShowHint();
  // A hint target the player cannot take yet: the tutorial is told why (the
  // tool in hand, a tool the pane hides or holds for this close-up, or none);
  // true when the press counts as a hint.
  bool ExplainHiddenHintTarget(bool toolInHand);
  // The tools pane has a tool that finds on the current screen (not the flash light).
  bool PaneHasHintToolForScreen() const;
  void FlyHintTo(PictSmall_t* pict);
  void UpdateHintGlow(float seconds);
  // Moves the flying hints; one that arrives lights the glow at its target.
  void UpdateFlyingHints(float seconds);
  bool ClickListCell(const TPixelPoint& point);
  // The picture of the current screen that opens that close-up; null when none.
  PictSmall_t* FindHotSpotFor(int32_t screen) const;
  // --- end hints ---
  bool IsPictTextEffectRunning() const { return pictTextEffect.IsRunning(); }
  // The letter is flying in or open (sceneletter.cpp).
  bool IsLetterOpen() const;
  // Shows the letter flying in at the win; true once it has arrived and opened.
  bool StepLetter(float seconds);
  // A portal plays its opening effect: the scene waits for it.
  bool IsPortalOpening() const { return portals.list.IsAnyOpening(); }
  bool IsEmitterManagerRunning() const;
  // Why a click would be swallowed now by something that ends by itself (an
  // entry effect, a caption, a tool or pane in motion, the leave after the
  // last find); null when the scene takes clicks.
  const char* UnsettledReason() const;

  std::unique_ptr<SceneCutScene_t> cutScene;
  // Told of the scene's events and named sounds; none in the program.
  SceneObserver_t* observer = nullptr;
  // --- end play ---

  // The listener slots; the find effect and pane bodies are sceneplay's.
  void OnEffect(PictSmall_t* pict, const std::string& effectName, bool& keep) override;
  void OnPictAnimation(PictSmall_t* pict) override;
  void OnPaneMoved(bool opened, GamePane_t* pane, const std::string& paneName) override;
  void OnTutorNotify() override;

  // The scene's state by concern, then what belongs to no group.
  SceneItems_t items;
  ScenePictures_t pictures;
  SceneTools_t tools;
  ScenePortals_t portals;
  SceneScreens_t screens;
  SceneHints_t hints;
  SceneSounds_t sounds;
  SceneWin_t win;
  SceneTutorial_t tutorial;
  SceneButtons_t buttons;
  ScenePause_t pause;
  bool updatedOnce = false;
  bool unplayable = false;
  std::string locationName;
  TMersenneTwister random;
  InfoSchedule_t* infoSchedule = nullptr;
  std::shared_ptr<TTexture> genderLettersTexture;
  int32_t genderLettersX = 0, genderLettersY = 0;
  TMainGame* window = nullptr;
  int32_t sceneX = 0, sceneY = 0;
  float scale = 1.0f;
  MainGameTextureRefreshTask_t* refreshTask = nullptr;
  EmitterManager_t* emitterManager = nullptr;
  bool keyItemNoticeShown = false;
  int32_t locationEntryFlag = 0;
  ClickPenalty_t* clickPenalty = nullptr;
  std::string pendingCutScene;
  PictTextEffect_t pictTextEffect;
  bool pointerOverScene = true;
  // The scene may have changed under a resting pointer since its last move.
  bool hoverDue = true;
};

// The main game's one particle system, built from "scripts/maingameres.xml" on demand.
ParticlesSystem_t* GetGameParticlesSystem();
bool HasGameParticlesSystem();
void FreeGameParticlesSystem();
