/*
 * Runs the mosaic mini-game, in which the player carries pieces one at a time from a tray onto a
 * board. A piece snaps into a place whose number list holds its number. LoadLevelXml builds
 * pieces_, places_ and a tray entry for every piece from the level XML. OnMouseDown takes or drops
 * a piece, OnMouseMove drags the carried piece by the pointer's delta, and Update checks
 * completion before showing the win message. A piece's order is its stacking rank: rank 0 is
 * hit-tested first and drawn last. A taken piece moves to rank 0 and a newly fixed one to the
 * bottom rank.
 */
#include "game/minigames/mg09window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "core/base/colour.h"
#include "core/base/drawparams.h"
#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/runtime/platform.h"
#include "core/windows/windowmanager.h"
#include "game/data/xmldocs.h"
#include "game/minigames/minigamelevel.h"
#include "game/play/panepict.h"
#include "game/host/gamehost.h"

namespace {

// Cursor name used while a piece is carried.
const char* const kCarryCursor = "cursor/cursor_empty";

void DrawAtCorner(const std::shared_ptr<TTexture>& t, const TVec2& pos) {
  if (t) t->DrawAt(pos.x, pos.y, 1.0f, 1.0f, 0.0f, TDrawParams::kUseOrigin);
}

// Splits a ;-separated list and converts each non-empty part with DataInt, e.g. "4;;7;" gives 4
// and 7, and an empty text gives nothing.
std::vector<int32_t> ParseNumbers(const std::string& text) {
  std::vector<int32_t> nums;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(';', start), text.size());
    const std::string part = text.substr(start, end - start);
    if (!part.empty()) nums.push_back(int32_t(DataInt(part.c_str())));
    start = end + 1;
  }
  return nums;
}

// Reads exactly two floats; anything else gives (0, 0).
TVec2 ParsePair(const TSharedString& text) {
  float x = 0, y = 0;
  if (ScanFloats(text.CStr(), {&x, &y}) != 2) return TVec2(0, 0);
  return TVec2(x, y);
}

}  // namespace

// A missing picture or a point outside it never hits. A pixel that cannot be read counts as a hit;
// otherwise only a non-zero alpha does.
bool MosaicPixelHit(const std::shared_ptr<TTexture>& picture, int32_t x, int32_t y) {
  if (!picture || x < 0 || y < 0 || x >= picture->GetWidth() || y >= picture->GetHeight()) return false;
  uint32_t argb = 0;
  if (!picture->ReadPixel(x, y, argb)) return true;
  return TPackedColor(argb).GetAlpha() != 0;
}

// Reads only the main cursor; LoadLevelXml reads the same file again for everything else.
void Game09Resources_t::LoadLevel(int32_t level) {
  TiXmlDocument document;
  LoadXmlFile(document, LevelXmlPath(level));
  const TiXmlElement* root = document.RootElement();
  mainCursor = ReadTextAttr(root ? root->FirstChildElement("Common") : nullptr, "mainCursor");
}

TSharedString Game09Resources_t::LevelXmlPath(int32_t level) {
  return TSharedString::Printf("assets/minigame9_%d.xml", int(level));
}

TSharedString Game09Resources_t::WinMessageKey(int32_t level) {
  return TSharedString::Printf("minigameWinMsg9_%d", int(level));
}

// A tray piece has no board picture; a fixed piece shows its set picture, a loose one its img
// picture.
std::shared_ptr<TTexture> MosaicPiece::CurrentPicture() const {
  if (inTray) return nullptr;
  return fixed ? set : img;
}

// The rectangle's size follows the current picture, so it changes when a piece is fixed.
TPixelRect MosaicPiece::GetRect() const {
  const auto picture = CurrentPicture();
  const int32_t x = int32_t(pos.x), y = int32_t(pos.y);
  return TPixelRect(x, y, x + TextureWidth(picture), y + TextureHeight(picture));
}

bool MosaicPiece::HitTest(int32_t x, int32_t y) const {
  if (!GetRect().Contains({x, y})) return false;
  // The point is made relative to the piece's corner before the pixel test.
  return MosaicPixelHit(CurrentPicture(), int32_t(float(x) - pos.x), int32_t(float(y) - pos.y));
}

void MosaicPiece::Draw() const {
  if (!inTray) DrawAtCorner(CurrentPicture(), pos);
}

