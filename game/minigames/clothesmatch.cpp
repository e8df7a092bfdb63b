/*
 * Runs a dressing mini-game. BeginGame shows a photo numbered 1 to 5 until photoClock_ passes
 * kPhotoMs. EndPhoto then shows the figure with four rows of arrows that step each category
 * through its shuffled pieces. Verifying slides the figure left to kVerifyX, where Verify compares
 * the categories with the photo. A match leads through winClock_ to the win message and the close.
 * A miss blinks the wrong pieces and slides the figure home. Update drives every timer and slide,
 * and a skip answered yes dresses the figure right and verifies it.
 */
#include "game/minigames/clothesmatch.h"

#include <string>

#include "core/files/log.h"
#include "core/files/xmlnode.h"
#include "core/graphics/renderer.h"
#include "core/graphics/sprite.h"
#include "core/graphics/texture.h"
#include "core/runtime/gamestate.h"
#include "core/runtime/message.h"
#include "core/runtime/platform.h"
#include "core/runtime/timesource.h"
#include "core/sound/sound.h"
#include "core/windows/modalwindow.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowstyle.h"
#include "game/data/xmldocs.h"
#include "game/host/gamehost.h"
#include "game/ui/animbutton.h"
#include "game/util/scriptglobals.h"
#include "lua/lua.h"

namespace {

const char* const kClothesMatchXmlPath = "assets/clothesmatch/clothesmatch.xml";
// Each name is a source prefix, a category name and a number: source "a/" and piece 3 of the top
// row give "a/top_3". The index order is hat, top, bottom, footwear.
const char* const kPieceFormats[4] = {"%shat_%i", "%stop_%i", "%sbottom_%i", "%sfootwear_%i"};
// These times are compared with the clocks' GetTime in Update: the photo's showing, each blink,
// and the wait from a right verification to the win.
constexpr uint32_t kPhotoMs = 5000;
constexpr uint32_t kBlinkMs = 500;
constexpr uint32_t kWinMs = 2500;
// Six toggles of blinkOn_ end a failed verification and leave the flag as it was before.
constexpr int32_t kBlinkSteps = 6;
// The figure moves this far in x per Update while sliding. kVerifyX is where sliding in stops, and
// kPhotoBeside is the photo's offset to the figure's right at verification.
constexpr float kSlideStep = 4;
constexpr float kVerifyX = 200;
constexpr float kPhotoBeside = 400;

// Row 2 of the transform serves as the position: Place writes all of it, XOf reads its x, and
// SlideFigure shifts that x.
void Place(TSprite& sprite, const TVec3& at) { sprite.params.transform.row[2] = at; }
float XOf(const TSprite& sprite) { return sprite.params.transform.row[2].x; }

int ScriptClothesMatchBeginGame(qxlua::lua_State*, void* object) {
  static_cast<TClothesMatch*>(object)->BeginGame();
  return 0;
}

int ScriptVerifyingUserChoice(qxlua::lua_State*, void* object) {
  static_cast<TClothesMatch*>(object)->VerifyingUserChoice();
  return 0;
}

std::shared_ptr<TSound> SoundOf(const TXmlNode* settings, const char* name) {
  const TSharedString file = settings ? settings->GetAttribute(name) : TSharedString();
  // A missing settings node or attribute gives a null sound, which Play skips. 1000 is the group
  // number TOptions uses for effects.
  return file.IsEmpty() ? nullptr : TSound::Get(file, true, 1000);
}

}  // namespace

void DressCategory_t::DressRight() {
  // Finds the slot in 1..5 that holds target and points position at it; if no slot holds it,
  // position keeps its value.
  for (int32_t i = 1; i <= 5; ++i) {
    if (order[size_t(i)] == target) {
      position = i;
      return;
    }
  }
}

// For a NextDouble in [0,1) this spans 1..5: 0.62 gives 1+int(3.1)=4.
int32_t DrawDressNumber(TMersenneTwister& random) { return 1 + int32_t(random.NextDouble() * 5.0); }

