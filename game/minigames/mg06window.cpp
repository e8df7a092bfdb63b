/*
 * Runs the picture-cycling mini-game window. LoadLevel reads the level's XML into a list of tables
 * and one particle system, and only the current table takes clicks. A click cycles a place. Once
 * every place is right, the table starts completing. When its state reaches kCompleted, Update
 * either ends the level or activates the next table at alpha 0 in kAppearing. The previous table
 * is freed only when the next one's fade-in ends, because Draw paints every remaining table in
 * order. After the last table, winDelay_ counts down, the win message shows, and a later Update
 * closes the game.
 */
#include "game/minigames/mg06window.h"

#include <tinyxml.h>

#include "core/files/log.h"
#include "core/files/stringtable.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/runtime/platform.h"
#include "core/sound/sound.h"
#include "core/windows/windowmanager.h"
#include "game/data/xmldocs.h"
#include "game/minigames/minigamelevel.h"
#include "game/particles/movingemitter.h"
#include "game/particles/particlessystem.h"
#include "game/pictures/pictsmall.h"
#include "game/host/gamehost.h"
#include "game/ui/animbutton.h"
#include "game/ui/animhintobj.h"

// Read from Common in LoadLevel and passed as fade times to the current table's Update on every
// frame.
float MG06EffTime = 0;
float MG06StartEffTime = 0;

