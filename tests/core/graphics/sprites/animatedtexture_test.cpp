// Animation files in both forms, the animated texture's frames and how it
// draws them, over the recording fake device.
#include "core/graphics/animatedtexture.h"

#include <gtest/gtest.h>

#include "core/graphics/assetmap.h"
#include "tests/core/graphics/sprites/spritetesting.h"

namespace {

// Three frames on one sheet: the second has its own registration, alpha and transform, and the
// third has only anchors, so it inherits the second's registration and transform.
const char kWalkXml[] = R"(<sequence name="walk" source="walk.psd">
  <img regx="3" regy="4" w="64" h="32" name="sheet.png"/>
  <framelist>
    <frame x="0" y="0" w="40" h="32" name="first"/>
    <frame x="40" y="0" w="20" h="16" regx="5" regy="7" alpha="0.5" xform="2 0 0 2 1 1"/>
    <frame x="40" y="16" w="24" h="16"><anchor name="hand" x="3" y="4"/><anchor name="foot" x="-1" y="9"/></frame>
  </framelist>
  <script luascript="function DoAnim() frames{1,2,3} end"/>
</sequence>
)";

// Every test gets a 64x32 RGBA sheet.png at the root of `files`, the picture that the animations
// below name.
class AnimatedTextureTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    ASSERT_TRUE(MakeImage(files / "sheet.png", "64x32 --kind rgba"));
  }
  // The image and mask names go to GetWithMask as given; a given image replaces the file's.
  std::shared_ptr<TAnimatedTexture> Get(const std::string& rel, const char* image = "", const char* mask = "") {
    return TAnimatedTexture::GetWithMask(Name(rel).c_str(), image, mask);
  }
  // Draws the texture once with the parameters; the index of its draw, or -1.
  int DrawOnce(const std::shared_ptr<TAnimatedTexture>& t, const TDrawParams& p) {
    // Clearing first makes the index count only this frame's draws; the last one is returned.
    device()->draws.clear();
    EXPECT_TRUE(BeginFrame());
    t->Draw(p);
    EndFrame();
    return device()->draws.empty() ? -1 : int(device()->draws.size()) - 1;
  }
};

TEST_F(AnimatedTextureTest, XmlFramesInheritRegistrationAndTransform) {
  files.Write("walk.xml", kWalkXml);
  auto t = Get("walk");  // found with ".xml" appended
  ASSERT_NE(t, nullptr);
  const TAnimationData& d = t->GetAnimation();
  EXPECT_STREQ(d.name.CStr(), "walk");
  EXPECT_STREQ(d.source.CStr(), "walk.psd");
  EXPECT_STREQ(d.imageName.CStr(), "sheet.png");
  // The folder is that of the animation file, the root of `files`.
  EXPECT_STREQ(d.folder.CStr(), (Name("")).c_str());
  EXPECT_EQ(d.regX, 3);
  EXPECT_EQ(d.regY, 4);
  EXPECT_EQ(d.width, 64);
  ASSERT_EQ(t->GetFrameCount(), 3);
  // These are maxima over the frames: widths 40, 20 and 24, and heights 32, 16 and 16.
  EXPECT_EQ(d.maxFrameWidth, 40);
  EXPECT_EQ(d.maxFrameHeight, 32);
  // (0, 0) for the first frame, then (5, 7), inherited by the third.
  const int reg[3][2] = {{0, 0}, {5, 7}, {5, 7}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(t->GetFrameRegistration(i).x, reg[i][0]) << i;
    EXPECT_EQ(t->GetFrameRegistration(i).y, reg[i][1]) << i;
  }
  EXPECT_FALSE(d.frames[0].HasTransform());
  EXPECT_TRUE(d.frames[1].HasTransform());
  EXPECT_TRUE(d.frames[2].HasTransform());  // inherited
  // Inherited from "2 0 0 2 1 1": element 0 is 2 and element 5, the last, is 1.
  EXPECT_FLOAT_EQ(d.frames[2].transform[0], 2.0f);
  EXPECT_FLOAT_EQ(d.frames[2].transform[5], 1.0f);
  // A frame without an alpha attribute gets 1.
  EXPECT_FLOAT_EQ(d.frames[0].alpha, 1.0f);
  EXPECT_FLOAT_EQ(d.frames[1].alpha, 0.5f);
  EXPECT_STREQ(d.frames[0].name.CStr(), "first");
  ASSERT_EQ(d.frames[2].anchors.size(), 2u);
  EXPECT_STREQ(d.frames[2].anchors[1].name.CStr(), "foot");
  EXPECT_EQ(d.frames[2].anchors[1].x, -1);
  EXPECT_EQ(d.frames[2].anchors[1].y, 9);
  EXPECT_STREQ(t->GetScript().CStr(), "function DoAnim() frames{1,2,3} end");
  // Rects are left, top, right, bottom: x 40 plus w 20 gives 60. Out-of-range frames give an empty
  // rect and a zero registration.
  EXPECT_TRUE(t->GetFrameRect(1) == TPixelRect(40, 0, 60, 16));
  EXPECT_TRUE(t->GetFrameRect(3) == TPixelRect());
  EXPECT_TRUE(t->GetFrameRect(-1) == TPixelRect());
  EXPECT_EQ(t->GetFrameRegistration(-1).x, 0);
  // A freshly loaded texture reports frame 0's size.
  EXPECT_EQ(t->GetWidth(), 40);
  EXPECT_EQ(t->GetHeight(), 32);
}

