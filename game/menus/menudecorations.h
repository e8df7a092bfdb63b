#pragma once
// The main menu's drawn decorations, read from its pictures file beside the
// animated pictures: captions shown as text sprites (the motto under the
// title) and models drawn flat with a picture over them (the keeper's brass
// compass rose), which sway gently.
//
//   <Caption label="menuMotto" pos="512,214" size="w,h" angle="-3" font="fonts/x.mvec" fontsize="24"
//            color="r,g,b,a"/>   (pos is the box's centre)
//   <Model file="menu/compass.mesh" texture="menu/brass.png" pos="x,y" radius="70" sway="12" period="6"/>

#include <memory>
#include <vector>

#include "core/base/vec.h"

class TiXmlElement;
class TModel;
class TTexture;
class TTextSprite;

class MenuDecorations_t {
 public:
  MenuDecorations_t();
  ~MenuDecorations_t();
  // Bad entries are logged and left out.
  void Load(const TiXmlElement& root, const char* file);
  void Update(float seconds);
  void Draw();

  size_t GetCaptionCount() const { return captions_.size(); }
  size_t GetModelCount() const { return models_.size(); }

 private:
  struct Model {
    std::shared_ptr<TModel> model;
    std::shared_ptr<TTexture> texture;
    TVec2 centre;
    float radius = 1;
    float swayRadians = 0;
    float periodSeconds = 0;
  };
  void DrawModel(const Model& model) const;

  std::vector<std::shared_ptr<TTextSprite>> captions_;
  std::vector<Model> models_;
  float time_ = 0;
};