bool TrayEntry::HitTest(int32_t x, int32_t y) const {
  const int32_t left = int32_t(pos.x), top = int32_t(pos.y);
  if (!TPixelRect(left, top, left + TextureWidth(picture), top + TextureHeight(picture)).Contains({x, y})) return false;
  return MosaicPixelHit(picture, x - left, y - top);
}

// A piece already listed is only made visible again, so each piece keeps one entry; its preview
// texture is loaded on the first add.
void PieceTray::AddPiece(const MosaicPiece& piece, int32_t index) {
  auto found = std::find_if(entries.begin(), entries.end(), [index](const TrayEntry& e) { return e.piece == index; });
  if (found != entries.end()) {
    found->visible = true;
  } else {
    TrayEntry entry;
    entry.piece = index;
    entry.picture = piece.preview.IsEmpty() ? nullptr : TTexture::Get(piece.preview, 0);
    entries.push_back(entry);
  }
  Layout();
}

void PieceTray::HidePiece(int32_t index) {
  for (TrayEntry& e : entries) {
    if (e.piece == index) {
      e.visible = false;
      break;
    }
  }
  Layout();
}

// Visible entries are laid out left to right from pos, each after the previous widths plus 5 px
// per earlier entry. E.g. from x 100 with widths of 40 they land at 100, 145 and 190. The first
// entry whose right edge plus 5 reaches rect.right is not shown, and neither is any later one.
// lastShown ends as the shown count minus one.
void PieceTray::Layout() {
  float x = pos.x;
  int32_t k = 0;
  bool cut = false;
  lastShown = -1;
  for (TrayEntry& e : entries) {
    e.shown = false;
    if (!e.visible) continue;
    e.pos = TVec2(x + 5.0f * float(k), pos.y);
    if (!cut && int32_t(e.pos.x + float(TextureWidth(e.picture)) + 5.0f) >= rect.right) cut = true;
    if (!cut) {
      e.shown = true;
      ++lastShown;
    }
    x += float(TextureWidth(e.picture));
    ++k;
  }
}

// Only shown entries take clicks; returns -1 when none is hit.
int32_t PieceTray::PieceAt(int32_t x, int32_t y) const {
  for (const TrayEntry& e : entries) {
    if (e.shown && e.HitTest(x, y)) return e.piece;
  }
  return -1;
}

void PieceTray::Draw() const {
  TRenderer* renderer = PeekRenderer();
  // Drawing is clipped to the tray rectangle.
  if (renderer) renderer->PushClipRect(rect);
  for (const TrayEntry& e : entries) {
    if (e.shown) DrawAtCorner(e.picture, e.pos);
  }
  if (renderer) renderer->PopClipRect();
}

TClassId TMG09Window::ClassId() {
  static const TClassDescriptor descriptor{"TMG09Window", TWindow::ClassId(), &MakeInstance<TWindow, TMG09Window>};
  return &descriptor;
}

TMG09Window::TMG09Window() : TMiniGameWidget("MG09Window") {}

TMG09Window::~TMG09Window() = default;

void TMG09Window::Init(const TWindowStyle& style) {
  TMiniGameWidget::Init(style);
  resources_.LoadLevel(CurrentMiniGameLevel);
  // The default cursor fills in when the level has no mainCursor.
  if (resources_.mainCursor.IsEmpty()) resources_.mainCursor = GetDefaultCursorName();
  SetCursor(resources_.mainCursor);
  FitToDisplay();
  hintEnabled_ = false;
  waitForStart_ = false;
  LoadLevelXml();
  won_ = false;
  messageShown_ = false;
  carried_ = -1;
  SetSkipState(0);
}

