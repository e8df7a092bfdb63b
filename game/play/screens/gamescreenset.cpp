/*
 * Owns the close-up screens listed under a ScreenInfo element and drives them during play. Screens
 * are numbered from 2, and anything below 2 is the scene, screen 1. The constructor loads the
 * screens, registers a restore task that rebuilds light masks and re-clips round screens, and
 * moves each picture into its screen. It then works out which screens still hold items.
 * OnMouseMove chooses the cursor and the hovered picture, UseTool applies a tool, and
 * UpdateScreenItems refreshes a screen's item state and uses up its tool. Draw paints one screen,
 * and the sound methods start and stop its ambient sound.
 */
#include "game/play/screens/gamescreenset.h"

#include <tinyxml.h>

#include <algorithm>

#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/runtime/platform.h"
#include "core/sound/sound.h"
#include "core/sound/soundinstance.h"
#include "game/pictures/picteff.h"
#include "game/play/itemlist.h"
#include "game/play/pictmix.h"
#include "game/play/picturedetectors.h"
#include "game/play/screens/lightmask.h"
#include "game/sound/commonsound.h"
#include "game/ui/shadowoverlay.h"
#include "game/play/tools/tool.h"
#include "game/play/tools/toolspane.h"
#include "game/ui/cursormanager.h"

namespace {

// Screen n lives at screens_[n - 2]; for example, screen 3 is screens_[1].
constexpr int32_t kFirstScreen = 2;

// Whether the scene leaves this picture to the screen's own drawing: a
// picture whose effect carries it out of its place is drawn by the scene.
bool DrawnInPlace(const PictSmall_t& pict) {
  const PictEff_t* effect = pict.GetEffect();
  return !effect || effect->keepZOrder;
}

bool EndsWithUnderscore(const std::string& name) { return !name.empty() && name.back() == '_'; }

// Pictures with screen 0, 1 or a negative number all count as the scene, screen 1.
int32_t ScreenOf(const PictSmall_t& pict) { return pict.screen < kFirstScreen ? 1 : pict.screen; }

// The normal pointer. The default cursor picture is made for the system
// cursor (its transparent pixels are keyed), so it is never drawn by the game.
void ShowPlainCursor(CursorManager_t& cursor) { cursor.ResetCursor(true); }

}  // namespace

// Rebuilds every screen's light mask and then re-clips the round screens, where ringSource keeps
// the frame ring from being darkened twice. It always returns true.
bool GameScrTextureRefreshTask_t::Run() {
  if (set_) {
    for (int32_t n = kFirstScreen; n < kFirstScreen + set_->GetCount(); ++n) set_->GetScreen(n)->BuildLightMask();
    set_->ClipRoundScreens();
  }
  return true;
}

GameScreenSet_t::GameScreenSet_t(PictMix_t* picts, const TiXmlElement* element, ItemList_t* list)
    : picts_(picts), list_(list) {
  // A null element leaves the set with no screens, but the restore task is still registered and
  // pictures are still placed.
  if (element) {
    if (const char* frame = element->Attribute("frameIm")) {
      frame_ = TTexture::Get(frame);
      // With no frame picture, Draw skips the frame.
      if (!frame_) LogPrintf("ERROR: ScreenInfo: frame picture '%s' is missing", frame);
    }
    for (const TiXmlElement* e = element->FirstChildElement("screen"); e; e = e->NextSiblingElement("screen")) {
      auto screen = std::make_unique<GameScreen_t>();
      screen->Load(*e);
      screens_.push_back(std::move(screen));
    }
  }
  // The set owns this task until the platform's restore list takes it; the destructor decides who
  // deletes it.
  refreshTask_ = new GameScrTextureRefreshTask_t(this);
  if (TPlatform* platform = TPlatform::Get()) platform->AddRestoreTask(refreshTask_);
  // Placing also clips the pictures of round screens to their circle.
  PlacePictures();
  for (int32_t n = kFirstScreen; n < kFirstScreen + GetCount(); ++n) GetScreen(n)->hasItems = ComputeHasItems(n);
}

GameScreenSet_t::~GameScreenSet_t() {
  // A sound instance still playing is stopped before the set goes away.
  StopScreenSound();
  // A task handed back by the list is ours; one the list no longer holds it deleted.
  TPlatform* platform = TPlatform::Get();
  if (!platform || platform->RemoveRestoreTask(refreshTask_)) delete refreshTask_;
  refreshTask_ = nullptr;
}

GameScreen_t* GameScreenSet_t::GetScreen(int32_t n) const {
  // Example: with three screens, numbers 2 to 4 are valid, and 1 or 5 give null.
  if (n < kFirstScreen || n - kFirstScreen >= GetCount()) return nullptr;
  return screens_[static_cast<size_t>(n - kFirstScreen)].get();
}

