/*
 * Runs the traffic junction mini-game. LoadLevel turns the level's XML into textures and into the
 * junctions and cars held in sim_. Each Update advances sim_ by the fixed frameStep_, starts and
 * stops the looping motor sounds, times the klaxons and handles the win. The win comes when sim_
 * sets finishReached; a request from SetGameWin first fades out and removes the black cars and
 * sets visible junctions to their final states. finishDelay_ then holds the win message back, and
 * the Update after it is shown closes the game. Clicks and moves reach sim_ only while no win is
 * underway and no tutor window takes them.
 */
#include "game/minigames/mg10window.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <tinyxml.h>

#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/graphics/vertexset.h"
#include "core/runtime/platform.h"
#include "core/runtime/timesource.h"
#include "core/sound/sound.h"
#include "core/sound/soundinstance.h"
#include "core/windows/windowmanager.h"
#include "game/data/xmldocs.h"
#include "game/minigames/minigamelevel.h"
#include "game/host/gamehost.h"

namespace {

constexpr int32_t kLineList = 2;

// Update loops the two motor names and builds the klaxon names as klaxon1 to klaxon3 from the
// klaxon index; a name missing here leaves that sound silent, because PlaySound skips names it
// cannot find.
const char* const kTrafficSounds[][2] = {
    {"carred", "audio/sfx/motor1.ogg"},     {"carblack", "audio/sfx/motor2.ogg"},
    {"klaxon1", "audio/sfx/klaxon1.ogg"},   {"klaxon2", "audio/sfx/klaxon2.ogg"},
    {"klaxon3", "audio/sfx/klaxon3.ogg"},
};

// Nothing is written when the element or attribute is absent or fewer than two numbers parse, so
// the caller's previous value stays; lightOffset_ keeps the last level's offset when TL_pictdxdy
// is absent.
bool ReadPointAttr(const TiXmlElement* element, const char* name, TVec2& point) {
  const char* text = element ? element->Attribute(name) : nullptr;
  float x = 0, y = 0;
  if (!text || ScanFloats(text, {&x, &y}) != 2) return false;
  point = {x, y};
  return true;
}

bool ReadFlag(const TiXmlElement* element, const char* name, bool fallback) {
  int32_t value = 0;
  return ReadIntAttr(element, name, value) ? value != 0 : fallback;
}

std::shared_ptr<TTexture> Picture(const TiXmlElement* element, const char* name) {
  const TSharedString file = ReadTextAttr(element, name);
  return file.IsEmpty() ? nullptr : TTexture::Get(file, 0);
}

void DrawOutline(TRenderer& renderer, const TPixelRect& r) {
  const float x0 = float(r.left), y0 = float(r.top), x1 = float(r.right), y1 = float(r.bottom);
  const float edges[4][4] = {{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0}};
  for (const auto& e : edges) {
    TLVertex line[2] = {};
    line[0].x = e[0];
    line[0].y = e[1];
    line[1].x = e[2];
    line[1].y = e[3];
    line[0].diffuse = line[1].diffuse = 0xFFFFFFFFu;
    TVertexSet set;
    set.InitFormat2(reinterpret_cast<float*>(line), 2);
    renderer.DrawVertices(kLineList, set);
  }
}

}  // namespace

TClassId TMG10Window::ClassId() {
  static const TClassDescriptor descriptor{"TMG10Window", TWindow::ClassId(), &MakeInstance<TWindow, TMG10Window>};
  return &descriptor;
}

TMG10Window::TMG10Window() : TMiniGameWidget("MG10Window") { infoRetryRestarts_ = true; }

TMG10Window::~TMG10Window() {
  if (redMotor_) redMotor_->Stop();
  if (blackMotor_) blackMotor_->Stop();
}

