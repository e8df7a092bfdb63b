/*
 * Runs a maze level in which the player clicks free cells to walk a man, first to the key and then
 * to the gate, while four towers sweep light over the maze and catch him if his cell is lit.
 * RestartGame reads the level XML through LoadCommon and LoadLevel, sets the stack of targets and
 * the starting path, and BuildLitTiles makes brightened copies of the four quarter pictures. path_
 * holds the remaining route in reverse, with the current cell at its back; OnMouseDown replaces it
 * and Update pops one cell every kStepTime seconds. Each Update also advances the towers, checks
 * for a win and then checks for a catch, and Draw layers the plain maze, the darkness and the lit
 * blocks clipped to LitAreas.
 */
#include "game/minigames/mg01window.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "core/base/drawparams.h"
#include "core/files/log.h"
#include "core/script/animatedsprite.h"
#include "core/graphics/animatedtexture.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/runtime/platform.h"
#include "core/sound/sound.h"
#include "core/windows/windowmanager.h"
#include "game/data/xmldocs.h"
#include "game/minigames/minigameinfos.h"
#include "game/minigames/minigamelevel.h"
#include "game/pictures/pictsmall.h"
#include "game/util/curve.h"
#include "game/host/gamehost.h"

namespace {

// Seconds per one-cell step. ManPoint also divides by it to find how far the man has moved between
// two cell centres.
constexpr float kStepTime = 0.2f;
// Cells are written as {column, row}: the start lies on the bottom corridor and the gate on the
// second row, which is the last target to reach.
const MG01Cell_t kStart{6, 13};
const MG01Cell_t kGate{8, 1};

// Indexed as [row][column]. Only '.' is walkable, and IsFree treats every cell outside the grid as
// a wall.
const char* const kMaze[MG01Maze::kSize] = {
    "########..#####", "##.......###..#", "##.##########.#", "##.##########.#", "##.........##.#",
    "#####.#######.#", "#####.#######.#", "#####.#######.#", "#####.#######.#", "#.............#",
    "#.#######.#####", "#.#######.#####", "#.#######.#####", "#.............#", "###############",
};
// Cell c covers the pixels x with bounds[c] < x <= bounds[c + 1], and the 16th entry closes the
// last cell. For example, x = 100 falls in column 1 because 57 < 100 <= 105.
const int32_t kColumnBounds[16] = {0, 57, 105, 175, 215, 257, 322, 383, 450, 512, 555, 597, 658, 727, 786, 1024};
const int32_t kRowBounds[16] = {0, 88, 132, 198, 268, 317, 351, 391, 433, 481, 521, 569, 622, 665, 696, 768};
// Indexed by a light-lattice column or row masked with & 3.
const int32_t kLightX[4] = {152, 337, 536, 731};
const int32_t kLightY[4] = {105, 290, 480, 668};
// These tables split the maze into a 4 by 4 grid of blocks: columns 0-4, 5-7, 8-11 and 12-14, and
// rows 0-2, 3-6, 7-10 and 11-14. Each tower lights one block at a time.
const int32_t kBlockFirstColumn[4] = {0, 5, 8, 12};
const int32_t kBlockColumns[4] = {5, 3, 4, 3};
const int32_t kBlockFirstRow[4] = {0, 3, 7, 11};
const int32_t kBlockRows[4] = {3, 4, 4, 4};
// Indexed by quarter: bit 0 puts the picture right of the middle and bit 1 puts it below the
// middle.
const char* const kTileNames[4] = {"MG01/back00", "MG01/back01", "MG01/back10", "MG01/back11"};
// Indexed by the value Facing returns, so index 0 is the standing picture.
const char* const kManAnimations[5] = {"stop", "left", "right", "up", "down"};

bool Inside(const MG01Cell_t& c) {
  return c.column >= 0 && c.row >= 0 && c.column < MG01Maze::kSize && c.row < MG01Maze::kSize;
}

// Pixels x with bounds[first] < x <= bounds[first + count], as PointToCell
// reads them; the first cell also takes the field's edge.
void Span(const int32_t* bounds, int32_t first, int32_t count, int32_t& from, int32_t& to) {
  // The clamps keep first + count within the 16 bound entries, even for a bad block index.
  first = std::clamp(first, 0, MG01Maze::kSize - 1);
  count = std::clamp(count, 1, MG01Maze::kSize - first);
  // to is exclusive, one past the last pixel. Block column 1 (first 5, count 3) gives from 258 and
  // to 451, which matches PointToCell mapping 258 to column 5 and 450 to column 7.
  from = first == 0 ? 0 : bounds[first] + 1;
  to = bounds[first + count] + 1;
}

}  // namespace