// Fills slots 1..5 of each order with distinct numbers, redrawing any number already taken; slot 0
// stays 0. Draws of 3, 3, 1, 5, 2, 1, 4 give {0, 3, 1, 5, 2, 4}.
void ShuffleDressOrders(TMersenneTwister& random, std::array<DressCategory_t, 4>& categories) {
  for (DressCategory_t& category : categories) {
    category.order.fill(0);
    size_t filled = 1;
    while (filled < 6) {
      const int32_t candidate = DrawDressNumber(random);
      bool taken = false;
      for (size_t i = 1; i < filled; ++i) taken = taken || category.order[i] == candidate;
      if (!taken) category.order[filled++] = candidate;
    }
  }
}

TClassId TClothesMatch::ClassId() {
  static const TClassDescriptor descriptor{"TClothesMatch", TWindow::ClassId(), &MakeInstance<TWindow, TClothesMatch>};
  return &descriptor;
}

TClothesMatch::TClothesMatch() : TMiniGameWidget("ClothesMatch") {
  pieceTextures_.autoLoad = true;
  personsLayer_ = TSprite::Create(0);
  arrowsLayer_ = TSprite::Create(0);
  for (size_t c = 0; c < 4; ++c) {
    pieces_[c] = TSprite::Create(0);
    pieceLayers_[c] = TSprite::Create(0);
  }
  for (auto& arrow : arrows_) arrow = TSprite::Create(0);
  // The globals hold this pointer; the destructor unbinds both names.
  BindScriptGlobal("BeginGame", this, &ScriptClothesMatchBeginGame);
  BindScriptGlobal("VerifyingUserChoice", this, &ScriptVerifyingUserChoice);
}

TClothesMatch::~TClothesMatch() {
  UnbindScriptGlobal("BeginGame", this);
  UnbindScriptGlobal("VerifyingUserChoice", this);
  ClearGameOverMark();
}

void TClothesMatch::Init(const TWindowStyle& style) {
  TMiniGameWidget::Init(style);
  TXmlNode document;
  const TXmlNode* main = LoadGameData(style, document);
  gameXmlPath_ = kClothesMatchXmlPath;
  hintEnabled_ = false;
  waitForStart_ = true;
  if (main) {
    const datanumber::FileScope numbers(GameDataName());
    LoadData(*main);
  }
  // Two persons at least: the photo's place and the figure.
  while (persons_.size() < 2) {
    personPlaces_.push_back(TVec3{0, 0, 1});
    persons_.push_back(TSprite::Create(0));
    persons_.back()->SetVisible(false);
    personsLayer_->AddChild(persons_.back());
  }
  // Sliding back stops at this x, taken from the last entry of personPlaces_.
  homeX_ = int32_t(personPlaces_.back().x);
  for (size_t k = 0; k < arrows_.size(); ++k) {
    Place(*arrows_[k], TVec3{ArrowPlace(k).x, ArrowPlace(k).y, 1});
    arrowsLayer_->AddChild(arrows_[k]);
    // Even arrows are left and odd ones right. State 3 gives the right arrows their plain picture,
    // but state 2 matches no name in SetArrowState, so the left arrows get no texture until a
    // hover or ResetArrows sets one.
    SetArrowState(k, k % 2 == 0 ? 2 : 3);
  }
  arrowsLayer_->SetVisible(false);
  for (size_t c = 0; c < 4; ++c) pieceLayers_[c]->AddChild(pieces_[c]);
  // Seeding from the framework time makes the orders differ between runs; Reseed takes a given
  // seed and reshuffles.
  random_.Seed(GetFrameworkTime());
  ShuffleDressOrders(random_, categories_);
  Animate(15, true, true, false);
  if (TModalWindow* modal = GetModalParent()) modal->SetFocusChild(this);
}

void TClothesMatch::Reseed(uint32_t seed) {
  random_.Seed(seed);
  ShuffleDressOrders(random_, categories_);
}

TVec2 TClothesMatch::ArrowPlace(size_t k) const {
  // Row k/2 starts at y 100 and each row sits 150 below the last, so arrow 5, the right arrow of
  // row 2, is at (arrowX2_, 400).
  return {float(k % 2 == 0 ? arrowX1_ : arrowX2_), float(k / 2) * 150.0f + 100.0f};
}