// RestartGame(true) must come before SetCursor, because fieldCursor_ is read from the level's
// Common element during the load.
void TMG10Window::Init(const TWindowStyle& style) {
  TMiniGameWidget::Init(style);
  PublishGameScriptFunctions();
  Animate(16, true, true, false);
  frameStep_ = 0.016f;
  RestartGame(true);
  SetCursor(fieldCursor_);
  hintEnabled_ = false;
  waitForStart_ = false;
  SetSkipState(0);
  // The horn delays of the load were drawn from the generator's fixed seed.
  random_.Seed(GetFrameworkTime());
}

// With reload false, LoadLevel returns at once, so only the win flags are cleared and the cars and
// junctions stay where they are.
void TMG10Window::RestartGame(bool reload) {
  LoadLevel(reload);
  sim_.finishReached = false;
  winRequested_ = false;
  messageShown_ = false;
  FitToDisplay();
}

void TMG10Window::ClearLevel() {
  // A second load replaces the level: appending would put every car twice
  // on the road, each copy blocking the other.
  if (redMotor_) redMotor_->Stop();
  if (blackMotor_) blackMotor_->Stop();
  redMotor_.reset();
  blackMotor_.reset();
  redMotorOn_ = blackMotorOn_ = false;
  sim_.switches.clear();
  sim_.cars.clear();
  // LoadLevel appends three new klaxons each time, so without this clear every reload would add
  // three more.
  klaxons_.clear();
}

void TMG10Window::ReadCommon(const TiXmlElement* common) {
  background_ = Picture(common, "back");
  lightVertical_ = Picture(common, "TL_G");
  lightVerticalHover_ = Picture(common, "TL_G_O");
  lightHorizontal_ = Picture(common, "TL_S");
  lightHorizontalHover_ = Picture(common, "TL_S_O");
  if (!ReadRectAttr(common, "TL_rect", junctionRect_)) LogPrintf("ERROR: MG10Window: Common has no TL_rect");
  if (!ReadRectAttr(common, "TL_Mouserect", clickRect_)) LogPrintf("ERROR: MG10Window: Common has no TL_Mouserect");
  ReadPointAttr(common, "TL_pictdxdy", lightOffset_);
  redCarTexture_ = Picture(common, "CarRed");
  blackCarTexture_ = Picture(common, "CarBlack");
  ReadFloatAttr(common, "CarShsh", shadowShift_);
  shadowTexture_ = Picture(common, "CarSh");
  struct Number {
    const char* name;
    float* field;
    float fallback;
  };
  // On a failed read the fallback is written explicitly, so a reload of a level lacking the value
  // gets 3, 80 or 1 rather than whatever the field held before.
  const Number numbers[] = {{"CarRotSpeed", &sim_.turnSpeed, 3.0f},
                            {"CarSpeed", &sim_.carSpeed, 80.0f},
                            {"DisapearTime", &fadeTime_, 1.0f}};
  for (const Number& n : numbers) {
    if (!ReadFloatAttr(common, n.name, *n.field)) {
      *n.field = n.fallback;
      LogPrintf("ERROR: MG10Window: Common has no %s; %g is used", n.name, double(n.fallback));
    }
  }
  fieldCursor_ = ReadTextAttr(common, "mainCursor");
  otherCursor_ = ReadTextAttr(common, "secondCursor");
  ReadIntAttr(common, "NeedDrawRects", drawDebugRects_);
}

