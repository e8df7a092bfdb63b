#pragma once
// One table of the picture-cycling game: a picture set in which some places
// show one picture out of a group of alternatives. A click on the shown
// picture of a place shows the next alternative; a place is right when its
// valid alternative shows, and a right place is locked. A table fades in,
// is played, then its final picture fades in.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/rect.h"

class PictMix_t;
struct PictMixDesc_t;
class PictSmall_t;
class TiXmlElement;

// Whether a point hits a picture (its rectangle, then its alpha).
using MG06HitTest = std::function<bool(const PictSmall_t& picture, int32_t x, int32_t y)>;

struct MG06Item_t {
  std::string name;
  PictSmall_t* picture = nullptr;  // the scene's
  bool valid = false;
  bool shown = false;
};

class MG06Group_t {
 public:
  // Every valid item is shown; a group without a valid item always is.
  bool IsComplete() const;
  // Shows the alternative after the hit shown one; out is the centre of the
  // newly shown picture. A single item or a complete group does not react.
  bool OnClick(int32_t x, int32_t y, const MG06HitTest& hit, TPixelPoint& out);
  void Solve();
  size_t Size() const { return items.size(); }

  std::vector<MG06Item_t> items;  // in cycling order
};

// The centre of a picture's rectangle, halves toward zero.
TPixelPoint PictureCentre(const PictSmall_t& picture);

class MG06Table_t {
 public:
  enum State { kAppearing = 0, kPlaying = 1, kCompleting = 2, kCompleted = 3, kReplaced = 4 };

  MG06Table_t();
  ~MG06Table_t();

  // Builds the scene from the "Pict" element and finds the pictures.
  void Activate();
  // Finds every item's and the final picture by name; items whose picture
  // is missing are dropped (logged), so no place can be stuck.
  void BindPictures(const std::function<PictSmall_t*(const std::string&)>& find);
  // Advances a fading state; true when a fade-in ends.
  bool Update(float dt, float startEffTime, float effTime);
  bool OnClick(int32_t x, int32_t y, const MG06HitTest& hit, TPixelPoint& out);
  bool IsComplete() const;
  int32_t CountComplete() const;
  void Solve();
  void SetVisibleAlpha(float alpha);
  // The shown picture of the first place that is not right.
  bool GetHintPoint(TPixelPoint& out) const;
  // Enters the completing state and shows the final picture (alpha 0).
  void StartCompleting();
  void Draw();

  int32_t state = kPlaying;
  float elapsed = 0;
  std::vector<MG06Group_t> groups;
  std::unique_ptr<PictMixDesc_t> description;
  std::unique_ptr<PictMix_t> scene;
  const TiXmlElement* pictElement = nullptr;
  std::string finalName;
  PictSmall_t* finalPicture = nullptr;
};
