/*
 * Shows a diary as a book spread, with text and a photo for each page from diary/pages.xml. It
 * plays an entry effect, a page turn in two halves and an exit effect, then switches to the main
 * game. Init loads the page pictures and page list, keeps a pristine pixel copy of each shared
 * page texture, and opens a page chosen by the shared diary open params. Update advances the
 * fade-in, the turn or the effects and moves state_ on from one phase to the next. RenderPage and
 * PastePhoto rebuild the page textures from their pristine copies, and a platform restore task
 * runs them again when the platform calls it. Mouse input is swallowed outside kIdle.
 */
#include "game/menus/diarywin.h"

#include <cstdio>
#include <cmath>
#include <cstring>

#include <tinyxml.h>

#include "backend/gfxdevice.h"
#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/graphics/vertexset.h"
#include "core/runtime/message.h"
#include "core/runtime/platform.h"
#include "core/runtime/task.h"
#include "core/text/textblock.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowstyle.h"
#include "game/data/descriptors.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"
#include "game/data/gametext.h"
#include "game/data/xmldocs.h"
#include "game/ui/buttonnames.h"
#include "game/story/diaryopenparams.h"
#include "game/story/screenhandover.h"
#include "game/story/shadow.h"
#include "game/play/maingame.h"
#include "game/play/maingameres.h"
#include "game/play/panepict.h"
#include "game/ui/animbutton.h"
#include "game/ui/cursormanager.h"
#include "game/ui/modalstack.h"
#include "game/util/luaquote.h"

// Registers "DiaryWin_t" under kBoardWidgetClass, with a factory that makes a DiaryWin_t as a
// TWindow.
constinit const TClassDescriptor kDiaryWinClass{"DiaryWin_t", &kBoardWidgetClass, &MakeInstance<TWindow, DiaryWin_t>};

namespace {

// Re-renders the page text and, mid-turn, the photo pasted into the right page; the window
// registers it in Init and removes and deletes it in its destructor.
class DiaryRefreshTask : public TTask {
 public:
  explicit DiaryRefreshTask(DiaryWin_t* window) : window_(window) {}
  bool Run() override {
    if (window_) {
      window_->RenderPage();
      if (window_->GetState() == DiaryWin_t::kTurning) window_->PastePhoto();
    }
    return true;
  }

 private:
  DiaryWin_t* window_;
};

// One preloader for the process, made on first use. By default it sets the next location name and
// installs a new MainGameRes_t.
DiaryWin_t::TPreloader& Preloader() {
  static DiaryWin_t::TPreloader preloader = [](const TSharedString& location) {
    SetNextLocName(location);
    SetMainGameRes(new MainGameRes_t);
  };
  return preloader;
}

// Into a page texture whose top-left lies at (dx, dy) on the screen.
void DrawTextItem(const DiaryTextItem_t& item, int32_t dx, int32_t dy, const std::shared_ptr<TTexture>& target) {
  const TPixelRect& r = item.rect;
  DrawTextInRect(item.text.get(), TPixelRect(r.left - dx, r.top - dy, r.right - dx, r.bottom - dy), 1.0f, 0, 1.0f,
                 true, target);
}

void DrawAt(const std::shared_ptr<TTexture>& texture, float x, float y, float alpha, float scale, int32_t flags) {
  if (texture) texture->DrawAt(x, y, alpha, scale, 0.0f, flags);
}

}  // namespace

TClassId DiaryWin_t::ClassId() { return &kDiaryWinClass; }
TWindow* DiaryWin_t::Create() { return new DiaryWin_t; }

void DiaryWin_t::SetOpenParams(const TSharedString& windowToPop, const TSharedString& nextPage,
                               const TSharedString& revealPage) {
  SetDiaryOpenParams(windowToPop, nextPage, revealPage);
}

void DiaryWin_t::SetPreloader(TPreloader preloader) {
  // An empty preloader puts the default back, so Preloader() always holds something to call.
  Preloader() = preloader ? std::move(preloader) : [](const TSharedString& location) {
    SetNextLocName(location);
    SetMainGameRes(new MainGameRes_t);
  };
}

