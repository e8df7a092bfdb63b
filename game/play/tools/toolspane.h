#pragma once
// The strip of the main game screen that holds the player's tools: one
// button per tool in a flow or a grid, a hover box naming the tool, border
// pieces for the secret pane. Pressing a button picks its tool up; another
// press puts it back. The pane creates its tools from the level file, links
// them to the scene's pictures, restores earlier uses from the location
// record and saves them again. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/rect.h"
#include "game/pictures/effholder.h"
#include "game/play/gamepane.h"
#include "game/sound/gamesound.h"

class Button_t;
class PictSmall_t;
class TBoardWidget;
class TTextBlock;
class TTexture;
class TiXmlElement;
class Tool_t;
struct LocInfo_t;

class ToolsPane_t : public GamePane_t, public TEffHolder_t {
 public:
  // Either may be null.
  ToolsPane_t(TBoardWidget* owner, TGamePaneEffectHolder_t* listener);
  ~ToolsPane_t() override;
  ToolsPane_t(const ToolsPane_t&) = delete;
  ToolsPane_t& operator=(const ToolsPane_t&) = delete;

  using GamePane_t::Load;
  // The pane's two descriptors (file: where they stand, named with a bounded
  // number), then the element's autocreate tools.
  bool Load(const std::string& pane, const std::string& places, const TiXmlElement* tools, LocInfo_t* record,
            const std::vector<PictSmall_t*>& picts, const char* file = nullptr);
  // Creates the element's tool of id `filter`, or with an empty filter every
  // autocreate tool; false when none was created or the element is null.
  bool LoadTools(const std::string& filter, const TiXmlElement* element, LocInfo_t* record,
                 const std::vector<PictSmall_t*>& picts);
  void LoadBorders(const TiXmlElement* element);
  void SetOwner(TBoardWidget* owner);
  TBoardWidget* GetOwner() const { return owner_; }

  void Draw() override;
  bool Update(float dt) override;
  bool OnMouseMove(const TVec2& point) override;
  bool OnMouseDown(const TVec2& point) override;
  bool OnMouseUp(const TVec2& point) override;
  // A tool of that id has just been loaded: sorts it in and flies it in.
  bool OnCommand(const std::string& id) override;
  void OnEffect(PictSmall_t* pict, const std::string& effectName, bool& keep) override;

  bool IsShown() const { return shown_; }
  // Shows or hides the buttons of the tools that follow the command; when
  // showing, appends those tools to `shownTools` (may be null).
  void SetToolsVisible(bool visible, std::vector<Tool_t*>* shownTools);
  Tool_t* GetSelectedTool() const;
  void SelectTool(Tool_t* tool);
  bool Deselect(bool resetCursor);
  void DropUsedTool();
  Tool_t* FindTool(const std::string& id) const;
  bool HasToolForScreen(int32_t screen, bool excludeFlashLight) const;
  bool HasIndirectToolForScreen(int32_t screen) const;
  bool HasShownToolForScreen(int32_t screen) const;
  bool HasHeldToolForScreen(int32_t screen, const std::string& id) const;
  bool HasTool(const std::string& id, bool shownOnly) const;
  void MarkInfoShown(const std::string& id);
  void NotifyPictureFound(PictSmall_t* pict);
  bool AnyToolHasSeveralScreens() const;
  bool IsAnyToolAppearing() const;
  void RemoveTool(Tool_t* tool);
  // Checks the tools that travel with the player against what they carry.
  void CheckPresence();
  // Also keeps the order of the pane's buttons in the record's tool info.
  void SaveState(LocInfo_t& record, const Tool_t* held, bool clearInfo) const;
  // Puts the buttons back in the order the record kept (records without one
  // keep the order the tools came in).
  void RestoreOrder(const LocInfo_t& record);
  void SortTools(const std::string& id);
  void Layout();

  const std::vector<Tool_t*>& GetTools() const { return tools_; }
  const std::vector<Button_t*>& GetButtons() const { return buttons_; }
  Button_t* GetHovered() const { return hovered_; }
  // The pane's rectangle holds the point (right and bottom excluded).
  bool Contains(int32_t x, int32_t y) const;

 private:
  void LoadPaneKeys(const TiXmlElement& element);
  Tool_t* CreateTool(const TiXmlElement& element);
  void LinkPictures(Tool_t* tool, const std::vector<PictSmall_t*>& picts) const;
  void RestoreUse(Tool_t* tool, const LocInfo_t& record, const std::vector<PictSmall_t*>& picts) const;
  void SetToolCursor(const Tool_t* tool) const;
  void LayoutGrid();
  void LayoutFlow();
  void DrawAboutBox(const Tool_t* tool);
  void DrawBorders(const Button_t* button) const;
  int32_t IndexOf(const Tool_t* tool) const;
  // Appends one tool info entry per button, in the pane's order.
  void SaveOrder(LocInfo_t& record) const;
  void SwapButtons(size_t a, size_t b);

  TBoardWidget* owner_;
  bool shown_ = true;
  GameSound_t addSound_;
  std::vector<Tool_t*> tools_;
  std::vector<Button_t*> buttons_;
  // The rectangle each button was created with: its place in a flow layout.
  std::vector<TPixelRect> savedRects_;
  int32_t selected_ = -1;
  std::string appearanceEffect_;
  bool hasAboutText_ = false;
  Button_t* hovered_ = nullptr;
  TTextBlock* aboutBox_ = nullptr;
  TPixelRect aboutRect_;
  std::shared_ptr<TTexture> aboutTexture_;
  std::shared_ptr<TTexture> border1_, border2_, leftBorder_;
  int32_t borderDist_ = 0, borderLeft1_ = 0, borderLeft2_ = 0, startBorderTopPos_ = 0;
};