// Any time beyond effTime is dropped, not carried over, so each step lasts at least effTime.
void MG01Tower_t::Update(float dt) {
  elapsed += dt;
  if (elapsed < effTime) return;
  elapsed = 0;
  // The states cycle 0, 1, 3, 2, which moves the light clockwise through the tower's 2 by 2
  // blocks: top-left, top-right, bottom-right, bottom-left.
  static const int32_t kNext[4] = {1, 3, 0, 2};
  state = kNext[state & 3];
}

MG01Cell_t MG01Tower_t::LightPoint() const {
  // Bit 0 of the state picks the right block and bit 1 picks the lower block. A tower loaded with
  // state 3 owns lattice column 1 and row 1, so state 3 lights lattice (3,3) and its next state,
  // 2, lights (2,3).
  const int32_t a = (state == 1 || state == 3) ? 1 : 0;
  const int32_t b = (state == 2 || state == 3) ? 1 : 0;
  return {2 * column + a, 2 * row + b};
}

namespace MG01Maze {

bool IsFree(const MG01Cell_t& cell) { return Inside(cell) && kMaze[cell.row][cell.column] == '.'; }

// Keeps the last column and row whose lower bound lies below the point, so points left of or above
// the field fall into cell 0 and points past the last bound fall into cell 14.
MG01Cell_t PointToCell(int32_t x, int32_t y) {
  MG01Cell_t cell{0, 0};
  for (int32_t c = 0; c < kSize; ++c) {
    if (kColumnBounds[c] < x) cell.column = c;
  }
  for (int32_t r = 0; r < kSize; ++r) {
    if (kRowBounds[r] < y) cell.row = r;
  }
  return cell;
}

TPixelPoint LightCentre(const MG01Cell_t& lattice) {
  return {kLightX[lattice.column & 3], kLightY[lattice.row & 3]};
}

// Returns the midpoint of the cell's bounds. The start cell (6,13) gives ((322+383)/2,
// (665+696)/2) = (352, 680).
TPixelPoint CellCentre(const MG01Cell_t& cell) {
  const int32_t c = cell.column & 15, r = cell.row & 15;
  return {(kColumnBounds[c] + kColumnBounds[std::min(c + 1, 15)]) / 2,
          (kRowBounds[r] + kRowBounds[std::min(r + 1, 15)]) / 2};
}

// The result runs from to back to from, so from is at its back and Update steps forward by
// popping. It returns just {from} when from equals to, from is off the grid, to is a wall or to
// cannot be reached. from itself is not required to be free.
std::vector<MG01Cell_t> FindPath(const MG01Cell_t& from, const MG01Cell_t& to) {
  if (from == to || !Inside(from) || !IsFree(to)) return {from};
  // Parent of each reached cell, -1 unreached; breadth first so the first
  // cell found in the order left, right, up, down wins ties.
  std::array<int32_t, kSize * kSize> parent;
  parent.fill(-1);
  auto index = [](const MG01Cell_t& c) { return c.row * kSize + c.column; };
  // A cell that is its own parent marks the start as already reached, which also ends the walk
  // back in the path-building loop.
  parent[size_t(index(from))] = index(from);
  std::deque<MG01Cell_t> frontier{from};
  bool found = false;
  while (!frontier.empty() && !found) {
    const MG01Cell_t cell = frontier.front();
    frontier.pop_front();
    const MG01Cell_t neighbours[4] = {{cell.column - 1, cell.row},
                                      {cell.column + 1, cell.row},
                                      {cell.column, cell.row - 1},
                                      {cell.column, cell.row + 1}};
    for (const MG01Cell_t& next : neighbours) {
      // A cell is settled the first time it is reached, which is what makes the route one of the
      // shortest.
      if (!IsFree(next) || parent[size_t(index(next))] >= 0) continue;
      parent[size_t(index(next))] = index(cell);
      if (next == to) {
        found = true;
        break;
      }
      frontier.push_back(next);
    }
  }
  if (!found) return {from};
  std::vector<MG01Cell_t> path;
  // An index is row * kSize + column, so the column is at % kSize and the row is at / kSize.
  for (int32_t at = index(to); at != index(from); at = parent[size_t(at)]) path.push_back({at % kSize, at / kSize});
  path.push_back(from);
  return path;
}

bool BlockHolds(const MG01Cell_t& lattice, const MG01Cell_t& cell) {
  const int32_t i = lattice.column & 3, j = lattice.row & 3;
  return cell.column >= kBlockFirstColumn[i] && cell.column < kBlockFirstColumn[i] + kBlockColumns[i] &&
         cell.row >= kBlockFirstRow[j] && cell.row < kBlockFirstRow[j] + kBlockRows[j];
}

// Looks at the step from the back (the current cell) to the next cell. It returns 1 to 4 for left,
// right, up and down, and 0 when there is no step.
int32_t Facing(const std::vector<MG01Cell_t>& path) {
  if (path.size() < 2) return 0;
  const MG01Cell_t& here = path[path.size() - 1];
  const MG01Cell_t& next = path[path.size() - 2];
  if (next.column < here.column) return 1;
  if (next.column > here.column) return 2;
  if (next.row < here.row) return 3;
  if (next.row > here.row) return 4;
  return 0;
}

// The right and bottom edges are one past the block's last pixel, as Span produces them.
TPixelRect BlockRect(const MG01Cell_t& lattice) {
  const int32_t i = lattice.column & 3, j = lattice.row & 3;
  TPixelRect r;
  Span(kColumnBounds, kBlockFirstColumn[i], kBlockColumns[i], r.left, r.right);
  Span(kRowBounds, kBlockFirstRow[j], kBlockRows[j], r.top, r.bottom);
  return r;
}

}  // namespace MG01Maze

