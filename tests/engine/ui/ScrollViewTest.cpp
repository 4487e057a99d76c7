/*
 * Checks how a scroll view turns touches, code calls and animations into a container offset and a
 * zoom, and what it tells its delegate. The offset is the container's position inside the view, so
 * for content larger than the view it runs from view size minus scaled container size up to zero.
 * Touches are held to that range, while code may place the offset anywhere. The fixture's recorder
 * stores each notification with the offset and zoom read at that moment, which lets the tests
 * check order and count as well as the final state. The last tests put a correcting delegate and a
 * recording renderer in place to cover re-entry and clipping.
 */
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Renderer.h"
#include "engine/nodes/Scene.h"
#include "engine/ui/ScrollViewDelegate.h"
#include "tests/support/HeadlessDriver.h"

namespace {

using namespace engine;

// Records what it hears, with the offset and zoom at that moment.
struct Recorder : ScrollViewDelegate {
    // The values are copied during the callback, so a test can tell what was already in effect
    // when the delegate was called, not just how things ended.
    struct Note {
        std::string what;
        Vec2 offset;
        float zoom;
    };
    std::vector<Note> notes;
    void onScrolled(ScrollView* v) override {
        notes.push_back({"scroll", v->getContentOffset(), v->getZoomScale()});
    }
    void onZoomed(ScrollView* v) override {
        notes.push_back({"zoom", v->getContentOffset(), v->getZoomScale()});
    }
    std::vector<std::string> kinds() const {
        std::vector<std::string> k;
        for (const Note& n : notes) {
            k.push_back(n.what);
        }
        return k;
    }
    int count(const std::string& what) const {
        int c = 0;
        for (const Note& n : notes) {
            // The comparison counts as 0 or 1.
            c += n.what == what;
        }
        return c;
    }
};

// A 400 x 300 view at (100, 200) in the world onto a 1000 x 800 container.
class ScrollViewTest : public ::testing::Test {
protected:
    test::HeadlessDriver driver;
    Scene* scene = nullptr;
    ScrollView* view = nullptr;
    Recorder recorder;

