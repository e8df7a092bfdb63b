/*
 * Reads a cut-scene XML document into the CutScene_t model: pictures from Pict, frame sets with
 * their items, texts and emitters, captions from Text, overlay cues from Shadows, skip times and
 * an optional loading bar. Every failed check throws a Refusal. LoadFromText catches it, logs the
 * reason and calls Clear, so a refused file leaves an empty model. Frame sets and items keep raw
 * pointers into pictures_ and to emitters_, both owned by the model. Per-second speeds are worked
 * out here from each set's length, for playback to use.
 */
#include "game/story/cutscene.h"

#include <cmath>
#include <cstdio>
#include <set>

#include <tinyxml.h>

#include "core/files/file.h"
#include "core/files/log.h"
#include "core/graphics/texture.h"
#include "core/text/textblock.h"
#include "core/windows/window.h"
#include "game/data/descriptors.h"
#include "game/data/gametext.h"
#include "game/data/xmldocs.h"
#include "game/particles/emittermanager.h"
#include "game/pictures/pictsmall.h"
#include "game/ui/boardwidget.h"

namespace {

// The byte ceiling handed to FileReadAll: 4 << 20 is 4,194,304 bytes.
constexpr uint32_t kMaxFileBytes = 4u << 20;
// Tiles per side of one picture; a grid beyond this is a damaged file.
constexpr int32_t kMaxTilesPerSide = 64;
// Used when the Shadows element has no descript attribute; ShadowOverlay_t::Load reads it like a
// descript.
constexpr char kDefaultOverlay[] = "backgrounds/sh1;0,0,1024,768;1.0;1.0";

// A refused file: the reason in the log, the model left empty.
struct Refusal {
  std::string reason;
};

// A missing or unreadable attribute gives def; a present value that is NaN or infinite throws, so
// no attribute brings a non-finite number into the model.
float FloatAttr(const TiXmlElement* e, const char* name, float def) {
  float value = def;
  if (!ReadFloatAttr(e, name, value)) return def;
  if (!std::isfinite(value)) throw Refusal{std::string("attribute ") + name + " is not a finite number"};
  return value;
}

// Unlike FloatAttr this never throws: anything ReadIntAttr cannot read falls back to def.
int32_t IntAttr(const TiXmlElement* e, const char* name, int32_t def) {
  int32_t value = def;
  return ReadIntAttr(e, name, value) ? value : def;
}

bool HasAttr(const TiXmlElement* e, const char* name) { return e && e->Attribute(name) != nullptr; }

// ParseTextDescriptor fills rect from the descriptor, and the block is sized by that rect and
// takes parsed.alignFlags. A zero-sized rectangle passes; only a negative width or height is
// refused.
std::unique_ptr<TTextBlock> MakeText(const TSharedString& descriptor, int32_t alignFlags, const TSharedString& text,
                                     TPixelRect& rect) {
  TextDescriptor_t parsed;
  ParseTextDescriptor(descriptor, alignFlags, rect, parsed);
  if (rect.Width() < 0 || rect.Height() < 0) throw Refusal{"a text rectangle has a negative size"};
  return std::make_unique<TTextBlock>(text, rect.Width(), rect.Height(), parsed.alignFlags, parsed.font,
                                      parsed.fontSize, parsed.color);
}

}  // namespace

// ---------------------------------------------------------------- parts

CutScenePicture_t::CutScenePicture_t() = default;

// The picture owns animated, made by PictSmall_t::CreateFromXml, and frees it here.
CutScenePicture_t::~CutScenePicture_t() { delete animated; }

CutSceneFrameSet_t::CutSceneFrameSet_t() = default;
CutSceneFrameSet_t::~CutSceneFrameSet_t() = default;

