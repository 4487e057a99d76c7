// The popup base on the real sheets: its layout, modal touches, the back key and closing.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/drawing/Label.h"
#include "engine/drawing/Sprite.h"
#include "engine/drawing/SpriteFrame.h"
#include "engine/nodes/Scene.h"
#include "engine/ui/ControlButton.h"
#include "game/ui/PopupLayer.h"

namespace vantorelle {
namespace {

using engine::KeyCode;
using engine::Size;
using engine::Vec2;

// Where the test's button lies: outside the panel of any popup, and under it.
const Vec2 kBelowPanel(384, 60);
// Centre of the 768 by 1366 scene: 768 / 2 = 384 and 1366 / 2 = 683. It doubles as the expected
// centre of the panel, which stays there whatever its height. The tallest panel here, 950, reaches
// down to 683 - 475 = 208, so a y of 60 is clear of it.
const Vec2 kOnPanel(384, 683);

class PopupLayerTest : public test::UiFixture {
protected:
    // Returns the popup already on the running scene, on top of whatever the test added before.
    // The null check is an EXPECT because gtest's ASSERT macros only work in functions that return
    // void.
    PopupLayer* open(float height, bool closable, bool bottomLine = false) {
        PopupLayer* popup = PopupLayer::create("Title", height, closable, bottomLine);
        EXPECT_NE(popup, nullptr);
        scene()->addChild(popup);
        return popup;
    }

    // Read from the sheet, so the close button's expected place and size follow the artwork
    // instead of fixed numbers.
    static Size closeIconSize() {
        return engine::Sprite::createWithSpriteFrameName("window-btn-close.png")->getContentSize();
    }

    // The dividers of the panel, as their y positions.
    static std::vector<float> dividers(const PopupLayer* popup) {
        // Dividers have no name to look up, so they are recognised by the frame they draw: a
        // direct child of the panel counts when its sprite holds the very frame the cache returns
        // for the line.
        const auto* line =
            engine::SpriteFrameCache::getInstance().getSpriteFrameByName("window-line.png");
        std::vector<float> ys;
        for (const engine::Node* child : popup->getContentPanel()->getChildren()) {
            const auto* sprite = dynamic_cast<const engine::Sprite*>(child);
            if (sprite && sprite->getSpriteFrame() == line) {
                ys.push_back(sprite->getPosition().y);
            }
        }
        return ys;
    }
};

TEST_F(PopupLayerTest, LaysOutPanelTitleDividersAndCloseButton) {
    struct Case {
        float height;
        bool closable;
        bool bottomLine;
        std::vector<float> dividerYs;
    };
    // The upper divider lies 110 below the panel's top: 844 - 110 = 734, 558 - 110 = 448, 950 -
    // 110 = 840. The bottom line adds a second one at 0. The positions come in child order, so the
    // upper one has to be listed first.
    const Case cases[] = {
        {844, false, false, {734}},
        {558, true, false, {448}},
        {950, true, true, {840, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height);
        PopupLayer* popup = open(c.height, c.closable, c.bottomLine);
        EXPECT_EQ(popup->getColor(), engine::Color3B::black());
        EXPECT_EQ(popup->getOpacity(), 217);
        EXPECT_EQ(popup->getContentSize(), Size(768, 1366));

        engine::Node* panel = popup->getContentPanel();
        EXPECT_EQ(panel->getContentSize(), Size(620, c.height));
        // The same point for each height: a taller panel grows equally up and down.
        EXPECT_EQ(engine::test::HeadlessDriver::worldCenter(panel), kOnPanel);
        EXPECT_TRUE(panel->isCascadeOpacityEnabled());

        auto* title = dynamic_cast<engine::Label*>(panel->getChildByName(PopupLayer::kTitleName));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getString(), "Title");
        EXPECT_EQ(title->getSystemFontSize(), 43);
        EXPECT_EQ(title->getTextColor(), engine::Color4B(240, 240, 240, 255));
        // Halfway between the panel's top edge and the divider 110 below it, for example 844 - 55
        // = 789.
        EXPECT_EQ(title->getPosition(), Vec2(310, c.height - 55));
        // Compares the whole list, so an extra or a missing divider fails as well as a misplaced
        // one.
        EXPECT_EQ(dividers(popup), c.dividerYs);

        engine::ControlButton* close = popup->getCloseButton();
        EXPECT_EQ(close != nullptr, c.closable);
        if (close) {
            const Size icon = closeIconSize();
            // Centred on the panel's top-right corner, raised by half the cross.
            EXPECT_EQ(close->getPosition(), Vec2(620, c.height + icon.height / 2));
            EXPECT_EQ(close->getLocalZOrder(), 1);
            // The area that takes touches is half as large again as the cross, each way. The extra
            // border shows no background until the button is pressed, which the next two checks
            // pin down.
            EXPECT_EQ(close->getContentSize(), Size(icon.width * 1.5f, icon.height * 1.5f));
            EXPECT_EQ(close->getBackgroundForState(engine::Control::State::Normal), nullptr);
            EXPECT_NE(close->getBackgroundForState(engine::Control::State::Highlighted), nullptr);
        }
        // Taken off before the next round, so that each case is measured with one popup on the
        // scene.
        popup->removeFromParent();
    }
}

TEST_F(PopupLayerTest, NothingBelowHearsATouchUntilThePopupCloses) {
    // Added before the popup and so below it. The target counts the touches that begin on it apart
    // from the finished taps.
    auto below = addTarget(kBelowPanel, Size(200, 100));
    PopupLayer* popup = open(558, true);

    // Over the target, on the panel, and in the corner of the scene. The panel's left edge is at
    // 384 - 310 = 74, so the last point is outside it, where only the layer itself can stop the
    // touch.
    for (const Vec2& point : {kBelowPanel, kOnPanel, Vec2(5, 5)}) {
        driver().tap(point);
    }
    // A touch that begins over the target and moves away must stay just as unheard as a tap.
    driver().drag(kBelowPanel, Vec2(600, 60));
    EXPECT_EQ(below->touchDowns, 0);
    EXPECT_EQ(below->taps, 0);
    // A tap outside the panel does not close the popup.
    EXPECT_EQ(popup->getParent(), scene());

    // Shows that the silence above came from the popup: once it is closed, the same tap on the
    // same point arrives.
    ASSERT_TRUE(driver().tap(PopupLayer::kCloseButtonName));
    driver().advanceFrames();
    driver().tap(kBelowPanel);
    EXPECT_EQ(below->taps, 1);
}

// The close button and the back key close the same way: one click, the callback once, removal;
// the key goes no further.
TEST_F(PopupLayerTest, CloseButtonAndBackKeyClose) {
    // A reference to the list that goes on being filled, not a copy, which is why each round
    // clears it first.
    std::vector<KeyCode>& sceneKeys = listenForSceneKeys();
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "close button");
        sceneKeys.clear();
        PopupLayer* popup = open(558, true);
        int closed = 0;
        popup->setCloseCallback([&closed] { ++closed; });
        // The probe counts from its previous call. This one throws away earlier sounds, so the
        // count below is that of closing alone.
        soundsSinceLastProbe();