TClassId TMG01Window::ClassId() {
  // The descriptor is a function-local static, so every call returns the same address as the class
  // id.
  static const TClassDescriptor descriptor{"TMG01Window", TWindow::ClassId(), &MakeInstance<TWindow, TMG01Window>};
  return &descriptor;
}

TMG01Window::TMG01Window() : TMiniGameWidget("MG01Window") { animations_.autoLoad = true; }

TMG01Window::~TMG01Window() {
  if (keyPict_) DeletePictSmall(keyPict_);
  if (gatePict_) DeletePictSmall(gatePict_);
}

TSharedString TMG01Window::LevelXmlPath(int32_t level) {
  return TSharedString::Printf("assets/minigame1_%d.xml", int(level));
}

TSharedString TMG01Window::WinMessageKey(int32_t level) {
  return TSharedString::Printf("minigameWinMsg1_%d", int(level));
}

// RestartGame(true) has to run before SetCursor, because it is what loads mainCursor_ from the
// XML.
void TMG01Window::Init(const TWindowStyle& style) {
  TMiniGameWidget::Init(style);
  PublishGameScriptFunctions();
  Animate(16, true, true, false);
  RestartGame(true);
  SetCursor(mainCursor_);
  hintEnabled_ = false;
  waitForStart_ = true;
  SetSkipState(0);
}

void TMG01Window::PostInit(const TWindowStyle& style) {
  TMiniGameWidget::PostInit(style);
  // The key's frame shows whether the game has started, and it is set again on each restart.
  if (keyPict_) keyPict_->ShowFrame(!IsStarted(), 0);
  startOnTutorEnd_ = true;
}

void TMG01Window::LoadCommon(const TiXmlElement* root) {
  const TiXmlElement* common = root ? root->FirstChildElement("Common") : nullptr;
  // A missing element is only logged. The reads below go on with a null element.
  if (!common) LogPrintf("ERROR: MG01Window: no \"Common\" element in \"%s\"", gameXmlPath_.CStr());
  ReadIntAttr(common, "backgroundW", backgroundW_);
  ReadIntAttr(common, "backgroundH", backgroundH_);
  mainCursor_ = ReadTextAttr(common, "mainCursor");
  secondCursor_ = ReadTextAttr(common, "secondCursor");
  // An empty cursor name falls back to the default cursor, so a cursor is always set.
  if (mainCursor_.IsEmpty()) mainCursor_ = GetDefaultCursorName();
  if (secondCursor_.IsEmpty()) secondCursor_ = GetDefaultCursorName();
}