void TMG09Window::LoadLevelXml() {
  gameXmlPath_ = resources_.LevelXmlPath(CurrentMiniGameLevel);
  TiXmlDocument document;
  const bool read = LoadXmlFile(document, gameXmlPath_);
  if (!read) LogPrintf("ERROR: MG09Window: cannot read \"%s\"", gameXmlPath_.CStr());
  const TiXmlElement* root = document.RootElement();
  const TiXmlElement* common = root ? root->FirstChildElement("Common") : nullptr;
  const TSharedString image = ReadTextAttr(common, "GenderLettersImg");
  if (!image.IsEmpty()) panelImage_ = TTexture::Get(image, 0);
  const TSharedString label = ReadTextAttr(common, "strPanelText");
  if (!label.IsEmpty()) panelTextString_ = GetGameHost().GetString(label);
  const TSharedString back = ReadTextAttr(common, "mosaic_back");
  background_ = back.IsEmpty() ? nullptr : TTexture::Get(back, 0);
  mosaicPos_ = ParsePair(ReadTextAttr(common, "mosaic_pos"));
  tray_.pos = ParsePair(ReadTextAttr(common, "preview_pos"));
  float x = 0, y = 0, w = 0, h = 0;
  // preview_rect holds x, y, width and height; without all four, the tray keeps its previous
  // rectangle.
  if (ScanFloats(common, "preview_rect", {&x, &y, &w, &h}) == 4) {
    tray_.rect = TPixelRect(int32_t(x), int32_t(y), int32_t(x + w), int32_t(y + h));
  } else {
    LogPrintf("ERROR: MG09Window: \"Common\"@\"preview_rect\" needs x, y, width and height");
  }
  // Gives the first item element under the root's first list element, or null.
  auto children = [root](const char* list, const char* item) {
    const TiXmlElement* parent = root ? root->FirstChildElement(list) : nullptr;
    return parent ? parent->FirstChildElement(item) : nullptr;
  };
  pieces_.clear();
  for (const TiXmlElement* e = children("Types", "Type"); e; e = e->NextSiblingElement("Type")) {
    MosaicPiece piece;
    // A Type without num is logged but still added with its default num.
    if (!ReadIntAttr(e, "num", piece.num)) LogPrintf("ERROR: MG09Window: a \"Type\" without \"num\"");
    const TSharedString img = ReadTextAttr(e, "img"), set = ReadTextAttr(e, "set");
    if (!img.IsEmpty()) piece.img = TTexture::Get(img, 0);
    if (!set.IsEmpty()) piece.set = TTexture::Get(set, 0);
    piece.preview = ReadTextAttr(e, "preview");
    // The initial stacking rank follows file order.
    piece.order = int32_t(pieces_.size());
    pieces_.push_back(piece);
  }
  places_.clear();
  for (const TiXmlElement* e = children("Mosaic", "Part"); e; e = e->NextSiblingElement("Part")) {
    MosaicPlace place;
    int32_t px = 0, py = 0;
    ReadIntAttr(e, "x", px);
    ReadIntAttr(e, "y", py);
    // Part positions are relative to mosaic_pos.
    place.pos = TVec2(float(px) + mosaicPos_.x, float(py) + mosaicPos_.y);
    place.nums = ParseNumbers(ReadTextAttr(e, "types_nums").CStr());
    places_.push_back(place);
  }
  AddNamedSound("place1", "audio/sfx/mg09/place1.ogg");
  AddNamedSound("place2", "audio/sfx/mg09/place2.ogg");
  AddNamedSound("wrong", "audio/sfx/wrong.ogg");
  tray_.entries.clear();
  for (size_t i = 0; i < pieces_.size(); ++i) tray_.AddPiece(pieces_[i], int32_t(i));
  tray_.Layout();
  ValidateLevel();
  // Without pieces or places the board would count as laid at once.
  if (!read || pieces_.empty() || places_.empty()) MarkUnplayable();
}

// Fixed pieces stay for good, so places whose lists share a number must
// accept the same pieces, or a piece can take a place another one needs.
void TMG09Window::ValidateLevel() {
  if (pieces_.empty()) LogPrintf("ERROR: MG09Window: \"Types\" holds no pieces");
  if (pieces_.size() > places_.size()) LogPrintf("ERROR: MG09Window: more pieces than places");
  // Every pair of places is compared: e.g. lists 1;2 and 2;3 share 2 but differ and are logged,
  // while 1;2 and 2;1 form equal sets.
  for (size_t a = 0; a < places_.size(); ++a) {
    const std::set<int32_t> first(places_[a].nums.begin(), places_[a].nums.end());
    for (size_t b = a + 1; b < places_.size(); ++b) {
      const std::set<int32_t> second(places_[b].nums.begin(), places_[b].nums.end());
      const bool overlap = std::any_of(first.begin(), first.end(), [&](int32_t n) { return second.count(n) > 0; });
      if (overlap && first != second) {
        LogPrintf("ERROR: MG09Window: places %d and %d share pieces but accept different ones", int(a), int(b));
      }
    }
  }
}