// If the params ask for the next location as the next page, it is resolved here once and the flag
// cleared. A non-empty windowToPop makes the window fade in first.
DiaryWin_t::DiaryWin_t() : TBoardWidget("DiaryWin", true) {
  SetName("DiaryWin");
  DiaryOpenParams_t& params = GetDiaryOpenParams();
  if (params.nextPageIsNextLocation) {
    params.nextPage = GetNextLocName();
    params.nextPageIsNextLocation = false;
  }
  fadingIn_ = !params.windowToPop.IsEmpty();
}

DiaryWin_t::~DiaryWin_t() {
  // The task is taken off the platform's list before deletion, so it cannot run against this
  // window after it is gone.
  if (refreshTask_) {
    TPlatform* platform = TPlatform::Get();
    if (platform) platform->RemoveRestoreTask(refreshTask_);
    delete refreshTask_;
  }
  // The shared page pictures go back to what their files hold.
  for (const std::shared_ptr<TTexture>& t : {spread_.texture, leftPage_.texture, rightPage_.texture}) RestorePristine(t);
}

void DiaryWin_t::Init(const TWindowStyle& style) {
  TBoardWidget::Init(style);
  refreshTask_ = new DiaryRefreshTask(this);
  if (TPlatform* platform = TPlatform::Get()) platform->AddRestoreTask(refreshTask_);
  PlayMusicAndAmbient(style.GetString("music", ""), style.GetString("ambient", ""), true);
  AddButton(style.GetString("buttmenu", "").CStr());
  closeButton_ = AddButton(style.GetString("butclose", "").CStr());
  hintButton_ = AddButton(style.GetString("buthint", "").CStr());
  // The hint button is hidden and disabled; Draw paints its disabled picture directly.
  if (hintButton_) {
    hintButton_->SetDisabled(true);
    hintButton_->SetVisible(false);
    hintPicture_ = hintButton_->GetPicture(Button_t::kDisabled);
  }
  const TSharedString pane = style.GetString("pane1", "");
  if (!pane.IsEmpty()) pane_ = PanePict_t::Create(pane.CStr(), "scripts/diarywin.lua");
  if (CursorManager_t* cursors = GetCursorManager()) {
    cursors->SetCursorByName(CursorManager_t::GetDefaultCursorName(), 0, TSharedString());
  }
  // Maps each style key to the slot whose texture and rect it fills.
  const struct {
    const char* key;
    Slot* slot;
  } slots[] = {{"imgBG", &background_}, {"imgOpenedPage", &spread_}, {"imgLeftPage", &leftPage_},
               {"imgRightPage", &rightPage_}, {"imgGenderLetters", &letters_}};
  for (const auto& s : slots) ParseItemDescriptor(style.GetString(s.key, ""), s.slot->texture, s.slot->rect);
  // The copies are taken before any text is drawn into these textures; RenderPage and PastePhoto
  // rebuild from them every time.
  for (const std::shared_ptr<TTexture>& t : {spread_.texture, leftPage_.texture, rightPage_.texture}) KeepPristine(t);
  ReadPagesFile();

  DiaryOpenParams_t& params = GetDiaryOpenParams();
  // A page to reveal opens with the entry effect; without an entry effect the reveal is skipped,
  // and a next page, if any, opens idle.
  if (!params.revealPage.IsEmpty() && enter_) {
    OpenPage(params.revealPage, kEntering);
    if (closeButton_) closeButton_->SetVisible(false);
    enter_->Start();
    // With a fade-in pending, revealPage stays set.
    if (!fadingIn_) params.revealPage = TSharedString();
  } else if (!params.nextPage.IsEmpty()) {
    OpenPage(params.nextPage, kIdle);
  }
}

