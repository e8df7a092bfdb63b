/*
 * Implements the comics window. Init records the comics name, starts its music, switches to the
 * game-drawn cursor and creates the shared cut-scene in ComicsCutScene. PostInit loads and starts
 * the scene; if it will not start, it frees it and builds a text page from main.xml. Update
 * advances the scene each frame, plays any later music cue once the scene time reaches it, and
 * calls Finish when the scene stops. Clicks skip within the scene or stop it. Every way out ends
 * in Leave, which runs once and hands over to the splash info's next script.
 */
#include "game/menus/comicsspl.h"

#include <cstdio>

#include <tinyxml.h>

#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "core/runtime/message.h"
#include "core/runtime/platform.h"
#include "core/text/textblock.h"
#include "core/windows/windowstyle.h"
#include "game/data/commonvalues.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"
#include "game/data/gametext.h"
#include "game/data/playerprofiles.h"
#include "game/data/xmldocs.h"
#include "game/story/cutscene.h"
#include "game/story/screenhandover.h"
#include "game/ui/animbutton.h"
#include "game/ui/boardwidget.h"
#include "game/ui/cursormanager.h"

constinit const TClassDescriptor kComicsSplClass{"ComicsSpl_t", &kWindowClass, &MakeInstance<TWindow, ComicsSpl_t>};

// One scene at a time: FreeCutScene deletes it and nulls the pointer, and Init frees any earlier
// scene before making its own.
CutScene_t* ComicsSpl_t::ComicsCutScene = nullptr;

namespace {

// Where a comics that cannot be shown says so, in the middle of the page.
const TPixelRect kNoticeRect(212, 284, 812, 484);

// Marks the intro done in the progress and saves it when profiles exist.
void SetIntroDone() {
  GetGameProgress().gameIntroDone = 1;
  if (PlayerProfiles_t* profiles = GetPlayerProfiles()) profiles->SaveProgress();
}

// Sets the default cursor's state: 1 while the comics plays, 0 when it ends or the window goes.
void SetCursorState(int32_t state) {
  if (CursorManager_t* cursors = GetCursorManager()) {
    cursors->SetCursorByName(CursorManager_t::GetDefaultCursorName(), state, TSharedString());
  }
}

// While the comics plays the game's cursor is in state 1: the framework
// shows no picture and the game draws the pointer, here as the scene does.
void KeepPointer(const TPixelPoint& point) {
  if (CursorManager_t* cursors = GetCursorManager()) cursors->SetPos(point.x, point.y);
}

// Returns def for a missing attribute or one without four integers.
TRgbaColor ColourAttr(const TiXmlElement* e, const char* name, const TRgbaColor& def) {
  const TSharedString text = ReadTextAttr(e, name);
  int r = 0, g = 0, b = 0, a = 0;
  if (text.IsEmpty() || ScanInts(text.CStr(), {&r, &g, &b, &a}) != 4) return def;
  TRgbaColor colour;
  colour.SetFromBytes(ClampByte(r), ClampByte(g), ClampByte(b), ClampByte(a));
  return colour;
}

}  // namespace

TClassId ComicsSpl_t::ClassId() { return &kComicsSplClass; }
TWindow* ComicsSpl_t::Create() { return new ComicsSpl_t; }

ComicsSpl_t::ComicsSpl_t() {
  // Read once per window: a click stops the scene only when clickInFlash_ is 1, and
  // flashStopDelay_ is the seconds to wait after such a stop before leaving.
  clickInFlash_ = int32_t(GetCommonFloat("clickinflash", 0));
  flashStopDelay_ = GetCommonFloat("flashStopDelay", 0);
}

ComicsSpl_t::~ComicsSpl_t() {
  FreeCutScene();
  // Gives the framework its cursor back whatever way the window went.
  SetCursorState(0);
}

TSharedString ComicsSpl_t::MusicKey(const TSharedString& comicsName) {
  std::string key = std::string("music_") + comicsName.CStr();
  // Removes only the first occurrence of each part, so "splash/intro.xml" becomes "music_intro".
  for (const char* part : {"splash/", ".xml"}) {
    const size_t at = key.find(part);
    if (at != std::string::npos) key.erase(at, std::string(part).size());
  }
  return TSharedString(key.c_str());
}

void ComicsSpl_t::Init(const TWindowStyle& style) {
  TWindow::Init(style);
  const SplashInfo_t& splash = GetSplashInfo();
  GetGameProgress().AddComicsName(splash.name);
  // The frame step drives both the animation timer and step_, the seconds each Update advances: 20
  // ms gives 0.02.
  const uint32_t animrate = uint32_t(GetCommonFrameStepMs());
  Animate(animrate, true, true, false);
  step_ = float(animrate) / 1000.0f;
  const TSharedString key = MusicKey(splash.name);
  PlayMusicAndAmbient(style.GetString(key, ""), style.GetString("ambient", ""), true);
  // key.CStr() + 6 skips "music_", so music_intro looks up music2_intro. A start time above zero
  // turns it into a cue that Update plays once.
  const std::string second = "music2_" + std::string(key.CStr() + 6);
  const TSharedString secondMusic = style.GetString(second.c_str(), "");
  if (!secondMusic.IsEmpty()) {
    const double start = style.GetNumber((second + "_startTime").c_str(), -1);
    if (start > 0) musicCues_.push_back({secondMusic, float(start), false});
  }
  SetCursorState(1);
  // Frees a scene left by an earlier comics window before the shared pointer is replaced.
  FreeCutScene();
  ComicsCutScene = new CutScene_t(this);
  playing_ = true;
  skipButton_.reset(CreateAnimButton(style.GetString("butskip", "").CStr(), this, 5));
}