    void SetUp() override {
        scene = Scene::create();
        driver.run(scene);
        view = ScrollView::create(Size(400, 300));
        view->setContainerSize(Size(1000, 800));
        view->setPosition(Vec2(100, 200));
        // Attached after the size and position are set, so the notes are empty when a test starts.
        view->setDelegate(&recorder);
        scene->addChild(view);
    }
    // The world point at the view's centre.
    static Vec2 centre() { return {300, 350}; }
    // The container point under a world point.
    Vec2 under(const Vec2& world) const { return view->getContainer()->convertToNodeSpace(world); }
};

// The tolerance absorbs the rounding of gestures split into steps, such as a distance of 80
// covered in 7 moves.
void expectNear(const Vec2& actual, const Vec2& expected, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

TEST_F(ScrollViewTest, TheContentFollowsTheFingerExactly) {
    view->setContentOffset(Vec2(-300, -300));
    const Vec2 grabbed = under(Vec2(300, 350));
    driver.drag(Vec2(300, 350), Vec2(220, 290), 7);
    // The finger moves by (-80, -60), and the offset by the same amount. The content point is
    // (500, 450) both times: (200, 150) in the view plus 300 on each axis before, (120, 90) plus
    // (380, 360) after.
    expectNear(view->getContentOffset(), Vec2(-380, -360));
    expectNear(under(Vec2(220, 290)), grabbed, "the grabbed point is under the finger");
}

TEST_F(ScrollViewTest, TouchesKeepTheOffsetInItsAllowedRange) {
    struct Case {
        const char* what;
        ScrollView::Direction direction;
        Size container;
        Vec2 start;
        Vec2 drag;
        Vec2 expected;
    };
    using D = ScrollView::Direction;
    // Allowed, for a 1000 x 800 container: x in [-600, 0], y in [-500, 0].
    const Case cases[] = {
        {"past the left edge", D::Both, Size(1000, 800), Vec2(-100, -100), Vec2(150, 0),
         Vec2(0, -100)},
        {"past the bottom-right corner", D::None, Size(1000, 800), Vec2(-500, -400),
         Vec2(-150, -150), Vec2(-600, -500)},
        {"vertical ignores x", D::Vertical, Size(1000, 800), Vec2(-100, -100), Vec2(-50, -50),
         Vec2(-100, -150)},
        {"horizontal ignores y", D::Horizontal, Size(1000, 800), Vec2(-100, -100), Vec2(-50, -50),
         Vec2(-150, -100)},
        // A smaller container (200 x 100) moves anywhere inside: x in [0, 200], y in [0, 200].
        {"small content stays inside", D::Both, Size(200, 100), Vec2(100, 100), Vec2(150, -150),
         Vec2(200, 0)},
    };
    for (const Case& c : cases) {
        view->setDirection(c.direction);
        view->setContainerSize(c.container);
        // Set after the container size, so each drag begins at the offset from the table, whatever
        // the previous case left behind.
        view->setContentOffset(c.start);
        driver.drag(centre(), centre() + c.drag, 5);
        expectNear(view->getContentOffset(), c.expected, c.what);
    }
}

TEST_F(ScrollViewTest, AllowedRangeFollowsTheZoom) {
    // Lowered first, because setZoomScale clamps to the range in force when it is called.
    view->setMinZoomScale(0.25f);
    view->setZoomScale(0.5f);  // 500 x 400 on screen
    // 400 - 500 and 300 - 400.
    expectNear(view->getMinContainerOffset(), Vec2(-100, -100));
    expectNear(view->getMaxContainerOffset(), Vec2(0, 0));
    view->setZoomScale(0.25f);  // 250 x 200: the top-right corner limit is now the upper one
    // 400 - 250 and 300 - 200. The "minimum" is now larger than the "maximum", so callers that
    // clamp with these two values must sort them first.
    expectNear(view->getMinContainerOffset(), Vec2(150, 100));
    expectNear(view->getMaxContainerOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, CodeMayPlaceTheOffsetOutsideAndTouchesNeverPushItFurther) {
    view->setContentOffset(Vec2(100, 50));  // beyond the left and bottom edges
    expectNear(view->getContentOffset(), Vec2(100, 50), "code is taken as given");
    // The drag points further out on both axes, so neither moves.
    driver.drag(centre(), centre() + Vec2(40, 40), 4);
    expectNear(view->getContentOffset(), Vec2(100, 50), "not further out");
    // Going inwards the offset follows the finger in full, 100 - 30 and 50 - 20, and does not snap
    // to the edge first.
    driver.drag(centre(), centre() + Vec2(-30, -20), 3);
    expectNear(view->getContentOffset(), Vec2(70, 30), "back in as the finger moves back");
    // 70 - 200 and 30 - 200 both lie inside the range, so nothing is cut.
    driver.drag(centre(), centre() + Vec2(-200, -200), 4);
    expectNear(view->getContentOffset(), Vec2(-130, -170));
}

TEST_F(ScrollViewTest, SmallMovesAreNotMovesAndDoNotScroll) {
    view->setContentOffset(Vec2(-100, -100));
    recorder.notes.clear();
    driver.touchDown(centre());
    driver.touchMove(centre() + Vec2(5, 5));  // 7.07 points: within the threshold
    EXPECT_FALSE(view->isTouchMoved());
    EXPECT_FALSE(view->isDragging());
    driver.touchUp(centre() + Vec2(5, 5));
    EXPECT_TRUE(recorder.notes.empty());

    driver.touchDown(centre());
    // 9 points is over the threshold. The whole distance is applied at once, -100 + 9, so the
    // content does not lag behind the finger by the threshold.
    driver.touchMove(centre() + Vec2(9, 0));
    EXPECT_TRUE(view->isTouchMoved());
    EXPECT_TRUE(view->isDragging());
    expectNear(view->getContentOffset(), Vec2(-91, -100), "nothing of the first 9 points lost");
    driver.touchUp(centre() + Vec2(9, 0));
    // The flag outlives the touch, so code that runs on release can still tell a drag from a tap.
    // It has to be read before the next touch begins, which clears it.
    EXPECT_TRUE(view->isTouchMoved()) << "still known after the end";
    EXPECT_FALSE(view->isDragging());
    driver.touchDown(centre());
    EXPECT_FALSE(view->isTouchMoved()) << "cleared by the next touch";
    driver.touchUp(centre());
}

TEST_F(ScrollViewTest, OnlyTouchesInsideTheViewAreClaimedAndTheyAreNotSwallowed) {
    int belowBegan = 0;
    auto* below = EventListenerTouchOneByOne::create();
    // Returning false counts the touch without claiming it, so a drag adds one however many moves
    // it has.
    below->onTouchBegan = [&belowBegan](Touch*, Event*) {
        ++belowBegan;
        return false;
    };
    driver.director().getEventDispatcher().addEventListenerWithSceneGraphPriority(below, scene);

    driver.drag(Vec2(50, 50), Vec2(0, 0), 3);  // outside the view
    expectNear(view->getContentOffset(), Vec2(0, 0));
    driver.drag(centre(), centre() + Vec2(-50, 0), 3);
    expectNear(view->getContentOffset(), Vec2(-50, 0));
    // One count comes from the drag outside the view and one from the drag inside, which the view
    // followed but let through.
    EXPECT_EQ(belowBegan, 2);

    view->setSwallowTouches(true);
    driver.tap(centre());
    EXPECT_EQ(belowBegan, 2);
}

TEST_F(ScrollViewTest, TouchHandlingCanBeSwitchedOff) {
    view->setTouchEnabled(false);
    driver.drag(centre(), centre() + Vec2(-50, -50), 3);
    expectNear(view->getContentOffset(), Vec2(0, 0));
    // Switched off during a drag: the rest of the drag does nothing.
    view->setTouchEnabled(true);
    driver.touchDown(centre());
    driver.touchMove(centre() + Vec2(-20, 0));
    // Switching off ends the drag for good, so the touch is not picked up again when handling
    // comes back. The offset stays at the -20 reached before, although the finger goes on to -90.
    view->setTouchEnabled(false);
    driver.touchMove(centre() + Vec2(-60, 0));
    view->setTouchEnabled(true);
    driver.touchMove(centre() + Vec2(-90, 0));
    driver.touchUp(centre() + Vec2(-90, 0));
    expectNear(view->getContentOffset(), Vec2(-20, 0));
}

TEST_F(ScrollViewTest, EveryOffsetChangeIsReported) {
    view->setContentOffset(Vec2(-10, -10));
    view->setContentOffset(Vec2(-10, -10));
    EXPECT_EQ(recorder.count("scroll"), 2) << "code's calls notify even without a change";
    recorder.notes.clear();
    driver.drag(centre(), centre() + Vec2(-40, 0), 4);
    // One report per move. Each of the four moves is 10 points long, so already the first one
    // passes the threshold and scrolls.
    EXPECT_EQ(recorder.count("scroll"), 4);
    EXPECT_EQ(recorder.count("zoom"), 0);
    expectNear(recorder.notes.back().offset, Vec2(-50, -10));
}

TEST_F(ScrollViewTest, SetZoomClampsKeepsTheCentreAndNotifiesScrollThenZoom) {
    view->setMinZoomScale(0.5f);
    view->setMaxZoomScale(2);
    view->setContentOffset(Vec2(-300, -250));
    // The content point in the middle is (200 + 300, 150 + 250) = (500, 400). To keep it there at
    // zoom 1.5 the offset has to become (200 - 750, 150 - 600) = (-550, -450).
    const Vec2 atCentre = under(centre());
    struct Case {
        float asked;
        float expected;
    };
    // 0 and 9 are clamped to the two ends of the range. The last case asks for the zoom that is
    // already set and must still be reported.
    for (const Case& c : {Case{0, 0.5f}, Case{1.5f, 1.5f}, Case{9, 2}, Case{2, 2}}) {
        recorder.notes.clear();
        view->setZoomScale(c.asked);
        EXPECT_FLOAT_EQ(view->getZoomScale(), c.expected) << c.asked;
        expectNear(under(centre()), atCentre, "the centre stays");
        EXPECT_EQ(recorder.kinds(), (std::vector<std::string>{"scroll", "zoom"}))
            << c.asked << ": reported even when the zoom does not change";
        // The first note is the scroll one. It already carries the new zoom, so a delegate may
        // work out its limits from the zoom in onScrolled.
        EXPECT_FLOAT_EQ(recorder.notes[0].zoom, c.expected) << "the zoom is set before";
    }
}

TEST_F(ScrollViewTest, ZoomRangeRules) {
    view->setMinZoomScale(3);
    view->setMaxZoomScale(2);
    // With the minimum at 3 above the maximum at 2, the request for 1 ends at 2: raised to 3 by
    // the one, then cut to 2 by the other.
    view->setZoomScale(1);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2) << "the maximum wins";
    // A zero minimum and a negative maximum are refused, and the earlier values stay in force.
    view->setMinZoomScale(0);
    view->setMaxZoomScale(-1);
    EXPECT_FLOAT_EQ(view->getMinZoomScale(), 3) << "ignored";
    EXPECT_FLOAT_EQ(view->getMaxZoomScale(), 2) << "ignored";
}

TEST_F(ScrollViewTest, AnimatedZoomStepsEveryFrameAndEndsExactly) {
    view->setMinZoomScale(0.25f);
    const Vec2 atCentre = under(centre());
    view->setZoomScaleInDuration(0.4f, 0.5f);  // 30 frames at 60 per second
    EXPECT_TRUE(view->isZoomAnimating());
    EXPECT_TRUE(recorder.notes.empty()) << "nothing before the first frame";
    // One frame short of the end: each frame has reported once, and the target is not reached yet.
    driver.advanceFrames(29);
    EXPECT_EQ(recorder.count("zoom"), 29);
    EXPECT_GT(view->getZoomScale(), 0.4f);
    // The zoom starts at 1, and each frame must bring it strictly lower, so a repeated or backward
    // step fails.
    float previous = 1;
    for (const Recorder::Note& n : recorder.notes) {
        if (n.what == "zoom") {
            EXPECT_LT(n.zoom, previous);
            previous = n.zoom;
        }
    }
    driver.advanceFrames(1);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 0.4f);
    EXPECT_FALSE(view->isZoomAnimating());
    // The content point (200, 150) stays in the middle at 0.4 only if the offset becomes (200 -
    // 80, 150 - 60) = (120, 90). That is outside the range a drag would keep, so for a zoom set by
    // code the centre comes before the range.
    expectNear(under(centre()), atCentre, "around the centre");
    driver.advanceFrames(5);
    EXPECT_EQ(recorder.count("zoom"), 30) << "nothing after the end";

    // The target is clamped; the default duration is used by the animated flag.
    view->setZoomScale(0.1f, true);
    driver.advance(ScrollView::kAnimationDuration);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 0.25f);
}

