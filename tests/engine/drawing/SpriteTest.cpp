/*
 * Checks the positions, texture coordinates and colours that Sprite and Scale9Sprite emit when
 * drawn. SetUp writes a 64 x 32 sheet with four frames, loads it into the shared frame cache and
 * runs a scene. A drawing test then makes a sprite by frame name, adjusts it, adds it to the scene
 * and reads the quads of one drawn frame. Positions are in points with y upwards, while texture
 * coordinates are turned back into sheet pixels with y downwards, so they can be compared with the
 * rects in the plist. The last test repeats the sizes with a doubled sheet at content scale 2.
 */
#include "engine/drawing/Sprite.h"

#include <gtest/gtest.h>

#include "engine/drawing/Scale9Sprite.h"
#include "engine/nodes/Scene.h"
#include "tests/engine/drawing/DrawingFixture.h"

namespace engine {
namespace {

// The four corners of a quad as (u, v) pairs in pixels of a 64 x 32 texture.
struct Corners {
    // pixelsOf fills these by position, so the order here and the order there must stay the same.
    Vec2 tl, tr, bl, br;
};
Corners pixelsOf(const Quad& q) {
    // 64 and 32 are the size of sheet.png, so the results are right only for quads drawn from that
    // sheet.
    auto px = [](const QuadVertex& v) { return Vec2(v.u * 64, v.v * 32); };
    return {px(q.tl), px(q.tr), px(q.bl), px(q.br)};
}

class SpriteTest : public test::DrawingTest {
protected:
    void SetUp() override {
        writeImage("sheet.png", test::gradientImage(64, 32));
        writeFile("sheet.plist",
                  sheet("sheet.png",
                        frame("plain.png", "{{0,0},{10,20}}", "{0,0}", false, "{10,20}") +
                            frame("trimmed.png", "{{10,0},{8,8}}", "{-1,2}", false, "{12,14}") +
                            frame("turned.png", "{{20,0},{30,10}}", "{0,0}", true, "{30,10}") +
                            frame("box.png", "{{0,20},{10,10}}", "{0,0}", false, "{10,10}")));
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
        // without its frames or with a null scene_.
        ASSERT_EQ(SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist"), 4);
        scene_ = Scene::create();
        driver_.run(scene_);
    }

    // Adds the node, draws a frame and returns the single quad. The node stays in the scene, so a
    // second call in the same test would see two quads and fail.
    Quad drawOne(Node* node) {
        scene_->addChild(node);
        const std::vector<Quad> quads = drawFrame().quads();
        // EXPECT is used because ASSERT cannot be used in a function that returns a value. The
        // empty case therefore still has to return something, a default Quad.
        EXPECT_EQ(quads.size(), 1u);
        return quads.empty() ? Quad() : quads[0];
    }

    Scene* scene_ = nullptr;
};

TEST_F(SpriteTest, ATrimmedFrameSitsWhereTheTrimLeftIt) {
    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(12, 14));
    // The zero anchor puts the sprite's lower-left corner at the origin, so the quad shows offsets
    // within the sprite.
    sprite->setAnchorPoint(Vec2());
    const Quad q = drawOne(sprite);
    // Centred in 12 x 14 (2, 3 from the corner), then moved by the offset (-1, +2).
    EXPECT_EQ(q.bl.position, Vec2(1, 5));
    EXPECT_EQ(q.tr.position, Vec2(9, 13));
    EXPECT_EQ(pixelsOf(q).tl, Vec2(10, 0));
    EXPECT_EQ(pixelsOf(q).br, Vec2(18, 8));
}

TEST_F(SpriteTest, FlippingMirrorsThePictureAndTheTrim) {
    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    sprite->setAnchorPoint(Vec2());
    sprite->setFlippedX(true);
    const Quad q = drawOne(sprite);
    // Unflipped, the picture spans x 1 to 9 of the 12-wide sprite. Mirrored it spans 12 - 9 = 3 to
    // 12 - 1 = 11, and y stays at 5.
    EXPECT_EQ(q.bl.position, Vec2(3, 5));
    // The picture itself is mirrored by exchanging the left and right texture coordinates, 10 and
    // 18.
    EXPECT_EQ(pixelsOf(q).tl, Vec2(18, 0));
    EXPECT_EQ(pixelsOf(q).tr, Vec2(10, 0));
}

TEST_F(SpriteTest, ARotatedFrameIsReadTurnedBack) {
    Sprite* sprite = Sprite::createWithSpriteFrameName("turned.png");
    // The content size is that of the upright picture, not of the 10 x 30 region it is stored in.
    EXPECT_EQ(sprite->getContentSize(), Size(30, 10));
    const Corners c = pixelsOf(drawOne(sprite));
    // Stored a quarter turn clockwise in the 10 x 30 region at (20, 0): the picture's top-left
    // is the region's top-right, its bottom-left the region's top-left.
    EXPECT_EQ(c.tl, Vec2(30, 0));
    EXPECT_EQ(c.bl, Vec2(20, 0));
    // Going right along the picture's 30-pixel width means going down the stored region, from y 0
    // to y 30.
    EXPECT_EQ(c.tr, Vec2(30, 30));
    EXPECT_EQ(c.br, Vec2(20, 30));
}

TEST_F(SpriteTest, TintCarriesDisplayedColourAndOpacity) {
    Node* parent = Node::create();
    // The parent's opacity reaches the sprite only with cascading on. The sprite's own opacity is
    // full, so the product is the parent's 128.
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    Sprite* sprite = Sprite::createWithSpriteFrameName("plain.png");
    sprite->setColor(Color3B(10, 20, 30));
    parent->addChild(sprite);
    // The parent is a plain Node and draws nothing itself, so the one quad is the sprite's.
    const Quad q = drawOne(parent);
    EXPECT_EQ(q.tl.color, Color4B(10, 20, 30, 128));
}

TEST_F(SpriteTest, MissingPicturesGiveNoSprite) {
    EXPECT_EQ(Sprite::create("absent.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("absent.png"), nullptr);
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("absent.png"), nullptr);
    Sprite* sprite = Sprite::createWithSpriteFrameName("plain.png");
    EXPECT_FALSE(sprite->setSpriteFrame("absent.png"));
    // The failed change leaves the old frame in place, with its size of 10 x 20.
    EXPECT_EQ(sprite->getContentSize(), Size(10, 20));
}

TEST_F(SpriteTest, ImageFilesMakeWholeTextureSprites) {
    writeImage("photo.png", test::gradientImage(40, 30));
    Sprite* sprite = Sprite::create("photo.png");
    ASSERT_NE(sprite, nullptr);
    // Without a frame the whole image is the picture, one pixel to a point here.
    EXPECT_EQ(sprite->getContentSize(), Size(40, 30));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

// Nine-slice geometry: (left, right) x positions of each drawn piece, bottom row first.
class Scale9Test : public SpriteTest {
protected:
    std::vector<Rect> pieces(Scale9Sprite* sprite) {
        sprite->setAnchorPoint(Vec2());
        scene_->addChild(sprite);
        std::vector<Rect> rects;
        for (const Quad& q : drawFrame().quads()) {
            // A flipped sprite may have its left corners on the right, so the smaller x is taken
            // as the edge and the width comes out positive.
            const float minX = std::min(q.bl.position.x, q.br.position.x);
            const float maxX = std::max(q.bl.position.x, q.br.position.x);
            rects.emplace_back(minX, q.bl.position.y, maxX - minX,
                               q.tl.position.y - q.bl.position.y);
        }
        // The rects keep the drawing order, with the top row first and each row in the picture's
        // own left-to-right order. In a flipped sprite index 0 is therefore at the right.
        return rects;
    }
};

TEST_F(Scale9Test, CornersKeepTheirSizeAndTheCentreStretches) {
    // 10 x 10 frame, centre (4, 4, 2, 2): caps of 4 on every side.
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrameName("box.png", Rect(4, 4, 2, 2));
    sprite->setPreferredSize(Size(100, 50));
    const std::vector<Rect> r = pieces(sprite);
    ASSERT_EQ(r.size(), 9u);
    // Drawn top row first.
    EXPECT_EQ(r[0], Rect(0, 46, 4, 4));
    // The caps take 4 at each end, which leaves 100 - 8 = 92 across and 50 - 8 = 42 up for the
    // stretched pieces.
    EXPECT_EQ(r[1], Rect(4, 46, 92, 4));
    EXPECT_EQ(r[4], Rect(4, 4, 92, 42));
    EXPECT_EQ(r[8], Rect(96, 0, 4, 4));
    EXPECT_EQ(sprite->getPreferredSize(), Size(100, 50));
}

TEST_F(Scale9Test, CapsShrinkTogetherWhenTheSizeIsSmallerThanThey) {
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrameName("box.png", Rect(4, 4, 2, 2));
    // The side caps want 4 + 4 = 8 but get 4, so each is halved to 2. The height of 40 has room
    // for its caps, which keep their 4, so the top row starts at 36.
    sprite->setPreferredSize(Size(4, 40));
    const std::vector<Rect> r = pieces(sprite);
    // Left and right caps of 2 each, no centre column: 3 rows x 2 columns.
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0], Rect(0, 36, 2, 4));
    EXPECT_EQ(r[1], Rect(2, 36, 2, 4));
}

TEST_F(Scale9Test, SlicingOffStretchesTheWholePicture) {
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrameName("box.png", Rect(4, 4, 2, 2));
    // With slicing off the centre rect no longer matters, and a single quad fills the preferred
    // size.
    sprite->setScale9Enabled(false);
    sprite->setPreferredSize(Size(30, 20));
    const std::vector<Rect> r = pieces(sprite);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], Rect(0, 0, 30, 20));
}