bool TClothesMatch::LoadData(const TXmlNode& main) {
  bool ok = true;
  // A missing required node is logged and makes the result false, but loading goes on with the
  // rest.
  auto required = [&](const char* name) {
    const TXmlNode* node = main.GetChild(name);
    if (!node) {
      LogPrintf("ERROR: ClothesMatch: the data file has no \"%s\"", name);
      ok = false;
    }
    return node;
  };
  if (const TXmlNode* common = required("Common")) {
    const TSharedString image = common->GetAttribute("GenderLettersImg");
    if (!image.IsEmpty()) panelImage_ = TTexture::Get(image, 0);
    const TSharedString label = common->GetAttribute("strPanelText");
    if (!label.IsEmpty()) panelTextString_ = GetGameHost().GetString(label);
  }
  if (const TXmlNode* verify = required("butverify")) {
    const TSharedString descriptor = verify->GetAttribute("descript");
    if (!descriptor.IsEmpty()) verifyButton_ = AddButton(descriptor.CStr());
    if (verifyButton_) verifyButton_->SetDisabled(true);
  }
  // Without Settings, the sounds stay null and the sources empty.
  const TXmlNode* settings = required("Settings");
  select_ = SoundOf(settings, "select");
  happyEnd_ = SoundOf(settings, "happy_end");
  notSuccess_ = SoundOf(settings, "notsuccess");
  notHappyEnd_ = SoundOf(settings, "nothappy_end");
  errors_ = SoundOf(settings, "errors");
  const char* const sourceNames[4] = {"hat_source", "uniform_source", "pants_source", "shoes_source"};
  for (size_t c = 0; c < 4; ++c) sources_[c] = settings ? settings->GetAttribute(sourceNames[c]) : TSharedString();
  if (const TXmlNode* arrows = required("ArrowsPositionX")) {
    arrowX1_ = DataInt(arrows->GetAttribute("x1").CStr(), "x1");
    arrowX2_ = DataInt(arrows->GetAttribute("x2").CStr(), "x2");
  }
  if (const TXmlNode* coords = required("Coords")) {
    if (coords->GetChildCount() < 4) LogPrintf("ERROR: ClothesMatch: \"Coords\" needs four places");
    // Fewer than four children are logged, and only those present are read; the other piece places
    // keep their values.
    for (size_t c = 0; c < 4 && c < coords->GetChildCount(); ++c) {
      const TXmlNode& node = *coords->GetChildAt(c);
      piecePlaces_[c] = TVec3{float(DataInt(node.GetAttribute("x").CStr(), "x")),
                              float(DataInt(node.GetAttribute("y").CStr(), "y")), 1};
    }
  }
  if (const TXmlNode* persons = required("Persons")) {
    for (size_t i = 0; i < persons->GetChildCount(); ++i) {
      const TXmlNode& node = *persons->GetChildAt(i);
      if (node.GetAttributeCount() < 3) {
        LogPrintf("ERROR: ClothesMatch: person %d needs picture, x and y", int(i));
        continue;
      }
      // Attributes are taken by position (picture, then x, then y), whatever their names.
      const TVec3 place{float(DataInt(node.GetAttributeAt(1).value.c_str())),
                        float(DataInt(node.GetAttributeAt(2).value.c_str())), 1};
      TSharedString picture("clothesmatch/");
      picture += TSharedString(node.GetAttributeAt(0).value.c_str());
      auto sprite = TSprite::Create(0, TTexture::Get(picture, 0));
      Place(*sprite, place);
      sprite->SetVisible(false);
      personPlaces_.push_back(place);
      persons_.push_back(sprite);
      personsLayer_->AddChild(sprite);
    }
    if (persons_.size() < 2) {
      LogPrintf("ERROR: ClothesMatch: \"Persons\" needs the photo's place and the figure");
      ok = false;
    }
  }
  return ok;
}

void TClothesMatch::PostInit(const TWindowStyle& style) {
  TMiniGameWidget::PostInit(style);
  if (IsStarted()) {
    RestartGame(false);
  } else {
    startOnTutorEnd_ = true;
  }
}

void TClothesMatch::Play(const std::shared_ptr<TSound>& sound) {
  if (sound) sound->Play(false);
}

void TClothesMatch::ChoosePhoto() {
  // One number picks the photo and becomes every category's target, so the right outfit has that
  // same number in each row.
  photo_ = DrawDressNumber(random_);
  persons_[0]->SetTexture(TTexture::Get(TSharedString::Printf("clothesmatch/vietnamese/foto%i", int(photo_)), 0));
  for (DressCategory_t& category : categories_) category.target = photo_;
}