// Without a script attribute the element text serves; with neither, a default is built that lists
// frames 1 to n after delay(60).
TEST_F(AnimatedTextureTest, ScriptFromElementTextOrBuiltByDefault) {
  files.Write("text.xml",
              "<sequence><img name=\"sheet.png\"/><framelist><frame w=\"4\"/></framelist>"
              "<script>function DoAnim() end</script></sequence>");
  files.Write("none.xml",
              "<sequence><img name=\"sheet.png\"/><framelist><frame w=\"4\"/><frame w=\"4\"/></framelist></sequence>");
  auto text = Get("text.xml");
  auto none = Get("none.xml");
  ASSERT_NE(text, nullptr);
  ASSERT_NE(none, nullptr);
  EXPECT_STREQ(text->GetScript().CStr(), "function DoAnim() end");
  EXPECT_STREQ(none->GetScript().CStr(), "function DoAnim()\n    delay(60);\n    frames{1,2};\nend\n");
  // With no frames the default keeps only the delay.
  EXPECT_STREQ(MakeDefaultAnimationScript(0).CStr(), "function DoAnim()\n    delay(60);\nend\n");
}

TEST_F(AnimatedTextureTest, BadXmlFailsWithItsMessage) {
  struct {
    const char* xml;
    const char* message;
  } cases[] = {
      {"<other/>", "does not contain a sequence node"},
      {"<sequence><framelist><frame w=\"4\"/></framelist></sequence>", "does not contain an img node"},
      {"<sequence><img name=\"sheet.png\"/></sequence>", "does not contain a framelist node"},
      {"<sequence><img name=\"sheet.png\"/><framelist><x/></framelist></sequence>", "does not contain any frames!"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new name per case keeps the name-keyed cache from returning an earlier result.
    const std::string file = "bad" + std::to_string(n++) + ".xml";
    files.Write(file, c.xml);
    EXPECT_EQ(Get(file), nullptr) << c.xml;
    // Logged as "Animation", the resolved name and the message.
    EXPECT_TRUE(log.Contains("Animation " + Name(file) + " " + c.message)) << c.message;
  }
  // A partial matrix is ignored with a line rather than half used.
  files.Write("xf.xml", "<sequence><img name=\"sheet.png\"/><framelist><frame w=\"4\" xform=\"1 2 3\"/>"
                        "<frame w=\"4\"/></framelist></sequence>");
  auto t = Get("xf.xml");
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->GetAnimation().frames[0].HasTransform());
  // The dropped matrix leaves the next frame nothing to inherit.
  EXPECT_FALSE(t->GetAnimation().frames[1].HasTransform());
  EXPECT_TRUE(log.Contains("has an xform of 3 numbers"));
  // No such file, no picture: null.
  EXPECT_EQ(Get("missing"), nullptr);
  files.Write("nopic.xml", "<sequence><img name=\"nothere.png\"/><framelist><frame w=\"4\"/></framelist></sequence>");
  // The picture loads with the animation, so its absence fails the whole load.
  EXPECT_EQ(Get("nopic.xml"), nullptr);
}