namespace {

// True when text ends with tail; a tail longer than text never matches, e.g. "a_s" ends with "_s"
// but "s" does not.
bool EndsWith(const std::string& text, const char* tail) {
  const size_t n = std::char_traits<char>::length(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Float centre of a rectangle, e.g. left 10 and width 5 give x 12.5.
TVec2 RectCentre(const TPixelRect& r) {
  return {float(r.left) + float(r.Width()) * 0.5f, float(r.top) + float(r.Height()) * 0.5f};
}

}  // namespace

TClassId TMG06Window::ClassId() {
  static const TClassDescriptor descriptor{"TMG06Window", TWindow::ClassId(), &MakeInstance<TWindow, TMG06Window>};
  return &descriptor;
}

TMG06Window::TMG06Window() : TMiniGameWidget("MG06Window") {
  infoRetryRestarts_ = true;
  // The default hit test asks the picture itself; SetHitTest can replace it.
  hitTest_ = [](const PictSmall_t& picture, int32_t x, int32_t y) { return picture.HitTest(x, y); };
}

TMG06Window::~TMG06Window() {
  // The base's hint charge outlives this window's particle system.
  if (AnimHintObj_t* hint = GetHintObject()) hint->SetParticles(static_cast<ParticlesSystem_t*>(nullptr));
  // Flights are stopped and dropped before the tables and the particle system they were created on
  // go away.
  ClearFlyingHints();
  tables_.clear();
  particles_ = nullptr;
}

void TMG06Window::Init(const TWindowStyle& style) {
  TMiniGameWidget::Init(style);
  PublishGameScriptFunctions();
  // The level is loaded before the cursor is set, since fieldCursor_ comes from the level file.
  RestartGame(true);
  SetCursor(fieldCursor_);
  waitForStart_ = false;
  hintEnabled_ = true;
  SetSkipState(0);
}

void TMG06Window::PostInit(const TWindowStyle& style) {
  TMiniGameWidget::PostInit(style);
  // The fixed step by which every Update advances fades, the win delay and hint flights.
  frameStep_ = GetFrameStep();
}

void TMG06Window::RestartGame(bool full) {
  // LoadLevel(false) returns at once, so a partial restart only clears the end flags and refits
  // the window.
  LoadLevel(full);
  done_ = false;
  won_ = false;
  closingGame_ = false;
  FitToDisplay();
}

void TMG06Window::ClearFlyingHints() {
  for (auto& hint : flyingHints_) hint.emitter->Stop();
  flyingHints_.clear();
}

void TMG06Window::LoadLevel(bool full) {
  // A non-full load keeps the current tables, document and particle system.
  if (!full) return;
  current_ = 0;
  // Flying hints hold the particle system that is about to be replaced.
  ClearFlyingHints();
  tables_.clear();
  document_ = std::make_unique<TiXmlDocument>();
  // The file follows CurrentMiniGameLevel, e.g. level 2 reads assets/minigame6_2.xml.
  gameXmlPath_ = TSharedString::Printf("assets/minigame6_%d.xml", int(CurrentMiniGameLevel));
  const bool read = LoadXmlFile(*document_, gameXmlPath_);
  const TiXmlElement* root = document_->RootElement();

  // A new system is made even without a root. The hint object is pointed at it before the move
  // assignment frees the old one.
  auto system = std::make_unique<ParticlesSystem_t>();
  if (root) system->Load(*root, true);
  if (AnimHintObj_t* hint = GetHintObject()) hint->SetParticles(system.get());
  particleSystem_ = std::move(system);
  particles_ = particleSystem_.get();

  const TiXmlElement* common = root ? root->FirstChildElement("Common") : nullptr;
  if (!common) LogPrintf("ERROR: MG06Window: \"%s\" has no \"Common\" element", gameXmlPath_.CStr());
  fieldCursor_ = ReadTextAttr(common, "mainCursor");
  otherCursor_ = ReadTextAttr(common, "secondCursor");
  ReadFloatAttr(common, "EffTime", MG06EffTime);
  ReadFloatAttr(common, "StartEffTime", MG06StartEffTime);
  // A win_counter missing inside Common gives 0 with a log; without any Common, winDelay_ keeps
  // its previous value.
  if (common && !ReadFloatAttr(common, "win_counter", winDelay_)) {
    winDelay_ = 0;
    LogPrintf("ERROR: MG06Window: Common has no win_counter; 0 is used");
  }
  ReadFloatAttr(common, "speedFlyHintEff", flySpeed_);

  for (const TiXmlElement* t = root ? root->FirstChildElement("Table") : nullptr; t;
       t = t->NextSiblingElement("Table")) {
    auto table = std::make_unique<MG06Table_t>();
    table->finalName = ReadTextAttr(t, "finpict").CStr();
    table->pictElement = t->FirstChildElement("Pict");
    for (const TiXmlElement* g = t->FirstChildElement("gr"); g; g = g->NextSiblingElement("gr")) {
      MG06Group_t group;
      for (const TiXmlElement* i = g->FirstChildElement("Item"); i; i = i->NextSiblingElement("Item")) {
        MG06Item_t item;
        item.name = ReadTextAttr(i, "name").CStr();
        // Items whose name ends in _s are left out of the group entirely.
        if (EndsWith(item.name, "_s")) continue;
        int32_t flag = 0;
        // A missing valid or vis attribute, or the value 0, leaves the flag false.
        item.valid = ReadIntAttr(i, "valid", flag) && flag != 0;
        flag = 0;
        item.shown = ReadIntAttr(i, "vis", flag) && flag != 0;
        group.items.push_back(item);
      }
      table->groups.push_back(std::move(group));
    }
    tables_.push_back(std::move(table));
  }
  // Without a table there is nothing to play and nothing ever completes.
  if (!read || tables_.empty()) MarkUnplayable();
  if (tables_.empty()) {
    LogPrintf("ERROR: MG06Window: \"%s\" has no \"Table\"", gameXmlPath_.CStr());
  } else {
    // Only the first table gets its scene here; later ones are activated when Update moves to
    // them.
    tables_[0]->Activate();
    LogPrintf("MG06Window: table 1 ready");
  }

  findSound_ = TSound::Get("audio/sfx/item_finding.ogg", true, 1000);
  newTableSound_ = TSound::Get("audio/sfx/newtable.ogg", true, 1000);

  const TSharedString image = ReadTextAttr(common, "GenderLettersImg");
  // An empty attribute keeps the panel image or label from before.
  if (!image.IsEmpty()) panelImage_ = TTexture::Get(image, 0);
  const TSharedString label = ReadTextAttr(common, "strPanelText");
  if (!label.IsEmpty()) {
    panelLabel_ = label;
    UpdatePanelText();
  }
}

MG06Table_t* TMG06Window::GetCurrentTable() const {
  // Null when current_ lies outside tables_.
  return current_ >= 0 && size_t(current_) < tables_.size() ? tables_[size_t(current_)].get() : nullptr;
}

void TMG06Window::UpdatePanelText() {
  const MG06Table_t* table = GetCurrentTable();
  const int32_t groups = table ? int32_t(table->groups.size()) : 0;
  const int32_t complete = table ? table->CountComplete() : 0;
  // E.g. the second of three tables with 2 of 5 groups complete gives "2", "3" and "2/5"; without
  // a table the last is "0/0".
  panelArguments_ = {std::to_string(current_ + 1), std::to_string(tables_.size()),
                     std::to_string(complete) + "/" + std::to_string(groups)};
  TStringTable* strings = TPlatform::Get() ? TPlatform::Get()->GetStringTable() : nullptr;
  // Without a string table, the label is looked up through the game host with no arguments filled
  // in.
  panelTextString_ = strings ? strings->GetString(panelLabel_, panelArguments_[0].c_str(), panelArguments_[1].c_str(),
                                                  panelArguments_[2].c_str(), "", "")
                             : GetGameHost().GetString(panelLabel_);
}

void TMG06Window::PlaySound(const char* name) {
  // Any name other than "find" plays the new-table sound.
  const std::shared_ptr<TSound>& sound = std::string(name) == "find" ? findSound_ : newTableSound_;
  if (sound) sound->Play(false);
}

bool TMG06Window::OnMouseDown(const TPixelPoint& point) {
  // Clicks are ignored once the level has ended or is closing, and a tutor window that takes the
  // click consumes it.
  if (done_ || won_ || closingGame_) return true;
  MiniGameTutor_t* tutor = GetTutor();
  if (tutor && tutor->IsWindowShown() && tutor->OnMouseDown(point)) return true;
  MG06Table_t* table = GetCurrentTable();
  // The click that brings the program back from the background acts on nothing.
  if (table && !IsPaused()) {
    TPixelPoint at;
    // When a place cycles, the effect starts at the centre of the newly shown picture and the
    // panel's k/n count is refreshed.
    if (table->OnClick(point.x, point.y, hitTest_, at)) {
      if (particleSystem_) particleSystem_->StartCopyAt("mg6_2", float(at.x), float(at.y), 0, 1);
      UpdatePanelText();
      PlaySound("find");
    }
    // Completion is checked after every click in the playing state, even a click that changed
    // nothing.
    if (table->state == MG06Table_t::kPlaying && table->IsComplete()) table->StartCompleting();
  }
  TMiniGameWidget::OnMouseDown(point);
  return true;
}

bool TMG06Window::OnMouseUp(const TPixelPoint& point) {
  TMiniGameWidget::OnMouseUp(point);
  return true;
}

bool TMG06Window::OnMouseMove(const TPixelPoint& point) {
  if (done_ || won_ || closingGame_ || IsPaused()) return true;
  UpdateGameCursor(point, fieldCursor_, otherCursor_, TPixelPoint{1, 1});
  return true;
}

void TMG06Window::SetGameWin() {
  if (MiniGameTutor_t* tutor = GetTutor()) tutor->FinishCurrentStep();
  MG06Table_t* table = GetCurrentTable();
  if (table && table->state == MG06Table_t::kAppearing) {
    // Finish the fade-in first, so no picture stays half drawn and the
    // table under it is freed.
    table->SetVisibleAlpha(1);
    table->state = MG06Table_t::kPlaying;
    table->elapsed = 0;
    if (current_ > 0) tables_[size_t(current_ - 1)].reset();
  }
  // Only a playing table is solved here; one already completing is left to finish its fade.
  if (table && table->state == MG06Table_t::kPlaying) {
    table->Solve();
    table->StartCompleting();
    UpdatePanelText();
  }
  // won_ makes Update end the level at this table's kCompleted instead of moving on to the next
  // table.
  won_ = true;
  // A level without tables has nothing to fade in.
  if (!table) done_ = true;
}

bool TMG06Window::ShowHint() {
  MG06Table_t* table = GetCurrentTable();
  // False only without a playing table; when no place is left to hint, the call still returns
  // true.
  if (!table || table->state != MG06Table_t::kPlaying) return false;
  TPixelPoint target;
  if (!table->GetHintPoint(target)) return true;
  if (!particleSystem_) return true;
  const float x = float(target.x), y = float(target.y);
  // Without a hint charge the hint flies from the hint button; without either it shows at once.
  const Button_t* from = GetHintObject() ? static_cast<const Button_t*>(GetHintObject()->GetButton())
                                         : static_cast<const Button_t*>(GetHintButton());
  if (flySpeed_ <= 0 || !from) {
    particleSystem_->StartCopyAt("hint", x, y, 0, 1);
    return true;
  }
  // The target effect starts with last argument 0 here, and a flight from the button's centre to
  // the target is added.
  particleSystem_->StartCopyAt("hint", x, y, 0, 0);
  auto flight = std::make_unique<MovingEmitter_t>(particleSystem_.get(), "HintFlying", RectCentre(from->GetRect()),
                                                  TVec2{x, y}, flySpeed_, 0);
  // index keeps the flight's position at launch; index2 follows its position as earlier flights
  // are removed.
  flight->index = flight->index2 = int32_t(flyingHints_.size());
  particleSystem_->SetEmitterState("HintFlying", 1, 1, flight->index);
  flyingHints_.push_back({std::move(flight), 0.0f});
  return true;
}

void TMG06Window::UpdateFlyingHints() {
  if (!particleSystem_) return;
  // i advances only past flights still moving, since a landed one is erased and the next one
  // slides into its slot.
  for (size_t i = 0; i < flyingHints_.size();) {
    TVec2 point;
    FlyingHint& hint = flyingHints_[i];
    MovingEmitter_t& flight = *hint.emitter;
    hint.elapsed += frameStep_;
    // A true return means the flight has landed: the hint emitter is set by its launch index,
    // falling back to its current index2.
    if (!flight.Update(frameStep_, point)) {
      ++i;
      continue;
    }
    if (!particleSystem_->SetEmitterState("hint", 1, 0, flight.index)) {
      particleSystem_->SetEmitterState("hint", 1, 0, flight.index2);
    }
    // A very short flight gives the landing effect a head start, so it shows at once.
    if (hint.elapsed > 0.02f && hint.elapsed < 0.2f) {
      particleSystem_->Update(0.1f);
      particleSystem_->Update(0.1f);
    }
    flight.Stop();
    flyingHints_.erase(flyingHints_.begin() + std::ptrdiff_t(i));
    // Renumbers the remaining flights, e.g. when the middle one of three lands, the last becomes
    // index2 1.
    for (size_t k = 0; k < flyingHints_.size(); ++k) flyingHints_[k].emitter->index2 = int32_t(k);
  }
}

bool TMG06Window::Update() {
  // Finished effects are removed even while paused.
  if (particleSystem_) particleSystem_->RemoveFinished();
  TMiniGameWidget::Update();
  if (IsPaused() || IsUnplayable()) return true;
  // A skip state of 1 wins the level once and is set to 2 so it is not repeated.
  if (GetSkipState() == 1) {
    SetGameWin();
    SetSkipState(2);
  }
  // The win delay runs only after done_, e.g. win_counter 2 with a step of 0.016 waits about 125
  // frames.
  if (done_) winDelay_ -= frameStep_;

  if (MG06Table_t* table = GetCurrentTable()) {
    // Update returns true when a fade-in ends; the table it faded in over is freed then.
    if (table->Update(frameStep_, MG06StartEffTime, MG06EffTime) && current_ > 0) {
      tables_[size_t(current_ - 1)].reset();
      LogPrintf("MG06Window: table %d ready", int(current_ + 1));
    }
    if (table->state == MG06Table_t::kCompleted && !done_) {
      // The last table, or a won level, ends the game; otherwise the next table is activated at
      // alpha 0 to fade in.
      if (size_t(current_) + 1 >= tables_.size() || won_) {
        done_ = true;
      } else {
        table->state = MG06Table_t::kReplaced;
        ++current_;
        MG06Table_t& next = *tables_[size_t(current_)];
        next.Activate();
        next.SetVisibleAlpha(0);
        next.state = MG06Table_t::kAppearing;
        UpdatePanelText();
        PlaySound("newtable");
      }
    }
  }

  // ShowWinMessage is retried each frame until it returns true; CloseGame then runs on the
  // following update.
  if (closingGame_) {
    CloseGame();
  } else if (done_ && winDelay_ < 0) {
    if (ShowWinMessage(TSharedString::Printf("minigameWinMsg6_%d", int(CurrentMiniGameLevel)))) {
      closingGame_ = true;
      LogPrintf("MG06Window: level %d won", int(CurrentMiniGameLevel));
    }
  }
  UpdateFlyingHints();
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  return true;
}

void TMG06Window::Draw() {
  TRenderer* renderer = PeekRenderer();
  // 2D is begun only if not already active, and ended only if begun here.
  const bool began = renderer && !renderer->IsIn2d() && renderer->Begin2d();
  // Tables are drawn in order, so a fading-in table paints over the completed one before it.
  for (const auto& table : tables_) {
    if (table) table->Draw();
  }
  // Particle pass 0 is drawn under the common widgets, pass 1 over them.
  if (particleSystem_) particleSystem_->Draw(0, 0);
  DrawCommon(true);
  if (particleSystem_) particleSystem_->Draw(0, 1);
  if (began) renderer->End2d();
}
