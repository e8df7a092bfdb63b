// The sprite tree: children and layers, draw order and depth, combined draw
// parameters, bounds and the hit test over the recording fake device.
#include "core/graphics/sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/graphics/texture.h"
#include "core/runtime/platform.h"
#include "tests/core/graphics/sprites/spritetesting.h"
#include "tests/core/graphics/texturetesting.h"
#include "tests/core/runtime/scopedsetting.h"

namespace {

// One captured draw: the tag of the texture that drew and the combined parameters it received.
struct DrawRecord {
  std::string tag;
  TDrawParams params;
};

// A function-local static shared by every RecordingTexture, so draws from a whole sprite tree land
// in one list in call order. The fixture clears it before each test.
std::vector<DrawRecord>& Draws() {
  static std::vector<DrawRecord> draws;
  return draws;
}

// A texture that records its draws instead of drawing.
class RecordingTexture : public TTexture {
 public:
  // The default 10 × 20 size gives the bounds and hit tests known extents.
  RecordingTexture(std::string tag, int32_t w = 10, int32_t h = 20) : tag_(std::move(tag)), w_(w), h_(h) {}
  void Draw(const TDrawParams& params) override { Draws().push_back({tag_, params}); }
  int32_t GetWidth() const override { return w_; }
  int32_t GetHeight() const override { return h_; }

 private:
  std::string tag_;
  int32_t w_, h_;
};

// Builds a sprite on the given layer whose texture only records its draws.
std::shared_ptr<TSprite> Make(const std::string& tag, int32_t layer, int32_t w = 10, int32_t h = 20) {
  return TSprite::Create(layer, std::make_shared<RecordingTexture>(tag, w, h));
}

// Joins the recorded tags with single spaces, for example "far back root".
std::string Order() {
  std::string s;
  for (const auto& d : Draws()) s += (s.empty() ? "" : " ") + d.tag;
  return s;
}

// Returns raw pointers so child order can be compared with a vector literal.
std::vector<TSprite*> Children(const std::shared_ptr<TSprite>& s) {
  std::vector<TSprite*> out;
  for (const auto& c : s->GetChildren()) out.push_back(c.get());
  return out;
}

class SpriteTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { Draws().clear(); }
};

TEST_F(SpriteTreeTest, ChildrenKeepLayerOrderAndMoveBetweenParents) {
  auto a = Make("a", 0), b = Make("b", 0);
  auto c1 = Make("c1", 1), c2 = Make("c2", 0), c3 = Make("c3", 1);
  a->AddChild(c1);
  a->AddChild(c2);
  a->AddChild(c3);
  // Children are sorted by ascending layer, and the sort is stable. c2 on layer 0 comes first,
  // then c1 and c3 on layer 1 in the order they were added.
  EXPECT_EQ(Children(a), (std::vector<TSprite*>{c2.get(), c1.get(), c3.get()}));  // equal layers keep their order
  EXPECT_EQ(c1->GetParent(), a.get());
  a->AddChild(c1);  // already a child: no duplicate, no re-sort
  EXPECT_EQ(Children(a), (std::vector<TSprite*>{c2.get(), c1.get(), c3.get()}));
  // Changing a child's layer re-sorts its parent's list, so c3 on layer -1 moves to the front.
  c3->SetLayer(-1);
  EXPECT_EQ(Children(a), (std::vector<TSprite*>{c3.get(), c2.get(), c1.get()}));
  // A sprite has at most one parent, so adding c1 to b removes it from a.
  b->AddChild(c1);  // moves
  EXPECT_EQ(Children(a), (std::vector<TSprite*>{c3.get(), c2.get()}));
  EXPECT_EQ(c1->GetParent(), b.get());
  // RemoveChild returns false when the sprite is not this parent's child, and true when it removes
  // it and clears the child's parent.
  EXPECT_FALSE(a->RemoveChild(c1));
  EXPECT_TRUE(b->RemoveChild(c1));
  EXPECT_EQ(c1->GetParent(), nullptr);
  a->AddChild(a);  // never its own child
  EXPECT_EQ(a->GetChildren().size(), 2u);
  // DetachChildren empties the list and clears every child's parent pointer.
  a->DetachChildren();
  EXPECT_TRUE(a->GetChildren().empty());
  EXPECT_EQ(c2->GetParent(), nullptr);
}

