// Screenshots of the drawing nodes through the GLES renderer, offscreen, compared with the
// committed references in reference/ (VANTORELLE_UPDATE_SCREENSHOTS=1 rewrites them).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/drawing/ClippingNode.h"
#include "engine/drawing/Label.h"
#include "engine/drawing/LabelAtlas.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/drawing/Sprite.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Renderer.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/InputRouter.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/ScrollView.h"
#include "tests/support/HeadlessDriver.h"
#include "tests/support/Screenshots.h"

namespace engine {
namespace {

using test::DriverOptions;
using test::HeadlessDriver;
using test::OffscreenView;

constexpr const char* kFont = "HelveticaNeue-Light";

// Clips its children to its content rectangle, as a scroll view clips to its view.
class ClipRectNode : public Node {
public:
    // The node is handed over autoreleased, so the caller adds it to a parent and does not delete
    // it.
    static ClipRectNode* create(const Size& size) {
        auto* node = new ClipRectNode();
        node->init();
        node->setContentSize(size);
        node->autorelease();
        return node;
    }
    // Applies the node's own transform to the content rectangle, clips to the result, and lets
    // Node::visit draw the children under that clip. Node::visit gets parentTransform, not world,
    // because it adds the node's transform itself; passing world would apply it twice. Each push
    // needs its pop, or the clip would go on to cut nodes drawn later.
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override {
        const AffineTransform world = parentTransform * getNodeToParentTransform();
        const Size& size = getContentSize();
        renderer.pushClipRect(world.apply(Rect(0, 0, size.width, size.height)));
        Node::visit(renderer, parentTransform);
        renderer.popClipRect();
    }
};

// A half-size frame of the 768 x 1366 design on the real hd sheets.
class ScreenshotTest : public ::testing::Test {
protected:
    // Builds the stage in order of dependence: driver, GL view, search path, sprite frames, scene.
    // Without a GL context the test is skipped here. A skip or a failed ASSERT in SetUp keeps the
    // test body from running, but TearDown still follows and must cope with members that were
    // never filled.
    void SetUp() override {
        DriverOptions options;
        options.frameSize = Size(384, 683);
        // SetUp rather than a constructor reads scale() and folder(), so that the overrides of a
        // derived fixture take effect.
        options.contentScaleFactor = scale();
        driver_ = std::make_unique<HeadlessDriver>(options);
        view_ = std::make_unique<OffscreenView>(*driver_);
        if (!view_->isAvailable()) {
            GTEST_SKIP() << "no offscreen GL context: " << view_->getError();
        }
        const std::string res = (test::testBuildDir() / "res" / folder()).string();
        FileUtils::getInstance()->setSearchPaths({res});
        // The cache is shared by all tests, and the hd and fhd sheets use the same frame names;
        // leftovers could let a test draw from the wrong sheet.
        SpriteFrameCache::getInstance().removeSpriteFrames();
        ASSERT_GT(SpriteFrameCache::getInstance().addSpriteFramesWithFile("texture.plist"), 0)
            << "the asset build's sheets are missing from " << res;
        scene_ = Scene::create();
        // Opaque and added first, so it lies under everything; the draw-call count in the sheet
        // test relies on it becoming the clear.
        scene_->addChild(LayerColor::create(Color4B(216, 216, 216, 255)));
        driver_->run(scene_);
    }
    void TearDown() override {
        // The view was built on the driver, so it goes first.
        view_.reset();
        driver_.reset();
        SpriteFrameCache::getInstance().removeSpriteFrames();
        FileUtils::destroyInstance();
    }
    // Content scale and folder belong together: art with twice the pixels needs a scale of 2 to
    // keep its size in points.
    virtual float scale() const { return 1; }
    virtual const char* folder() const { return "hd"; }

    // Reports a missing frame as a non-fatal failure and returns null, since the fatal gtest
    // macros only work in functions returning void.
    Sprite* addFrame(const char* name, Vec2 position) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(name);
        EXPECT_NE(sprite, nullptr) << name;
        if (sprite) {
            sprite->setPosition(position);
            scene_->addChild(sprite);
        }
        return sprite;
    }