TEST_F(ScrollViewTest, AnimatedOffsetStepsEveryFrameAndATouchStopsIt) {
    view->setContentOffsetInDuration(Vec2(-300, -200), 0.25f);  // 15 frames
    driver.advanceFrames(5);
    // 5 of 15 frames is a third of the way from (0, 0), so the movement is linear in time.
    expectNear(view->getContentOffset(), Vec2(-100, -200.0f / 3));
    EXPECT_EQ(recorder.count("scroll"), 5);
    driver.advanceFrames(10);
    expectNear(view->getContentOffset(), Vec2(-300, -200));
    EXPECT_FALSE(view->isScrollAnimating());

    view->setContentOffset(Vec2(0, 0), true);
    driver.advanceFrames(3);
    // Touching down is enough to stop the animation; no move is needed. The offset then stays
    // where the animation had brought it.
    driver.touchDown(centre());
    EXPECT_FALSE(view->isScrollAnimating()) << "the finger takes over";
    const Vec2 held = view->getContentOffset();
    driver.advanceFrames(10);
    expectNear(view->getContentOffset(), held);
    driver.touchUp(centre());
}

TEST_F(ScrollViewTest, AnInstantOffsetDuringAZoomAnimationDoesNotStopIt) {
    view->setMinZoomScale(0.5f);
    view->setZoomScaleInDuration(0.5f, 0.1f);
    driver.advanceFrames(2);
    // 2 of the 6 frames have passed. Setting the offset leaves the zoom animation running, whereas
    // a touch stops an offset animation.
    view->setContentOffset(Vec2(0, 0));
    EXPECT_TRUE(view->isZoomAnimating());
    // Longer than the 4 frames that remain, so the animation is surely over.
    driver.advance(0.1);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 0.5f);
}

