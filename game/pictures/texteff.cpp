/*
 * Loads and runs animated text windows described in main.xml. Load reads the window's attributes,
 * sets up the underlying text, and turns each known child element into a timed effect that
 * interpolates one value. Update advances the clock and starts or steps the effects. Draw paints
 * the text at its current size and alpha, drawing the shadow first.
 */
#include "game/pictures/texteff.h"

#include <cstdio>
#include <optional>

#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "core/text/textblock.h"
#include "game/data/descriptors.h"
#include "game/data/gamedata.h"
#include "game/data/gametext.h"
#include "game/data/xmldocs.h"

// Registers TTextEff as a kind of TText, which is what IsKindOf checks against.
constinit const TClassDescriptor kTextEffClass{"TTextEff", &kTextClass, nullptr};

TClassId TTextEff::ClassId() { return &kTextEffClass; }

namespace {

bool ReadValue(const TiXmlElement& element, float& value) { return ReadFloatAttr(&element, "val", value); }

}  // namespace

class TTextEff::AlphaEff_t : public TTextEff::Eff_t {
 public:
  using Eff_t::Eff_t;
  void Start() override { startValue = owner->alpha; }
  // Interpolates linearly from the value captured by Start, so an effect carries on from wherever
  // earlier effects left the value.
  void Apply(float f) override { owner->alpha = startValue + f * (targetValue - startValue); }
  bool Load(const TiXmlElement& element) override {
    if (!ReadValue(element, targetValue)) return false;
    // A fade-in starts invisible.
    if (targetValue > 0.999f) owner->alpha = 0;
    return true;
  }
};

class TTextEff::SizeEff_t : public TTextEff::Eff_t {
 public:
  using Eff_t::Eff_t;
  void Start() override { startValue = owner->size; }
  void Apply(float f) override { owner->size = startValue + f * (targetValue - startValue); }
  bool Load(const TiXmlElement& element) override { return ReadValue(element, targetValue); }
};

class TTextEff::AngleEff_t : public TTextEff::Eff_t {
 public:
  using Eff_t::Eff_t;
  void Start() override { startValue = owner->angle; }
  void Apply(float f) override { owner->angle = startValue + f * (targetValue - startValue); }
  bool Load(const TiXmlElement& element) override { return ReadValue(element, targetValue); }
};

class TTextEff::ShiftEff_t : public TTextEff::Eff_t {
 public:
  using Eff_t::Eff_t;
  void Start() override {
    startValue = owner->x;
    startY = owner->y;
  }
  // The target is an offset from the start, not an end value: targets 30 and -20 add 30 to x and
  // -20 to y by the end.
  void Apply(float f) override {
    owner->x = startValue + f * targetValue;
    owner->y = startY + f * targetY;
  }
  bool Load(const TiXmlElement& element) override {
    const char* text = element.Attribute("val");
    // Both numbers are needed; a single number fails the effect.
    return text && ScanFloats(text, {&targetValue, &targetY}) == 2;
  }

  float startY = 0;
  float targetY = 0;
};

TTextEff::TTextEff(int32_t creationValue) : creationValue(creationValue) {}

TTextEff::~TTextEff() = default;

void TTextEff::SetText(const TSharedString& value) {
  text = value;
  TText::SetText(value);
}