    std::unique_ptr<HeadlessDriver> driver_;
    std::unique_ptr<OffscreenView> view_;
    // Not owned here: the driver runs the scene, and the pointer stays null when SetUp stops
    // early.
    Scene* scene_ = nullptr;
};

TEST_F(ScreenshotTest, SpritesFromTheSheetBatchIntoOneDrawCall) {
    const char* names[] = {"game-base-grid.png",     "course-finger.png",  "top-btn-pause.png",
                           "window-success-cup.png", "window-fn-home.png", "load-en.png"};
    // Each row holds a plain, a flipped and a tinted copy. The rows stand at 1250, 1070, 890, 710
    // and 530, and the wider step after the fifth name puts the last at 200.
    float y = 1250;
    for (const char* name : names) {
        addFrame(name, Vec2(150, y));
        Sprite* flipped = addFrame(name, Vec2(400, y));
        flipped->setFlippedX(true);
        Sprite* tinted = addFrame(name, Vec2(620, y));
        tinted->setColor(Color3B(255, 80, 80));
        tinted->setOpacity(160);
        y -= name == names[4] ? 330 : 180;
    }
    const Image frame = view_->capture();
    EXPECT_TRUE(test::matchesReference(frame, "sheet-sprites"));
    // The opaque background is the clear; every sprite of the sheet goes in one run.
    EXPECT_EQ(view_->window().getRenderer().getLastFrameDrawCalls(), 1u);
}

TEST_F(ScreenshotTest, NineSlicesKeepTheirCapsAtAnySize) {
    struct Case {
        const char* frame;
        Rect insets;
        Size size;
        Vec2 position;
        bool sliced;
        bool flipped;
        Color3B color;
    };
    // Rows with sliced false carry an empty inset rectangle and stretch as a whole. The two
    // game-base-select rows share their insets at 124 and 364 points, so their caps should come
    // out equally large. The game-arrow2 rows are a pair with and without the flip. The
    // window-tips row is the small extreme: its insets reach 15.5 into 20 points.
    const Case cases[] = {
        {"game-base-box.png", Rect(4, 4, 2, 2), Size(600, 300), Vec2(384, 1150), true, false,
         Color3B(0, 0, 0)},
        {"game-base-select.png", Rect(5, 5, 1, 1), Size(124, 124), Vec2(200, 850), true, false,
         Color3B(0, 102, 255)},
        {"game-base-select.png", Rect(5, 5, 1, 1), Size(364, 364), Vec2(520, 850), true, false,
         Color3B(0, 102, 255)},
        {"course-bar.png", Rect(13, 13, 2.5f, 2.5f), Size(708, 140), Vec2(384, 560), true, false,
         Color3B::white()},
        {"common-click.png", Rect(), Size(150, 80), Vec2(150, 350), false, false, Color3B::white()},
        {"game-arrow2.png", Rect(), Size(81, 53), Vec2(384, 350), false, true, Color3B::white()},
        {"game-arrow2.png", Rect(), Size(81, 53), Vec2(520, 350), false, false, Color3B::white()},
        {"window-tips.png", Rect(13, 13, 2.5f, 2.5f), Size(20, 20), Vec2(650, 350), true, false,
         Color3B::white()},
    };
    for (const Case& c : cases) {
        Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrameName(c.frame, c.insets);
        ASSERT_NE(sprite, nullptr) << c.frame;
        sprite->setScale9Enabled(c.sliced);
        sprite->setFlippedX(c.flipped);
        sprite->setPreferredSize(c.size);
        sprite->setColor(c.color);
        sprite->setPosition(c.position);
        scene_->addChild(sprite);
    }
    EXPECT_TRUE(test::matchesReference(view_->capture(), "nine-slices"));
}

TEST_F(ScreenshotTest, LabelsInEnglishAndChinese) {
    struct Case {
        const char* text;
        float size;
        Size dimensions;
        TextAlignment alignment;
        Color4B color;
        Vec2 position;
    };
    // A default Size sets no box; a width with height 0 wraps at that width and lets the height
    // follow the text. The long Chinese row has no spaces to break at, and the last row brings its
    // own line break.
    const Case cases[] = {
        {"Level 128", 36, Size(), TextAlignment::Left, Color4B(36, 36, 36, 255), Vec2(384, 1280)},
        {"关卡 128 提示", 36, Size(), TextAlignment::Left, Color4B(36, 36, 36, 255),
         Vec2(384, 1200)},
        {"A long line of English text that wraps inside the box, breaking words like "
         "incomprehensibilities when needed.",
         32, Size(600, 0), TextAlignment::Center, Color4B(200, 30, 30, 255), Vec2(384, 1000)},
        {"这是一段很长的中文文字，它会在指定的宽度内自动换行，显示成好几行。", 32, Size(500, 0),
         TextAlignment::Left, Color4B(30, 30, 200, 255), Vec2(384, 760)},
        {"Right\naligned", 40, Size(500, 0), TextAlignment::Right, Color4B(0, 0, 0, 255),
         Vec2(384, 560)},
    };
    for (const Case& c : cases) {
        Label* label =
            Label::createWithSystemFont(c.text, kFont, c.size, c.dimensions, c.alignment);
        ASSERT_NE(label, nullptr);
        label->setTextColor(c.color);
        label->setPosition(c.position);
        scene_->addChild(label);
    }
    // Digits from a character map, at two of the board's zoom sets.
    LabelAtlas* large = LabelAtlas::create("0123456789", "digit-l.png", 45, 60, '0');
    ASSERT_NE(large, nullptr);
    large->setPosition(Vec2(384, 360));
    large->setColor(Color3B(0, 0, 0));
    scene_->addChild(large);
    LabelAtlas* small = LabelAtlas::create("2048", "digit-s.png", 15, 20, '0');
    ASSERT_NE(small, nullptr);
    // Cells of 15 x 20 at three times the size match the 45 x 60 of the digits above.
    small->setScale(3);
    small->setPosition(Vec2(384, 220));
    scene_->addChild(small);
    EXPECT_TRUE(test::matchesReference(view_->capture(), "labels"));
}

TEST_F(ScreenshotTest, InvertedClipShadesAllButTheHighlight) {
    for (int i = 0; i < 4; ++i) {
        addFrame("game-base-grid.png", Vec2(144 + i * 160.f, 700));
    }
    // The course overlay: the whole screen dimmed except a rounded highlight.
    Scale9Sprite* highlight =
        Scale9Sprite::createWithSpriteFrameName("course-shade-square.png", Rect(4, 4, 2, 2));
    ASSERT_NE(highlight, nullptr);
    // Anchored at its lower left corner, the highlight covers x 224 to 544 and y 620 to 780. The
    // grid centres at 304 and 464 fall inside and stay bright; those at 144 and 624 fall in the
    // shade.
    highlight->setAnchorPoint(Vec2());
    highlight->setPosition(Vec2(224, 620));
    highlight->setPreferredSize(Size(320, 160));
    ClippingNode* shade = ClippingNode::create(highlight);
    shade->setInverted(true);
    // Stencil pixels fainter than this count as outside the highlight, which lets its rounded
    // corners shape the hole.
    shade->setAlphaThreshold(0.05f);
    shade->addChild(LayerColor::create(Color4B(0, 0, 0, 217)));
    scene_->addChild(shade);
    // An alpha-threshold clip (as the slide switch uses): the cup shows only inside the
    // opaque part of the arrow.
    ClippingNode* cut =
        ClippingNode::create(Sprite::createWithSpriteFrameName("window-fn-home.png"));
    cut->setAlphaThreshold(0.5f);
    // Scales the stencil alone; the cup, a child of the clipping node, keeps its size.
    cut->getStencil()->setScale(2);
    cut->setPosition(Vec2(384, 300));
    Sprite* cup = Sprite::createWithSpriteFrameName("window-success-cup.png");
    cut->addChild(cup);
    scene_->addChild(cut);
    EXPECT_TRUE(test::matchesReference(view_->capture(), "inverted-clip"));
}

TEST_F(ScreenshotTest, ZoomedContainerClipsToItsView) {
    // A board of 6 x 6 blocks with clue digits, zoomed out to half inside a clipped view.
    ClipRectNode* view = ClipRectNode::create(Size(600, 500));
    view->setPosition(Vec2(84, 400));
    scene_->addChild(view);
    Node* board = Node::create();
    board->setContentSize(Size(720, 720));
    board->setScale(0.5f);
    // The negative offset pushes the board over the left and bottom edges of the view, which gives
    // the clip something to cut.
    board->setPosition(Vec2(-60, -40));
    view->addChild(board);
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 6; ++col) {
            Sprite* grid = Sprite::createWithSpriteFrameName("game-base-grid.png");
            grid->setPosition(Vec2(col * 120 + 60.f, row * 120 + 60.f));
            // Order -1 puts all grids under the digits, although the two kinds are added in turn.
            board->addChild(grid, -1);
            // At zoom 1/2 the board shows medium digits at scale 1.5.
            LabelAtlas* digit = LabelAtlas::create(std::to_string((row * 6 + col) % 10),
                                                   "digit-m.png", 30, 40, '0');
            // Cells of 30 x 40 become 45 x 60 on the board, and 22.5 x 30 design points once the
            // board's half scale applies.
            digit->setScale(1.5f);
            digit->setColor(Color3B(0, 0, 0));
            digit->setPosition(grid->getPosition());
            board->addChild(digit);
        }
    }
    // Drawn after the view and outside it: a clip that was not popped would cut this button away.
    Sprite* outside = Sprite::createWithSpriteFrameName("top-btn-pause.png");
    outside->setPosition(Vec2(384, 300));
    scene_->addChild(outside);
    EXPECT_TRUE(test::matchesReference(view_->capture(), "zoomed-view"));
}

