// Loading a location into an empty scene, in the order the pieces depend on
// each other, and resuming from the player's saved record of it.

#include <tinyxml.h>

#include <vector>

#include "core/files/file.h"
#include "core/files/log.h"
#include "core/graphics/texture.h"
#include "core/runtime/platform.h"
#include "core/text/textblock.h"
#include "game/data/descriptors.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"
#include "game/data/inifile.h"
#include "game/data/xmldocs.h"
#include "game/pictures/iniparticlesystem.h"
#include "game/pictures/shaper.h"
#include "game/particles/emittermanager.h"
#include "game/play/clickpenalty.h"
#include "game/play/gametutor.h"
#include "game/play/itemlist.h"
#include "game/play/maingame.h"
#include "game/play/maingameres.h"
#include "game/play/panepict.h"
#include "game/play/pictmix.h"
#include "game/play/tools/tool.h"
#include "game/play/tools/toolspane.h"
#include "game/host/gamehost.h"
#include "game/ui/animbutton.h"
#include "game/ui/animhintobj.h"
#include "game/play/infogameletter.h"
#include "game/ui/button.h"
#include "game/ui/cursormanager.h"

namespace {

constexpr const char* kSettingsFile = "scripts/maingameres.xml";
// One threshold for a saved hint charge, at both places that read it.
constexpr float kHintChargeThreshold = 0.01f;

std::string Descript(const TiXmlElement* root, const char* child, const char* key = "descript") {
  const TiXmlElement* element = root ? root->FirstChildElement(child) : nullptr;
  const char* text = element ? element->Attribute(key) : nullptr;
  return text ? text : "";
}

bool LoadHintIni(IniFile_t& ini) {
  std::string bytes;
  if (!FileReadAll("scripts/hint.ini", bytes)) {
    LogPrintf("ERROR: scripts/hint.ini cannot be read: no hint sparkles");
    return false;
  }
  ini.Parse(bytes.data(), bytes.size(), true, "scripts/hint.ini");
  return true;
}

// A found picture no longer depends on another (a tool use shows its
// dependents again, but not what was found). Its tool name stays until the
// tools earned with it are given back.
void HideFoundPict(PictSmall_t* pict, bool leaveVisible) {
  if (!leaveVisible) pict->visible = false;
  pict->dependOn.clear();
}

}  // namespace

bool MainGameRes_t::LoadLevelXml(TiXmlDocument& document) const {
  return LoadXmlFile(document, ("levels/" + locationName + ".xml").c_str());
}

bool MainGameRes_t::AddToolFromLevel(ToolsPane_t* pane, PictSmall_t* pict, ListItem_t* entry, LocInfo_t* record) {
  if (!pane) return false;
  std::string toolName = pict && !pict->tool.empty() ? pict->tool : std::string();
  if (toolName.empty() && entry) toolName = entry->tool;
  return LoadToolById(pane, toolName, record);
}

bool MainGameRes_t::LoadToolById(ToolsPane_t* pane, const std::string& toolName, LocInfo_t* record) {
  if (!pane || toolName.empty()) return false;
  TiXmlDocument document;
  if (!LoadLevelXml(document) || !document.RootElement()) return false;
  const TiXmlElement* entries =
      document.RootElement()->FirstChildElement(pane == tools.pane ? "Tools" : "SecretTools");
  if (!pane->LoadTools(toolName, entries, record, pictures.All())) return false;
  pane->OnCommand(toolName);
  tools.changed = true;
  return true;
}

const std::vector<PictSmall_t*>& ScenePictures_t::All() const {
  static const std::vector<PictSmall_t*> kNone;
  return mix ? mix->pictures : kNone;
}

ToolsPane_t* MainGameRes_t::CreateToolsPane(const TiXmlElement* settings, const char* descriptor,
                                            const TiXmlElement* tools, LocInfo_t& record, bool secret) {
  auto* pane = new ToolsPane_t(window, secret ? this : nullptr);
  if (!pane->Load(Descript(settings, descriptor), Descript(settings, descriptor, "panetoolsplaces"), tools, &record,
                  pictures.All(), kSettingsFile) &&
      tools)
    LogPrintf("ERROR: %s: the %s descriptors do not parse; the pane stays hidden", kSettingsFile, descriptor);
  // Nothing slides the main pane in: it shows once loaded when it starts
  // open. A location without tools keeps it hidden, so it covers no picture.
  if (!secret) pane->SetVisible(tools && pane->IsOpen());
  if (secret && settings) pane->LoadBorders(settings->FirstChildElement("SecretToolBordersParams"));
  return pane;
}