bool GameScreenSet_t::HasItems(int32_t n) const {
  const GameScreen_t* screen = GetScreen(n);
  return screen && screen->hasItems;
}

bool GameScreenSet_t::NeedsTool(int32_t n) const {
  const GameScreen_t* screen = GetScreen(n);
  return screen && screen->needsTool;
}

bool GameScreenSet_t::RefreshHasItems(int32_t n) {
  GameScreen_t* screen = GetScreen(n);
  if (!screen) return false;
  screen->hasItems = ComputeHasItems(n);
  return screen->hasItems;
}

bool GameScreenSet_t::ComputeHasItems(int32_t n) const {
  bool onlyActive = true;
  // Without an item list, no screen has items.
  return list_ && list_->HasOpenOnScreen(n, onlyActive, picts_);
}

void GameScreenSet_t::PlacePictures() {
  // The lists are cleared first, so placing again adds no duplicates.
  for (auto& screen : screens_) screen->pictures.clear();
  if (!picts_) return;
  for (PictSmall_t* pict : picts_->pictures) {
    GameScreen_t* screen = GetScreen(pict->screen);
    if (!screen) continue;
    // Stored with the picture, so that placing again moves nothing twice.
    const int32_t mx = screen->dx - pict->screenDx, my = screen->dy - pict->screenDy;
    for (TPixelRect* r : {&pict->sceneRect, &pict->screenRect}) {
      r->left += mx;
      r->right += mx;
      r->top += my;
      r->bottom += my;
    }
    pict->screenDx = screen->dx;
    pict->screenDy = screen->dy;
    pict->trailingUnderscore = EndsWithUnderscore(pict->name);
    screen->pictures.push_back(pict);
  }
  ClipRoundScreens();
}

void GameScreenSet_t::ClipRoundScreens() {
  if (!picts_) return;
  // Only the last picture of the whole set can be a frame ring.
  const PictSmall_t* lastOfSet = picts_->pictures.empty() ? nullptr : picts_->pictures.back();
  for (auto& screen : screens_) {
    if (!screen->round) continue;
    for (PictSmall_t* pict : screen->pictures) {
      if (!pict->image.IsValid()) continue;
      const int32_t width = pict->image.GetWidth(), height = pict->image.GetHeight();
      // Example: on a screen with w 200, a 202×202 picture is taken as the ring only if it is the
      // set's last picture and the screen has frameRing. The height is also compared against w.
      const bool ring = screen->frameRing && width == screen->w + 2 && height == screen->w + 2 && pict == lastOfSet;
      uint32_t* pixels = nullptr;
      int32_t pitch = 0;
      // A picture whose pixels cannot be locked is logged and left unclipped; the other pictures
      // still run.
      if (!pict->image.LockPixels(pixels, pitch) || !pixels) {
        LogPrintf("ERROR: close-up screen: picture '%s' cannot be clipped to its round screen", pict->name.c_str());
        continue;
      }
      // The ring's darkening is not idempotent: it is redone from the
      // picture's first pixels whenever the clipping runs again.
      if (ring) {
        if (screen->ringSource.empty()) {
          // The copy goes row by row because pitch, counted in pixels, can be larger than width.
          screen->ringSource.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
          for (int32_t j = 0; j < height; ++j)
            std::copy_n(pixels + static_cast<size_t>(j) * static_cast<size_t>(pitch), width,
                        screen->ringSource.begin() + static_cast<std::ptrdiff_t>(j) * width);
        } else {
          for (int32_t j = 0; j < height; ++j)
            std::copy_n(screen->ringSource.begin() + static_cast<std::ptrdiff_t>(j) * width, width,
                        pixels + static_cast<size_t>(j) * static_cast<size_t>(pitch));
        }
      }
      // The picture's offset is given relative to the screen's top-left corner, and the circle's
      // diameter is the screen's width.
      ClipPixelsToCircle(pixels, pitch, width, height, pict->screenRect.left - screen->x,
                         pict->screenRect.top - screen->y, screen->w, ring);
      pict->image.UnlockPixels();
      // The hit test must see the clipped pixels, not a mask made before.
      if (pict->image.GetFrame()) pict->image.SetFrame(pict->image.GetFrame(), false);
      pict->maskImage = AtlasImage_t();
    }
  }
}

void GameScreenSet_t::SetItemLists(ItemList_t* list, PictMix_t* picts, ToolsPane_t* pane) {
  (void)pane;
  list_ = list;
  // A null picts keeps the current picture set; the item list is always replaced.
  if (picts) picts_ = picts;
  for (int32_t n = kFirstScreen; n < kFirstScreen + GetCount(); ++n) GetScreen(n)->hasItems = ComputeHasItems(n);
}