        if (byKey) {
            driver().pressKey(KeyCode::Back);
        } else {
            ASSERT_TRUE(driver().tap(PopupLayer::kCloseButtonName));
        }
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(soundsSinceLastProbe(), 1);
        // Checked before any frame passes: the popup has to leave the scene while the tap or key
        // is being handled, not later.
        EXPECT_EQ(popup->getParent(), nullptr);
        EXPECT_TRUE(sceneKeys.empty());
        driver().advanceFrames();

        // Gone: the next back key reaches the scene.
        driver().pressKey(KeyCode::Back);
        // One entry exactly. Had the key that closed the popup leaked through, the list would hold
        // two.
        EXPECT_EQ(sceneKeys, std::vector<KeyCode>{KeyCode::Back});
        EXPECT_EQ(closed, 1);
    }
}

TEST_F(PopupLayerTest, KeysOtherThanBackAndPopupsWithoutCloseButtonIgnoreKeys) {
    std::vector<KeyCode>& sceneKeys = listenForSceneKeys();
    struct Case {
        bool closable;
        KeyCode key;
    };
    // The first case lacks the button but gets the right key, the other two have the button but
    // get another key. Back closes only where both come together.
    const Case cases[] = {
        {false, KeyCode::Back},
        {true, KeyCode::Menu},
        {true, static_cast<KeyCode>(65)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "closable " << c.closable << ", key " << static_cast<int>(c.key));
        PopupLayer* popup = open(714, c.closable);
        bool closed = false;
        // The callback refers to this round's local, so the popup is removed before the round
        // ends.
        popup->setCloseCallback([&closed] { closed = true; });
        soundsSinceLastProbe();
        driver().pressKey(c.key);
        EXPECT_FALSE(closed);
        EXPECT_EQ(popup->getParent(), scene());
        EXPECT_EQ(soundsSinceLastProbe(), 0);
        // Not even the play scene's pause handling below hears it.
        EXPECT_TRUE(sceneKeys.empty());
        popup->removeFromParent();
        driver().advanceFrames();
    }
}