// The same animation as XML and as both binary versions loads the same.
TEST_F(AnimatedTextureTest, BinaryVersionsMatchTheXml) {
  files.Write("walk.xml", kWalkXml);
  // Without --version the tool writes the file called v2 here; --no-script leaves the script out.
  ASSERT_TRUE(RunAnimgen("anm " + (files / "walk.xml") + " " + (files / "v2.anm")));
  ASSERT_TRUE(RunAnimgen("anm " + (files / "walk.xml") + " " + (files / "v1.anm") + " --version 1"));
  ASSERT_TRUE(RunAnimgen("anm " + (files / "walk.xml") + " " + (files / "noscript.anm") + " --no-script"));
  // Version 1 has four more picture bytes and no alpha: 4 x 4 - 3 x 4.
  EXPECT_EQ(files.Read("v1.anm").size(), files.Read("v2.anm").size() + 4);
  auto xml = Get("walk");
  ASSERT_NE(xml, nullptr);
  // "v2" and "noscript" are found without their extension, "v1.anm" with it.
  for (const char* name : {"v2", "v1.anm", "noscript"}) {
    auto t = Get(name);
    ASSERT_NE(t, nullptr) << name;
    const TAnimationData& a = xml->GetAnimation();
    const TAnimationData& b = t->GetAnimation();
    EXPECT_STREQ(b.name.CStr(), a.name.CStr());
    EXPECT_STREQ(b.source.CStr(), a.source.CStr());
    EXPECT_STREQ(b.imageName.CStr(), a.imageName.CStr());
    EXPECT_EQ(b.regX, a.regX);
    EXPECT_EQ(b.height, a.height);
    ASSERT_EQ(b.frames.size(), a.frames.size());
    const bool v1 = std::string(name) == "v1.anm";
    for (size_t i = 0; i < a.frames.size(); ++i) {
      EXPECT_TRUE(b.frames[i].GetRect() == a.frames[i].GetRect()) << name << i;
      EXPECT_EQ(b.frames[i].regX, a.frames[i].regX);
      EXPECT_EQ(b.frames[i].regY, a.frames[i].regY);
      // Version 1 stores no alpha, so every frame reads 1, including frame 1 whose XML alpha is
      // 0.5.
      EXPECT_FLOAT_EQ(b.frames[i].alpha, v1 ? 1.0f : a.frames[i].alpha) << name << i;
      // This includes the third frame's inherited transform.
      for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(b.frames[i].transform[k], a.frames[i].transform[k]);
      EXPECT_STREQ(b.frames[i].name.CStr(), a.frames[i].name.CStr());
      ASSERT_EQ(b.frames[i].anchors.size(), a.frames[i].anchors.size());
      for (size_t k = 0; k < a.frames[i].anchors.size(); ++k) {
        EXPECT_STREQ(b.frames[i].anchors[k].name.CStr(), a.frames[i].anchors[k].name.CStr());
        EXPECT_EQ(b.frames[i].anchors[k].y, a.frames[i].anchors[k].y);
      }
    }
    if (std::string(name) == "noscript") {
      // With no script stored, the loader builds the default for three frames.
      EXPECT_STREQ(b.script.CStr(), "function DoAnim()\n    delay(60);\n    frames{1,2,3};\nend\n");
    } else {
      EXPECT_STREQ(b.script.CStr(), a.script.CStr());
    }
  }
}