TEST_F(ScrollViewTest, PinchZoomsAroundTheFingersWithinTheRange) {
    view->setMinZoomScale(0.5f);
    view->setMaxZoomScale(2);
    view->setContentOffset(Vec2(-200, -200));
    const Vec2 pinchCentre(260, 330);
    // The content point between the fingers is (160 + 200, 130 + 200) = (360, 330), since the
    // pinch centre lies at (160, 130) in the view.
    const Vec2 pinched = under(pinchCentre);

    // The zoom follows the ratio of the finger distances: 150 / 100 = 1.5.
    driver.pinch(pinchCentre, 100, 150, 5);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1.5f);
    expectNear(under(pinchCentre), pinched, "the point between the fingers stays");
    EXPECT_GT(recorder.count("zoom"), 0);
    EXPECT_TRUE(view->isTouchMoved()) << "a pinch is never a tap";

    // The ratio of 4 would take 1.5 to 6; the maximum of 2 holds it. The next pinch has a ratio of
    // 1 / 30 and runs into the minimum.
    driver.pinch(pinchCentre, 100, 400, 5);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2) << "clamped to the maximum";
    driver.pinch(pinchCentre, 300, 10, 5);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 0.5f) << "clamped to the minimum";
    // At 0.5 the container is 500 x 400 on a 400 x 300 view: still within its range.
    const Vec2 lo = view->getMinContainerOffset();
    const Vec2 o = view->getContentOffset();
    // The pinch is a touch gesture, so unlike a zoom set by code it must leave the offset within
    // the range, here -100 to 0 on both axes.
    EXPECT_GE(o.x, lo.x);
    EXPECT_LE(o.x, 0);
    EXPECT_GE(o.y, lo.y);
    EXPECT_LE(o.y, 0);
}

