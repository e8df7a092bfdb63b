#pragma once
// Small dialogs showing one "Info" of infos.xml (pictures and texts) with an
// OK button: "Infos", "MiniTutor" and the key-item window "KeyItemWin". The
// info to show is named before the window's script runs.

#include <memory>
#include <vector>

#include "core/base/colour.h"
#include "core/base/vec.h"
#include "core/base/rect.h"
#include "core/text/textblock.h"
#include "game/ui/boardwidget.h"

class TTexture;

struct InfoFragment_t {
  std::shared_ptr<TTexture> imgInfo;
  TVec2 imgInfoPos;
  std::shared_ptr<TTexture> img;
  TVec2 imgPos;
  std::unique_ptr<TTextBlock> text;
  TPixelRect rect;
  int32_t fontHeight = 0;
};

struct InfoDesc_t {
  std::vector<std::unique_ptr<InfoFragment_t>> fragments;
};

// The first "Info" of infos.xml with that id; null when there is none.
std::unique_ptr<InfoDesc_t> LoadInfoDesc(const TSharedString& name);

void SetNameInfosToRun(const TSharedString& name);
TSharedString GetNameInfosToRun();

extern const TClassDescriptor kInfosClass;
extern const TClassDescriptor kMiniTutorClass;
extern const TClassDescriptor kKeyItemWinClass;

class MiniTutor_t : public TBoardWidget {
 public:
  enum : int32_t { kClosed = 3 };

  MiniTutor_t();
  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "MiniTutor_t"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || id == TWindow::ClassId(); }

  void Init(const TWindowStyle& style) override;
  void PostInit(const TWindowStyle& style) override;
  void Draw() override;
  bool OnMessage(TMessage* message) override;
  bool HandleMessage(TMessage*) override { return false; }

  const InfoDesc_t* GetDesc() const { return desc_.get(); }

 protected:
  MiniTutor_t(const char* boardName);
  std::unique_ptr<InfoDesc_t> desc_;
};

class Infos_t : public MiniTutor_t {
 public:
  Infos_t();
  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "Infos_t"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || id == TWindow::ClassId(); }
  void Init(const TWindowStyle& style) override;

  // Names the info and its replacement text for the first text fragment,
  // then opens "scripts/infos.lua" over the window.
  static void ShowInfo(TBoardWidget* window, const TSharedString& name, const TSharedString& overrideText);
};

class KeyItemWin_t : public MiniTutor_t {
 public:
  KeyItemWin_t();
  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "KeyItemWin_t"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || id == TWindow::ClassId(); }

  // Names the info, then opens "scripts/keyitemwin.lua" over the window.
  static void ShowKeyItem(TBoardWidget* window, const TSharedString& name);
};

// The main game's list of info names and its two waiting times.
struct InfoSchedule_t {
  TWindow* owner = nullptr;
  std::vector<TSharedString> names;
  float waitInfosTime = 0;
  float waitInfosTimeNext = 0;

  // Null for an empty descriptor; the names are split at commas and trimmed.
  static std::unique_ptr<InfoSchedule_t> Create(TWindow* owner, const TSharedString& descriptor);
};