// Moves one piece to rank newOrder and shifts the ranks between by one, so distinct ranks stay
// distinct. E.g. with ranks 0,1,2,3, moving the rank-3 piece to 0 gives the others 1,2,3.
void TMG09Window::SetPieceOrder(int32_t piece, int32_t newOrder) {
  if (piece < 0 || size_t(piece) >= pieces_.size()) return;
  const int32_t cur = pieces_[size_t(piece)].order;
  for (MosaicPiece& p : pieces_) {
    if (newOrder > cur && p.order > cur && p.order <= newOrder) --p.order;
    if (newOrder < cur && p.order >= newOrder && p.order < cur) ++p.order;
  }
  pieces_[size_t(piece)].order = newOrder;
}

// Complete only when no piece is carried and every piece sits exactly on an occupied place listing
// its number; an empty piece list passes.
bool TMG09Window::IsComplete() const {
  if (carried_ >= 0) return false;
  for (const MosaicPiece& piece : pieces_) {
    if (piece.inTray) return false;
    const bool placed = std::any_of(places_.begin(), places_.end(), [&piece](const MosaicPlace& place) {
      return !place.free && place.pos.x == piece.pos.x && place.pos.y == piece.pos.y &&
             std::find(place.nums.begin(), place.nums.end(), piece.num) != place.nums.end();
    });
    if (!placed) return false;
  }
  return true;
}

// Clears the board and the tray, then gives each piece, in order, the first free place listing its
// number. A piece with no such place keeps its tray state and position.
void TMG09Window::SetGameWin() {
  if (won_) return;
  for (MosaicPlace& place : places_) place.free = true;
  for (MosaicPiece& piece : pieces_) piece.fixed = false;
  for (TrayEntry& entry : tray_.entries) entry.visible = false;
  tray_.Layout();
  for (MosaicPiece& piece : pieces_) {
    for (MosaicPlace& place : places_) {
      if (!place.free || std::find(place.nums.begin(), place.nums.end(), piece.num) == place.nums.end()) continue;
      piece.inTray = false;
      piece.pos = place.pos;
      piece.fixed = true;
      place.free = false;
      break;
    }
  }
  won_ = true;
  SetCursor(resources_.mainCursor);
}

// A taken piece goes to the top of the stack.
void TMG09Window::Take(int32_t index) {
  PlayNamedSound("place1");
  carried_ = index;
  SetPieceOrder(index, 0);
  SetCursor(kCarryCursor);
}

void TMG09Window::Drop() {
  MosaicPiece& piece = pieces_[size_t(carried_)];
  const int32_t index = carried_;
  carried_ = -1;
  SetCursor(resources_.mainCursor);
  // A piece whose bottom edge reaches the tray's top goes back to the tray.
  if (piece.GetRect().bottom >= tray_.rect.top) {
    PlayNamedSound("place1");
    piece.inTray = true;
    tray_.AddPiece(piece, index);
    return;
  }
  // Only the first place that lists the number and lies within 10 px of the piece's corner on both
  // axes decides. E.g. a place at (200,100) catches a piece at (207,95). A free place fixes the
  // piece at the bottom rank; a taken one sends it back to the tray. With no such place, the piece
  // stays loose where it was dropped.
  for (MosaicPlace& place : places_) {
    for (int32_t num : place.nums) {
      if (num != piece.num) continue;
      if (!(double(place.pos.x) - 10.0 <= double(piece.pos.x) && double(piece.pos.x) <= double(place.pos.x) + 10.0 &&
            double(place.pos.y) - 10.0 <= double(piece.pos.y) && double(piece.pos.y) <= double(place.pos.y) + 10.0)) {
        continue;
      }
      if (place.free) {
        piece.pos = place.pos;
        SetPieceOrder(index, int32_t(pieces_.size()) - 1);
        piece.fixed = true;
        place.free = false;
        PlayNamedSound("place2");
      } else {
        piece.inTray = true;
        tray_.AddPiece(piece, index);
        PlayNamedSound("wrong");
      }
      return;
    }
  }
  PlayNamedSound("wrong");
}