bool GameScreenSet_t::UpdateScreenItems(int32_t n, ToolsPane_t* pane, const EventSink& raise, bool& hasItems,
                                        PictMix_t* picts, bool consumeTool) {
  if (picts) picts_ = picts;
  GameScreen_t* screen = GetScreen(n);
  // The hasItems output is set even when n names no screen.
  hasItems = ComputeHasItems(n);
  if (!screen) return false;
  screen->hasItems = hasItems;
  // Only a screen that has run out of items raises the event and deals with its tool.
  if (hasItems) return false;
  // taken is false when no sink is given; otherwise it is whatever the OnAllItemsFoundInHotSpot
  // handler returns for screen n.
  const bool taken = raise && raise("OnAllItemsFoundInHotSpot", n);
  // The tool that was needed to take this screen's items has done its work here.
  Tool_t* tool = pane && !screen->toolIdForObjSelect.empty() ? pane->FindTool(screen->toolIdForObjSelect) : nullptr;
  if (!tool) return taken;
  if (consumeTool) tool->ConsumeScreen(n);
  // A tool that is no longer present leaves the pane: it is dropped if selected and removed
  // otherwise. A tool still present only has the pane laid out again.
  if (!tool->present) {
    if (pane->GetSelectedTool() == tool)
      pane->DropUsedTool();
    else
      pane->RemoveTool(tool);
  } else {
    pane->Layout();
  }
  return taken;
}

void GameScreenSet_t::Draw(int32_t n, Tool_t* tool) {
  GameScreen_t* screen = GetScreen(n);
  if (!screen) return;
  TRenderer* renderer = PeekRenderer();
  // The right and bottom edges are inclusive; for example, x 10 and w 100 give a clip from 10 to
  // 109.
  const TPixelRect clip(screen->x, screen->y, screen->x + screen->w - 1, screen->y + screen->h - 1);
  // Round screens get no rectangle clip, because ClipRoundScreens has already cut their pictures
  // to the circle.
  const bool clipped = renderer && !screen->round;
  if (clipped) renderer->PushClipRect(clip);
  for (PictSmall_t* pict : screen->pictures)
    if (DrawnInPlace(*pict)) pict->Draw(0, 0);
  if (screen->overlay) screen->overlay->Draw();
  if (clipped) renderer->PopClipRect();
  // The tool is drawn at the last mouse position, over the overlay.
  if (tool) tool->Draw(static_cast<float>(lastX_), static_cast<float>(lastY_), screen, clip);
  // Pictures from index 0 to maxIndNotShadowImage are drawn again above the overlay and tool.
  // Example: with the default -1, none are redrawn; with 2 and five pictures, indices 0 to 2 are;
  // with 5 and two pictures, the index is capped at 1.
  const int32_t last = std::min(screen->maxIndNotShadowImage, static_cast<int32_t>(screen->pictures.size()) - 1);
  for (int32_t i = 0; i <= last; ++i) {
    PictSmall_t* pict = screen->pictures[static_cast<size_t>(i)];
    if (DrawnInPlace(*pict)) pict->Draw(0, 0);
  }
  if (frame_)
    frame_->DrawAt(static_cast<float>(screen->x), static_cast<float>(screen->y), 1.0f, 1.0f, 0.0f, 8);
}