void ComicsSpl_t::PostInit(const TWindowStyle& style) {
  TWindow::PostInit(style);
  // Uses the scene Init created, so Init must have run first.
  ComicsCutScene->Load(GetSplashInfo().name.CStr());
  loaded_ = true;
  // playing_ now follows whether the scene really started.
  playing_ = ComicsCutScene->Start();
  if (!playing_) {
    FreeCutScene();
    SetCursorState(0);
    LoadSplTexts();
    // A comics that cannot start (damaged, refused) would leave a blank page:
    // the player is told, and a click leads on as from any text page.
    if (links_.empty()) {
      LogPrintf("comics %s cannot be shown; the player is told", GetSplashInfo().name.CStr());
      notice_ = std::make_unique<TTextBlock>(GetGameText("comicsDamaged"), kNoticeRect.Width(), kNoticeRect.Height(),
                                             TextAlignFlags(1, 1), "fonts/arialBold.mvec", 26,
                                             TRgbaColor(70 / 255.0f, 44 / 255.0f, 20 / 255.0f, 1));
    }
  }
}

void ComicsSpl_t::FreeCutScene() {
  delete ComicsCutScene;
  ComicsCutScene = nullptr;
  // With loaded_ false, StopComicsCutScene no longer acts.
  loaded_ = false;
}

// Counts only while a scene exists and shows its progress bar; the mouse handlers ignore clicks
// then.
bool ComicsSpl_t::IsLoading() const { return ComicsCutScene && ComicsCutScene->HasProgressBar(); }

const char* ComicsSpl_t::UnsettledReason() const {
  if (IsLoading()) return "the comics loads its pictures";
  if (stopPending_) return "the comics leaves";
  return nullptr;
}

void ComicsSpl_t::LoadSplTexts() {
  links_.clear();
  const TiXmlElement* root = GetMainXml().RootElement();
  const TiXmlElement* spl = root ? root->FirstChildElement("Spl") : nullptr;
  for (const TiXmlElement* e = spl ? spl->FirstChildElement("Text") : nullptr; e; e = e->NextSiblingElement("Text")) {
    Link link;
    int x = 0, y = 0, w = 0, h = 0;
    ScanInts(e, "rect", {&x, &y, &w, &h});
    // A negative width or height becomes zero, so the text block never gets a negative size.
    link.rect = TPixelRect::FromXYWH(x, y, w < 0 ? 0 : w, h < 0 ? 0 : h);
    const TSharedString label = ReadTextAttr(e, "textId");
    // A missing textId gives a single space rather than an empty text.
    const TSharedString text = label.IsEmpty() ? TSharedString(" ") : GetGameText(label);
    // Without alignment or font height: left and top, the font's own height.
    int32_t xAlign = 0, yAlign = 0, height = 0;
    ReadIntAttr(e, "xAlign", xAlign);
    ReadIntAttr(e, "yAlign", yAlign);
    ReadIntAttr(e, "fh", height);
    link.colour = ColourAttr(e, "color", TRgbaColor(0, 0, 0, 1));
    // The hover colour falls back to the normal one.
    link.activeColour = ColourAttr(e, "actcolor", link.colour);
    link.text = std::make_unique<TTextBlock>(text, link.rect.Width(), link.rect.Height(),
                                             TextAlignFlags(xAlign, yAlign), ReadTextAttr(e, "font"), height,
                                             link.colour);
    links_.push_back(std::move(link));
  }
  // Shrinks the last text's hit area to its laid-out bounds, so only the text itself reacts.
  // Bounds with right 180 and bottom 24 at 100,400 give 100,400 to 280,424.
  if (!links_.empty()) {
    Link& last = links_.back();
    const TPixelRect span = last.text->GetBounds(1.0f);
    last.rect = TPixelRect(last.rect.left, last.rect.top, last.rect.left + span.right, last.rect.top + span.bottom);
  }
}

void ComicsSpl_t::Leave() {
  // Once: the skip button, a click and the end may all ask for it.
  if (left_) return;
  left_ = true;
  LogPrintf("comics %s: left for %s", GetSplashInfo().name.CStr(), GetSplashInfo().nextScript.CStr());
  // Passes the saved background to the hand-over, then empties it so it is used once.
  CSWithSh("ComicsSpl", GetSplashInfo().nextScript.CStr(), false, SavedBackground());
  RunTransitionLines(this);
  SavedBackground() = "";
}

