#pragma once
// A running effect of one scene picture: an ordered list of elementary
// effects (fade, scale, slide, move to a point, turn, and a shaded mesh whose
// grid points drift) sharing one clock and writing one picture state, from
// which the picture is drawn. Effects are described by name in the
// "PictEffects" section of main.xml.

#include <cstdint>
#include <memory>
#include <vector>

#include <tinyxml.h>

#include "core/base/sharedstring.h"
#include "core/base/vec.h"
#include "core/graphics/vertexset.h"
#include "game/pictures/atlasimage.h"

class TEffHolder_t;

class PictEff_t {
 public:
  class Eff_t {
   public:
    explicit Eff_t(PictEff_t* owner) : owner(owner) {}
    virtual ~Eff_t() = default;
    // Once per frame from PictEff_t::Update.
    virtual void Step();
    virtual void Start() = 0;
    virtual void Apply() = 0;
    virtual void Load(const TiXmlElement& element) = 0;
    // Only used while the picture's own image is empty.
    virtual void Draw() {}

    PictEff_t* owner;
    float t1 = 0;
    float dur = 0;
    bool needCycle = false;
    bool started = false;
    bool finished = false;
    bool breakAll = false;
    float tIdle = 0;

   protected:
    // (clock - t1) / dur; a duration of 0 counts as already over.
    float Fraction() const;
    // Reads t1 and t2 into t1 and dur.
    void LoadTimes(const TiXmlElement& element);
  };

  class AlphaEff_t;
  class SizeEff_t;
  class SizeAbsEff_t;
  class ShiftEff_t;
  class RotEff_t;
  class MoveEff_t;
  class Rot3DEff_t;

  PictEff_t();
  ~PictEff_t();
  PictEff_t(const PictEff_t&) = delete;
  PictEff_t& operator=(const PictEff_t&) = delete;

  bool Load(const TiXmlElement& element);
  // True when the effect has ended.
  bool Update(float dt);
  // The clock jumps to the start of the earliest part not yet begun: a
  // picture that only waits goes on at once. False when none waits.
  bool SkipWait();
  void Draw();
  void ResetOffset() { curPos = basePos; }
  void SetAlpha(int32_t value) { alpha = value; }

  TSharedString name;
  TEffHolder_t* listener = nullptr;
  AtlasImage_t image;
  TVec2 basePos;
  int32_t srcHeight = 0, srcWidth = 0;
  TVec2 size;
  TVec2 curPos;
  int32_t alpha = 255;
  float time = -10;
  float clock = 0;
  bool keepZOrder = false;
  bool drawOverAll = false;
  TVec2 scale{1, 1};
  float angle = 0;
  std::vector<std::unique_ptr<Eff_t>> effects;
  float zoomFactor = 1;
  float endTime = 0;
  TVec2 moveTarget;
  bool finishedKept = false;
};

class PictEff_t::AlphaEff_t : public PictEff_t::Eff_t {
 public:
  using Eff_t::Eff_t;
  void Start() override;
  void Apply() override;
  void Load(const TiXmlElement& element) override;
  int32_t startAlpha = 0, targetAlpha = 0;
};

class PictEff_t::SizeEff_t : public PictEff_t::Eff_t {
 public:
  using Eff_t::Eff_t;
  void Start() override;
  void Apply() override;
  void Load(const TiXmlElement& element) override;
  TVec2 startScale, targetScale;
  float kx = 1, ky = 1;
};

class PictEff_t::SizeAbsEff_t : public PictEff_t::SizeEff_t {
 public:
  using SizeEff_t::SizeEff_t;
  void Start() override;
  void Load(const TiXmlElement& element) override;
  float sizeW = 0, sizeH = 0;
};

class PictEff_t::ShiftEff_t : public PictEff_t::Eff_t {
 public:
  using Eff_t::Eff_t;
  void Start() override;
  void Apply() override;
  void Load(const TiXmlElement& element) override;
  TVec2 startPos, shift;
};

class PictEff_t::RotEff_t : public PictEff_t::Eff_t {
 public:
  using Eff_t::Eff_t;
  void Start() override;
  void Apply() override;
  void Load(const TiXmlElement& element) override;
  float startAngle = 0, targetAngle = 0;
  // The loaded turn in radians.
  float turn = 0;
};

class PictEff_t::MoveEff_t : public PictEff_t::Eff_t {
 public:
  explicit MoveEff_t(PictEff_t* owner);
  void Step() override;
  void Start() override;
  void Apply() override;
  void Load(const TiXmlElement& element) override;
  TVec2 startPos;
  float distance = 0;
  float speed = 0;
  TVec2 direction;
  TVec2 shiftDst;
};

// The picture drawn as a lit 3 x 2 grid of quads turning about the vertical
// axis; each grid point drifts by its (dx, dy) once per applied frame.
class PictEff_t::Rot3DEff_t : public PictEff_t::RotEff_t {
 public:
  Rot3DEff_t(PictEff_t* owner, const AtlasImage_t& image, const TVec2& position);
  void Start() override;
  void Apply() override;
  void Load(const TiXmlElement& element) override;
  void Draw() override;

  static constexpr int kColumns = 4, kRows = 3, kMeshVertices = 72;
  TVec2 corners[4];
  TVec2 texRect[2]{{0, 0}, {1, 1}};
  TVec2 offsets[kColumns * kRows];  // column-major: column * kRows + row
  TVertex grid[kColumns * kRows]{};
  TVertex mesh[kMeshVertices]{};
  AtlasImage_t image;
  float currentAngle = 0;
  int32_t lastColumnShiftOfTexture = 0;

 private:
  void BuildGrid();
  void BuildMesh();
};

// Draws a format-0 triangle list with the image's texture under one white
// light from the viewer.
void DrawLitMesh(const AtlasImage_t& image, TVertex* vertices, uint32_t count, int32_t blendMode);