// Every prefix from 0 bytes to one short must fail, except cuts ending just before or inside the
// final SCRP tag, which read as complete with the default script.
TEST_F(AnimatedTextureTest, EveryTruncationOfABinaryFileFailsWithALine) {
  files.Write("walk.xml", kWalkXml);
  ASSERT_TRUE(RunAnimgen("anm " + (files / "walk.xml") + " " + (files / "w.anm")));
  const std::string bytes = files.Read("w.anm");
  // The last occurrence is used, as the script tag follows the frames.
  const size_t script = bytes.rfind("SCRP");
  ASSERT_NE(script, std::string::npos);
  for (size_t n = 0; n < bytes.size(); ++n) {
    TAnimationData d;
    d.fileName = "cut.anm";
    const bool ok = ReadAnimationBinary(reinterpret_cast<const uint8_t*>(bytes.data()), n, d);
    // Cut before or inside the optional script tag: complete, default script.
    const bool whole = n >= script && n < script + 4;
    EXPECT_EQ(ok, whole) << "length " << n;
    if (whole) {
      EXPECT_EQ(d.GetFrameCount(), 3);
    }
  }
  // Both messages appear among the failing cuts.
  EXPECT_TRUE(log.Contains("Animation cut.anm is not a valid animation file (ANIM tag)"));
  EXPECT_TRUE(log.Contains("Animation cut.anm is not a valid animation file (script)"));
}

TEST_F(AnimatedTextureTest, BinaryCountsAreCheckedAgainstTheBytesLeft) {
  files.Write("walk.xml", kWalkXml);
  ASSERT_TRUE(RunAnimgen("anm " + (files / "walk.xml") + " " + (files / "w.anm")));
  const std::string good = files.Read("w.anm");
  // Writes v little-endian into a copy, leaving `good` intact: 0x7FFFFFFF becomes FF FF FF 7F.
  auto put = [](std::string s, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(uint32_t(v) >> (8 * i));
    return s;
  };
  const size_t frameCount = good.find("FRMS") + 4;
  const size_t nameLength = 12;  // after "ANIM", the unused int and the version
  // The first frame's anchor count: the frame is 13 numbers and the name "first".
  const size_t anchors = frameCount + 4 + 13 * 4 + 4 + 5;
  struct {
    const char* what;
    size_t at;
    int32_t value;
    bool ok;
    const char* message;
  } cases[] = {
      {"huge frame count", frameCount, 0x7FFFFFFF, false, "(frame count)"},
      {"frame count one too many", frameCount, 4, false, nullptr},
      {"huge string", nameLength, 0x40000000, false, "(name)"},
      {"huge anchor count", anchors, 100000, false, "(anchor count)"},
      {"negative anchor count", anchors, -5, true, nullptr},
  };
  for (const auto& c : cases) {
    const std::string bytes = put(good, c.at, c.value);
    TAnimationData d;
    d.fileName = "bad.anm";
    EXPECT_EQ(ReadAnimationBinary(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), d), c.ok) << c.what;
    if (c.message) {
      EXPECT_TRUE(log.Contains(std::string("Animation bad.anm is not a valid animation file ") + c.message)) << c.what;
    }
  }
  // A negative frame count is no frames and no error.
  std::string none = put(good.substr(0, frameCount + 4), frameCount, -1);
  TAnimationData d;
  EXPECT_TRUE(ReadAnimationBinary(reinterpret_cast<const uint8_t*>(none.data()), none.size(), d));
  EXPECT_EQ(d.GetFrameCount(), 0);
  EXPECT_STREQ(d.script.CStr(), "function DoAnim()\n    delay(60);\nend\n");
  // A wrong tag fails.
  std::string tag = good;
  // frameCount - 4 is the F of FRMS; `d` is reused from the success above.
  tag[frameCount - 4] = 'X';
  EXPECT_FALSE(ReadAnimationBinary(reinterpret_cast<const uint8_t*>(tag.data()), tag.size(), d));
}

// SetFrame accepts -1 to count - 1 and ignores the rest; -1 means no frame, so size 0 and no draw.
TEST_F(AnimatedTextureTest, SetFrameAndFrameSizes) {
  files.Write("walk.xml", kWalkXml);
  auto t = Get("walk.xml");
  ASSERT_NE(t, nullptr);
  t->SetFrame(2);
  EXPECT_EQ(t->GetFrame(), 2);
  EXPECT_EQ(t->GetWidth(), 24);
  t->SetFrame(3);  // frame count: ignored
  EXPECT_EQ(t->GetFrame(), 2);
  t->SetFrame(-2);  // below -1: ignored
  EXPECT_EQ(t->GetFrame(), 2);
  t->SetFrame(-1);
  EXPECT_EQ(t->GetFrame(), -1);
  EXPECT_EQ(t->GetWidth(), 0);
  EXPECT_EQ(t->GetHeight(), 0);
  EXPECT_EQ(DrawOnce(t, TDrawParams(TVec2(50, 50), 1, 1, 0)), -1);  // no frame: nothing drawn
}