// Rebuilds the level from assets/minigame10_<level>.xml. The timers are reset and the old level is
// cleared before any early return. levelValid_ is set true only at the end, so a file without
// Common leaves an empty field marked invalid.
void TMG10Window::LoadLevel(bool reload) {
  if (!reload) return;
  finishDelay_ = 2.0f;
  fadeElapsed_ = 0;
  ClearLevel();
  levelValid_ = false;
  gameXmlPath_ = TSharedString::Printf("assets/minigame10_%d.xml", int(CurrentMiniGameLevel));
  // Numbers its readers bound without naming a file are told as the level's.
  const datanumber::FileScope levelNumbers(gameXmlPath_.CStr());
  TiXmlDocument document;
  // An unreadable file marks the game unplayable, which makes Update return early; the empty
  // document then has no root, and the load stops at the Common check.
  if (!LoadXmlFile(document, gameXmlPath_)) MarkUnplayable();
  const TiXmlElement* root = document.RootElement();
  const TiXmlElement* common = root ? root->FirstChildElement("Common") : nullptr;
  if (!common) {
    LogPrintf("ERROR: MG10Window: \"%s\" has no \"Common\" element", gameXmlPath_.CStr());
    return;
  }
  ReadCommon(common);

  // The field size bounds RemoveCarsOutside in Update. Without a background each side falls back
  // on its own, e.g. an 800x0 window gives an 800x768 field.
  if (background_) {
    fieldWidth_ = background_->GetWidth();
    fieldHeight_ = background_->GetHeight();
  } else {
    fieldWidth_ = GetRect().Width() > 0 ? GetRect().Width() : 1024;
    fieldHeight_ = GetRect().Height() > 0 ? GetRect().Height() : 768;
    LogPrintf("ERROR: MG10Window: no background picture; the field is %dx%d", int(fieldWidth_), int(fieldHeight_));
  }

  // Each Switch becomes a junction placed at pos with the shared drawing and click rects. A
  // stateFin value that is read is folded to 0 or 1, e.g. 5 gives 1. The value 2 marks a junction
  // whose state the win fade leaves alone.
  for (const TiXmlElement* e = root->FirstChildElement("Switch"); e; e = e->NextSiblingElement("Switch")) {
    TrafficSwitch_t junction;
    TVec2 position;
    ReadPointAttr(e, "pos", position);
    junction.Place(position, junctionRect_, clickRect_);
    junction.state = ReadFlag(e, "state", false) ? 1 : 0;
    int32_t turn = 0;
    ReadIntAttr(e, "rotAdd", turn);
    if (turn < -1 || turn > 1) {
      LogPrintf("ERROR: MG10Window: junction turn %d at %g,%g is not -1, 0 or 1; 0 is used", int(turn),
                double(position.x), double(position.y));
      turn = 0;
    }
    junction.turn = turn;
    int32_t finalState = 2;
    if (ReadIntAttr(e, "stateFin", finalState)) finalState = finalState != 0 ? 1 : 0;
    junction.finalState = finalState;
    junction.visible = ReadFlag(e, "viz", true);
    junction.finish = ReadFlag(e, "fin", false);
    sim_.switches.push_back(junction);
  }

  // Without both car pictures the cars have no size to collide with.
  const bool carsDrawable = redCarTexture_ && blackCarTexture_;
  if (!carsDrawable) LogPrintf("ERROR: MG10Window: a car picture is missing; the level has no cars");
  // carsDrawable is in the loop condition, so no Car element is read when a picture is missing.
  // Any type other than red gives kind 1, which is drawn with the black picture, and each car
  // takes its picture's size.
  for (const TiXmlElement* e = root->FirstChildElement("Car"); carsDrawable && e; e = e->NextSiblingElement("Car")) {
    TrafficCar_t car;
    car.kind = ReadTextAttr(e, "type") == "red" ? 0 : 1;
    const std::shared_ptr<TTexture>& texture = car.IsRed() ? redCarTexture_ : blackCarTexture_;
    car.width = texture->GetWidth();
    car.height = texture->GetHeight();
    ReadPointAttr(e, "pos", car.position);
    ReadIntAttr(e, "stopped", car.stopped);
    float angle = 0;
    ReadFloatAttr(e, "angle", angle);
    if (!car.SetAngle(angle)) {
      LogPrintf("ERROR: MG10Window: car angle %g is not a right angle; it was snapped", double(angle));
    }
    sim_.cars.push_back(car);
  }
  sim_.MarkStartingSwitches();

  for (const auto& sound : kTrafficSounds) sounds_[sound[0]] = TSound::Get(sound[1], true, 1000);
  // The index i of each klaxon becomes the sound name klaxon<i+1> in Update, so these three match
  // the three klaxon entries of kTrafficSounds.
  for (int i = 0; i < 3; ++i) klaxons_.emplace_back(3.0f, random_);

  const TSharedString image = ReadTextAttr(common, "GenderLettersImg");
  if (!image.IsEmpty()) panelImage_ = TTexture::Get(image, 0);
  const TSharedString label = ReadTextAttr(common, "strPanelText");
  if (!label.IsEmpty()) panelTextString_ = GetGameHost().GetString(label);
  levelValid_ = carsDrawable && sim_.HasRedCar();
}