// A missing or rootless file leaves no pages, text items or effects; OpenPage then logs and
// returns.
void DiaryWin_t::ReadPagesFile() {
  TiXmlDocument document;
  LoadXmlFile(document, "diary/pages.xml");
  const TiXmlElement* root = document.RootElement();
  if (!root) return;
  for (const TiXmlElement* e = root->FirstChildElement("page"); e; e = e->NextSiblingElement("page")) {
    const TSharedString label = ReadTextAttr(e, "Text");
    // The page text is looked up through GetGameText by the Text attribute; an empty label gives
    // empty text.
    pages_.push_back({ReadTextAttr(e, "Photo"), ReadTextAttr(e, "PhotoColor"),
                      label.IsEmpty() ? TSharedString() : GetGameText(label), ReadTextAttr(e, "Name")});
  }
  for (const TiXmlElement* e = root->FirstChildElement("TextParam"); e; e = e->NextSiblingElement("TextParam")) {
    DiaryTextItem_t item;
    item.name = ReadTextAttr(e, "name");
    int x = 0, y = 0, w = 0, h = 0;
    ScanInts(e, "rect", {&x, &y, &w, &h});
    // A negative width or height becomes 0.
    item.rect = TPixelRect::FromXYWH(x, y, w < 0 ? 0 : w, h < 0 ? 0 : h);
    // Alpha stays 255 when "color" gives only three numbers.
    int r = 0, g = 0, b = 0, a = 255;
    ScanInts(e, "color", {&r, &g, &b, &a});
    TRgbaColor colour;
    colour.SetFromBytes(ClampByte(r), ClampByte(g), ClampByte(b), ClampByte(a));
    int32_t xAlign = 0, yAlign = 0, height = 0;
    ReadIntAttr(e, "xAlign", xAlign);
    ReadIntAttr(e, "yAlign", yAlign);
    ReadIntAttr(e, "fh", height);
    item.text = std::make_unique<TTextBlock>(TSharedString(), item.rect.Width(), item.rect.Height(),
                                             TextAlignFlags(xAlign, yAlign), ReadTextAttr(e, "font"), height, colour);
    textItems_.push_back(std::move(item));
  }
  // Leaves value unchanged when the element or attribute is missing or not finite. A null element
  // is accepted, so the results of FirstChildElement can be passed straight in.
  auto floatOf = [](const TiXmlElement* e, const char* name, float& value) {
    float read = 0;
    if (e && ReadFloatAttr(e, name, read) && std::isfinite(read)) value = read;
  };
  if (const TiXmlElement* e = root->FirstChildElement("PageCopyShift")) {
    floatOf(e, "x", copyInset_.x);
    floatOf(e, "y", copyInset_.y);
  }
  floatOf(root->FirstChildElement("Blending"), "time", fadeInTime_);
  if (const TiXmlElement* e = root->FirstChildElement("ImgParam")) {
    int x = 0, y = 0;
    // The photo offset is set only when both numbers scan.
    if (ScanInts(e, "pos", {&x, &y}) == 2) photoOffset_ = {float(x), float(y)};
  }
  floatOf(root->FirstChildElement("PageTurn"), "time", turnTime_);
  if (const TiXmlElement* e = root->FirstChildElement("effectEnter")) enter_ = std::make_unique<DiaryEffect_t>(*e);
  if (const TiXmlElement* e = root->FirstChildElement("effectExit")) exit_ = std::make_unique<DiaryEffect_t>(*e);
}