// The bar's rectangle starts at barX, barY and is sized by the bar texture, or 100 by 30 when no
// barImg is given or its texture is null. For example, barX 200 and barY 600 with no texture give
// 200,600 to 300,630.
CutSceneProgressBar_t::CutSceneProgressBar_t(TWindow* owner, const TiXmlElement& element) {
  const TSharedString bgName = ReadTextAttr(&element, "bgImg");
  const TSharedString barName = ReadTextAttr(&element, "barImg");
  if (!bgName.IsEmpty()) background_ = TTexture::Get(bgName, 0);
  if (!barName.IsEmpty()) bar_ = TTexture::Get(barName, 0);
  barLeft_ = IntAttr(&element, "barX", 0);
  barTop_ = IntAttr(&element, "barY", 0);
  barRight_ = barLeft_ + (bar_ ? bar_->GetWidth() : 100);
  barBottom_ = barTop_ + (bar_ ? bar_->GetHeight() : 30);
  TSharedString colour = ReadTextAttr(&element, "barColor");
  // The colour is read as r,g,b,a with each part clamped to a byte; the default is opaque yellow.
  if (colour.IsEmpty()) colour = "255,255,0,255";
  int r = 0, g = 0, b = 0, a = 0;
  ScanInts(colour.CStr(), {&r, &g, &b, &a});
  colour_.SetFromBytes(ClampByte(r), ClampByte(g), ClampByte(b), ClampByte(a));
  const float max = FloatAttr(&element, "maxValue", 1.0f);
  // A zero or negative maxValue becomes 1, so Advance never divides by zero or turns the ratio
  // negative.
  maxValue_ = max > 0 ? max : 1.0f;
  ratio_ = 0;
  // The background is centred on the owner's size; with no background or no owner the centre stays
  // at 0,0.
  if (background_ && owner) {
    centreX_ = owner->GetWidth() / 2;
    centreY_ = owner->GetHeight() / 2;
  }
}

// ---------------------------------------------------------------- the model

CutScene_t::CutScene_t(TWindow* owner) : owner_(owner) {}

CutScene_t::~CutScene_t() { Clear(); }

// Leaves the model as a refused load does: with no frame sets, Start returns false. Frame sets go
// first because they point into pictures_ and emitters_.
void CutScene_t::Clear() {
  frameSets_.clear();
  texts_.clear();
  shadowCues_.clear();
  pictures_.clear();
  pictureNames_.clear();
  emitters_.reset();
  skipTimes_.clear();
  progressBar_.reset();
  caption_.reset();
  setIndex_ = -1;
  state_ = kIdle;
}

// Null for an unknown name; frame-set items use that to drop references to pictures the file never
// declared.
CutScenePicture_t* CutScene_t::FindPicture(const TSharedString& name) const {
  auto it = pictures_.find(name.CStr());
  return it == pictures_.end() ? nullptr : it->second.get();
}

// A null path or a failed read is logged and returns false without calling Clear.
bool CutScene_t::Load(const char* path) {
  std::string bytes;
  if (!path || !FileReadAll(path, bytes, kFileReadBinary, kMaxFileBytes)) {
    LogPrintf("ERROR: cut-scene %s cannot be read", path ? path : "(none)");
    return false;
  }
  return LoadFromText(bytes, path);
}

// name is used only in messages. Every way out other than Read returning true ends in Clear, so no
// partial pictures or sets survive.
bool CutScene_t::LoadFromText(const std::string& xml, const char* name) {
  TiXmlDocument document;
  if (!ParseXmlText(document, xml, name) || !document.RootElement()) {
    LogPrintf("ERROR: cut-scene %s refused: not a readable XML file", name);
    return false;
  }
  try {
    if (Read(*document.RootElement(), name)) return true;
  } catch (const Refusal& refusal) {
    LogPrintf("ERROR: cut-scene %s refused: %s", name, refusal.reason.c_str());
  }
  Clear();
  return false;
}