void TMG01Window::LoadLevel(const TiXmlElement* root, bool full) {
  const TiXmlElement* common = root ? root->FirstChildElement("Common") : nullptr;
  // Clears the old level's pictures first, so a name that is missing or fails to load leaves none
  // behind.
  manPicture_ = nullptr;
  const TSharedString man = ReadTextAttr(common, "man");
  if (!man.IsEmpty()) manPicture_ = TTexture::Get(man, 0);
  for (size_t k = 0; k < manSprites_.size(); ++k) {
    manSprites_[k] = nullptr;
    const TSharedString name = ReadTextAttr(common, kManAnimations[k]);
    if (name.IsEmpty()) continue;
    if (auto texture = animations_.GetAnimatedTexture(name)) {
      auto sprite = TAnimatedSprite::Create(0);
      sprite->SetTexture(texture);
      sprite->Play("DoAnim");
      manSprites_[k] = sprite;
    }
  }
  if (!manPicture_) LogPrintf("ERROR: MG01Window: the man's picture is missing");
  // The defaults are set before each read and stay in place unless the read assigns a value.
  facing_ = 0;
  darkness_ = 0.2f;
  ReadFloatAttr(common, "darknessAlpha", darkness_);
  lightAdd_ = 40;
  ReadIntAttr(common, "lightAdd", lightAdd_);

  // Each tower must own one quarter, or the light tables would be indexed
  // outside; a bad list leaves no towers and so nothing lights.
  towers_.clear();
  towerOfQuarter_.fill(-1);
  const TiXmlElement* list = root ? root->FirstChildElement("Towers") : nullptr;
  for (const TiXmlElement* e = list ? list->FirstChildElement("Tower") : nullptr; e; e = e->NextSiblingElement("Tower")) {
    MG01Tower_t tower;
    ReadIntAttr(e, "state", tower.state);
    ReadFloatAttr(e, "effTime", tower.effTime);
    // A tower's quarter comes from its loaded state and does not change afterwards. Update only
    // rotates state inside that quarter.
    tower.column = tower.state % 2;
    tower.row = tower.state / 2;
    towers_.push_back(tower);
  }
  // The level needs exactly four towers with the states 0 to 3 once each, and towerOfQuarter_ maps
  // each quarter to its tower's index.
  bool towersOk = towers_.size() == 4;
  for (size_t i = 0; towersOk && i < towers_.size(); ++i) {
    const int32_t s = towers_[i].state;
    if (s < 0 || s > 3 || towerOfQuarter_[size_t(s)] >= 0) {
      towersOk = false;
    } else {
      towerOfQuarter_[size_t(s)] = int32_t(i);
    }
  }
  if (!towersOk) {
    LogPrintf("ERROR: MG01Window: \"Towers\" needs four \"Tower\" elements with the states 0 to 3 once each");
    towers_.clear();
    towerOfQuarter_.fill(-1);
  }

  // A partial reload keeps the key and gate pictures along with their visibility, which
  // RestartGame reads to tell whether the key was taken.
  if (!full) return;
  panelImage_ = nullptr;
  const TSharedString image = ReadTextAttr(common, "GenderLettersImg");
  if (!image.IsEmpty()) panelImage_ = TTexture::Get(image, 0);
  const TSharedString label = ReadTextAttr(common, "strPanelText");
  panelTextString_ = label.IsEmpty() ? TSharedString() : GetGameHost().GetString(label);
  if (keyPict_) DeletePictSmall(keyPict_);
  if (gatePict_) DeletePictSmall(gatePict_);
  keyPict_ = gatePict_ = nullptr;
  if (const TiXmlElement* key = root ? root->FirstChildElement("KeyPict") : nullptr) {
    keyPict_ = PictSmall_t::CreateFromXml(*key, true);
  }
  if (const TiXmlElement* gate = root ? root->FirstChildElement("GatePict") : nullptr) {
    gatePict_ = PictSmall_t::CreateFromXml(*gate, true);
  }
  if (!keyPict_ || !gatePict_) LogPrintf("ERROR: MG01Window: \"KeyPict\" and \"GatePict\" are required");
  aimSound_ = nullptr;
  const TSharedString sound = ReadTextAttr(common, "richAimSound");
  if (!sound.IsEmpty()) aimSound_ = TSound::Get(sound, true, 1000);
  int32_t restart = 0;
  ReadIntAttr(common, "restartAfterLastRichAim", restart);
  // Only the value 1 turns on restarting at the key cell.
  restartAtKey_ = restart == 1;
  darkTexture_ = TTexture::Get("backgrounds/sh1", 0);
  for (size_t k = 0; k < 4; ++k) tiles_[k] = TTexture::Get(kTileNames[k], 0);
  // Runs last, because it needs the tiles, lightAdd_ and the background size that were read above.
  BuildLitTiles();
}