TEST_F(Scale9Test, FlippingMirrorsThePieces) {
    // Uneven caps: left 2, right 6.
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrameName("box.png", Rect(2, 4, 2, 2));
    sprite->setFlippedX(true);
    sprite->setPreferredSize(Size(50, 10));
    const std::vector<Rect> r = pieces(sprite);
    ASSERT_EQ(r.size(), 9u);
    // The 2-wide left cap now draws at the right edge.
    EXPECT_EQ(r[0], Rect(48, 6, 2, 4));
    // The right cap is 10 - 2 - 2 = 6 wide and now starts at x 0. The stretched column lies
    // between them, from 6 to 48.
    EXPECT_EQ(r[2], Rect(0, 6, 6, 4));
}

// The same frames in a 2x sheet at content scale 2 have the same point sizes.
class TwiceScaleSpriteTest : public test::DrawingTest {
protected:
    TwiceScaleSpriteTest() : DrawingTest(2) {}
};

TEST_F(TwiceScaleSpriteTest, PointSizesMatchTheSingleScaleSheet) {
    writeImage("sheet.png", test::gradientImage(128, 64));
    writeFile(
        "sheet.plist",
        sheet("sheet.png", frame("trimmed.png", "{{20,0},{16,16}}", "{-2,4}", false, "{24,28}") +
                               frame("box.png", "{{0,40},{20,20}}", "{0,0}", false, "{20,20}")));
    ASSERT_EQ(SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist"), 2);
    Scene* scene = Scene::create();
    driver_.run(scene);
    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    // The original size of 24 x 28 pixels is halved by the content scale.
    EXPECT_EQ(sprite->getContentSize(), Size(12, 14));
    sprite->setAnchorPoint(Vec2());
    scene->addChild(sprite);
    const std::vector<Quad> quads = drawFrame().quads();
    ASSERT_EQ(quads.size(), 1u);
    // In pixels the trim sits at (24 - 16) / 2 - 2 = 2 across and (28 - 16) / 2 + 4 = 10 up, which
    // is (1, 5) in points.
    EXPECT_EQ(quads[0].bl.position, Vec2(1, 5));
    EXPECT_EQ(quads[0].tr.position, Vec2(9, 13));

    Scale9Sprite* box = Scale9Sprite::createWithSpriteFrameName("box.png", Rect(4, 4, 2, 2));
    EXPECT_EQ(box->getContentSize(), Size(10, 10));
}

}  // namespace
}  // namespace engine