TEST_F(SpriteTreeTest, DestroyingAParentFreesChildrenHeldNowhereElse) {
  // Counts are checked relative to this starting value rather than as absolute numbers.
  const int32_t before = TSprite::GetLiveCount();
  std::weak_ptr<TSprite> orphan;
  auto kept = Make("kept", 0);
  {
    auto parent = Make("p", 0);
    auto child = Make("o", 0);
    orphan = child;
    parent->AddChild(child);
    parent->AddChild(kept);
    EXPECT_EQ(TSprite::GetLiveCount(), before + 3);
    // The live sprite count is also published as the platform setting "current_sprite_count".
    EXPECT_STREQ(TPlatform::GetSetting("current_sprite_count").CStr(), std::to_string(before + 3).c_str());
  }
  // Only the parent held the child, so it goes with the parent. kept survives because this test
  // still holds it, and its parent pointer is cleared. Only one of the three new sprites remains
  // counted.
  EXPECT_TRUE(orphan.expired());
  EXPECT_EQ(kept->GetParent(), nullptr);
  EXPECT_EQ(TSprite::GetLiveCount(), before + 1);
  EXPECT_STREQ(TPlatform::GetSetting("current_sprite_count").CStr(), std::to_string(before + 1).c_str());
}

// Children on negative layers draw before their parent, and the rest draw after it. grand on layer
// -5 therefore draws before front.
TEST_F(SpriteTreeTest, DrawOrderAndDepth) {
  auto root = Make("root", 0);
  auto back = Make("back", -1), far = Make("far", -3), front = Make("front", 0), top = Make("top", 2);
  auto grand = Make("grand", -5);
  root->AddChild(top);
  root->AddChild(front);
  root->AddChild(back);
  root->AddChild(far);
  front->AddChild(grand);
  struct {
    int32_t depth;
    const char* order;
  } cases[] = {
      {-1, "far back root grand front top"},
      {0, "root"},
      {1, "far back root front top"},
      {2, "far back root grand front top"},
  };
  for (const auto& c : cases) {
    Draws().clear();
    root->Draw(TDrawParams(), c.depth);
    EXPECT_EQ(Order(), c.order) << "depth " << c.depth;
  }
  // An invisible sprite draws nothing, children included.
  front->SetVisible(false);
  Draws().clear();
  // With no depth argument the whole tree is drawn.
  root->Draw(TDrawParams());
  EXPECT_EQ(Order(), "far back root top");
  // A textureless sprite still draws its children.
  auto bare = TSprite::Create(0);
  bare->AddChild(Make("only", 0));
  Draws().clear();
  bare->Draw(TDrawParams());
  EXPECT_EQ(Order(), "only");
}