void TMG10Window::PlaySound(const char* name) {
  auto found = sounds_.find(name);
  if (found != sounds_.end() && found->second) found->second->Play(false);
}

bool TMG10Window::Update() {
  TMiniGameWidget::Update();
  if (IsPaused() || IsUnplayable()) return true;
  // Skip state 1 turns into one win request and is then moved to 2, so the request is not repeated
  // on later ticks.
  if (GetSkipState() == 1) {
    SetGameWin();
    SetSkipState(2);
  }
  // With the load's 2.0 and a 0.016 step, the message waits about 2 / 0.016 = 125 ticks after the
  // finish.
  if (sim_.finishReached) finishDelay_ -= frameStep_;

  sim_.RemoveCarsOutside(fieldWidth_, fieldHeight_);
  const TrafficSim_t::StepResult moved = sim_.Step(frameStep_);

  // While a tutor window is shown, no sound state changes: a running motor loop keeps playing and
  // the klaxon timers stand still.
  MiniGameTutor_t* tutor = GetTutor();
  if (!tutor || !tutor->IsWindowShown()) {
    // Acts only on changes. A car kind that starts moving starts one looping instance, and one
    // that stops has its instance stopped and dropped. on is set even when the sound is missing,
    // so the lookup is not retried each tick.
    auto motor = [this](bool movedNow, bool& on, std::shared_ptr<TSoundInstance>& instance, const char* name) {
      if (movedNow && !on) {
        auto found = sounds_.find(name);
        if (found != sounds_.end() && found->second) instance = found->second->Play(true);
        on = true;
      } else if (!movedNow && on) {
        if (instance) instance->Stop();
        instance.reset();
        on = false;
      }
    };
    motor(moved.redMoved, redMotorOn_, redMotor_, "carred");
    motor(moved.blackMoved, blackMotorOn_, blackMotor_, "carblack");
    // A moving black car or a pending win resets each klaxon's elapsed time, so horns sound only
    // while the black cars stand. Otherwise a klaxon whose Update reports it due plays its klaxon
    // sound.
    for (size_t i = 0; i < klaxons_.size(); ++i) {
      if (moved.blackMoved || winRequested_) {
        klaxons_[i].elapsed = 0;
      } else if (klaxons_[i].Update(frameStep_, random_)) {
        PlaySound(("klaxon" + std::to_string(i + 1)).c_str());
      }
    }
  }

  // The black cars fade linearly from alpha 1 to 0 over fadeTime_: with 1.0 and a 0.016 step,
  // alpha is 1 - 31 * 0.016 = 0.504 after 31 ticks. A fadeTime_ of 0 or less gives alpha 0 and
  // ends the fade on the first tick.
  if (winRequested_) {
    fadeElapsed_ += frameStep_;
    const float alpha = fadeTime_ > 0 ? std::max(0.0f, 1.0f - fadeElapsed_ / fadeTime_) : 0.0f;
    for (TrafficCar_t& car : sim_.cars) {
      if (!car.IsRed()) car.alpha = alpha;
    }
    if (fadeElapsed_ >= fadeTime_) {
      for (TrafficSwitch_t& junction : sim_.switches) {
        if (junction.visible && junction.finalState != 2) junction.state = junction.finalState;
      }
      std::erase_if(sim_.cars, [](const TrafficCar_t& car) { return !car.IsRed(); });
      // A red car that already left the field cannot finish: the skip wins all the same.
      if (!sim_.HasRedCar()) sim_.finishReached = true;
    }
  }

  // The Update after the message is shown closes the game. If ShowWinMessage returns false,
  // messageShown_ stays clear and the message is tried again on the next tick.
  if (messageShown_) {
    CloseGame();
  } else if (sim_.finishReached && finishDelay_ < 0) {
    if (ShowWinMessage(TSharedString::Printf("minigameWinMsg10_%d", int(CurrentMiniGameLevel)))) {
      messageShown_ = true;
      LogPrintf("MG10Window: level %d won", int(CurrentMiniGameLevel));
    }
  }
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  return true;
}