bool TMG09Window::OnMouseDown(const TPixelPoint& point) {
  if (won_ || IsPaused()) return true;
  MiniGameTutor_t* tutor = GetTutor();
  if (tutor && tutor->IsWindowShown() && tutor->OnMouseDown(point)) return true;
  TMiniGameWidget::OnMouseDown(point);
  lastPointer_ = TVec2(float(point.x), float(point.y));
  // While a piece is carried, any click drops it, so one click never both drops and takes.
  if (carried_ >= 0) {
    Drop();
    return true;
  }
  const int32_t fromTray = tray_.PieceAt(point.x, point.y);
  if (fromTray >= 0 && pieces_[size_t(fromTray)].inTray) {
    MosaicPiece& piece = pieces_[size_t(fromTray)];
    tray_.HidePiece(fromTray);
    piece.inTray = false;
    // The tray piece is centred on the pointer by its img size before being taken.
    piece.pos = TVec2(float(point.x - TextureWidth(piece.img) / 2), float(point.y - TextureHeight(piece.img) / 2));
    Take(fromTray);
    return true;
  }
  // Loose board pieces are tried from rank 0 upward, so the topmost hit piece is taken; fixed
  // pieces are skipped.
  for (int32_t order = 0; order < int32_t(pieces_.size()); ++order) {
    for (size_t i = 0; i < pieces_.size(); ++i) {
      const MosaicPiece& piece = pieces_[i];
      if (piece.order != order || piece.inTray || piece.fixed || !piece.HitTest(point.x, point.y)) continue;
      Take(int32_t(i));
      return true;
    }
  }
  return true;
}

bool TMG09Window::OnMouseUp(const TPixelPoint& point) {
  TMiniGameWidget::OnMouseUp(point);
  return true;
}

bool TMG09Window::OnMouseMove(const TPixelPoint& point) {
  if (won_) return true;
  const TSharedString field = carried_ >= 0 ? TSharedString(kCarryCursor) : resources_.mainCursor;
  // When UpdateGameCursor returns true, the move ends here without updating lastPointer_.
  if (UpdateGameCursor(point, field, resources_.mainCursor, {1, 1})) return true;
  const TVec2 d(float(point.x) - lastPointer_.x, float(point.y) - lastPointer_.y);
  if (carried_ >= 0) {
    MosaicPiece& piece = pieces_[size_t(carried_)];
    // Without a pane the window's width is the limit.
    const int32_t limit = GetPane() ? int32_t(GetPane()->GetX()) : GetWidth();
    // A step that would push the left or top edge below 0, or the right edge to limit, is dropped
    // whole. lastPointer_ still advances, so the piece then lags the pointer.
    if (int32_t(piece.pos.x + d.x) >= 0 && int32_t(piece.pos.y + d.y) >= 0 &&
        int32_t(piece.pos.x + float(TextureWidth(piece.img)) + d.x) < limit) {
      piece.pos = TVec2(piece.pos.x + d.x, piece.pos.y + d.y);
    }
  }
  lastPointer_ = TVec2(float(point.x), float(point.y));
  return true;
}

bool TMG09Window::Update() {
  TMiniGameWidget::Update();
  if (IsPaused() || IsUnplayable()) return true;
  if (GetSkipState() == 1) {
    SetGameWin();
    SetSkipState(2);
  }
  // won_ only ever turns true, by a skip or by completion.
  if (!won_) won_ = IsComplete();
  // ShowWinMessage is retried each frame until it returns true; the next Update then closes the
  // game.
  if (!messageShown_) {
    if (won_ && ShowWinMessage(Game09Resources_t::WinMessageKey(CurrentMiniGameLevel))) {
      messageShown_ = true;
      LogPrintf("MG09Window: level %d won", int(CurrentMiniGameLevel));
    }
  } else {
    CloseGame();
  }
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  return true;
}

void TMG09Window::OnModalClosed(TWindow* closed, int32_t result) {
  if (closed && closed->GetName() == "Infos") return;  // nothing to restart
  TMiniGameWidget::OnModalClosed(closed, result);
}

void TMG09Window::Draw() {
  TRenderer* renderer = PeekRenderer();
  const bool began = renderer && !renderer->IsIn2d() && renderer->Begin2d();
  // The board background is drawn at mosaic_pos, under the tray and the pieces.
  DrawAtCorner(background_, mosaicPos_);
  tray_.Draw();
  // Ranks are drawn from highest down to 0, so rank 0 ends on top; the carried piece is drawn
  // last, over everything.
  for (int32_t order = int32_t(pieces_.size()) - 1; order >= 0; --order) {
    for (size_t i = 0; i < pieces_.size(); ++i) {
      if (pieces_[i].order == order && int32_t(i) != carried_ && !pieces_[i].inTray) pieces_[i].Draw();
    }
  }
  if (carried_ >= 0) pieces_[size_t(carried_)].Draw();
  DrawCommon(true);
  if (began) renderer->End2d();
}