// Resets a round: the photo shows, the dressing is hidden, the blink, slide and win states clear,
// and photoClock_ runs until Update calls EndPhoto.
void TClothesMatch::BeginGame() {
  RestartClock(photoClock_);
  photoRunning_ = true;
  ChoosePhoto();
  blinkCount_ = 0;
  blinking_ = false;
  blinkClock_.Stop();
  blinkClock_.Reset(0);
  ShowPieces(false);
  Place(*persons_[1], personPlaces_[1]);
  Place(*persons_[0], personPlaces_[0]);
  for (size_t c = 0; c < 4; ++c) Place(*pieces_[c], piecePlaces_[c]);
  ShowPhoto(true);
  ShowDressing(false);
  // Rows locked in an earlier game must open again: the new photo may want other pieces there.
  for (auto& arrow : arrows_) arrow->SetVisible(true);
  won_ = false;
  skipPending_ = false;
  slidingIn_ = slidingBack_ = false;
  winClockRunning_ = false;
  if (verifyButton_) verifyButton_->SetDisabled(true);
}

void TClothesMatch::ShowPhoto(bool shown) { persons_[0]->SetVisible(shown); }

bool TClothesMatch::IsPhotoShown() const { return persons_[0]->IsVisible(); }

void TClothesMatch::ShowDressing(bool shown) {
  arrowsLayer_->SetVisible(shown);
  persons_[1]->SetVisible(shown);
}

bool TClothesMatch::IsDressing() const { return arrowsLayer_->IsVisible(); }

void TClothesMatch::ShowPieces(bool shown) {
  for (auto& piece : pieces_) piece->SetVisible(shown);
}

float TClothesMatch::GetFigureX() const { return XOf(*persons_[1]); }

void TClothesMatch::ShowClothes(size_t c, bool fromPosition) {
  // With fromPosition the category's ShownPiece is drawn; otherwise its target is drawn, which
  // SetGameWin uses.
  const int32_t number = fromPosition ? categories_[c].ShownPiece() : categories_[c].target;
  pieces_[c]->SetTexture(
      pieceTextures_.GetTexture(TSharedString::Printf(kPieceFormats[c], sources_[c].CStr(), int(number))));
  // A figure at x 600 whose place is 800 puts each piece 200 to the left of its own place.
  TVec3 place = piecePlaces_[c];
  // The pieces move with the figure.
  place.x += GetFigureX() - personPlaces_[1].x;
  Place(*pieces_[c], place);
}

void TClothesMatch::SetArrowState(size_t k, int32_t state) {
  // State 1 picks the _mouseover picture, 3 the plain one and 4 _pressed; any other state clears
  // the texture.
  const char* side = k % 2 == 1 ? "right" : "left";
  std::string name;
  if (state == 1) name = std::string("clothesmatch/buttons/b_") + side + "_mouseover";
  if (state == 3) name = std::string("clothesmatch/buttons/b_") + side;
  if (state == 4) name = std::string("clothesmatch/buttons/b_") + side + "_pressed";
  arrows_[k]->SetTexture(name.empty() ? nullptr : TTexture::Get(name.c_str(), 0));
}

void TClothesMatch::ResetArrows() {
  for (size_t k = 0; k < arrows_.size(); ++k) SetArrowState(k, 3);
}

void TClothesMatch::ShowMarks(bool blinkOn) {
  for (size_t c = 0; c < 4; ++c) {
    // A right category loses both arrows, and BeginGame shows them again. A wrong category's piece
    // is hidden while blinkOn is true.
    if (categories_[c].IsRight()) {
      arrows_[2 * c]->SetVisible(false);
      arrows_[2 * c + 1]->SetVisible(false);
    } else {
      pieces_[c]->SetVisible(!blinkOn);
    }
  }
}

void TClothesMatch::SlideFigure(float dx) {
  persons_[1]->params.transform.row[2].x += dx;
  for (auto& piece : pieces_) piece->params.transform.row[2].x += dx;
}

