#pragma once
// A found item's information picture with its caption: the picture named by
// the level is created, the information's caption is drawn into it, a
// picture effect carries it (to the list, for instance), and the end of that
// effect is told to the listener as the end of the found item's own effect.
// Optionally the key-item window shows the same information. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "core/base/sharedstring.h"
#include "core/base/vec.h"
#include "game/pictures/effholder.h"

class PictSmall_t;
class TBoardWidget;
class TiXmlElement;
struct InfoDesc_t;

class PictTextEffect_t : public TEffHolder_t {
 public:
  // Opens the key-item window over a window; the program's default is the real one.
  using KeyItemOpener = std::function<void(TBoardWidget* window, const TSharedString& infoName)>;

  PictTextEffect_t();
  ~PictTextEffect_t();
  PictTextEffect_t(const PictTextEffect_t&) = delete;
  PictTextEffect_t& operator=(const PictTextEffect_t&) = delete;

  // Reads a PictTextEffect element; null or one without ShowInfoName leaves the effect unused.
  void Load(const TiXmlElement* element);
  // item: the scene picture the effect stands for (hidden while it plays), handed back to the listener.
  bool Start(TBoardWidget* window, bool showKeyItem, const TVec2& target, TEffHolder_t* listener,
             PictSmall_t* item);
  // True while the picture effect runs; releases everything once it has ended.
  bool Update(float dt);
  void Draw();
  bool IsRunning() const;
  // The card stops waiting and goes on its way (a click while it shows);
  // false when it was already moving.
  bool Hurry();
  // Draws the information's second fragment into the picture; true when a caption was drawn.
  bool DrawCaption();
  void OnEffect(PictSmall_t* pict, const std::string& effectName, bool& keep) override;

  const TSharedString& GetShowInfoName() const { return showInfoName_; }
  void SetKeyItemOpener(KeyItemOpener opener) { openKeyItem_ = std::move(opener); }

 private:
  void Release();

  PictSmall_t* item_ = nullptr;
  PictSmall_t* picture_ = nullptr;
  std::unique_ptr<InfoDesc_t> info_;
  TSharedString showInfoName_;
  TSharedString effect_;
  TVec2 textPos_;
  TEffHolder_t* listener_ = nullptr;
  bool done_ = false;
  std::string imgInfo_;
  TVec2 pictPos_;
  KeyItemOpener openKeyItem_;
};