void TMG01Window::RestartGame(bool full) {
  gameXmlPath_ = LevelXmlPath(CurrentMiniGameLevel);
  TiXmlDocument document;
  // After a failed read, the window is marked unplayable but the loaders still run with a null
  // root.
  if (!LoadXmlFile(document, gameXmlPath_)) {
    LogPrintf("ERROR: MG01Window: cannot read \"%s\"", gameXmlPath_.CStr());
    MarkUnplayable();
  }
  const TiXmlElement* root = document.RootElement();
  LoadCommon(root);
  LoadLevel(root, full);

  keyCell_ = {-1, -1};
  // targets_ is used as a stack with the next target at its back: the key is pushed after the
  // gate, so it is reached first.
  targets_ = {kGate};
  // A hidden key on a partial restart means it was already taken, so the man restarts on the key
  // cell with only the gate left.
  const bool keyTaken = restartAtKey_ && keyPict_ && !keyPict_->visible;
  if (keyPict_) {
    const auto position = keyPict_->GetPosition();
    keyCell_ = MG01Maze::PointToCell(position.first, position.second);
    if (!keyTaken) targets_.push_back(keyCell_);
  }
  if (keyTaken) {
    path_ = {keyCell_};
    // These states are assigned by position in towers_, and the loop skips them when the tower
    // list was rejected.
    static const int32_t kRestartStates[4] = {0, 2, 1, 1};
    for (size_t i = 0; i < towers_.size(); ++i) towers_[i].state = kRestartStates[i];
  } else {
    path_ = {kStart};
    if (keyPict_) keyPict_->visible = true;
    if (gatePict_) gatePict_->visible = false;
  }
  // Resetting ended_ and caught_ here is what lets ShowLoseMessage and OnModalClosed retry the
  // level.
  won_ = caught_ = ended_ = false;
  FitToDisplay();
  stepTimer_ = 0;
  if (keyPict_) keyPict_->ShowFrame(!IsStarted(), 0);
}

void TMG01Window::BuildLitTiles() {
  for (int32_t quarter = 0; quarter < 4; ++quarter) {
    litTiles_[size_t(quarter)] = nullptr;
    const std::shared_ptr<TTexture>& tile = tiles_[size_t(quarter)];
    if (!tile || tile->GetWidth() <= 0 || tile->GetHeight() <= 0) continue;
    const int32_t w = tile->GetWidth(), h = tile->GetHeight();
    auto lit = TTexture::CreateRenderTarget(w, h, true);
    if (!lit) continue;
    tile->CopyPixels(0, 0, nullptr, lit);
    uint32_t* pixels = nullptr;
    int32_t pitch = 0;
    if (!lit->Lock(pixels, pitch) || !pixels) {
      LogPrintf("ERROR: MG01Window: cannot light the quarter picture \"%s\"", kTileNames[quarter]);
      continue;
    }
    // The whole quarter brighter: what of it shows lit is the blocks the
    // towers light, cut out when it is drawn.
    const int32_t left = (quarter & 1) ? backgroundW_ / 2 : backgroundW_ / 2 - w;
    const int32_t top = (quarter & 2) ? backgroundH_ / 2 : backgroundH_ / 2 - h;
    // Each colour channel is raised by lightAdd_ and capped at 255: with 40, a channel of 100
    // becomes 140 and 230 becomes 255.
    auto brighter = [this](uint32_t channel) { return std::min<uint32_t>(channel + uint32_t(lightAdd_), 255); };
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        // pitch is used as a count of 32-bit pixels per row, not of bytes.
        uint32_t& pixel = pixels[y * pitch + x];
        const int32_t screenX = left + x, screenY = top + y;
        // Pixels that are fully transparent or lie outside the background are cleared, so they
        // draw nothing when lit.
        if ((pixel >> 24) == 0 || screenX < 0 || screenY < 0 || screenX > backgroundW_ || screenY > backgroundH_) {
          pixel = 0;
          continue;
        }
        const uint32_t r = brighter((pixel >> 16) & 0xFF), g = brighter((pixel >> 8) & 0xFF), b = brighter(pixel & 0xFF);
        pixel = (pixel & 0xFF000000u) | (r << 16) | (g << 8) | b;
      }
    }
    lit->Unlock();
    litTiles_[size_t(quarter)] = lit;
  }
}