PictSmall_t* GameScreenSet_t::OnMouseMove(int32_t x, int32_t y, int32_t currentScreen, Tool_t* tool) {
  lastX_ = x;
  lastY_ = y;
  if (!picts_) return nullptr;
  // The first portal detector that reports a hit decides: a portal picture is returned, and any
  // other hit ends the portal search.
  for (const SpecPictDetector_t* detector : picts_->portalDetectors) {
    PictSmall_t* hit = detector->PictAt(x, y, currentScreen);
    if (!hit) continue;
    if (hit->portalPict) return hit;
    break;
  }
  CursorManager_t* cursor = GetCursorManager();
  PictSmall_t* candidate = nullptr;
  // Pictures are walked from last to first, so the topmost picture is tested first.
  for (auto it = picts_->pictures.rbegin(); it != picts_->pictures.rend(); ++it) {
    PictSmall_t* pict = *it;
    if (!pict->visible || ScreenOf(*pict) != currentScreen || !picts_->PointHitsPict(x, y, *pict)) continue;
    // On the scene, a hot spot whose close-up still has items returns at once with the switch
    // cursor. One whose close-up is empty only becomes the candidate, and the walk goes on, so a
    // lower hot spot that has items still wins.
    if (currentScreen == 1 && pict->switchToScreen >= kFirstScreen) {
      candidate = pict;
      const GameScreen_t* screen = GetScreen(pict->switchToScreen);
      if (screen && screen->hasItems) {
        if (cursor) cursor->SetCursorByName(screen->switchCursor.c_str(), 1, TSharedString());
        return candidate;
      }
    }
    // A hideHotspot picture hides every picture below it.
    if (pict->hideHotspot) break;
  }
  if (candidate) {
    // A hot spot whose screen has nothing left shows the plain cursor.
    if (cursor) ShowPlainCursor(*cursor);
    return candidate;
  }
  // While a tool is held, the tool sets the cursor and the quest detectors are not consulted.
  if (tool) {
    SetToolCursor(TPixelPoint{x, y}, currentScreen, tool);
    return nullptr;
  }
  for (const SpecPictDetector_t* detector : picts_->questDetectors) {
    PictSmall_t* hit = detector->PictAt(x, y, currentScreen);
    if (!hit) continue;
    // Only a quest or portal picture with no effect is returned, with the mode-6 cursor; any other
    // first hit ends the search.
    if ((hit->questPict || hit->portalPict) && !hit->GetEffect()) {
      if (cursor) cursor->SetCursorByName(TSharedString(), 6, TSharedString());
      return hit;
    }
    break;
  }
  if (cursor) ShowPlainCursor(*cursor);
  return nullptr;
}

bool GameScreenSet_t::UseTool(const TPixelPoint& point, int32_t currentScreen, Tool_t* tool, std::string& outName) {
  outName.clear();
  if (!tool) return false;
  // This makes SetToolCursor show the tool's cursorImageDown from now on.
  toolUsed_ = true;
  if (GameScreen_t* screen = GetScreen(currentScreen)) {
    SetToolCursor(point, currentScreen, tool);
    return tool->UseAt(point, screen->pictures, outName, currentScreen);
  }
  // On the scene, the tool is tried against every picture of the set, and only if it is usable
  // there. Screen numbers above 1 that name no screen fail.
  if (currentScreen > 1 || !picts_ || !tool->IsUsableOnScreen(currentScreen)) return false;
  return tool->UseAt(point, picts_->pictures, outName, currentScreen);
}

bool GameScreenSet_t::MatchesTool(int32_t n, const PictSmall_t* pict, const Tool_t* tool) const {
  if (!pict) return false;
  // A picture that names a tool matches only that tool. Otherwise the screen's toolIdForObjSelect
  // decides, where an empty value means no tool. A number that names no screen matches only no
  // tool.
  if (!pict->forTool.empty()) return tool && tool->id == pict->forTool;
  const GameScreen_t* screen = GetScreen(n);
  if (!screen) return !tool;
  if (!tool) return screen->toolIdForObjSelect.empty();
  return screen->toolIdForObjSelect == tool->id;
}

void GameScreenSet_t::SetToolCursor(const TPixelPoint& point, int32_t currentScreen, Tool_t* tool) {
  CursorManager_t* cursor = GetCursorManager();
  if (!cursor) return;
  if (!tool) {
    ShowPlainCursor(*cursor);
    return;
  }
  // A hit gives the tool's own picture, with its pointMode and empty image. A miss gives its
  // cursorImageAway in mode 3.
  if (tool->HitTest(point.x, point.y, currentScreen, GetScreen(currentScreen))) {
    // From a use on a screen to the next button-up the tool shows its pressed picture.
    const std::string& name = toolUsed_ ? tool->cursorImageDown : tool->cursorImage;
    cursor->SetCursorByName(name.c_str(), tool->pointMode, tool->cursorImageEmpty.c_str());
  } else {
    cursor->SetCursorByName(tool->cursorImageAway.c_str(), 3, TSharedString());
  }
}

void GameScreenSet_t::PlayScreenSound(int32_t n) {
  StopScreenSound();
  const GameScreen_t* screen = GetScreen(n);
  if (!screen || screen->sound.empty()) return;
  // Any previous sound is stopped first, so each call plays at most one screen sound.
  sound_ = TSound::Get(screen->sound.c_str(), true, CommonSound_t::kAmbientGroup);
  if (!sound_) {
    LogPrintf("ERROR: close-up screen %d: sound '%s' is missing", n, screen->sound.c_str());
    return;
  }
  if (soundPlaying_) return;
  soundInstance_ = sound_->Play(true);
  soundPlaying_ = true;
}

void GameScreenSet_t::StopScreenSound() {
  if (soundInstance_) soundInstance_->Stop();
  // The instance is released and the flag cleared even when nothing was playing.
  soundInstance_.reset();
  soundPlaying_ = false;
}