TEST_F(SpriteTreeTest, ParametersCombineFromParentToChild) {
  auto parent = Make("p", 0), child = Make("c", 0), other = Make("o", 0);
  // Parent at (100, 50) with alpha 0.5, scale 2 and mirrored on X, drawn under a screen offset of
  // (1, 2) with scale 1.
  parent->params = TDrawParams(TVec2(100, 50), 0.5f, 2, TDrawParams::kMirrorX);
  parent->params.blendMode = 3;
  child->params = TDrawParams(TVec2(10, 0), 0.5f, 1, TDrawParams::kMirrorX | TDrawParams::kUseOrigin);
  child->params.origin = TVec2(3, 4);
  child->params.colour = TRgbaColor(1, 0, 0, 1);
  other->params.blendMode = 1;
  parent->AddChild(child);
  parent->AddChild(other);
  TDrawParams screen(TVec2(1, 2), 1, 1, 0);
  parent->Draw(screen);
  ASSERT_EQ(Draws().size(), 3u);
  const TDrawParams& p = Draws()[0].params;
  // The parent lands at 100 + 1 = 101.
  EXPECT_FLOAT_EQ(p.transform.row[2].x, 101);
  EXPECT_FLOAT_EQ(p.alpha, 0.5f);
  EXPECT_EQ(p.blendMode, 3);
  const TDrawParams& c = Draws()[1].params;
  // The child's offset is scaled by the parent and lands beside it.
  EXPECT_FLOAT_EQ(c.transform.row[2].x, 121);
  EXPECT_FLOAT_EQ(c.transform.row[2].y, 52);
  EXPECT_FLOAT_EQ(c.transform.row[0].x, 2);
  EXPECT_FLOAT_EQ(c.alpha, 0.25f);
  EXPECT_EQ(c.flags, TDrawParams::kUseOrigin);  // the parent's mirror toggles the child's off
  // The child sets no blend mode of its own, so it takes the parent's 3.
  EXPECT_EQ(c.blendMode, 3);
  EXPECT_FLOAT_EQ(c.origin.x, 3);  // origin and colour stay the child's
  EXPECT_FLOAT_EQ(c.colour.g, 0);
  // other sets blend mode 1 and keeps it, and it picks up the parent's mirror because it had none
  // of its own.
  EXPECT_EQ(Draws()[2].params.blendMode, 1);
  EXPECT_EQ(Draws()[2].params.flags, TDrawParams::kMirrorX);
}

TEST_F(SpriteTreeTest, Bounds) {
  TPixelRect r;
  auto bare = TSprite::Create(0);
  // A sprite with no texture reports the inverted rectangle, left and top at 10000000 and right
  // and bottom at -10000000, as an empty starting point for unions.
  EXPECT_TRUE(bare->GetBounds(r, TDrawParams()) == TPixelRect(10000000, 10000000, -10000000, -10000000));

  auto s = Make("s", 0, 10, 20);
  s->params = TDrawParams(TVec2(100, 100), 1, 1, 0);
  // A 10 × 20 texture centred at (100, 100) spans 100 ± 5 across and 100 ± 10 down.
  EXPECT_TRUE(s->GetBounds(r, TDrawParams()) == TPixelRect(95, 90, 105, 110));  // centred
  s->params.flags = TDrawParams::kUseOrigin;
  EXPECT_TRUE(s->GetBounds(r, TDrawParams()) == TPixelRect(100, 100, 110, 120));  // origin (0, 0) at the position
  s->params.origin = TVec2(2.5f, 0);
  EXPECT_TRUE(s->GetBounds(r, TDrawParams()) == TPixelRect(97, 100, 107, 120));  // 97.5 and 107.5 truncated
  s->params.flags = TDrawParams::kUseOrigin | TDrawParams::kUseSource;
  s->params.origin = TVec2();
  s->params.source = TPixelRect(0, 0, 4, 6);
  // With a source rectangle, its 4 × 6 size replaces the texture's 10 × 20.
  EXPECT_TRUE(s->GetBounds(r, TDrawParams()) == TPixelRect(100, 100, 104, 106));
  // A quarter turn swaps width and height.
  s->params = TDrawParams(TVec2(100, 100), 1, 1, 0);
  // A quarter turn leaves small float errors, hence the tolerance of 1.
  s->params.transform.Rotate(float(M_PI / 2));
  s->GetBounds(r, TDrawParams());
  EXPECT_NEAR(r.left, 90, 1);
  EXPECT_NEAR(r.right, 110, 1);
  EXPECT_NEAR(r.top, 95, 1);
  EXPECT_NEAR(r.bottom, 105, 1);

  // Children are united to the depth, in the parent's space, visible or not.
  auto parent = Make("p", 0, 10, 10);
  auto child = Make("c", 0, 4, 4);
  auto grand = Make("g", 0, 2, 2);
  parent->params = TDrawParams(TVec2(50, 50), 1, 1, 0);
  child->params = TDrawParams(TVec2(20, 0), 1, 1, 0);
  grand->params = TDrawParams(TVec2(0, 30), 1, 1, 0);
  parent->AddChild(child);
  child->AddChild(grand);
  child->SetVisible(false);
  // At depth 0 only the parent's 10 × 10 box around (50, 50) counts. At depth 1 the child adds 4 ×
  // 4 around (70, 50), so right = 72. At full depth grand adds 2 × 2 around (70, 80), so bottom =
  // 81. The hidden child still counts.
  EXPECT_TRUE(parent->GetBounds(r, TDrawParams(), 0) == TPixelRect(45, 45, 55, 55));
  EXPECT_TRUE(parent->GetBounds(r, TDrawParams(), 1) == TPixelRect(45, 45, 72, 55));
  EXPECT_TRUE(parent->GetBounds(r, TDrawParams()) == TPixelRect(45, 45, 72, 81));
}