void MainGameRes_t::Init() {
  // 1-3: cursor, restore task, hint sparkles.
  if (CursorManager_t* cursor = GetCursorManager()) cursor->ResetCursor(false);
  if (TPlatform* platform = TPlatform::Get()) {
    refreshTask = new MainGameTextureRefreshTask_t(this);
    platform->AddRestoreTask(refreshTask);
  }
  IniFile_t hintIni;
  hints.starTexture = TTexture::Get("icons/particle_star.png");
  if (LoadHintIni(hintIni)) hints.particles = new IniParticleSystem_t(hintIni, "hint", hints.starTexture);

  // 4-7: game mode, screen-wide settings, location name, colours.
  GetGameProgress().isTimedGame = 0;
  TiXmlDocument settingsDoc;
  const TiXmlElement* settings = LoadXmlFile(settingsDoc, kSettingsFile) ? settingsDoc.RootElement() : nullptr;
  if (settings) {
    // Descriptors' numbers are read by helpers that see only the text.
    const datanumber::FileScope numbers(kSettingsFile);
    ReadSettings(*settings);
    const std::string hintDescriptor = Descript(settings, "hintdef");
    if (!hintDescriptor.empty())
      hints.button =
          AnimHintObj_t::Create(hintDescriptor, Descript(settings, "hintdef", "buthint"), nullptr, true, kSettingsFile);
    if (const TiXmlElement* cursorQuest = settings->FirstChildElement("CursorQuest")) {
      if (CursorManager_t* cursor = GetCursorManager()) cursor->SetCursorPict(cursorQuest);
    }
    const std::string shapeDescriptor = Descript(settings, "shapedef");
    if (!shapeDescriptor.empty()) hints.shaper = CreateShaper(shapeDescriptor.c_str(), true, kSettingsFile);
  } else {
    // Without it the scene has no menu, hint or pause: no way on or out.
    LogPrintf("ERROR: %s cannot be read: the location cannot be played", kSettingsFile);
    unplayable = true;
  }
  locationName = GetNextLocName().CStr();
  win.finalMessageId = "finmsg_" + locationName;
  if (settings) {
    const datanumber::FileScope numbers(kSettingsFile);
    ReadColours(*settings);
  }
  LogPrintf("scene: loading location '%s'", locationName.c_str());

  // 8: the level file.
  TiXmlDocument levelDoc;
  const bool levelRead = LoadLevelXml(levelDoc);
  const datanumber::FileScope levelNumbers(levelDoc.Value());
  const TiXmlElement* root = levelRead ? levelDoc.RootElement() : nullptr;
  const TiXmlElement* common = root ? root->FirstChildElement("Common") : nullptr;
  if (!common) {
    LogPrintf("ERROR: levels/%s.xml cannot be read or has no Common element: the location cannot be played",
              locationName.c_str());
    unplayable = true;
  }
  if (unplayable) {
    // The parts every other piece relies on still exist; the player's
    // record of the location is neither made nor touched.
    LocInfo_t record;
    items.lists.push_back(new ItemList_t);
    tutorial.tutor = new GameTutor_t(nullptr, nullptr, this, locationName);
    screens.set = new GameScreenSet_t(pictures.mix, nullptr, nullptr);
    tools.pane = CreateToolsPane(settings, "panetools", nullptr, record, false);
    sounds.Load();
    return;
  }
  LocInfo_t& record = GetGameProgress().GetLocInfo(locationName.c_str());

  // 9-10: the level's options, the secret-tool buttons.
  std::string pane = ReadTextAttr(common, "pane").CStr();
  const char* paneFile = levelDoc.Value();
  if (!common->Attribute("pane")) {
    pane = Descript(settings, "pane", "not_timed");
    paneFile = kSettingsFile;
  }
  if (!pane.empty()) pictures.pane = PanePict_t::Create(pane, paneFile).release();
  ReadCommon(*common, *root);
  const std::string secretDescriptor = Descript(settings, "but_SecretTool");
  if (!secretDescriptor.empty()) {
    tools.secretButton = CreateSceneButton(secretDescriptor);
    if (tools.secretButton) {
      tools.secretButton->SetDisabled(!tools.secretButtonEnabled);
      if (tools.secretButtonHidden) tools.secretButton->SetVisible(false);
    }
  }
  const std::string hideSecretDescriptor = Descript(settings, "but_HideSecretTool");
  if (!hideSecretDescriptor.empty()) {
    tools.hideSecretButton = CreateAnimButton(hideSecretDescriptor, nullptr, 5);
    if (tools.hideSecretButton) tools.hideSecretButton->SetVisible(false);
  }

  // 11: pictures.
  if (const TiXmlElement* pict = root->FirstChildElement("Pict")) {
    pictures.desc = new PictMixDesc_t;
    pictures.desc->Load(*pict);
    pictures.atlasXml = ReadTextAttr(pict, "atlas_xml").CStr();
    if (const char* pos = pict->Attribute("pos")) {
      if (ScanInts(pos, {&sceneX, &sceneY}) != 2) LogPrintf("ERROR: Pict pos '%s' is not x,y", pos);
    }
    ReadFloatAttr(pict, "scale", scale);
    pictures.mix = new PictMix_t(pictures.desc, sceneX, sceneY, scale, 0, this);
    if (pictures.mix->Count() > 0 && !pictures.desc->startEffectForLastPict.empty()) {
      PictSmall_t* last = pictures.mix->GetPict(pictures.mix->Count() - 1);
      if (record.firstEntry != 0) {
        last->SetEffect(pictures.desc->startEffectForLastPict, this, nullptr);
        locationEntryFlag = 1;
      } else {
        last->visible = false;
      }
    }
    // Removed pictures are stored by their index in the set.
    for (int32_t index : record.removedPictures) {
      if (PictSmall_t* removed = pictures.mix->GetPict(index)) removed->visible = false;
    }
  }

  // 12: item lists, restored from the record.
  int32_t counter = 0;
  // Hidden as found: they give their tools back below, then lose the names.
  std::vector<PictSmall_t*> foundPicts;
  // Hidden as found: a tool use given back below does not bring them out again.
  std::vector<PictSmall_t*> hiddenFound;
  for (const TiXmlElement* listElement = root->FirstChildElement("List"); listElement;
       listElement = listElement->NextSiblingElement("List")) {
    auto* list = new ItemList_t;
    list->Load(*listElement, pictures.mix, counter);
    items.lists.push_back(list);
  }
  // A saved record is outside input: entries the level does not have (a
  // damaged record, an older level) are dropped before the lists use them.
  std::erase_if(record.listEntries, [&](const ListEntryState_t& entry) {
    if (entry.entryIndex >= 0 && entry.entryIndex < counter) return false;
    LogPrintf("ERROR: location '%s': saved list entry %d is not in the level (%d entries); skipped",
              locationName.c_str(), int(entry.entryIndex), int(counter));
    return true;
  });
  for (ItemList_t* list : items.lists) list->Prepare(&record.listEntries, 0, pictures.mix);
  if (items.lists.empty()) items.lists.push_back(new ItemList_t);
  if (record.hintCharge > kHintChargeThreshold && hints.button && hints.button->GetButton())
    hints.button->GetButton()->SetDisabled(true);
  items.current = 0;
  for (ItemList_t* list : items.lists) {
    for (ListItem_t* entry : list->items) {
      for (const ListInstance_t& instance : entry->instances) {
        if (!instance.found) continue;
        PictSmall_t* pict = pictures.mix ? pictures.mix->FindPict(instance.name) : nullptr;
        if (pict && entry->FoundByFind()) {
          HideFoundPict(pict, !entry->FindHidesPict());
          if (entry->FindHidesPict()) hiddenFound.push_back(pict);
          HideCompanionPict(pict, &PictSmall_t::tool);
          foundPicts.push_back(pict);
        }
        if (!entry->showButton.empty()) ShowSceneButton(entry->showButton);
      }
    }
    // Only an unbroken run of done lists from the first moves the index on.
    if (items.current < items.lists.size() && list == items.lists[items.current] && !list->items.empty() && list->IsComplete())
      ++items.current;
  }
  // Every list done: the last stays current, as in play, so its portals and
  // the finishing of the location still answer on a later visit.
  if (items.current >= items.lists.size()) items.current = static_cast<uint32_t>(items.lists.size() - 1);
  LogPrintf("scene: %zu list(s), current list %u", items.lists.size(), items.current);

  // 13: emitter manager.
  if (const TiXmlElement* emitters = root->FirstChildElement("EmitterManager")) {
    emitterManager = new EmitterManager_t;
    emitterManager->Load(*emitters, GetGameParticlesSystem());
  }

  // 14: tutorial.
  tutorial.tutor = new GameTutor_t(nullptr, root->FirstChildElement("GameTutor"), this, locationName);
  if (ItemList_t* current = items.Current())
    tutorial.tutor->OnGameEvent(gameevent::kChangeItemsList, current->name, gameevent::kNoNumber, false, false);

  // 15: a list that waits before it starts.
  if (ItemList_t* current = items.Current()) {
    if (current->pauseBeforeEnter > 0 && !current->IsStarted()) {
      current->ShowPictsAtVisibleMoment(pictures.mix);
      if (items.current > 0) {
        --items.current;
      } else {
        items.lists.insert(items.lists.begin(), new ItemList_t);
      }
    } else if (current->IsStarted()) {
      record.listDone = 0;
    }
  }

  // 16-17: close-ups, completion pending.
  screens.set = new GameScreenSet_t(pictures.mix, root->FirstChildElement("ScreenInfo"), items.Current());
  win.completionPending = GetGameProgress().needTestFinished;
  if (win.completionPending) tutorial.tutor->OnGameEvent(gameevent::kAllItemsFound, "", 1, false, false);

  // 18: free-standing effects.
  if (const TiXmlElement* fxs = root->FirstChildElement("FXs")) {
    for (const TiXmlElement* fx = fxs->FirstChildElement("FX"); fx; fx = fx->NextSiblingElement("FX")) {
      const char* section = fx->Attribute("name");
      if (!section) continue;
      auto* effect = new IniParticleSystem_t(hintIni, section, TTexture::Get(ReadTextAttr(fx, "text")));
      int32_t x = 0, y = 0;
      ReadIntAttr(fx, "x", x);
      ReadIntAttr(fx, "y", y);
      effect->FireAt(static_cast<float>(x), static_cast<float>(y));
      pictures.effects.push_back(effect);
    }
  }

  // 19: pause text.
  {
    TextDescriptor_t text;
    ParseTextDescriptor(Descript(settings, "pausetext").c_str(), 5, pause.textRect, text);
    pause.text = new TTextBlock(GetGameHost().GetString("GamePaused"), pause.textRect.right - pause.textRect.left,
                               pause.textRect.bottom - pause.textRect.top, text.alignFlags, text.font, text.fontSize,
                               text.color);
  }

  // 20: hint recharge.
  if (record.hintCharge > kHintChargeThreshold && hints.button) {
    hints.button->SetFull(false);
    hints.button->SetCharge(record.hintCharge);
  }

  // 21-22: tool panes and the tools earned on earlier visits.
  tools.pane = CreateToolsPane(settings, "panetools", root->FirstChildElement("Tools"), record, false);
  if (const TiXmlElement* secret = root->FirstChildElement("SecretTools")) {
    tools.secretPane = CreateToolsPane(settings, "paneSecretTools", secret, record, true);
    if (tools.autoShowSecret && items.current == 0) OnSecretToolOpened("");
  }
  for (uint32_t l = 0; l <= items.current && l < items.lists.size(); ++l) {
    for (ListItem_t* entry : items.lists[l]->items) {
      if (entry->questType == ListItem_t::kQuestIdle) continue;
      for (const ListInstance_t& instance : entry->instances) {
        PictSmall_t* pict = instance.found && pictures.mix ? pictures.mix->FindPict(instance.name) : nullptr;
        if (!pict) continue;
        // A tool given back already (two pictures naming one tool) is not made twice.
        if (!pict->tool.empty() &&
            (tools.pane->FindTool(pict->tool) || (tools.secretPane && tools.secretPane->FindTool(pict->tool))))
          continue;
        if (AddToolFromLevel(tools.pane, pict, nullptr, &record) ||
            AddToolFromLevel(tools.secretPane, pict, nullptr, &record))
          continue;
        tools.pane->NotifyPictureFound(pict);
        // A quest picture found before the entry was done keeps its tool's use.
        if (!entry->done && entry->questType == ListItem_t::kQuest && !pict->forTool.empty())
          if (Tool_t* tool = tools.pane->FindTool(pict->forTool)) tool->ApplyTo(pict, false);
      }
      if (entry->done) {
        if (!AddToolFromLevel(tools.pane, nullptr, entry, &record))
          AddToolFromLevel(tools.secretPane, nullptr, entry, &record);
      }
    }
  }
  for (PictSmall_t* pict : foundPicts) pict->tool.clear();
  for (PictSmall_t* pict : hiddenFound) pict->visible = false;

  // 23-24: sounds, buttons and objects of the screen-wide settings.
  sounds.Load();
  const std::string overlay = Descript(settings, "shadow_switch_screen");
  if (!overlay.empty() && !screens.switchOverlay.Load(overlay, kSettingsFile))
    LogPrintf("ERROR: %s: shadow_switch_screen '%s' does not parse", kSettingsFile, overlay.c_str());
  const std::string closeButton = Descript(settings, "but_x");
  if (!closeButton.empty()) screens.closeButton = CreateButton(closeButton, nullptr);
  const std::string skipVideo = Descript(settings, "butSkipVideo");
  if (!skipVideo.empty()) {
    buttons.skipVideo = CreateAnimButton(skipVideo, nullptr, 5);
    if (buttons.skipVideo) buttons.skipVideo->SetVisible(false);
  }
  const std::string menu = Descript(settings, "buttmenu");
  if (!menu.empty()) buttons.menu = CreateSceneButton(menu);
  if (const TiXmlElement* collector = settings ? settings->FirstChildElement("EmptyClickCollector") : nullptr) {
    clickPenalty = new ClickPenalty_t;
    clickPenalty->Load(collector);
  }
  screens.hotSpots.Load(settings ? settings->FirstChildElement("HotSpotInformer") : nullptr, screens.set, pictures.mix);

  // 25: pane consistency and list cells.
  SyncToolPanes();
  // The panes hold their tools in the order the player left them in.
  for (ToolsPane_t* pane : {tools.pane, tools.secretPane})
    if (pane) pane->RestoreOrder(record);
  StepBackForSecretTool();
  SkipSecretToolLists();
  BuildListCells();
  if (ItemList_t* current = items.Current()) current->SetupQuestDetectors(pictures.mix);

  // 26: portals.
  portals.list.Load(root->FirstChildElement("Portals"), pictures.mix);
  record.waitingPortals = portals.list.CountWaiting(false);
  if (ItemList_t* current = items.Current()) {
    if (!current->items.empty() && current->CompleteIdleQuests() && current->allowAccessToPortal &&
        record.waitingPortals > 0)
      tutorial.tutor->OnGameEvent(gameevent::kAllItemsDoneHasPortal, "", portals.list.IsLastWaiting() ? 1 : record.waitingPortals,
                         false, false);
  }

  // 27: access to the items.
  RefreshItemAccess();
  if (ItemList_t* current = items.Current()) {
    if (static_cast<int32_t>(items.cells.size()) == record.accessibleCount) current->ShowPictsAtAllItemsAccessible(pictures.mix);
    if (current->IsComplete()) current->HidePictsAtAllItemsDone(pictures.mix);
  }

  // 28-29: picture text effect, letter.
  pictTextEffect.Load(root->FirstChildElement("PictTextEffect"));
  if (const TiXmlElement* element = root->FirstChildElement("InfogameLetter")) {
    win.letter = new InfogameLetter_t();
    if (!win.letter->Load(*element)) {
      delete win.letter;
      win.letter = nullptr;
    }
  }
  // 30: a last find whose win had not reached the file (a kill right after
  // it): every list is done and nothing waits, so the win comes now, as it
  // would have after the find.
  const ItemList_t* last = items.Current();
  if (!win.completionPending && record.state != 1 && last && !last->items.empty() && IsLastListDone() &&
      portals.list.CountWaiting(false) == 0 && !(portals.list.IsLastWaiting() && !win.letter)) {
    LogPrintf("scene: location '%s': every list was done before this visit; the win comes now", locationName.c_str());
    win.completionPending = true;
    tutorial.tutor->OnGameEvent(gameevent::kAllItemsFound, "", 1, false, false);
  }
  // What an earlier visit left: the finds a player comes back to.
  int32_t instances = 0, found = 0;
  for (const ItemList_t* list : items.lists)
    for (const ListItem_t* entry : list->items)
      for (const ListInstance_t& instance : entry->instances) {
        ++instances;
        found += instance.found ? 1 : 0;
      }
  LogPrintf("scene: location '%s' loaded: %d picture(s), %d of %d item(s) found", locationName.c_str(),
            pictures.mix ? pictures.mix->Count() : 0, found, instances);
}