TEST_F(AnimatedTextureTest, DrawsTheFrameAtItsRegistrationPoint) {
  // Frame 0 starts 8 pixels into the sheet, frame 1 has alpha and a scale-2, move-4 transform, and
  // frame 2 is 0 wide.
  files.Write("m.xml",
              "<sequence><img name=\"sheet.png\"/><framelist>"
              "<frame x=\"8\" y=\"0\" w=\"40\" h=\"32\" regx=\"10\" regy=\"6\"/>"
              "<frame x=\"0\" y=\"0\" w=\"16\" h=\"16\" regx=\"0\" regy=\"0\" alpha=\"0.5\" xform=\"2 0 0 2 4 0\"/>"
              "<frame x=\"0\" y=\"0\" w=\"0\" h=\"16\"/>"
              "</framelist></sequence>");
  auto t = Get("m.xml");
  ASSERT_NE(t, nullptr);
  // u is normalised by the surface width, so multiplying by it gives sheet pixels.
  const float sw = float(t->GetData()->surfaceWidth);
  // Frame 0: 100 - 10 = 90 and 100 - 6 = 94, plus 40 and 32 gives 130 and 126, with u from 8 to
  // 48. Mirroring Y puts the registration 32 - 6 = 26 from the top, so top is 74. Frame 1 scales
  // 16 to 32 and moves 4, so left is 104. Alpha 0.5 * 0.5 = 0.25, and 255 * 0.25 = 63.75 gives
  // 0x3F.
  struct {
    int frame;
    int32_t flags;
    float alpha;
    Box box;
    float uLeft, uRight;  // u at the quad's left and right edges
    uint32_t alphaByte;
  } cases[] = {
      // Registration (10, 6) on the position (100, 100).
      {0, 0, 1, {90, 94, 130, 126}, 8, 48, 0xFF},
      // Mirrored: the registration point is 30 from the left edge.
      {0, TDrawParams::kMirrorX, 1, {70, 94, 110, 126}, 48, 8, 0xFF},
      {0, TDrawParams::kMirrorY, 1, {90, 74, 130, 106}, 8, 48, 0xFF},
      // The frame's transform applies first (scale 2, then 4 to the right),
      // and its alpha halves the caller's.
      {1, 0, 0.5f, {104, 100, 136, 132}, 0, 16, 0x3F},
  };
  for (const auto& c : cases) {
    t->SetFrame(c.frame);
    const int draw = DrawOnce(t, TDrawParams(TVec2(100, 100), c.alpha, 1, c.flags));
    ASSERT_GE(draw, 0);
    const Box b = QuadBox(size_t(draw));
    EXPECT_FLOAT_EQ(b.left, c.box.left) << c.frame << " flags " << c.flags;
    EXPECT_FLOAT_EQ(b.top, c.box.top) << c.frame << " flags " << c.flags;
    EXPECT_FLOAT_EQ(b.right, c.box.right) << c.frame << " flags " << c.flags;
    EXPECT_FLOAT_EQ(b.bottom, c.box.bottom) << c.frame << " flags " << c.flags;
    for (const TLVertex& v : Quad(size_t(draw))) {
      // Left-edge vertices get uLeft and the others uRight; alpha is the diffuse colour's top
      // byte.
      EXPECT_FLOAT_EQ(v.u * sw, v.x == b.left ? c.uLeft : c.uRight) << c.frame << " flags " << c.flags;
      EXPECT_EQ(v.diffuse >> 24, c.alphaByte);
    }
  }
  // A frame of width 0 draws nothing.
  t->SetFrame(2);
  EXPECT_EQ(DrawOnce(t, TDrawParams(TVec2(100, 100), 1, 1, 0)), -1);
  // A caller's source rectangle is inside the frame and cut to it; a given
  // origin is kept.
  t->SetFrame(0);
  // With kUseOrigin the quad starts at the position, so left is 100; the source is 8 tall, so
  // bottom is 108.
  TDrawParams p(TVec2(100, 100), 1, 1, TDrawParams::kUseSource | TDrawParams::kUseOrigin);
  p.source = TPixelRect(30, 0, 60, 8);
  const int draw = DrawOnce(t, p);
  ASSERT_GE(draw, 0);
  const Box b = QuadBox(size_t(draw));
  EXPECT_FLOAT_EQ(b.left, 100);
  EXPECT_FLOAT_EQ(b.right, 110);  // (38..68) cut to the frame's 8..48
  EXPECT_FLOAT_EQ(b.bottom, 108);
}