TEST_F(ScrollViewTest, TwoFingersPanAndLiftingOneGoesBackToPanning) {
    view->setMaxZoomScale(1);
    view->setContentOffset(Vec2(-200, -200));
    recorder.notes.clear();
    driver.touchDown(Vec2(250, 350), 1);
    driver.touchDown(Vec2(350, 350), 2);
    // The fingers move one after the other, so for a moment they are about 122 apart instead of
    // 100. The maximum zoom of 1 keeps that from enlarging the content.
    driver.touchMove(Vec2(230, 330), 1);
    driver.touchMove(Vec2(330, 330), 2);  // both moved by (-20, -20): the distance holds
    // The middle of the two fingers went from (300, 350) to (280, 330), and the offset moved by
    // the same (-20, -20).
    expectNear(view->getContentOffset(), Vec2(-220, -220));
    EXPECT_EQ(recorder.count("zoom"), 0) << "a fixed zoom never changes";
    driver.touchUp(Vec2(330, 330), 2);
    // The remaining finger goes on from its own last position: 230 to 200 moves the offset by -30,
    // from -220 to -250. Lifting the other finger causes no jump.
    driver.touchMove(Vec2(200, 330), 1);
    expectNear(view->getContentOffset(), Vec2(-250, -220));
    driver.touchUp(Vec2(200, 330), 1);
}

