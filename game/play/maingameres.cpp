/*
 * Holds the hidden-object scene's resources and the particle system that scenes share, built on
 * first request. The scene reads its settings, colours and common level attributes from parsed
 * XML, keeps the panes, buttons, emitters, sounds and pictures it builds, and deletes them in its
 * destructor. AttachWindow points the sub-widgets at the showing window, or at null when that
 * window goes, so one scene can pass from window to window. HasGameParticlesSystem tests for the
 * particle system without creating it; only FreeGameParticlesSystem deletes it.
 */
#include "game/play/maingameres.h"
#include "game/play/tools/toolspane.h"

#include <cstdio>
#include <ctime>

#include <tinyxml.h>

#include "core/files/log.h"
#include "core/runtime/platform.h"
#include "core/sound/sound.h"
#include "core/graphics/texture.h"
#include "core/text/textblock.h"
#include "game/data/descriptors.h"
#include "game/data/gameprogress.h"
#include "game/data/playerprofiles.h"
#include "game/data/xmldocs.h"
#include "game/pictures/iniparticlesystem.h"
#include "game/pictures/shaper.h"
#include "game/particles/emittermanager.h"
#include "game/particles/movingemitter.h"
#include "game/particles/particlessystem.h"
#include "game/play/clickpenalty.h"
#include "game/play/gametutor.h"
#include "game/play/itemlist.h"
#include "game/play/maingame.h"
#include "game/play/panepict.h"
#include "game/play/pictmix.h"
#include "game/pictures/pictsmallanim.h"
#include "game/play/timedambient.h"
#include "game/ui/animbutton.h"
#include "game/ui/animhintobj.h"
#include "game/play/infogameletter.h"
#include "game/pictures/atlasimage.h"
#include "game/ui/button.h"
#include "game/ui/cloudslayer.h"

// Maps each scene sound name to its file; SceneSounds_t::Load loads all 13 into the name map.
const SceneSoundName_t kSceneSounds[13] = {
    {"shot", "audio/sfx/shot.ogg"},
    {"item_wrong", "audio/sfx/item_wrong.ogg"},
    {"item_wrong_pair", "audio/sfx/wrong.ogg"},
    {"coin_finding", "audio/sfx/coin_finding.ogg"},
    {"coin_placing", "audio/sfx/coin_placing.ogg"},
    {"hint", "audio/sfx/hint.ogg"},
    {"hint_show", "audio/sfx/hint_show.ogg"},
    {"item_finding", "audio/sfx/item_finding.ogg"},
    {"item_obliterating", "audio/sfx/item_obliterating.ogg"},
    {"artifact_finding", "audio/sfx/artifact_finding.ogg"},
    {"artifact_placing", "audio/sfx/artifact_placing.ogg"},
    {"level_complete", "audio/sfx/level_complete.ogg"},
    {"tool_add", "audio/sfx/tools.ogg"},
};

namespace {

// Null until first requested, and null again after FreeGameParticlesSystem.
ParticlesSystem_t* sharedParticles = nullptr;

// A colour attribute "r,g,b,a"; a missing or bad one keeps the default and is logged.
void ReadColour(const TiXmlElement& root, const char* key, TRgbaColor& colour) {
  // ParseColorText must return all four components; anything less counts as bad and is logged.
  const char* text = root.Attribute(key);
  if (!text || ParseColorText(text, colour, 4) != 4)
    LogPrintf("WARNING: scripts/maingameres.xml: '%s' missing, default colour used", key);
}

float MsToSeconds(const TiXmlElement& root, const char* key, float absent) {
  int32_t ms = 0;
  // Milliseconds to seconds: 1500 gives 1.5. A missing or unreadable attribute gives absent.
  return ReadIntAttr(&root, key, ms) ? static_cast<float>(ms) / 1000.0f : absent;
}

}  // namespace

bool MainGameTextureRefreshTask_t::Run() {
  // Run from the platform's restore-task list; it re-applies the scene's textures.
  scene_->RefreshTextures();
  return true;
}

ParticlesSystem_t* GetGameParticlesSystem() {
  if (sharedParticles) return sharedParticles;
  sharedParticles = new ParticlesSystem_t;
  TiXmlDocument document;
  // With the file or its root missing, the system is still created and returned, only empty, and
  // later calls reuse it without loading again.
  if (LoadXmlFile(document, "scripts/maingameres.xml") && document.RootElement()) {
    sharedParticles->Load(*document.RootElement(), true);
  } else {
    LogPrintf("ERROR: scripts/maingameres.xml: the main game's particles have no description");
  }
  return sharedParticles;
}

// Tests without creating, so teardown and refresh paths never build a system only to use it once.
bool HasGameParticlesSystem() { return sharedParticles != nullptr; }

void FreeGameParticlesSystem() {
  delete sharedParticles;
  sharedParticles = nullptr;
}

