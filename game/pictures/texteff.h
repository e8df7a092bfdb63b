#pragma once
// An animated piece of text: a text window whose text comes from the string
// table, drawn with an optional drop shadow, whose size, position, angle and
// opacity follow timed effects until its life time has passed. Entries are
// described by name in the "TextEffects" section of main.xml.

#include <cstdint>
#include <memory>
#include <vector>

#include <tinyxml.h>

#include "core/base/colour.h"
#include "core/base/sharedstring.h"
#include "core/windows/text.h"

extern const TClassDescriptor kTextEffClass;

class TTextEff : public TText {
 public:
  // One timed change of a value of the owner, from its value at the start to
  // the target over [t1, t1 + dur].
  class Eff_t {
   public:
    explicit Eff_t(TTextEff* owner) : owner(owner) {}
    virtual ~Eff_t() = default;
    virtual void Start() = 0;
    // fraction: the time since t1 over the duration.
    virtual void Apply(float fraction) = 0;
    // Reads "val"; false when it does not parse (the effect is then dropped).
    virtual bool Load(const TiXmlElement& element) = 0;

    TTextEff* owner;
    float t1 = 0;
    float dur = 0;
    bool started = false;
    float startValue = 0;
    float targetValue = 0;
  };
  class AlphaEff_t;
  class SizeEff_t;
  class ShiftEff_t;
  class AngleEff_t;

  explicit TTextEff(int32_t creationValue);
  ~TTextEff() override;

  static TClassId ClassId();
  const char* GetClassName() const override { return "TTextEff"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  void Draw() override;
  void SetText(const TSharedString& text) override;

  void Load(const TiXmlElement& element);
  // True once the life time has passed (the effects are then not stepped).
  bool Update(float dt);

  float x = 0, y = 0;
  int32_t w = 0, h = 0;
  TRgbaColor textColor{0, 0, 0, 0};
  TRgbaColor shadowColor{0, 0, 0, 0};
  TSharedString text;
  float lifeTime = -10;
  float time = 0;
  float size = 1;
  float angle = 0;
  float alpha = 1;
  int32_t xAlign = 1, yAlign = 1;
  std::vector<std::unique_ptr<Eff_t>> effects;
  int32_t creationValue;
  int32_t shadx = 0, shady = 0;

 private:
  void DrawAt(float px, float py);
};

// The entry of "TextEffects" named `name`, loaded; null when main.xml has no
// such section or entry.
std::unique_ptr<TTextEff> CreateTextEff(const TSharedString& name);
std::unique_ptr<TTextEff> NewTextEff();