// An unknown name falls back to page 0. Every text item named "Text" gets the page's text. On a
// turn, PastePhoto runs before photo_ is replaced, so the page turning away carries the previous
// page's photo.
void DiaryWin_t::OpenPage(const TSharedString& name, int32_t state) {
  state_ = state;
  if (pages_.empty()) {
    LogPrintf("ERROR: diary/pages.xml has no page to open for %s", name.CStr());
    return;
  }
  size_t index = 0;
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (pages_[i].name == name) {
      index = i;
      break;
    }
  }
  const DiaryPage_t& page = pages_[index];
  for (DiaryTextItem_t& item : textItems_) {
    if (item.name == "Text" && item.text) item.text->SetText(page.text);
  }
  if (state == kTurning) PastePhoto();
  photo_ = page.photo.IsEmpty() ? nullptr : TTexture::Get(page.photo, 0);
  colourPhoto_ = page.photoColor.IsEmpty() ? nullptr : TTexture::Get(page.photoColor, 0);
  photoRatio_ = 1;
  // Sizes the colour photo to photo_'s width, e.g. 400 / 800 = 0.5. The ratio stays 1 when either
  // photo is missing or the colour width is 0.
  if (photo_ && colourPhoto_ && colourPhoto_->GetWidth() > 0) {
    photoRatio_ = float(photo_->GetWidth()) / float(colourPhoto_->GetWidth());
  }
  // Play comes back to the diary at the page the game goes on from: a page
  // revealed first is the location just won, so the next page is kept.
  const DiaryOpenParams_t& params = GetDiaryOpenParams();
  const bool revealed = state == kEntering && !params.nextPage.IsEmpty();
  GetGameProgress().lastDiaryLocation = revealed ? params.nextPage : page.name;
  LogPrintf("diary: page '%s' %s", page.name.CStr(),
            state == kEntering ? "revealed" : state == kTurning ? "turned to" : "opened");
  pageIndex_ = int32_t(index);
  RenderPage();
  // Preloads the next page when revealing with no fade-in, or when opening idle with nothing to
  // reveal.
  if (!params.nextPage.IsEmpty() &&
      ((state == kEntering && !fadingIn_) || (state == kIdle && params.revealPage.IsEmpty()))) {
    Preloader()(params.nextPage);
  }
}

void DiaryWin_t::TurnToNextPage() {
  DiaryOpenParams_t& params = GetDiaryOpenParams();
  // nextPage is read and cleared in the shared params before it is opened as a turn.
  const TSharedString name = params.nextPage;
  params.nextPage = TSharedString();
  OpenPage(name, kTurning);
  if (closeButton_) closeButton_->SetVisible(true);
}

bool DiaryWin_t::Update() {
  const float dt = GetFrameStep();
  // While fading in, only the base update runs. The step that ends the fade reopens the windows
  // and goes on to the state logic in the same call.
  if (fadingIn_) {
    fadeInElapsed_ += dt;
    fadingIn_ = fadeInTime_ > fadeInElapsed_;
    if (fadingIn_) return TBoardWidget::Update();
    ReopenAfterFadeIn();
  }
  if (state_ == kTurning) {
    turnElapsed_ += dt;
    // Each half lasts turnTime_, and the time left over past it is dropped. turnHalf_ flips at the
    // end of each half; the turn ends in kIdle when it flips back to true, after the false half.
    if (turnElapsed_ > turnTime_) {
      turnElapsed_ = 0;
      turnHalf_ = !turnHalf_;
      if (turnHalf_) {
        state_ = kIdle;
        RenderPage();
      }
    }
  } else {
    // Both effects advance in any state other than a turn, but only the one matching state_ moves
    // the state on.
    if (exit_) exit_->Update(dt);
    if (enter_) enter_->Update(dt);
    if (state_ == kEntering && (!enter_ || !enter_->running)) {
      TurnToNextPage();
    } else if (state_ == kLeaving && (!exit_ || !exit_->running)) {
      state_ = kIdle;  // leaves once
      LeaveToGame();
    }
  }
  GetOverlay()->Update(dt);
  return TBoardWidget::Update();
}

void DiaryWin_t::ReopenAfterFadeIn() {
  DiaryOpenParams_t& params = GetDiaryOpenParams();
  if (params.windowToPop.IsEmpty()) return;
  TWindowManager* manager = GetWindowManager();
  // The window name is quoted for Lua, and windowToPop is cleared before the script runs, so it is
  // popped only once.
  const std::string pop = "PopModal(" + LuaQuote(params.windowToPop.CStr()) + ")";
  params.windowToPop = TSharedString();
  if (!manager) return;
  manager->RunLuaForWindow(this, pop.c_str());
  manager->RunLuaForWindow(this, "DoModal('scripts/diarywin.lua')");
}

void DiaryWin_t::LeaveToGame() {
  // The snapshot is drawn while this window can still draw itself, before SwitchScreen;
  // lastDiaryLocation is cleared after the switch.
  SnapshotForShadow();
  GameProgress_t& progress = GetGameProgress();
  progress.lastNotPlayedVideo = TSharedString();
  if (GetNextLocName().IsEmpty()) LogPrintf("Diary: no next location is set; the main game opens without one");
  SwitchScreen(this, "DiaryWin", "scripts/maingame.lua", TSharedString());
  progress.lastDiaryLocation = TSharedString();
}