TEST_F(SpriteTreeTest, RectangleHitTests) {
  auto s = Make("s", 0, 10, 20);
  s->params = TDrawParams(TVec2(100, 100), 1, 1, TDrawParams::kUseOrigin);
  struct {
    TPixelPoint point;
    bool hit;
  } cases[] = {{{100, 100}, true}, {{109, 119}, true}, {{110, 100}, false}, {{100, 120}, false}, {{99, 105}, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(s->HitTest(c.point, TDrawParams(), -1), c.hit) << c.point.x << "," << c.point.y;
  }
  // A hidden sprite is never hit.
  s->SetVisible(false);
  EXPECT_FALSE(s->HitTest({105, 105}, TDrawParams(), -1));
  // A textureless parent is hit through its children only with the setting.
  auto parent = TSprite::Create(0);
  auto child = Make("c", 0, 10, 10);
  child->params = TDrawParams(TVec2(0, 0), 1, 1, TDrawParams::kUseOrigin);
  parent->AddChild(child);
  // The parent has no texture, so without the setting (5, 5) misses. With the setting, the child's
  // 10 × 10 box starting at (0, 0) decides.
  EXPECT_FALSE(parent->HitTest({5, 5}, TDrawParams(), -1));
  ScopedSetting on("hittestchildren", "1");
  EXPECT_TRUE(parent->HitTest({5, 5}, TDrawParams(), -1));
  EXPECT_FALSE(parent->HitTest({15, 5}, TDrawParams(), -1));
}

// The pixel path over the fake device, which records draws without drawing:
// the tested pixel stays transparent black.
class SpriteHitTargetTest : public SpriteTest {};

// Each round starts with no hit target. The pixel test creates one, and it is freed once the last
// sprite is destroyed, so the second round shows it being made again.
TEST_F(SpriteHitTargetTest, TargetLivesWhileSpritesDo) {
  ASSERT_TRUE(MakeImage(files / "p.png", "8x8 --kind rgba --pattern solid:FFFFFFFF"));
  // No sprite may survive from earlier tests, or the hit target would never be freed.
  ASSERT_EQ(TSprite::GetLiveCount(), 0);
  auto texture = TTexture::Get(Name("p.png").c_str());
  ASSERT_NE(texture, nullptr);
  for (int round = 0; round < 2; ++round) {
    auto s = TSprite::Create(0, texture);
    s->params = TDrawParams(TVec2(10, 10), 1, 1, 0);
    EXPECT_FALSE(TSprite::HasHitTarget());
    // The 8 × 8 texture centred at (10, 10) has bounds 6 to 14, which contain the point.
    EXPECT_TRUE(s->HitTest({10, 10}, TDrawParams(), 0));   // any point in the bounds
    EXPECT_FALSE(s->HitTest({10, 10}, TDrawParams(), 1));  // nothing was really drawn
    EXPECT_TRUE(TSprite::HasHitTarget());
    // Refused while a frame is drawn: no render target then.
    ASSERT_TRUE(renderer->BeginDraw());
    EXPECT_FALSE(s->HitTest({10, 10}, TDrawParams(), 0));
    renderer->EndDraw(false);
    s.reset();
    EXPECT_FALSE(TSprite::HasHitTarget());
  }
}

}  // namespace