void ComicsSpl_t::Finish() {
  SetCursorState(0);
  SetIntroDone();
  finished_ = true;
  loaded_ = false;
  // While a delayed stop is pending, Update's timer does the leaving instead.
  if (!stopPending_) Leave();
}

void ComicsSpl_t::StopComicsCutScene() {
  // Acts only on a loaded scene and only when clickinflash is 1; otherwise OnMouseUp goes straight
  // to Leave.
  if (!ComicsCutScene || !loaded_ || clickInFlash_ != 1) return;
  ComicsCutScene->Stop();
  FreeCutScene();
  // A delay above 0.01 s makes Update do the leaving; a shorter one lets OnMouseUp leave at once.
  stopPending_ = flashStopDelay_ > 0.01f;
}

bool ComicsSpl_t::Update() {
  if (skipButton_) skipButton_->Update();
  if (playing_) {
    if (ComicsCutScene) {
      ComicsCutScene->Update(step_);
      // finished_ keeps cues running after Finish. The first frame the scene stops playing calls
      // Finish.
      if (ComicsCutScene->IsPlaying() || finished_) {
        for (MusicCue& cue : musicCues_) {
          // Each cue plays once, on the first frame whose scene time reaches its start.
          if (cue.played || cue.startTime > ComicsCutScene->GetTime()) continue;
          cue.played = true;
          PlayMusicAndAmbient(cue.name, TSharedString(), true);
        }
      } else {
        Finish();
      }
    }
    // playing_ stays true after a stop, so this still runs with the scene gone. At 0.02 s a frame,
    // a 0.5 s delay takes 25 frames.
    if (stopPending_ && !finished_) {
      stopTimer_ += step_;
      if (stopTimer_ >= flashStopDelay_) {
        SetIntroDone();
        stopPending_ = false;
        Leave();
      }
    }
  }
  return true;
}

void ComicsSpl_t::Draw() {
  TRenderer* renderer = PeekRenderer();
  if (!renderer) return;
  const bool began = !renderer->IsIn2d() && renderer->Begin2d();
  if (playing_) {
    if (ComicsCutScene) ComicsCutScene->Draw();
  } else {
    // The text page: white background, the texts, then any notice.
    renderer->FillRectangle(GetLocalRect(), TRgbaColor(1, 1, 1, 1));
    for (const Link& link : links_) DrawTextInRect(link.text.get(), link.rect, 1.0f, 0, 1.0f, false, nullptr);
    if (notice_) DrawTextInRect(notice_.get(), kNoticeRect, 1.0f, 0, 1.0f, false, nullptr);
  }
  // The skip button is hidden while the scene loads.
  if (skipButton_ && !IsLoading()) skipButton_->Render();
  // The game draws the cursor itself, last, so it sits over everything.
  if (CursorManager_t* cursors = GetCursorManager()) cursors->Draw();
  if (began) renderer->End2d();
}

bool ComicsSpl_t::OnMouseDown(const TPixelPoint& point) {
  // The pointer follows the mouse before the loading check, so it moves during loading too.
  KeepPointer(point);
  if (IsLoading()) return false;
  if (skipButton_) skipButton_->OnMouseDown(point.x, point.y);
  if (playing_ || links_.empty()) return false;
  // On the text page, a press on the last text opens that text as a web address and quits the
  // program.
  if (links_.back().rect.Contains(point)) {
    if (TPlatform* platform = TPlatform::Get()) {
      platform->OpenUrl(links_.back().text->GetText());
      platform->Quit(0);
    }
  }
  return false;
}

bool ComicsSpl_t::OnMouseUp(const TPixelPoint& point) {
  KeepPointer(point);
  if (IsLoading()) return false;
  // A release taken by the skip button ends here.
  if (skipButton_ && skipButton_->OnMouseUp(point.x, point.y)) return true;
  if (playing_) {
    // A click first moves the scene to its next point and tries to stop it only when there is
    // none.
    if (ComicsCutScene && ComicsCutScene->SkipToNextPoint()) return true;
    StopComicsCutScene();
    // A stop with a delay leaves when the delay is over.
    if (stopPending_) return true;
  }
  // Reached on the text page, or when the scene was not stopped or stopped without a delay.
  Leave();
  SetCursorState(0);
  return true;
}

bool ComicsSpl_t::OnMouseMove(const TPixelPoint& point) {
  KeepPointer(point);
  if (IsLoading()) return false;
  if (skipButton_) skipButton_->OnMouseMove(point.x, point.y);
  if (playing_ || links_.empty()) return false;
  Link& last = links_.back();
  // The last text takes its hover colour while the pointer is over it.
  last.text->SetColor(last.rect.Contains(point) ? last.activeColour : last.colour);
  return true;
}

bool ComicsSpl_t::OnMessage(TMessage* message) {
  // Only a butskip press while the button exists; the intro is marked done before leaving, as at
  // the natural end.
  if (message && message->GetType() == kButtonPress && skipButton_ && message->GetName() == "butskip") {
    SetIntroDone();
    Leave();
  }
  return false;
}