bool DiaryWin_t::OnMessage(TMessage* message) {
  if (!message || message->GetType() != kButtonPress) return false;
  const TSharedString& name = message->GetName();
  if (IsButtonName(name, "buttmenu")) {
    SaveMainGameRes();
    RunShadowTransition(this, "scripts/mainmenu.lua");
    return true;
  }
  if (IsButtonName(name, "options")) {
    GetModalStack()->DoModalScript(this, "scripts/options.lua", 3);
    return true;
  }
  if (IsButtonName(name, "butclose")) {
    // Without an exit effect, state_ stays kLeaving and the next Update calls LeaveToGame at once.
    state_ = kLeaving;
    if (exit_) {
      exit_->Start();
      if (closeButton_) closeButton_->SetVisible(false);
    }
    return true;
  }
  return false;
}

const char* DiaryWin_t::UnsettledReason() const {
  if (fadingIn_) return "the diary fades in";
  if (state_ != kIdle) return "the diary opens, turns or leaves a page";
  return TBoardWidget::UnsettledReason();
}

bool DiaryWin_t::OnMouseDown(const TPixelPoint& point) {
  // Outside kIdle, mouse events are reported as handled without reaching the base; keys instead
  // return false, also during the fade-in.
  return state_ == kIdle ? TBoardWidget::OnMouseDown(point) : true;
}
bool DiaryWin_t::OnMouseUp(const TPixelPoint& point) { return state_ == kIdle ? TBoardWidget::OnMouseUp(point) : true; }
bool DiaryWin_t::OnKeyDown(uint8_t key, uint32_t modifiers) {
  return state_ == kIdle && !fadingIn_ && TBoardWidget::OnKeyDown(key, modifiers);
}
// Only the close button leads on.
bool DiaryWin_t::LeadsOn(const TSharedString& buttonName) const { return IsButtonName(buttonName, "butclose"); }
bool DiaryWin_t::OnMouseMove(const TPixelPoint& point) {
  return state_ == kIdle ? TBoardWidget::OnMouseMove(point) : true;
}

// ---------------------------------------------------------------- page pictures

void DiaryWin_t::KeepPristine(const std::shared_ptr<TTexture>& texture) {
  // Copies pitch x rows pixels once per texture; a later call for the same texture keeps the first
  // copy. A texture that cannot be locked gets no copy, and RestorePristine then leaves it alone.
  if (!texture || pristine_.count(texture.get())) return;
  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  if (!texture->Lock(pixels, pitch)) return;
  const int32_t rows = texture->GetSize().second;
  pristine_[texture.get()].assign(pixels, pixels + size_t(pitch) * size_t(rows > 0 ? rows : 0));
  texture->Unlock();
}

void DiaryWin_t::RestorePristine(const std::shared_ptr<TTexture>& texture) {
  if (!texture) return;
  auto it = pristine_.find(texture.get());
  if (it == pristine_.end()) return;
  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  if (!texture->Lock(pixels, pitch)) return;
  const int32_t rows = texture->GetSize().second;
  // Writes back only when the locked size matches the saved one, e.g. pitch 512 x 256 rows =
  // 131072 pixels.
  if (it->second.size() == size_t(pitch) * size_t(rows > 0 ? rows : 0)) {
    std::memcpy(pixels, it->second.data(), it->second.size() * sizeof(uint32_t));
  }
  texture->Unlock();
}