MainGameRes_t::MainGameRes_t() {
  // Seeded from the clock, so random choices differ between runs.
  random.Seed(static_cast<uint32_t>(std::time(nullptr)));
}

MainGameRes_t::~MainGameRes_t() {
  // Checked first, because GetGameParticlesSystem would otherwise create and load a system only to
  // reset the hot spots.
  if (HasGameParticlesSystem()) screens.hotSpots.Reset(GetGameParticlesSystem());
  delete pictures.mix;
  pictures.mix = nullptr;
  delete pictures.desc;
  pictures.desc = nullptr;
  for (ItemList_t* list : items.lists) delete list;
  items.lists.clear();
  items.DeleteCells();

  delete pictures.pane;
  if (hints.button && !HasGameParticlesSystem()) hints.button->StopHighlight(false);
  delete hints.button;
  hints.button = nullptr;
  hints.shaper.reset();
  delete tools.pane;
  delete tools.secretPane;
  tools.pane = tools.secretPane = nullptr;

  delete infoSchedule;
  delete hints.particles;
  delete pictures.clouds;
  for (IniParticleSystem_t* effect : pictures.effects) delete effect;
  pictures.effects.clear();
  delete screens.set;
  // The window's button list holds these scene buttons, so it is cleared before they are deleted.
  if (window) window->ClearButtons();
  for (AnimButton_t* button : buttons.all) delete button;
  buttons.all.clear();
  tools.secretButton = buttons.menu = nullptr;
  delete screens.closeButton;

  delete tutorial.tutor;
  tutorial.tutor = nullptr;
  if (refreshTask) {
    // A task handed back by the list is ours; one the list no longer holds it deleted.
    TPlatform* platform = TPlatform::Get();
    if (platform && platform->RemoveRestoreTask(refreshTask)) delete refreshTask;
    refreshTask = nullptr;
  }
  delete sounds.secondAmbient;

  // Progress is saved whenever a scene is destroyed, including scenes deleted on quit.
  if (PlayerProfiles_t* profiles = GetPlayerProfiles()) profiles->SaveProgress();

  delete emitterManager;
  delete win.letter;
  delete clickPenalty;

  // Atlases are unloaded only when a name was recorded.
  if (!pictures.atlasXml.empty()) UnloadAtlases(GetAtlasSet(), pictures.atlasXml.c_str());

  for (MovingEmitter_t* hint : hints.flying) {
    // Each flying hint is stopped before it is deleted.
    hint->Stop();
    delete hint;
  }
  hints.flying.clear();
  delete tools.hideSecretButton;
  delete buttons.skipVideo;
  delete pause.text;
}

void MainGameRes_t::AttachWindow(TMainGame* newWindow) {
  window = newWindow;
  // With null, each sub-widget's owner becomes null and the steps after the return are skipped.
  if (tools.secretButton) tools.secretButton->SetOwner(window);
  if (buttons.skipVideo) buttons.skipVideo->SetOwner(window);
  if (infoSchedule) infoSchedule->owner = window;
  if (tools.pane) tools.pane->SetOwner(window);
  if (tools.secretPane) tools.secretPane->SetOwner(window);
  if (screens.closeButton) screens.closeButton->SetOwner(window);
  if (hints.button && hints.button->GetButton()) hints.button->GetButton()->SetOwner(window);
  if (tutorial.tutor) tutorial.tutor->SetButtonsTarget(window);
  if (!window) return;
  SetQuestHint(true, false);
  if (hints.button) hints.button->SetParticles(GetGameParticlesSystem());
  // Marks the location as entered, so firstEntry reads 0 from now on.
  if (!locationName.empty()) GetGameProgress().GetLocInfo(locationName.c_str()).firstEntry = 0;
  if (emitterManager) {
    // The emitters advance in two steps, 0.2 then 0.8, on every attach, including when a scene
    // moves to a new window.
    emitterManager->Update(0.2f);
    emitterManager->Update(0.8f);
  }
}

void MainGameRes_t::StopSceneSounds() {
  if (pictures.mix) {
    for (PictSmall_t* pict : pictures.mix->pictures) {
      // Null picture slots are skipped.
      if (pict) pict->Stop();
    }
  }
  if (sounds.secondAmbient) sounds.secondAmbient->Stop();
}

void MainGameRes_t::RefreshTextures() {
  if (pictures.mix) {
    for (PictSmall_t* pict : pictures.mix->pictures) {
      // Only animated pictures have frames to recut; dynamic_cast skips the rest.
      if (auto* anim = dynamic_cast<PictSmallAnim_t*>(pict)) anim->RecutFrames();
    }
  }
  // Checked with HasGameParticlesSystem, so a refresh never creates the system.
  if (HasGameParticlesSystem()) GetGameParticlesSystem()->ApplyTexturesDir();
  if (emitterManager) emitterManager->ApplyTexturesDir();
  pictTextEffect.DrawCaption();
}