// The back key goes through the close action virtually, so an override runs.
class CountingPopup : public PopupLayer {
public:
    // Calls init on the finished subclass object, so the popup is set up with the override already
    // in place. After autorelease something else has to hold the popup: the scene, or a RefPtr in
    // the test.
    static CountingPopup* create() {
        auto* popup = new CountingPopup();
        popup->init("Counting", 694, true, false);
        popup->autorelease();
        return popup;
    }
    // Counts, then hands on to the base, which does the closing. Without that call the popup would
    // stay on the scene.
    void closeBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event) override {
        ++overrideCalls;
        PopupLayer::closeBtnTouchUpInside(sender, event);
    }
    int overrideCalls = 0;
};

TEST_F(PopupLayerTest, BackKeyReachesAnOverriddenCloseAction) {
    auto* popup = CountingPopup::create();
    // Closing takes the popup off the scene, and the counter is read after that, so the test holds
    // a reference of its own.
    engine::RefPtr<CountingPopup> keep(popup);
    scene()->addChild(popup);
    driver().pressKey(KeyCode::Back);
    EXPECT_EQ(popup->overrideCalls, 1);
    EXPECT_EQ(popup->getParent(), nullptr);
}

// The key obeys the state of the button: while the button is disabled, Back leaves the popup open
// too.
TEST_F(PopupLayerTest, DisabledCloseButtonIgnoresTheBackKey) {
    PopupLayer* popup = open(558, true);
    popup->getCloseButton()->setEnabled(false);
    driver().pressKey(KeyCode::Back);
    EXPECT_EQ(popup->getParent(), scene());
}

TEST_F(PopupLayerTest, ClosesOnlyOnce) {
    PopupLayer* popup = open(558, true);
    // Keeps the popup alive for the second call, which comes when the scene has already let go of
    // it.
    engine::RefPtr<PopupLayer> keep(popup);
    int closed = 0;
    popup->setCloseCallback([&closed] { ++closed; });
    soundsSinceLastProbe();
    // Called directly, because after the first close there is no button left on the scene to tap.
    // The second call must neither click nor run the callback again.
    popup->closeBtnTouchUpInside(nullptr, engine::Control::EventType::TouchUpInside);
    popup->closeBtnTouchUpInside(nullptr, engine::Control::EventType::TouchUpInside);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(soundsSinceLastProbe(), 1);
}

// A popup that hides itself while another opens on top of it (pause, then help) and shows
// itself again from the other's close callback.
TEST_F(PopupLayerTest, StackedPopupsCloseTopFirstAndAHiddenOneBlocksNothing) {
    auto below = addTarget(kBelowPanel, Size(200, 100));
    PopupLayer* pause = open(558, true);
    pause->setVisible(false);
    PopupLayer* help = open(950, true, true);
    // The plain pointer stays valid because the hidden popup remains a child of the scene: hiding
    // is not removing.
    help->setCloseCallback([pause] { pause->setVisible(true); });

    driver().pressKey(KeyCode::Back);
    EXPECT_EQ(help->getParent(), nullptr);
    // The callback shows this popup again in the middle of the same key press. It must not take
    // that key as its own, or one press would close both.
    EXPECT_EQ(pause->getParent(), scene());
    EXPECT_TRUE(pause->isVisible());
    driver().advanceFrames();
    driver().tap(kBelowPanel);
    EXPECT_EQ(below->touchDowns, 0);

    // Hidden with nothing on top, it stands in the way of nothing.
    std::vector<KeyCode>& sceneKeys = listenForSceneKeys();
    // Hidden but still on the scene, as the last check confirms. Visibility alone decides whether
    // it holds back touches and keys.
    pause->setVisible(false);
    driver().tap(kBelowPanel);
    driver().pressKey(KeyCode::Back);
    EXPECT_EQ(below->taps, 1);
    EXPECT_EQ(sceneKeys, std::vector<KeyCode>{KeyCode::Back});
    EXPECT_EQ(pause->getParent(), scene());
}

}  // namespace
}  // namespace vantorelle