void DiaryWin_t::RenderPage() {
  // Each call starts from the pristine pixels, so text never piles up over earlier text.
  RestorePristine(spread_.texture);
  RestorePristine(leftPage_.texture);
  std::shared_ptr<TTexture> target = spread_.texture;
  TVec2 offset{0, 0};
  // Past kEntering with a left-page texture, the text goes into the left page, shifted by that
  // page's corner.
  if (leftPage_.texture && state_ > kEntering) {
    target = leftPage_.texture;
    offset = {float(leftPage_.rect.left), float(leftPage_.rect.top)};
  }
  if (target) {
    for (const DiaryTextItem_t& item : textItems_) {
      DrawTextItem(item, int32_t(offset.x), int32_t(offset.y), target);
    }
  }
  if (!spread_.texture) return;
  // In states above kTurning, the left page's inner part (inset by copyInset_ on each side) is
  // copied onto the spread at the same place. Example: a 300 x 400 page with inset (10, 8) copies
  // 280 x 384 pixels from (10, 8).
  if (state_ > kTurning && leftPage_.texture) {
    const TPixelRect& r = leftPage_.rect;
    const int32_t ix = int32_t(copyInset_.x), iy = int32_t(copyInset_.y);
    const TPixelRect source = TPixelRect::FromXYWH(ix, iy, int32_t(float(r.Width()) - 2 * copyInset_.x),
                                                   int32_t(float(r.Height()) - 2 * copyInset_.y));
    leftPage_.texture->CopyPixels(int32_t(float(r.left) + copyInset_.x), int32_t(float(r.top) + copyInset_.y),
                                  &source, spread_.texture);
  } else if (state_ == kTurning && pageIndex_ > 0) {
    const TSharedString& previous = pages_[size_t(pageIndex_ - 1)].text;
    for (DiaryTextItem_t& item : textItems_) {
      if (item.name != "Text" || !item.text) continue;
      const TSharedString current = item.text->GetText();
      item.text->SetText(previous);
      DrawTextItem(item, 0, 0, spread_.texture);
      item.text->SetText(current);
    }
  }
}

// Starts from the pristine right page, so each paste replaces the last. The offset turns the
// photo's screen position (spread corner plus photoOffset_) into right-page texture coordinates.
// Once locked, the photo is unlocked whether or not the page locks.
void DiaryWin_t::PastePhoto() {
  if (!photo_ || !rightPage_.texture) return;
  RestorePristine(rightPage_.texture);
  uint32_t* photo = nullptr;
  uint32_t* page = nullptr;
  int32_t photoPitch = 0, pagePitch = 0;
  if (!photo_->Lock(photo, photoPitch)) return;
  if (rightPage_.texture->Lock(page, pagePitch)) {
    PastePhotoPixels(photo, photo_->GetWidth(), photo_->GetHeight(), photoPitch, page, rightPage_.texture->GetWidth(),
                     rightPage_.texture->GetHeight(), pagePitch,
                     int32_t(float(spread_.rect.left) + photoOffset_.x - float(rightPage_.rect.left)),
                     int32_t(float(spread_.rect.top) + photoOffset_.y - float(rightPage_.rect.top)));
    rightPage_.texture->Unlock();
  }
  photo_->Unlock();
}

// ---------------------------------------------------------------- drawing

void DiaryWin_t::Draw() {
  TRenderer* renderer = PeekRenderer();
  if (!renderer) return;
  const bool began = !renderer->IsIn2d() && renderer->Begin2d();
  // Everything fades in with a = elapsed / time, e.g. 0.3 of 1.2 gives 0.25; after the fade, or
  // with time 0, a is 1.
  const float a = fadingIn_ && fadeInTime_ > 0 ? fadeInElapsed_ / fadeInTime_ : 1.0f;
  DrawAt(background_.texture, float(background_.rect.left), float(background_.rect.top), a, 1, 8);
  DrawPages(a);
  GetOverlay()->Draw();
  if (pane_) pane_->Draw(a);
  DrawAt(letters_.texture, float(letters_.rect.left), float(letters_.rect.top), a, 1, 0);
  if (hintButton_) DrawAt(hintPicture_, float(hintButton_->GetRect().left), float(hintButton_->GetRect().top), a, 1, 8);
  // The base widget is drawn only after the fade and outside a turn.
  if (!fadingIn_ && state_ != kTurning) TBoardWidget::Draw();
  if (began) renderer->End2d();
}