std::shared_ptr<TSound> SceneSounds_t::Get(const std::string& soundName) const {
  auto it = named.find(soundName);
  // An unknown name gives an empty pointer, so callers must check it before playing.
  return it == named.end() ? nullptr : it->second;
}

void SceneSounds_t::Load() {
  for (const SceneSoundName_t& entry : kSceneSounds) named[entry.name] = TSound::Get(entry.file, true, 1000);
}

void MainGameRes_t::ReadSettings(const TiXmlElement& root) {
  if (const char* text = root.Attribute("autotyping_sound")) items.typingSound = text;
  int32_t ms = 0;
  // autotyping_interval is in milliseconds: 250 gives 0.25. An absent attribute leaves the old
  // interval.
  if (ReadIntAttr(&root, "autotyping_interval", ms)) items.typingInterval = static_cast<float>(ms) / 1000.0f;
  items.textPause = MsToSeconds(root, "ShowItemTextPauseTime", 0);
  items.textDelayAfterObliterate = MsToSeconds(root, "showItemTextAfterObliterateTime", 0);
  ReadFloatAttr(&root, "speedFlyHintEff", hints.flySpeed);
  ReadFloatAttr(&root, "testHintQuestTime", hints.testQuestTime);
  ReadFloatAttr(&root, "infoHintQuestTime", hints.infoQuestTime);
  if (const char* pos = root.Attribute("GenderLettersImgPos")) {
    int x = 0, y = 0;
    // Both coordinates must parse; a single number leaves the position unchanged.
    if (ScanInts(pos, {&x, &y}) == 2) {
      genderLettersX = x;
      genderLettersY = y;
    }
  }
  // The old schedule is deleted before a new one is built from "infos". window may still be null
  // here, and AttachWindow sets the owner later.
  delete infoSchedule;
  infoSchedule = InfoSchedule_t::Create(window, ReadTextAttr(&root, "infos")).release();
}

void MainGameRes_t::ReadColours(const TiXmlElement& root) {
  ReadColour(root, "artListColor", items.artColor);
  ReadColour(root, "obliterateColor", items.obliterateColor);
  ReadColour(root, "inaccessibleColor", items.inaccessibleColor);
}

void MainGameRes_t::ReadCommon(const TiXmlElement& common, const TiXmlElement& levelRoot) {
  win.diarySheetAfterDone = ReadTextAttr(&common, "DiarySheetNameAfterDone").CStr();
  ReadIntAttr(&common, "OpenDiaryPage", win.openDiaryPage);
  int32_t flag = 0;
  // This flag, and the music flag after it, change only when their attribute is present.
  if (ReadIntAttr(&common, "AutoExitAfterAllItemsDoneAndHasPortal", flag)) portals.autoExit = flag != 0;
  flag = 0;
  if (ReadIntAttr(&common, "ContinueMusicSoundForCutScene", flag)) sounds.keepMusicForCutScenes = flag != 0;
  flag = 1;
  // Presetting flag to 1 does not touch showFinalMessageBox when the attribute is absent; only a
  // present value assigns it.
  if (ReadIntAttr(&common, "ShowFinalMessageBox", flag)) win.showFinalMessageBox = flag != 0;
  flag = 0;
  // The secret-tool flags are false when their attribute is absent and true only for a nonzero
  // value.
  tools.secretButtonHidden = ReadIntAttr(&common, "HideButtonSecretTool", flag) && flag != 0;
  flag = 0;
  tools.secretButtonEnabled = ReadIntAttr(&common, "EnableButtonSecretTool", flag) && flag != 0;
  flag = 0;
  tools.autoShowSecret = ReadIntAttr(&common, "AutoShowSecretTool", flag) && flag != 0;
  if (const TiXmlElement* cloudsElement = levelRoot.FirstChildElement("Clouds")) {
    pictures.clouds = new CloudsLayer_t;
    // A Clouds element that fails to load leaves no cloud layer.
    if (!pictures.clouds->Load(*cloudsElement)) {
      delete pictures.clouds;
      pictures.clouds = nullptr;
    }
  }
  sounds.music = ReadTextAttr(&common, "music").CStr();
  sounds.ambient = ReadTextAttr(&common, "ambient").CStr();
  // Music and ambient start as soon as the common element is read.
  PlayMusicAndAmbient(sounds.music, sounds.ambient, true);
  if (const char* second = common.Attribute("ambient2")) {
    sounds.secondAmbient = new TimedAmbient_t;
    // ambient2 builds a timed second ambient, which StopSceneSounds stops and the destructor
    // deletes.
    sounds.secondAmbient->Load(second, 2, &common);
  }
  if (const char* script = common.Attribute("InfoGameWinScript")) win.script = script;
  if (const char* letters = common.Attribute("GenderLettersImg")) genderLettersTexture = TTexture::Get(letters);
}