bool TClothesMatch::Verify() {
  // The photo reappears kPhotoBeside to the right of the figure, wherever the figure stopped.
  TVec3 photoPlace = personPlaces_[0];
  photoPlace.x = GetFigureX() + kPhotoBeside;
  Place(*persons_[0], photoPlace);
  ShowPhoto(true);
  bool right = true;
  // All four categories must be right; one wrong row starts the blink and returns false.
  for (const DressCategory_t& category : categories_) right = right && category.IsRight();
  if (right) {
    Play(happyEnd_);
    return true;
  }
  RestartClock(blinkClock_);
  blinking_ = true;
  blinkCount_ = 0;
  Play(notHappyEnd_);
  return false;
}

// Shared by verification and by a skip. After it, Update slides the figure in, while verify stays
// disabled and skip shows but is disabled.
void TClothesMatch::StartSlidingIn() {
  slidingIn_ = true;
  arrowsLayer_->SetVisible(false);
  if (verifyButton_) verifyButton_->SetDisabled(true);
  if (AnimButton_t* skip = GetSkipButton()) {
    skip->SetDisabled(true);
    skip->SetVisible(true);
  }
  if (AnimButton_t* start = GetStartButton()) {
    start->SetVisible(false);
    start->SetDisabled(true);
  }
}

void TClothesMatch::VerifyingUserChoice() { StartSlidingIn(); }

void TClothesMatch::EndPhoto() {
  photoRunning_ = false;
  photoClock_.Stop();
  ShowPhoto(false);
  for (DressCategory_t& category : categories_) category.position = 0;
  for (size_t c = 0; c < 4; ++c) ShowClothes(c, true);
  ShowDressing(true);
  ShowPieces(true);
  if (verifyButton_) verifyButton_->SetDisabled(false);
}

void TClothesMatch::SetGameWin() {
  if (!IsStarted()) StartGame(false);
  if (photoRunning_) EndPhoto();
  // A failed verification still blinking or sliding back is cut short.
  if (blinking_ || slidingBack_) {
    blinking_ = false;
    blinkCount_ = 0;
    blinkClock_.Stop();
    slidingBack_ = false;
    ShowPieces(true);
  }
  // Each category is pointed at its target and drawn from it, so the figure slides in dressed from
  // the targets.
  for (size_t c : {size_t(kFootwear), size_t(kBottom), size_t(kTop), size_t(kHat)}) {
    categories_[c].DressRight();
    ShowClothes(c, false);
  }
  StartSlidingIn();
}

// Returns the first row 0..3 whose left or right arrow contains the point, with the flags telling
// which. Returns -1 when the arrows are hidden or none is hit.
int32_t TClothesMatch::HitRow(const TPixelPoint& point, bool& left, bool& right) const {
  left = right = false;
  if (!arrowsLayer_->IsVisible()) return -1;
  const TDrawParams parent;
  for (int32_t row = 0; row < 4; ++row) {
    left = arrows_[size_t(2 * row)]->HitTest(point, parent, -1);
    right = arrows_[size_t(2 * row + 1)]->HitTest(point, parent, -1);
    if (left || right) return row;
  }
  return -1;
}

bool TClothesMatch::OnMouseDown(const TPixelPoint& point) {
  MiniGameTutor_t* tutor = GetTutor();
  // A shown tutor window gets the click first. While the game is paused the click is taken but
  // changes nothing.
  if (tutor && tutor->IsWindowShown() && tutor->OnMouseDown(point)) return true;
  TMiniGameWidget::OnMouseDown(point);
  if (IsPaused()) return true;
  bool left = false, right = false;
  const int32_t row = HitRow(point, left, right);
  if (row < 0) return true;
  // currentRow_ is 1-based, so row 0 is stored as 1.
  currentRow_ = row + 1;
  DressCategory_t& category = categories_[size_t(row)];
  if (left) {
    category.Left();
    SetArrowState(size_t(2 * row), 4);
  }
  if (right) {
    category.Right();
    SetArrowState(size_t(2 * row + 1), 4);
  }
  Play(select_);
  ShowClothes(size_t(row), true);
  return true;
}

bool TClothesMatch::OnMouseUp(const TPixelPoint& point) {
  TMiniGameWidget::OnMouseUp(point);
  ResetArrows();
  return true;
}

