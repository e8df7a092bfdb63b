#pragma once
// Watches one scene picture (a portal's or a quest entry's) and answers
// whether a screen point falls on it or on a picture drawn above it.

#include <cstdint>
#include <vector>

class PictSmall_t;

class SpecPictDetector_t {
 public:
  SpecPictDetector_t() = default;
  virtual ~SpecPictDetector_t() = default;
  SpecPictDetector_t(const SpecPictDetector_t&) = delete;
  SpecPictDetector_t& operator=(const SpecPictDetector_t&) = delete;

  // Whether a picture is of the watched kind.
  virtual bool Matches(const PictSmall_t& pict) const = 0;

  // A target missing from the list leaves the detector without one.
  void Init(PictSmall_t* target, const std::vector<PictSmall_t*>& picts);
  // The covering picture hit at (x, y), the target, or null.
  PictSmall_t* PictAt(int32_t x, int32_t y, int32_t screen) const;

  PictSmall_t* GetTarget() const { return target_; }
  const std::vector<PictSmall_t*>& GetCovering() const { return covering_; }

 private:
  PictSmall_t* target_ = nullptr;
  std::vector<PictSmall_t*> covering_;
  std::vector<uint8_t> mask_;
  int32_t maskWidth_ = 0, maskHeight_ = 0;
};

class PortalDetector_t : public SpecPictDetector_t {
 public:
  bool Matches(const PictSmall_t& pict) const override;
};

class QuestDetector_t : public SpecPictDetector_t {
 public:
  bool Matches(const PictSmall_t& pict) const override;
  // Clears the target's quest flag before the detector goes.
  void Release();
};
