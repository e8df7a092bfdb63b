#pragma once
// The map's choice of mini-games: one toggle button per "MG" element of
// main.xml's "MapMgMenu", a caption under each, enabled only for the
// mini-games the player has reached (or all with "MGDirectAccess" 1). The
// script's "ProcessOkButt" sets up the transition to the chosen one.

#include <memory>
#include <string>
#include <vector>

#include "core/base/colour.h"
#include "core/text/textblock.h"
#include "core/windows/window.h"

class Button_t;

extern const TClassDescriptor kMapMGMenuClass;

class TMapMGMenu : public TWindow {
 public:
  TMapMGMenu();
  ~TMapMGMenu() override;

  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "TMapMGMenu"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || id == TWindow::ClassId(); }

  void Init(const TWindowStyle& style) override;
  void Draw() override;
  bool OnMessage(TMessage* message) override;
  bool OnMouseDown(const TPixelPoint& point) override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool OnMouseMove(const TPixelPoint& point) override;

  void Load();
  // 1 when a mini-game was chosen and its transition set up, 2 when the
  // chosen one's script was refused (nothing set up), else 0.
  int32_t ProcessOkButt();

  const std::vector<std::unique_ptr<Button_t>>& GetButtons() const { return buttons_; }
  const std::vector<TSharedString>& GetPaths() const { return paths_; }

 private:
  std::vector<std::unique_ptr<Button_t>> buttons_;
  std::vector<TSharedString> paths_;
  std::vector<std::unique_ptr<TTextBlock>> captions_;
  TSharedString font_;
  TRgbaColor colour_{0, 0, 0, 1};
  int32_t fontHeight_ = 0;
  int32_t textW_ = 0, textH_ = 0;
  int32_t textShX_ = 0, textShY_ = 0;
  int32_t padd_ = 0;
};
