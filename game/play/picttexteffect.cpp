/*
 * Plays one information card for a found item. Load keeps the level's attributes. Start loads the
 * information, creates the picture, draws the caption into its texture and starts the picture
 * effect with this object as its holder. OnEffect passes the end of that effect on to the caller's
 * listener. The next Update that finds no effect running frees the picture and the information
 * through Release. Start refuses while a picture exists, so a card goes through Start and then one
 * Update per frame until Update returns false.
 */
#include "game/play/picttexteffect.h"

#include <tinyxml.h>

#include "core/files/log.h"
#include "core/graphics/texture.h"
#include "core/text/textblock.h"
#include "game/story/infowin.h"
#include "game/pictures/picteff.h"
#include "game/pictures/pictsmall.h"
#include "game/data/xmldocs.h"

// The default opener forwards to the key-item window; SetKeyItemOpener can replace it.
PictTextEffect_t::PictTextEffect_t()
    : openKeyItem_([](TBoardWidget* window, const TSharedString& name) { KeyItemWin_t::ShowKeyItem(window, name); }) {}

PictTextEffect_t::~PictTextEffect_t() { Release(); }

void PictTextEffect_t::Load(const TiXmlElement* element) {
  if (!element) return;
  const char* infoName = element->Attribute("ShowInfoName");
  // Without ShowInfoName nothing else is read, so the positions, effect and image keep the values
  // they already had.
  if (!infoName) return;
  showInfoName_ = infoName;
  ReadFloatAttr(element, "xPict", pictPos_.x);
  ReadFloatAttr(element, "yPict", pictPos_.y);
  ReadFloatAttr(element, "xText", textPos_.x);
  ReadFloatAttr(element, "yText", textPos_.y);
  if (const char* effect = element->Attribute("effect")) effect_ = effect;
  if (const char* image = element->Attribute("imgInfo")) imgInfo_ = image;
}

bool PictTextEffect_t::Start(TBoardWidget* window, bool showKeyItem, const TVec2& target, TEffHolder_t* listener,
                             PictSmall_t* item) {
  if (picture_) return false;  // one picture at a time
  info_ = LoadInfoDesc(showInfoName_);
  // The picture is built only when the information's first fragment has an image and the level
  // names an image file. Otherwise the information is dropped, so the check below fails and logs.
  if (info_ && !info_->fragments.empty() && info_->fragments.front()->imgInfo && !imgInfo_.empty()) {
    picture_ = PictSmall_t::CreateAt(imgInfo_, pictPos_.x, pictPos_.y);
    DrawCaption();
  } else {
    info_.reset();
  }
  // Release frees whatever part was built before the failure.
  if (!info_ || effect_.IsEmpty() || !picture_ || !picture_->image.IsValid()) {
    LogPrintf("WARNING: picture text effect '%s' not started: no information, effect or picture",
              showInfoName_.CStr());
    Release();
    return false;
  }
  listener_ = listener;
  item_ = item;
  // The scene picture stays hidden while the card stands in for it, and is shown again if the
  // effect cannot start.
  if (item_) item_->visible = false;
  if (!picture_->SetEffect(effect_.CStr(), this, &target)) {
    LogPrintf("WARNING: picture text effect: picture effect '%s' is not described", effect_.CStr());
    if (item_) item_->visible = true;
    Release();
    return false;
  }
  // Opened only once the card surely plays: a failed start shows nothing at all.
  if (showKeyItem && openKeyItem_) openKeyItem_(window, showInfoName_);
  done_ = false;
  return true;
}

bool PictTextEffect_t::DrawCaption() {
  if (!picture_ || !info_ || info_->fragments.size() < 2) return false;
  const InfoFragment_t& fragment = *info_->fragments[1];
  const std::shared_ptr<TTexture>& image = picture_->image.GetTexture();
  if (!fragment.text || !image) return false;
  TTextDrawRequest request;
  request.x = textPos_.x;
  request.y = textPos_.y;
  // The caption may grow down only as far as the second fragment's rectangle is tall; for example,
  // top 40 and bottom 160 give a limit of 120.
  request.maximumBottom = static_cast<float>(fragment.rect.bottom - fragment.rect.top);
  request.noViewport = true;
  // The text is drawn into the picture's own texture, not onto the screen.
  request.target = image;
  fragment.text->Draw(request);
  return true;
}

void PictTextEffect_t::OnEffect(PictSmall_t* pict, const std::string& effectName, bool& keep) {
  (void)pict;
  TEffHolder_t* listener = listener_;
  // The listener is cleared before it is called, so it is told only once. It receives item_ as the
  // picture whose effect ended.
  listener_ = nullptr;
  if (listener) listener->OnEffect(item_, effectName, keep);
  // keep is set to true after the listener has run, overriding whatever it set. done_ lets a later
  // Update release the card.
  keep = true;
  done_ = true;
}

bool PictTextEffect_t::Update(float dt) {
  // While the effect exists, it is advanced and the card counts as running. Release waits for a
  // frame where the effect is gone and done_ is set.
  if (picture_ && picture_->GetEffect()) {
    picture_->UpdateEffect(dt);
    return true;
  }
  if (done_) Release();
  return false;
}

bool PictTextEffect_t::Hurry() {
  return picture_ && picture_->GetEffect() && picture_->GetEffect()->SkipWait();
}

void PictTextEffect_t::Draw() {
  if (picture_ && picture_->GetEffect()) picture_->Draw(0, 0);
}

bool PictTextEffect_t::IsRunning() const { return picture_ && picture_->GetEffect(); }

void PictTextEffect_t::Release() {
  info_.reset();
  if (picture_) {
    picture_->image = AtlasImage_t();
    DeletePictSmall(picture_);
    picture_ = nullptr;
  }
  // Clearing done_, item_ and listener_ lets Start run again.
  done_ = false;
  item_ = nullptr;
  listener_ = nullptr;
}
