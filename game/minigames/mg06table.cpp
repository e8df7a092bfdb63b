/*
 * Runs one table of alternative pictures. Activate builds the picture scene from the "Pict"
 * element and binds each group's items to pictures by name. Within a group, a click on the shown
 * picture hides it and shows the next one in turn. A group is complete when all of its valid items
 * are shown. The table's state goes from appearing (fade-in) to playing, where clicks count, then
 * to completing, where the final picture fades in, and last to completed.
 */
#include "game/minigames/mg06table.h"

#include <algorithm>

#include <tinyxml.h>

#include "core/files/log.h"
#include "game/play/pictmix.h"
#include "game/pictures/pictsmall.h"

bool MG06Group_t::IsComplete() const {
  // Invalid items are ignored, so an empty group, or one with no valid items, counts as complete.
  return std::all_of(items.begin(), items.end(), [](const MG06Item_t& item) { return !item.valid || item.shown; });
}

TPixelPoint PictureCentre(const PictSmall_t& picture) {
  const TPixelRect& r = picture.screenRect;
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool MG06Group_t::OnClick(int32_t x, int32_t y, const MG06HitTest& hit, TPixelPoint& out) {
  // Groups with one item or none never react, and neither do complete ones.
  if (items.size() <= 1 || IsComplete()) return false;
  for (size_t i = 0; i < items.size(); ++i) {
    MG06Item_t& item = items[i];
    if (!item.shown || !item.picture || !hit(*item.picture, x, y)) continue;
    item.shown = false;
    item.picture->visible = false;
    // Wraps around: with 3 items, a click on item 2 shows item 0. out is set only when the next
    // item has a picture.
    MG06Item_t& next = items[(i + 1) % items.size()];
    next.shown = true;
    if (next.picture) {
      next.picture->visible = true;
      out = PictureCentre(*next.picture);
    }
    return true;
  }
  return false;
}

void MG06Group_t::Solve() {
  for (MG06Item_t& item : items) {
    item.shown = item.valid;
    if (item.picture) item.picture->visible = item.valid;
  }
}

MG06Table_t::MG06Table_t() = default;

MG06Table_t::~MG06Table_t() {
  // The scene refers to its description.
  scene.reset();
  description.reset();
}

void MG06Table_t::Activate() {
  // Without the element no scene is made, so Draw and SetVisibleAlpha do nothing.
  if (!pictElement) {
    LogPrintf("ERROR: MG06Window: a table has no \"Pict\" element");
    return;
  }
  description = std::make_unique<PictMixDesc_t>();
  description->Load(*pictElement);
  // The scene keeps a raw pointer to the description, which is why the destructor resets the scene
  // first.
  scene = std::make_unique<PictMix_t>(description.get(), 0, 0, 1.0f, 0, nullptr);
  BindPictures([this](const std::string& name) { return scene->FindPict(name); });
}

void MG06Table_t::BindPictures(const std::function<PictSmall_t*(const std::string&)>& find) {
  for (MG06Group_t& group : groups) {
    for (MG06Item_t& item : group.items) {
      item.picture = find(item.name);
      if (item.picture) {
        // A picture's visibility follows the item's shown flag.
        item.picture->visible = item.shown;
      } else {
        LogPrintf("ERROR: MG06Window: the table has no picture \"%s\"; the alternative is left out", item.name.c_str());
      }
    }
    // An alternative that can never be seen or clicked would lock its place for good.
    std::erase_if(group.items, [](const MG06Item_t& item) { return item.picture == nullptr; });
    // A group with nothing shown gets its first item shown, so there is always a picture to click.
    // front() has a picture because the items without one were erased above.
    if (!group.items.empty() && std::none_of(group.items.begin(), group.items.end(),
                                             [](const MG06Item_t& item) { return item.shown; })) {
      group.items.front().shown = true;
      group.items.front().picture->visible = true;
    }
  }
  // The final picture starts hidden and transparent. StartCompleting makes it visible, and Update
  // fades it in.
  finalPicture = finalName.empty() ? nullptr : find(finalName);
  if (finalPicture) {
    finalPicture->alpha = 0;
    finalPicture->visible = false;
  }
}

// Returns true only on the update that ends the appearing phase. With startEffTime 0.5, alpha is
// elapsed / 0.5, capped at 1. With a zero time, alpha is 1 and the phase ends on the first update
// with dt above 0.
bool MG06Table_t::Update(float dt, float startEffTime, float effTime) {
  if (state == kAppearing) {
    elapsed += dt;
    const float a = std::min(startEffTime > 0 ? elapsed / startEffTime : 1.0f, 1.0f);
    SetVisibleAlpha(a);
    if (elapsed > startEffTime) {
      state = kPlaying;
      elapsed = 0;
      return true;
    }
  } else if (state == kCompleting) {
    elapsed += dt;
    if (finalPicture) finalPicture->alpha = std::min(effTime > 0 ? elapsed / effTime : 1.0f, 1.0f);
    if (elapsed > effTime) {
      state = kCompleted;
      elapsed = 0;
    }
  }
  return false;
}

bool MG06Table_t::OnClick(int32_t x, int32_t y, const MG06HitTest& hit, TPixelPoint& out) {
  if (state != kPlaying) return false;
  for (MG06Group_t& group : groups) {
    // The first group that takes the click ends the search.
    if (group.OnClick(x, y, hit, out)) return true;
  }
  return false;
}

bool MG06Table_t::IsComplete() const {
  return std::all_of(groups.begin(), groups.end(), [](const MG06Group_t& g) { return g.IsComplete(); });
}

int32_t MG06Table_t::CountComplete() const {
  return int32_t(std::count_if(groups.begin(), groups.end(), [](const MG06Group_t& g) { return g.IsComplete(); }));
}

void MG06Table_t::Solve() {
  for (MG06Group_t& group : groups) group.Solve();
}

void MG06Table_t::SetVisibleAlpha(float alpha) {
  if (!scene) return;
  for (PictSmall_t* picture : scene->pictures) {
    // Only visible pictures are touched, so hidden alternatives keep their alpha.
    if (picture->visible) picture->alpha = alpha;
  }
}

// Gives the centre of the shown picture in the first group that is not complete.
bool MG06Table_t::GetHintPoint(TPixelPoint& out) const {
  for (const MG06Group_t& group : groups) {
    if (group.IsComplete()) continue;
    for (const MG06Item_t& item : group.items) {
      if (item.shown && item.picture) {
        out = PictureCentre(*item.picture);
        return true;
      }
    }
  }
  return false;
}

void MG06Table_t::StartCompleting() {
  state = kCompleting;
  elapsed = 0;
  if (finalPicture) finalPicture->visible = true;
}

void MG06Table_t::Draw() {
  if (scene) scene->Draw();
}