// A delegate that keeps a board in view and centres it along any axis where it is smaller
// than the view, re-entering the view without hearing its own change.
struct BoardKeeper : ScrollViewDelegate {
    void onScrolled(ScrollView* v) override {
        const Vec2 a = v->getMinContainerOffset();
        const Vec2 b = v->getMaxContainerOffset();
        // Sorted per axis, because the view's minimum is the larger value wherever the content is
        // smaller than the view, and std::clamp needs its bounds in order.
        const Vec2 lo(std::min(a.x, b.x), std::min(a.y, b.y));
        const Vec2 hi(std::max(a.x, b.x), std::max(a.y, b.y));
        Vec2 o = v->getContentOffset();
        // The upper limit is above zero only where the content is smaller than the view, and half
        // of it centres the content. A 300 wide board in a 400 wide view has the limits 0 and 100
        // and goes to 50. Elsewhere the offset is clamped.
        o.x = hi.x > 0 ? hi.x / 2 : std::clamp(o.x, lo.x, hi.x);
        o.y = hi.y > 0 ? hi.y / 2 : std::clamp(o.y, lo.y, hi.y);
        if (!(o == v->getContentOffset())) {
            // setContentOffset notifies even when nothing changes, so it would call straight back
            // into this method. The delegate is taken off for that one call and must be put back
            // afterwards.
            v->setDelegate(nullptr);
            v->setContentOffset(o);
            v->setDelegate(this);
        }
    }
};

TEST_F(ScrollViewTest, ABoardCanBeKeptInViewAndCentredByItsDelegate) {
    BoardKeeper keeper;
    view->setDelegate(&keeper);
    view->setDirection(ScrollView::Direction::None);
    view->setContainerSize(Size(600, 600));  // fits at 0.5
    view->setMinZoomScale(0.5f);
    // The request for 0 is clamped to 0.5, which makes the 600 x 600 board 300 x 300. It leaves
    // 100 free across, so x becomes 50, and fits the height exactly, so y is 0.
    view->setZoomScale(0);
    expectNear(view->getContentOffset(), Vec2(50, 0), "centred across, filling the height");

    driver.drag(centre(), centre() + Vec2(100, 100), 4);
    expectNear(view->getContentOffset(), Vec2(50, 0), "stays centred however it is dragged");

    // Doubling the finger distance takes the zoom from 0.5 to 1. The board is now larger than the
    // view on both axes, so the delegate clamps instead of centring, to 400 - 600 = -200 and 300 -
    // 600 = -300.
    driver.pinch(Vec2(200, 300), 100, 200, 4);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1);
    const Vec2 o = view->getContentOffset();
    EXPECT_GE(o.x, -200);
    EXPECT_LE(o.x, 0);
    EXPECT_GE(o.y, -300);
    EXPECT_LE(o.y, 0);
}

// Records clip rectangles and what is drawn between them.
struct ClipRecorder : Renderer {
    std::vector<std::string> calls;
    // Holds the most recent rectangle only; one view pushes one per frame here.
    Rect clip;
    void pushClipRect(const Rect& r) override {
        clip = r;
        calls.push_back("push");
    }
    void popClipRect() override { calls.push_back("pop"); }
    void drawSolidRect(const AffineTransform&, const Rect&, const Color4B&) override {
        calls.push_back("draw");
    }
};

TEST_F(ScrollViewTest, ClipsItsContentToTheViewRectangle) {
    // The coloured layer is the one thing in the scene that draws, so a single "draw" is expected
    // per frame.
    view->getContainer()->addChild(LayerColor::create(Color4B(1, 2, 3, 255), 50, 50));
    view->setScale(2);
    ClipRecorder renderer;
    driver.setRenderer(&renderer);
    driver.advanceFrames(1);
    EXPECT_EQ(renderer.calls, (std::vector<std::string>{"push", "draw", "pop"}));
    // The clip rectangle is in world coordinates and includes the view's scale: the corner stays
    // at (100, 200), and 400 x 300 doubles to 800 x 600.
    EXPECT_EQ(renderer.clip, Rect(100, 200, 800, 600));

    renderer.calls.clear();
    view->setClippingToBounds(false);
    driver.advanceFrames(1);
    EXPECT_EQ(renderer.calls, (std::vector<std::string>{"draw"}));
    // The renderer is a local of this test, while the driver belongs to the fixture and lives
    // longer, so the driver must let go of it here.
    driver.setRenderer(nullptr);
}

}  // namespace