bool CutScene_t::Read(const TiXmlElement& root, const char* name) {
  const TiXmlElement* pict = root.FirstChildElement("Pict");
  const TiXmlElement* text = root.FirstChildElement("Text");
  const TiXmlElement* shadows = root.FirstChildElement("Shadows");
  // All three elements are required, even when empty.
  if (!pict || !text || !shadows) throw Refusal{"it needs its Pict, Text and Shadows elements"};

  // The clip rectangle starts as the owner's screen rectangle, and x1, y1, x2 and y2 each override
  // one side. With no owner it starts empty. For example, an owner at 0,0,1024,768 with only x2
  // set to 800 gives 0,0,800,768.
  rect_ = owner_ ? owner_->GetScreenRect() : TPixelRect();
  // The bar is made before the pictures are read; whether it exists decides at the end whether
  // textures load at once or one step per frame.
  if (const TiXmlElement* bar = root.FirstChildElement("LoadingProgressBar")) {
    progressBar_ = std::make_unique<CutSceneProgressBar_t>(owner_, *bar);
  }
  rect_.left = IntAttr(&root, "x1", rect_.left);
  rect_.top = IntAttr(&root, "y1", rect_.top);
  rect_.right = IntAttr(&root, "x2", rect_.right);
  rect_.bottom = IntAttr(&root, "y2", rect_.bottom);
  if (rect_.right < rect_.left || rect_.bottom < rect_.top) throw Refusal{"its clip rectangle is inverted"};
  // FillBackGround is on by default, and any nonzero value counts as on.
  fillBackground_ = IntAttr(&root, "FillBackGround", 1) != 0;
  blockSkip_ = IntAttr(&root, "BlockSkip", 0) != 0;
  needBackShadow_ = IntAttr(&root, "NeedBackShadow", 0) != 0;

  for (const TiXmlElement* item = pict->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) {
    // An Item without a name is skipped; a repeated name refuses the whole file.
    if (!HasAttr(item, "name")) continue;
    auto picture = std::make_unique<CutScenePicture_t>();
    picture->name = ReadTextAttr(item, "name");
    if (pictures_.count(picture->name.CStr())) throw Refusal{std::string("picture ") + picture->name.CStr() + " is named twice"};
    picture->width = IntAttr(item, "width", 0);
    picture->height = IntAttr(item, "height", 0);
    picture->cols = IntAttr(item, "cols", 1);
    picture->rows = IntAttr(item, "rows", 1);
    if (picture->width < 0 || picture->height < 0) throw Refusal{"a picture has a negative size"};
    if (picture->cols < 1 || picture->rows < 1 || picture->cols > kMaxTilesPerSide || picture->rows > kMaxTilesPerSide) {
      throw Refusal{std::string("picture ") + picture->name.CStr() + " has a tile grid out of 1.." +
                    std::to_string(kMaxTilesPerSide)};
    }
    for (const TiXmlElement* t = item->FirstChildElement("texture"); t; t = t->NextSiblingElement("texture")) {
      picture->textureNames.push_back(ReadTextAttr(t, "name"));
    }
    // Fewer textures than tiles are allowed, and the missing tiles are simply not drawn; cols 2
    // and rows 2 allow up to 4 textures.
    if (picture->textureNames.size() > size_t(picture->cols * picture->rows)) {
      throw Refusal{std::string("picture ") + picture->name.CStr() + " has more textures than tiles"};
    }
    // The animated PictItem is read only when no texture is listed.
    if (picture->textureNames.empty()) {
      if (const TiXmlElement* animated = item->FirstChildElement("PictItem")) {
        picture->animated = PictSmall_t::CreateFromXml(*animated, false);
      }
    }
    if (const TiXmlElement* label = item->FirstChildElement("Text")) {
      // Both alignments default to 1 when absent.
      const int32_t align = TextAlignFlags(IntAttr(label, "xAlign", 1), IntAttr(label, "yAlign", 1));
      picture->labelText = ReadTextAttr(label, "string");
      // An empty string id shows no text; any other id is looked up through GetGameText.
      const TSharedString shown = picture->labelText.IsEmpty() ? TSharedString() : GetGameText(picture->labelText);
      picture->label = MakeText(ReadTextAttr(label, "descript"), align, shown, picture->labelRect);
      picture->coefMoveSpeedX = FloatAttr(label, "coefMoveSpeedX", 1.0f);
      picture->coefMoveSpeedY = FloatAttr(label, "coefMoveSpeedY", 1.0f);
    }
    // pictureNames_ keeps file order for loading, while the map is ordered by name.
    pictureNames_.push_back(picture->name);
    pictures_[picture->name.CStr()] = std::move(picture);
  }

  // Read before the sets, so each set can hold a pointer to it; a set's emitter names are kept
  // only when it exists.
  if (const TiXmlElement* manager = root.FirstChildElement("EmitterManager")) {
    emitters_ = std::make_unique<EmitterManager_t>();
    emitters_->Load(*manager);
  }

  for (const TiXmlElement* e = root.FirstChildElement("FramesSet"); e; e = e->NextSiblingElement("FramesSet")) {
    auto set = std::make_unique<CutSceneFrameSet_t>();
    set->emitters = emitters_.get();
    set->lengthTime = FloatAttr(e, "lengthTime", 0.0f);
    if (set->lengthTime < 0) throw Refusal{"a frame set has a negative length"};
    set->scaleStart = FloatAttr(e, "ScaleStart", 1.0f);
    set->scaleEnd = FloatAttr(e, "ScaleEnd", 1.0f);
    set->alphaStart = FloatAttr(e, "AlphaStart", 1.0f);
    set->alphaEnd = FloatAttr(e, "AlphaEnd", 1.0f);
    const float length = set->lengthTime;
    // Speeds are per second; a zero-length set keeps speed 0. For example, ScaleStart 1, ScaleEnd
    // 2 and lengthTime 4 give a scaleSpeed of 0.25.
    if (length > 0) {
      set->scaleSpeed = (set->scaleEnd - set->scaleStart) / length;
      set->alphaSpeed = (set->alphaEnd - set->alphaStart) / length;
    }
    const TiXmlElement* setText = e->FirstChildElement("Text");
    if (setText && HasAttr(setText, "descript")) {
      const TSharedString label = ReadTextAttr(setText, "str");
      // Alignment flags 5, the same as the caption block's.
      set->text = MakeText(ReadTextAttr(setText, "descript"), 5, label.IsEmpty() ? TSharedString() : GetGameText(label),
                           set->textRect);
      set->hasText = true;
    }
    for (const TiXmlElement* i = e->FirstChildElement("Item"); i; i = i->NextSiblingElement("Item")) {
      // Items that name an unknown picture are dropped, so a set can hold fewer items than the
      // file lists.
      CutScenePicture_t* picture = FindPicture(ReadTextAttr(i, "name"));
      if (!picture) continue;
      CutSceneFrameItem_t item;
      item.picture = picture;
      item.xStart = IntAttr(i, "xStart", 0);
      item.yStart = IntAttr(i, "yStart", 0);
      // The end defaults to the start, which leaves the item in place.
      item.xEnd = IntAttr(i, "xEnd", item.xStart);
      item.yEnd = IntAttr(i, "yEnd", item.yStart);
      item.scaleStart = FloatAttr(i, "ScaleStart", 1.0f);
      item.scaleEnd = FloatAttr(i, "ScaleEnd", 1.0f);
      item.alphaStart = FloatAttr(i, "AlphaStart", 1.0f);
      item.alphaEnd = FloatAttr(i, "AlphaEnd", 1.0f);
      if (length > 0) item.alphaSpeed = (item.alphaEnd - item.alphaStart) / length;
      item.moving = item.xStart != item.xEnd || item.yStart != item.yEnd;
      item.scaling = item.scaleStart != item.scaleEnd;
      // Pixels per second: xStart 0, xEnd 300 and length 3 give an xSpeed of 100.
      if (item.moving && length > 0) {
        item.xSpeed = float(item.xEnd - item.xStart) / length;
        item.ySpeed = float(item.yEnd - item.yStart) / length;
      }
      set->items.push_back(item);
    }
    // Places every item at its start position and scale before anything is drawn.
    set->Rewind();
    if (emitters_) {
      for (const TiXmlElement* m = e->FirstChildElement("emitter"); m; m = m->NextSiblingElement("emitter")) {
        set->emitterNames.push_back(ReadTextAttr(m, "name"));
      }
    }
    frameSets_.push_back(std::move(set));
  }

  // The caption block starts with no text; Update puts each TextItem's text into it when that
  // item's time comes.
  caption_ = MakeText(ReadTextAttr(text, "descript"), 5, TSharedString(), captionRect_);
  for (const TiXmlElement* t = text->FirstChildElement("TextItem"); t; t = t->NextSiblingElement("TextItem")) {
    CutSceneText_t entry;
    const TSharedString label = ReadTextAttr(t, "str");
    if (!label.IsEmpty()) entry.text = GetGameText(label);
    // An entry without times shows only after 1000 s of play.
    entry.timeStart = FloatAttr(t, "timeStart", 1000.0f);
    entry.timeEnd = FloatAttr(t, "timeEnd", 1000.0f);
    texts_.push_back(entry);
  }

  TSharedString overlay = ReadTextAttr(shadows, "descript");
  if (overlay.IsEmpty()) overlay = kDefaultOverlay;
  // An overlay that cannot be loaded refuses the whole file.
  if (!shadow_.Load(overlay.CStr(), name)) throw Refusal{std::string("its overlay \"") + overlay.CStr() + "\" cannot be read"};
  shadowDelay_ = FloatAttr(shadows, "shadowDelay", 0.3f);
  shadowTimer_ = 0;
  for (const TiXmlElement* s = shadows->FirstChildElement("ShadowItem"); s; s = s->NextSiblingElement("ShadowItem")) {
    if (!HasAttr(s, "timeStartHide")) continue;
    // Cues keep file order, and playback stops scanning at the first cue not yet due, so their
    // times are expected to rise.
    shadowCues_.push_back({false, FloatAttr(s, "timeStartHide", 0.0f)});
  }

  if (const TiXmlElement* skips = root.FirstChildElement("SkipTimes")) {
    for (const TiXmlElement* s = skips->FirstChildElement("skipItem"); s; s = s->NextSiblingElement("skipItem")) {
      // Skip points are searched in file order for the first one later than now, so their times
      // are expected to rise as well.
      if (HasAttr(s, "time")) skipTimes_.push_back(FloatAttr(s, "time", 0.0f));
    }
  }

  // Only this first start warms the emitters up; later sets start without the extra 0.2 s step.
  if (!frameSets_.empty()) frameSets_.front()->Start(true);
  // Without a bar every picture loads now; with one, Update loads one step per frame until all are
  // in.
  if (!progressBar_) LoadTexturesStep();
  (void)name;
  return true;
}