bool TClothesMatch::OnMouseMove(const TPixelPoint& point) {
  TMiniGameWidget::OnMouseMove(point);
  bool left = false, right = false;
  const int32_t row = HitRow(point, left, right);
  if (row < 0) {
    ResetArrows();
    return true;
  }
  currentRow_ = row + 1;
  if (left) SetArrowState(size_t(2 * row), 1);
  if (right) SetArrowState(size_t(2 * row + 1), 1);
  return true;
}

bool TClothesMatch::OnMessage(TMessage* message) {
  if (message && message->GetType() == kButtonPress) {
    if (message->GetName() == "butverify") {
      VerifyingUserChoice();
      return true;
    }
    // butskip only marks the skip as pending and still goes to the base widget; the answer comes
    // back through OnModalClosed.
    if (message->GetName() == "butskip") skipPending_ = true;
  }
  return TMiniGameWidget::OnMessage(message);
}

void TClothesMatch::OnModalClosed(TWindow* closed, int32_t result) {
  if (closed && closed->GetName() == "YesNo" && skipPending_) {
    // 1 and 2 are TYesNo's yes and no: yes wins the game, and no drops the pending skip.
    if (result == 1) SetGameWin();
    if (result == 2) skipPending_ = false;
  }
  TMiniGameWidget::OnModalClosed(closed, result);
}

bool TClothesMatch::Update() {
  TMiniGameWidget::Update();
  // While the game is paused or unplayable, no slide, timer or win below is acted on.
  if (IsPaused() || IsUnplayable()) return true;
  if (GetSkipState() == 1) SetSkipState(2);
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();

  if (slidingIn_) {
    // From x 600, steps of 4 reach 200 after 100 frames. On the next frame the figure is no longer
    // above kVerifyX, so Verify runs.
    if (GetFigureX() > kVerifyX) {
      SlideFigure(-kSlideStep);
    } else {
      slidingIn_ = false;
      if (Verify()) {
        RestartClock(winClock_);
        winClockRunning_ = true;
      }
    }
  }
  if (slidingBack_) {
    // Back home, the arrows, verify and skip return, and the round can be tried again.
    if (GetFigureX() < float(homeX_)) {
      SlideFigure(kSlideStep);
    } else {
      slidingBack_ = false;
      arrowsLayer_->SetVisible(true);
      won_ = false;
      skipPending_ = false;
      if (verifyButton_) verifyButton_->SetDisabled(false);
      if (AnimButton_t* skip = GetSkipButton()) skip->SetDisabled(false);
    }
  }
  if (photoRunning_ && photoClock_.GetTime() > kPhotoMs) EndPhoto();
  if (winClockRunning_ && winClock_.GetTime() > kWinMs) {
    won_ = true;
    winClockRunning_ = false;
    winClock_.Stop();
  }
  // Every kBlinkMs the wrong pieces toggle. The sixth toggle hides the photo and starts the slide
  // back; before that, the clock restarts for the next toggle.
  if (blinking_ && blinkClock_.GetTime() > kBlinkMs) {
    blinkClock_.Reset(0);
    blinkOn_ = !blinkOn_;
    ShowMarks(blinkOn_);
    ++blinkCount_;
    if (blinkCount_ >= kBlinkSteps) {
      slidingBack_ = true;
      ShowPhoto(false);
      blinkCount_ = 0;
      blinking_ = false;
      blinkClock_.Stop();
    } else {
      blinkClock_.Start();
    }
  }
  if (won_) {
    // ShowWinMessage is tried on each frame until it returns true; CloseGame runs on a later
    // Update once winShown_ is set.
    if (winShown_) {
      CloseGame();
    } else if (ShowWinMessage("minigameClothesMatchWinMsg")) {
      winShown_ = true;
      LogPrintf("ClothesMatch: won");
    }
  }
  return true;
}

void TClothesMatch::Draw() {
  TRenderer* renderer = PeekRenderer();
  // 2D mode is begun only when the renderer is not already in it, and ended only when this call
  // began it.
  const bool began = renderer && !renderer->IsIn2d() && renderer->Begin2d();
  const TDrawParams none;
  personsLayer_->Draw(none);
  arrowsLayer_->Draw(none);
  // The pieces draw footwear first and hat last, after the persons and arrows.
  for (size_t c : {size_t(kFootwear), size_t(kBottom), size_t(kTop), size_t(kHat)}) pieceLayers_[c]->Draw(none);
  DrawCommon(true);
  if (began) renderer->End2d();
}