void TMG10Window::SetGameWin() {
  if (MiniGameTutor_t* tutor = GetTutor()) tutor->FinishCurrentStep();
  winRequested_ = true;
}

// No click acts once a win is underway. A tutor window that takes the click consumes it; otherwise
// the click goes to sim_ and then to the base widget.
bool TMG10Window::OnMouseDown(const TPixelPoint& point) {
  if (sim_.finishReached || winRequested_ || messageShown_) return true;
  MiniGameTutor_t* tutor = GetTutor();
  if (tutor && tutor->IsWindowShown() && tutor->OnMouseDown(point)) return true;
  // A click that brings the program back from the background acts on nothing.
  if (!IsPaused()) sim_.Click(point);
  TMiniGameWidget::OnMouseDown(point);
  return true;
}

bool TMG10Window::OnMouseUp(const TPixelPoint& point) {
  TMiniGameWidget::OnMouseUp(point);
  return true;
}

bool TMG10Window::OnMouseMove(const TPixelPoint& point) {
  if (sim_.finishReached || winRequested_ || messageShown_ || IsPaused()) return true;
  if (UpdateGameCursor(point, fieldCursor_, otherCursor_, TPixelPoint{1, 1})) return true;
  MiniGameTutor_t* tutor = GetTutor();
  if (tutor && tutor->IsWindowShown()) return true;
  sim_.Hover(point);
  return true;
}

void TMG10Window::DrawDebugRects() {
  TRenderer* renderer = PeekRenderer();
  if (!renderer) return;
  renderer->SetRenderTexture(nullptr);
  renderer->SetAmbientLight(TRgbaColor{1, 1, 1, 1});
  for (const TrafficSwitch_t& junction : sim_.switches) {
    DrawOutline(*renderer, junction.rect);
    DrawOutline(*renderer, junction.clickArea);
  }
  for (const TrafficCar_t& car : sim_.cars) DrawOutline(*renderer, car.GetBounds(car.direction));
}

// 2D mode is begun only when the renderer is not already in it, and ended only when this call
// began it. The paint order is: background, debug outlines, each car's shadow and then the car,
// the visible junction lights, then the common parts.
void TMG10Window::Draw() {
  TRenderer* renderer = PeekRenderer();
  const bool began = renderer && !renderer->IsIn2d() && renderer->Begin2d();
  if (background_) background_->DrawAt(0, 0, 1, 1, 0, 8);
  if (drawDebugRects_ != 0) DrawDebugRects();
  for (const TrafficCar_t& car : sim_.cars) {
    if (shadowTexture_) {
      shadowTexture_->DrawAt(car.position.x + shadowShift_, car.position.y + shadowShift_, car.alpha, 1, car.heading,
                             0);
    }
    const std::shared_ptr<TTexture>& texture = car.IsRed() ? redCarTexture_ : blackCarTexture_;
    if (texture) texture->DrawAt(car.position.x, car.position.y, car.alpha, 1, car.heading, 0);
  }
  for (const TrafficSwitch_t& junction : sim_.switches) {
    if (!junction.visible) continue;
    // State 1 picks the vertical pictures and any other state the horizontal ones; hover picks the
    // highlighted picture of the pair.
    const std::shared_ptr<TTexture>& light =
        junction.state == 1 ? (junction.hover ? lightVerticalHover_ : lightVertical_)
                            : (junction.hover ? lightHorizontalHover_ : lightHorizontal_);
    if (light) light->DrawAt(junction.position.x + lightOffset_.x, junction.position.y + lightOffset_.y, 1, 1, 0, 0);
  }
  DrawCommon(true);
  if (began) renderer->End2d();
}