TEST_F(ScreenshotTest, AWheelNotchZoomsTheScrollViewUnderThePointer) {
    // A 6 x 6 board in a scroll view that starts zoomed out to its minimum, 0.4.
    Node* board = Node::create();
    board->setContentSize(Size(720, 720));
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 6; ++col) {
            Sprite* grid = Sprite::createWithSpriteFrameName("game-base-grid.png");
            grid->setPosition(Vec2(col * 120 + 60.f, row * 120 + 60.f));
            grid->setColor((row + col) % 2 ? Color3B(40, 40, 40) : Color3B::white());
            board->addChild(grid);
            LabelAtlas* digit =
                LabelAtlas::create(std::to_string((row + col) % 10), "digit-m.png", 30, 40, '0');
            digit->setScale(1.5f);
            digit->setColor(Color3B(200, 30, 30));
            digit->setPosition(grid->getPosition());
            board->addChild(digit);
        }
    }
    ScrollView* scroll = ScrollView::create(Size(600, 600), board);
    ASSERT_NE(scroll, nullptr);
    scroll->setDirection(ScrollView::Direction::None);
    scroll->setMinZoomScale(0.4f);
    scroll->setMaxZoomScale(1);
    // Zero lies under the minimum set above and is raised to 0.4, so the limits have to be set
    // first. The 720-point board is then 288 points wide in a 600-point view.
    scroll->setZoomScale(0);
    scroll->setPosition(Vec2(84, 400));
    scene_->addChild(scroll);
    driver_->advanceFrames(1);
    const float before = scroll->getZoomScale();

    // Eight notches over the view's centre, as the window reports them: the board outgrows
    // the view, which clips it.
    InputRouter router({});
    InputEvent wheel;
    wheel.type = InputEvent::Type::Wheel;
    wheel.amount = 8;
    // The view's centre is 84 + 300 across and 400 + 300 up.
    wheel.position = Vec2(384, 700) / 2;  // frame pixels: half the design points
    // Window positions count y from the top: the centre halves to (192, 350), and 683 - 350 gives
    // 333.
    wheel.position.y = 683 - wheel.position.y;
    router.handle(wheel);
    // Twice 0.4 is 0.8, so the zoom must end between that and the limit of 1, where the board
    // measures 720 points against the view's 600.
    EXPECT_GT(scroll->getZoomScale(), before * 2);
    EXPECT_TRUE(test::matchesReference(view_->capture(), "scroll-view-zoomed"));
}

// The 2x sheets at content scale 2 give the same layout, drawn from the sharper art.
class FhdScreenshotTest : public ScreenshotTest {
protected:
    float scale() const override { return 2; }
    const char* folder() const override { return "fhd"; }
};

TEST_F(FhdScreenshotTest, SpritesLookTheSameAtTwiceTheScale) {
    addFrame("game-base-grid.png", Vec2(200, 1000));
    addFrame("course-finger.png", Vec2(500, 1000));
    // The insets are the same numbers as for the hd sheet, since they are given in design points
    // and not in sheet pixels.
    Scale9Sprite* box =
        Scale9Sprite::createWithSpriteFrameName("game-base-box.png", Rect(4, 4, 2, 2));
    box->setPreferredSize(Size(500, 200));
    box->setColor(Color3B(0, 0, 0));
    box->setPosition(Vec2(384, 600));
    scene_->addChild(box);
    Label* label = Label::createWithSystemFont("Level 7", kFont, 36);
    label->setTextColor(Color4B(36, 36, 36, 255));
    label->setPosition(Vec2(384, 300));
    scene_->addChild(label);
    EXPECT_TRUE(test::matchesReference(view_->capture(), "fhd-sprites"));
}

}  // namespace
}  // namespace engine