void TMG01Window::RefreshTextures() {
  // The lit copies come from the tiles, so they are rebuilt before the base refresh.
  BuildLitTiles();
  TMiniGameWidget::RefreshTextures();
}

bool TMG01Window::OnMouseDown(const TPixelPoint& point) {
  // Clicks are ignored once the level is won or ended, or while it is paused.
  if (won_ || ended_ || IsPaused()) return true;
  MiniGameTutor_t* tutor = GetTutor();
  if (tutor && tutor->IsWindowShown() && tutor->OnMouseDown(point)) return true;
  if (TMiniGameWidget::OnMouseDown(point)) return true;
  if (!IsStarted()) return true;
  MG01Cell_t cell = MG01Maze::PointToCell(point.x, point.y);
  if (!MG01Maze::IsFree(cell)) return true;
  // The two free cells of the top row are outside the routes, so clicking them sends the man to
  // the gate cell instead.
  if (cell.row == 0 && (cell.column == 8 || cell.column == 9)) cell = kGate;
  // The walk starts from the back cell, which during a step is the cell being left. Resetting the
  // timer draws the man back at that cell's centre.
  const MG01Cell_t from = path_.back();
  path_ = MG01Maze::FindPath(from, cell);
  stepTimer_ = path_.size() > 1 ? kStepTime : 0;
  LogPrintf("MG01Window: walks from %d,%d to %d,%d", int(from.column), int(from.row), int(cell.column),
            int(cell.row));
  return true;
}

bool TMG01Window::OnMouseUp(const TPixelPoint& point) {
  TMiniGameWidget::OnMouseUp(point);
  return true;
}

bool TMG01Window::OnMouseMove(const TPixelPoint& point) {
  if (won_ || ended_) return true;
  UpdateGameCursor(point, mainCursor_, secondCursor_, {1, 1});
  return true;
}

bool TMG01Window::InLight(const MG01Cell_t& cell) const {
  for (const MG01Tower_t& tower : towers_) {
    // With no towers, nothing is lit and the man can never be caught.
    if (MG01Maze::BlockHolds(tower.LightPoint(), cell)) return true;
  }
  return false;
}

std::vector<TPixelRect> TMG01Window::LitAreas() const {
  std::vector<TPixelRect> areas;
  for (const MG01Tower_t& tower : towers_) areas.push_back(MG01Maze::BlockRect(tower.LightPoint()));
  return areas;
}

void TMG01Window::StandStill() {
  // Keeps only the current cell, which ends any walk.
  path_ = {path_.back()};
  stepTimer_ = 0;
  facing_ = 0;
}

bool TMG01Window::CheckWin() {
  // An empty stack counts as a win; SetGameWin relies on this by clearing it.
  if (won_ || caught_) return false;
  if (targets_.empty()) return true;
  // A target counts only once the man stands still on it, so passing over the key mid-walk does
  // not take it.
  if (path_.size() > 1 || !(path_.back() == targets_.back())) return false;
  targets_.pop_back();
  if (aimSound_) aimSound_->Play(false);
  if (targets_.empty()) {
    if (gatePict_) gatePict_->visible = false;
    return true;
  }
  // Once only the gate is left, the key disappears and the gate appears.
  if (targets_.size() == 1) {
    if (keyPict_) keyPict_->visible = false;
    if (gatePict_) gatePict_->visible = true;
  }
  return false;
}