void DiaryWin_t::DrawPages(float a) {
  float scale = 1, photoAlpha = 1;
  TVec2 imageShift{0, 0}, pageShift{0, 0};
  // Scale, photo alpha and page shift come only from the effect matching kEntering or kLeaving;
  // the image shift is the page shift scaled by coefImageMoveSpeed.
  const DiaryEffect_t* effect = state_ == kEntering ? enter_.get() : state_ == kLeaving ? exit_.get() : nullptr;
  if (effect) {
    scale = effect->scale;
    photoAlpha = effect->alpha * a;
    pageShift = effect->PageOffset();
    imageShift = {effect->coefImageMoveSpeed.x * pageShift.x, effect->coefImageMoveSpeed.y * pageShift.y};
  }
  const float photoX = float(spread_.rect.left) + photoOffset_.x + imageShift.x;
  const float photoY = float(spread_.rect.top) + photoOffset_.y + imageShift.y;
  // The colour photo is drawn beneath photo_ only while entering or leaving, scaled by photoRatio_
  // to photo_'s width.
  if (state_ == kEntering || state_ == kLeaving) DrawAt(colourPhoto_, photoX, photoY, a, photoRatio_ * scale, 8);
  DrawAt(photo_, photoX, photoY, photoAlpha, scale, 8);
  DrawAt(spread_.texture, float(spread_.rect.left) + pageShift.x, float(spread_.rect.top) + pageShift.y, a, scale, 8);
  if (state_ == kTurning) {
    // The first half turns the right page and the second the left, matching BuildDiaryTurnMesh's
    // halves.
    DrawTurnMesh(turnHalf_ ? rightPage_ : leftPage_);
  } else if (state_ == kIdle) {
    DrawAt(leftPage_.texture, float(leftPage_.rect.left) + pageShift.x, float(leftPage_.rect.top) + pageShift.y, a,
           scale, 8);
  }
}

void DiaryWin_t::DrawTurnMesh(const Slot& page) {
  TRenderer* renderer = PeekRenderer();
  if (!page.texture || !renderer) return;
  const auto [surfaceW, surfaceH] = page.texture->GetSize();
  // The texture's width and height are the picture size, and GetSize is the surface size for the
  // texture coordinates.
  BuildDiaryTurnMesh(turnVertices_, turnHalf_, turnTime_ > 0 ? turnElapsed_ / turnTime_ : 1.0f,
                     float(page.texture->GetWidth()), float(page.texture->GetHeight()), float(surfaceW),
                     float(surfaceH), float(page.rect.left), float(page.rect.top));
  TLVertex vertices[kDiaryTurnVertices];
  for (int i = 0; i < kDiaryTurnVertices; ++i) {
    const DiaryVertex_t& v = turnVertices_[i];
    // Each vertex gets 0.5 as its fourth value, opaque white and a black second colour. The array
    // goes to InitFormat2 as raw floats, so this layout is what it reads.
    vertices[i] = {v.x, v.y, v.z, 0.5f, 0xFFFFFFFFu, 0xFF000000u, v.u, v.v};
  }
  TVertexSet set;
  set.InitFormat2(reinterpret_cast<float*>(vertices), kDiaryTurnVertices);
  renderer->SetRenderTexture(page.texture);
  renderer->DrawVertices(GfxPrim::TriangleList, set);
}

// Draws this window over white into a square render target of TShadow::kSnapshotSize and hands it
// to TShadow. If the target cannot be made or begun, no texture is set. Draw finds 2D already
// begun and neither begins nor ends it.
void DiaryWin_t::SnapshotForShadow() {
  TRenderer* renderer = PeekRenderer();
  if (!renderer) return;
  const int32_t side = TShadow::kSnapshotSize;
  std::shared_ptr<TTexture> target = TTexture::CreateRenderTarget(side, side, true);
  if (!target || !renderer->BeginRenderTarget(target, 0)) return;
  if (renderer->Begin2d()) {
    renderer->FillRectangle(TPixelRect(0, 0, side, side), TRgbaColor(1, 1, 1, 1));
    Draw();
    renderer->End2d();
  }
  renderer->EndRenderTarget();
  TShadow::SetTexture(target);
}