// Textures are cached by name, image and mask; a mask makes a separate entry.
TEST_F(AnimatedTextureTest, CachedByNameImageAndMask) {
  files.Write("walk.xml", kWalkXml);
  ASSERT_TRUE(MakeImage(files / "mask.png", "64x32 --kind grey"));
  auto a = Get("walk.xml");
  auto b = Get("walk.xml");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_NE(assets.FindAsset(MakeAnimationKey(Name("walk.xml").c_str(), "", "")), nullptr);
  auto masked = Get("walk.xml", "", "mask.png");
  ASSERT_NE(masked, nullptr);
  EXPECT_NE(masked, a);
  EXPECT_STREQ(masked->GetAnimation().maskName.CStr(), "mask.png");
  EXPECT_TRUE(masked->HasAlpha());
  // With empty image and mask the key is the name followed by "::".
  EXPECT_STREQ(MakeAnimationKey("n", "", "").CStr(), "n::");
  // Only animated textures pass the casts.
  EXPECT_EQ(TAnimatedTexture::Cast(a), a);
  EXPECT_EQ(TAnimatedTexture::CastFromAsset(a), a);
  EXPECT_TRUE(a->IsKindOf(TTexture::ClassId()));
  EXPECT_TRUE(a->IsKindOf(TAsset::ClassId()));
  EXPECT_STREQ(a->GetClassName(), "TAnimatedTexture");
  // The sheet loaded as a plain texture fails the animated cast.
  auto plain = TTexture::Get(Name("sheet.png").c_str());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(TAnimatedTexture::Cast(plain), nullptr);
}

// A relative picture name resolves against the animation's folder, anims/; a full name is used as
// is.
TEST_F(AnimatedTextureTest, PictureRelativeToTheAnimationOrAsAFullPath) {
  files.Write("anims/rel.xml", "<sequence><img name=\"pic.png\"/><framelist><frame w=\"4\"/></framelist></sequence>");
  files.Write("anims/full.xml", "<sequence><img name=\"" + Name("anims/pic.png") +
                                    "\"/><framelist><frame w=\"4\"/></framelist></sequence>");
  ASSERT_TRUE(MakeImage(files / "anims/pic.png", "8x8 --kind rgb"));
  for (const char* name : {"anims/rel.xml", "anims/full.xml"}) {
    auto t = Get(name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_EQ(t->GetData()->imageWidth, 8);
    EXPECT_TRUE(t->HasAlpha());  // animations always have alpha
  }
  // The image name given to GetWithMask replaces the file's.
  auto other = Get("anims/rel.xml", "../sheet.png");
  ASSERT_NE(other, nullptr);
  // "../sheet.png" from anims/ is the 64-wide sheet at the root.
  EXPECT_EQ(other->GetData()->imageWidth, 64);
}

// A second map finds the first map's animation through the shared cache key, and GetTexture
// returns the same object.
TEST_F(AnimatedTextureTest, AssetMapsLoadAnimations) {
  files.Write("walk.xml", kWalkXml);
  TAssetMap map;
  map.AddAsset(Name("walk").c_str());
  auto t = map.GetAnimatedTexture(Name("walk").c_str());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetFrameCount(), 3);
  // The map's cache key finds the same animation for the next map.
  TAssetMap second;
  second.AddAsset(Name("walk").c_str());
  EXPECT_EQ(second.GetAnimatedTexture(Name("walk").c_str()), t);
  EXPECT_EQ(map.GetTexture(Name("walk").c_str()), t);  // an animated texture is a texture
}

}  // namespace