void TMG01Window::SetGameWin() {
  // path_.front() is the walk's destination. The man then jumps to targets_.front(), the gate,
  // whenever a target remains.
  path_ = {path_.front()};
  if (!targets_.empty()) path_ = {targets_.front()};
  stepTimer_ = 0;
  targets_.clear();
  if (keyPict_) keyPict_->visible = false;
}

void TMG01Window::ShowLoseMessage() {
  LogPrintf("MG01Window: caught at cell %d,%d", int(path_.back().column), int(path_.back().row));
  ended_ = true;
  StandStill();
  // If the message cannot be shown, the level restarts at once, because no close of it would
  // arrive to trigger the retry.
  if (!ShowMiniGameInfo(this, "infolosegame")) {
    LogPrintf("WARNING: MG01Window: the lose message is not shown; the level is tried again");
    RestartGame(false);
  }
}

bool TMG01Window::Update() {
  TMiniGameWidget::Update();
  if (IsPaused() || IsUnplayable()) return true;
  // State 1 is turned into a win once, and moving to state 2 keeps it from repeating.
  if (GetSkipState() == 1) {
    SetGameWin();
    SetSkipState(2);
  }
  // This runs before the step, so a target reached this frame is only counted next frame, after
  // the catch check below.
  if (!won_) won_ = CheckWin();
  if (!caught_ && !won_ && stepTimer_ > 0) {
    stepTimer_ -= frameStep_;
    // On expiry, the cell being left is popped so the back becomes the new current cell. Any time
    // past zero is dropped.
    if (stepTimer_ <= 0) {
      stepTimer_ = 0;
      if (path_.size() > 1) path_.pop_back();
      if (path_.size() > 1) stepTimer_ = kStepTime;
    }
  }
  if (ended_) {
    // After a win message has been shown, every later frame calls CloseGame.
    if (!caught_) CloseGame();
  } else if (won_) {
    if (ShowWinMessage(WinMessageKey(CurrentMiniGameLevel))) {
      ended_ = true;
      StandStill();
      LogPrintf("MG01Window: level %d won", int(CurrentMiniGameLevel));
    }
  }
  // A catch flagged at the end of the previous frame shows the lose message here. With ended_ set,
  // later frames wait for OnModalClosed.
  if (caught_ && !ended_) ShowLoseMessage();
  if (!caught_ && !won_) {
    // The light stops moving once the man is caught or has won.
    for (MG01Tower_t& tower : towers_) tower.Update(frameStep_);
  }
  if (keyPict_) keyPict_->UpdateEffect(frameStep_);
  if (gatePict_) gatePict_->UpdateEffect(frameStep_);
  // The catch is judged on path_.back(), so a lit cell catches the man once he stands on it, even
  // a target cell he has just reached.
  if (IsStarted() && !won_ && !ended_ && InLight(path_.back())) caught_ = true;
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  return true;
}

void TMG01Window::OnModalClosed(TWindow* closed, int32_t result) {
  // Any close of the lose message retries: leaving as if won would skip the level.
  if (closed && closed->GetName() == "Infos") {
    // Only a close while caught retries. The partial restart keeps a taken key when restartAtKey_
    // is set.
    if (caught_) {
      RestartGame(false);
      LogPrintf("MG01Window: level %d tried again", int(CurrentMiniGameLevel));
    }
    return;
  }
  TMiniGameWidget::OnModalClosed(closed, result);
}

void TMG01Window::OnEffect(PictSmall_t* pict, const std::string& effectName, bool&) {
  // The "EffFind" effect hides the picture and shows the gate, unless the picture is the gate
  // itself.
  if (effectName != "EffFind" || !pict) return;
  pict->visible = false;
  if (pict != gatePict_ && gatePict_) gatePict_->visible = true;
}