void TTextEff::Load(const TiXmlElement& element) {
  ReadFloatAttr(&element, "x", x);
  ReadFloatAttr(&element, "y", y);
  ReadIntAttr(&element, "w", w);
  ReadIntAttr(&element, "h", h);
  const TSharedString font = ReadTextAttr(&element, "font");
  int32_t fontHeight = 16;
  ReadIntAttr(&element, "fh", fontHeight);
  {
    // The colours' bounded numbers are told as the element's file's.
    const char* file = XmlFileName(&element);
    std::optional<datanumber::FileScope> numbers;
    if (*file) numbers.emplace(file);
    if (const char* colour = element.Attribute("color")) ParseColorText(colour, textColor);
    if (const char* colour = element.Attribute("shadcolor")) ParseColorText(colour, shadowColor);
  }
  // The shadow offsets are read only when a shadow colour is given. Otherwise they keep their
  // earlier values (0 on a new object), and Draw makes no shadow.
  if (element.Attribute("shadcolor")) {
    ReadIntAttr(&element, "shadx", shadx);
    ReadIntAttr(&element, "shady", shady);
  }
  TSharedString shown;
  const TSharedString label = ReadTextAttr(&element, "text");
  if (!label.IsEmpty()) shown = GetGameText(label);
  // size, angle, lifeTime and alpha are reset before reading, so a missing attribute gives its
  // default. x, y, w, h and the alignments keep their earlier values.
  size = 1;
  ReadFloatAttr(&element, "kxy", size);
  angle = 0;
  ReadFloatAttr(&element, "angle", angle);
  ReadIntAttr(&element, "xAlign", xAlign);
  ReadIntAttr(&element, "yAlign", yAlign);
  lifeTime = -10;
  ReadFloatAttr(&element, "lifeTime", lifeTime);
  alpha = 1;
  ReadFloatAttr(&element, "alpha", alpha);

  // Only alignments 1 and 2 reach the flags. Example: xAlign 2 and yAlign 1 give 2 + 4 = 6.
  int32_t flags = (xAlign == 1 || xAlign == 2) ? xAlign : 0;
  if (yAlign == 1) flags += 4;
  if (yAlign == 2) flags += 8;
  Setup(shown, w, h, flags, font, fontHeight, textColor);

  for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
    const std::string name = child->Value();
    std::unique_ptr<Eff_t> effect;
    if (name == "size") effect = std::make_unique<SizeEff_t>(this);
    else if (name == "move") effect = std::make_unique<ShiftEff_t>(this);
    else if (name == "rotate") effect = std::make_unique<AngleEff_t>(this);
    else if (name == "alpha") effect = std::make_unique<AlphaEff_t>(this);
    else continue;
    float t2 = 0;
    // t1 and t2 are read before the effect's own Load. An alpha effect therefore zeroes the text's
    // alpha only when both of its times are present.
    if (!ReadFloatAttr(child, "t1", effect->t1) || !ReadFloatAttr(child, "t2", t2) || !effect->Load(*child)) {
      LogPrintf("ERROR: Text effect '%s': <%s> lacks t1, t2 or val; skipped", element.Value(), name.c_str());
      continue;
    }
    effect->dur = t2 - effect->t1;
    effects.push_back(std::move(effect));
  }
}

bool TTextEff::Update(float dt) {
  time += dt;
  // A lifeTime of -5 or below, including the default -10, never ends the text.
  if (lifeTime < time && lifeTime > -5) return true;
  for (const auto& effect : effects) {
    // An effect starts on the first update past t1 and is stepped from the next update on. Once
    // time passes its end, it stays at its last stepped value rather than being snapped to the
    // target.
    if (effect->t1 < time && !effect->started) {
      effect->started = true;
      effect->Start();
    } else if (effect->started && time <= effect->t1 + effect->dur) {
      // A zero or negative duration never gets here: t1 < time <= t1 + dur.
      effect->Apply((time - effect->t1) / effect->dur);
    }
  }
  return false;
}

void TTextEff::DrawAt(float px, float py) {
  TTextDrawRequest request;
  request.x = px;
  request.y = py;
  request.maximumBottom = static_cast<float>(h);
  request.scale = size;
  request.lineGap = 0;
  request.alpha = alpha;
  GetTextBlock()->Draw(request);
}

void TTextEff::Draw() {
  TTextBlock* block = GetTextBlock();
  if (!block) return;
  TDraw2dScope scope;
  // The shadow is drawn first, offset and in the shadow colour. The block's colour is then set
  // back before the text itself is drawn.
  if (shadx != 0 || shady != 0) {
    block->SetColor(shadowColor);
    DrawAt(x + static_cast<float>(shadx), y + static_cast<float>(shady));
    block->SetColor(textColor);
  }
  DrawAt(x, y);
}

std::unique_ptr<TTextEff> NewTextEff() { return std::make_unique<TTextEff>(-1); }

std::unique_ptr<TTextEff> CreateTextEff(const TSharedString& name) {
  const TiXmlElement* root = GetMainXml().RootElement();
  const TiXmlElement* section = root ? root->FirstChildElement("TextEffects") : nullptr;
  // An empty name looks nothing up and gives null.
  const TiXmlElement* entry = section && !name.IsEmpty() ? section->FirstChildElement(name.CStr()) : nullptr;
  if (!entry) return nullptr;
  std::unique_ptr<TTextEff> effect = NewTextEff();
  effect->Load(*entry);
  return effect;
}