TPixelPoint TMG01Window::ManPoint() const {
  const TPixelPoint here = MG01Maze::CellCentre(path_.back());
  if (path_.size() < 2 || stepTimer_ <= 0) return here;
  const TPixelPoint next = MG01Maze::CellCentre(path_[path_.size() - 2]);
  TPixelPoint point;
  // The fraction moved is 1 - stepTimer_ / kStepTime. From (352,680) toward (416,680) with 0.15 s
  // left, it is 0.25, which puts the man at x = 368.
  return LerpPoint(point, here.x, here.y, next.x, next.y, 1.0f - stepTimer_ / kStepTime);
}

void TMG01Window::DrawMan(const TPixelPoint& point) {
  if (!manPicture_) return;
  const int32_t w = manPicture_->GetWidth(), h = manPicture_->GetHeight();
  // The picture's bottom edge sits 15 pixels below the cell centre, and it is centred
  // horizontally.
  const float left = float(point.x - w / 2), top = float(point.y + 15 - h);
  const int32_t facing = MG01Maze::Facing(path_);
  if (facing == 0 || !manSprites_[size_t(facing)]) {
    manPicture_->DrawAt(left, top, 1.0f, 1.0f, 0.0f, TDrawParams::kUseOrigin);
    return;
  }
  // The animated sprite gets the centre of the same box, with no origin flag, so that it covers
  // the same area as the standing picture.
  TDrawParams params(TVec2(left + float(w) / 2, top + float(h) / 2), 1.0f, 1.0f, 0);
  manSprites_[size_t(facing)]->Draw(params);
}

void TMG01Window::DrawQuarters(bool lit) {
  TRenderer* renderer = PeekRenderer();
  auto drawTiles = [this, lit]() {
    for (int32_t quarter = 0; quarter < 4; ++quarter) {
      const std::shared_ptr<TTexture>& tile = lit ? litTiles_[size_t(quarter)] : tiles_[size_t(quarter)];
      if (!tile) continue;
      const float x = float((quarter & 1) ? backgroundW_ / 2 : backgroundW_ / 2 - tile->GetWidth());
      const float y = float((quarter & 2) ? backgroundH_ / 2 : backgroundH_ / 2 - tile->GetHeight());
      tile->DrawAt(x, y, 1.0f, 1.0f, 0.0f, TDrawParams::kUseOrigin);
    }
  };
  if (!lit) {
    drawTiles();
    return;
  }
  // Without a renderer nothing can be clipped, so the lit layer is skipped entirely.
  if (!renderer) return;
  // A block may reach over the middle into the next quarter's picture.
  for (const TPixelRect& area : LitAreas()) {
    renderer->PushClipRect(area);
    drawTiles();
    renderer->PopClipRect();
  }
}

void TMG01Window::Draw() {
  TRenderer* renderer = PeekRenderer();
  // Opens 2D drawing only when it is not already open, and only then closes it at the end.
  const bool began = renderer && !renderer->IsIn2d() && renderer->Begin2d();
  DrawQuarters(false);
  const TPixelPoint man = ManPoint();
  if (gatePict_) gatePict_->Draw(0, 0);
  if (IsStarted()) DrawMan(man);
  // The darkness picture is stretched over the whole background and drawn with darkness_ (0.2 by
  // default).
  if (darkTexture_ && darkTexture_->GetWidth() > 0 && darkTexture_->GetHeight() > 0) {
    TDrawParams params(TVec2(0, 0), darkness_, 1.0f, TDrawParams::kUseOrigin);
    params.transform.Scale(float(backgroundW_) / float(darkTexture_->GetWidth()),
                           float(backgroundH_) / float(darkTexture_->GetHeight()));
    darkTexture_->Draw(params);
  }
  // The lit copies cover the darkness only inside the tower blocks.
  DrawQuarters(true);
  if (renderer) {
    // What stands inside the light shows there over the lit hedges.
    for (const TPixelRect& area : LitAreas()) {
      renderer->PushClipRect(area);
      if (gatePict_) gatePict_->Draw(0, 0);
      if (IsStarted()) DrawMan(man);
      renderer->PopClipRect();
    }
  }
  // The key is drawn after the darkness and the light, so it never appears darkened.
  if (keyPict_) keyPict_->Draw(0, 0);
  DrawCommon(true);
  if (began) renderer->End2d();
}
