// The toast on the real sheets: its size and wrapping, its time, one at a time, and the tap
// that dismisses it and goes on to the widget below.

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/drawing/Label.h"
#include "engine/drawing/Scale9Sprite.h"
#include "game/common/CommonUtils.h"

namespace vantorelle {
namespace {

using engine::Node;
using engine::Size;
using engine::Vec2;

// The mark of a toast: a child of the scene counts as one when it has a direct child of this name.
constexpr const char* kToastName = "MyTipsMsgSprite";

// The space goes before each word but the first, so words(3) is "word word word" and words(0) is
// empty.
std::string words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += i ? " word" : "word";
    }
    return text;
}

class ToastTest : public test::UiFixture {
protected:
    // The toast layers on the running scene.
    std::vector<Node*> toasts() const {
        std::vector<Node*> found;
        for (Node* child : scene()->getChildren()) {
            if (child->getChildByName(kToastName)) {
                found.push_back(child);
            }
        }
        return found;
    }
    Node* toastSprite() const {
        const std::vector<Node*> layers = toasts();
        // Null unless exactly one toast is up, so the tests that use it also fail when two are
        // stacked.
        return layers.size() == 1 ? layers[0]->getChildByName(kToastName) : nullptr;
    }
    engine::Label* toastLabel() const {
        Node* sprite = toastSprite();
        // The count is checked before the first child is taken, so a sprite without children, or
        // with more than one, gives null.
        return sprite && sprite->getChildrenCount() == 1
                   ? dynamic_cast<engine::Label*>(sprite->getChildren()[0])
                   : nullptr;
    }
};

TEST_F(ToastTest, SitsAboveEverythingInTheMiddleOfTheScreen) {
    CommonUtils::showMsg("No video is ready", 3);
    const std::vector<Node*> layers = toasts();
    ASSERT_EQ(layers.size(), 1u);
    // The largest int, so no sibling can have a higher order.
    EXPECT_EQ(layers[0]->getLocalZOrder(), INT_MAX);
    EXPECT_EQ(layers[0]->getContentSize(), Size(768, 1366));

    auto* sprite = dynamic_cast<engine::Scale9Sprite*>(toastSprite());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getCapInsets(), engine::Rect(13, 13, 2.5f, 2.5f));
    EXPECT_EQ(engine::test::HeadlessDriver::worldCenter(sprite), Vec2(384, 683));

    engine::Label* label = toastLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "No video is ready");
    EXPECT_EQ(label->getSystemFontName(), "HelveticaNeue-Light");
    EXPECT_EQ(label->getSystemFontSize(), 32);
    EXPECT_EQ(label->getTextColor(), engine::Color4B(255, 255, 255, 255));
    const Size& s = sprite->getContentSize();
    EXPECT_EQ(label->getPosition(), Vec2(s.width / 2, s.height / 2));
}

// Text wraps at the scene's width less 120, at most 738; the sprite is the text plus 60 and at
// least 99 each way.
TEST_F(ToastTest, SizesItselfToTheTextAndWrapsLongText) {
    struct Case {
        float frameWidth;
        std::string text;
        float wrapWidth;  // 0: not wrapped
    };
    // At a width of 768 the text wraps at 768 - 120 = 648. At 1200 it would be 1080, so the limit
    // of 738 applies.
    const Case cases[] = {
        {768, "", 0},          {768, "I", 0},          {768, words(4), 0},
        {768, words(60), 648}, {1200, words(60), 738},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameWidth << " wide, \"" << c.text << "\"");
        engine::test::DriverOptions options;
        options.frameSize = Size(c.frameWidth, 1366);
        // Starts again with this case's frame size, since the wrapping width depends on that of
        // the scene.
        start(options);
        CommonUtils::showMsg(c.text, 1.5f);
        engine::Label* label = toastLabel();
        ASSERT_NE(label, nullptr);
        const Size text = label->getContentSize();
        // An unwrapped label keeps a width of 0 here, whatever space its text takes up.
        EXPECT_EQ(label->getDimensions().width, c.wrapWidth);
        if (c.wrapWidth > 0) {
            EXPECT_EQ(text.width, c.wrapWidth);
            EXPECT_GT(text.height, 2 * 32);  // several lines
            // Each line centred in the toast, not flush left.
            EXPECT_EQ(label->getAlignment(), engine::TextAlignment::Center);
        }
        // The wrapped text of 648 gives a toast 708 wide, that of 738 one of 798. Empty text would
        // give 0 + 60 = 60, so the minimum of 99 takes over.
        EXPECT_EQ(toastSprite()->getContentSize(),
                  Size(std::max(text.width + 60, 99.0f), std::max(text.height + 60, 99.0f)));
    }
}

TEST_F(ToastTest, EmptyAndOneLetterTextsGiveTheSmallestToast) {
    for (const char* text : {"", "I"}) {
        CommonUtils::showMsg(text, 3);
        ASSERT_NE(toastSprite(), nullptr);
        // Text up to 39 wide ends at the minimum, as 39 + 60 = 99. The second message replaces the
        // first, so there is still one toast to find.
        EXPECT_EQ(toastSprite()->getContentSize().width, 99);
    }
}

TEST_F(ToastTest, GoesAwayWhenItsTimeIsUp) {
    CommonUtils::showMsg("Hint", 1.5f);
    // Just short of the 1.5 asked for; the next step brings the total to 1.6, just past it.
    driver().advance(1.4);
    EXPECT_EQ(toasts().size(), 1u);
    driver().advance(0.2);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(ToastTest, ANewToastReplacesTheOneShown) {
    CommonUtils::showMsg("first", 3);
    CommonUtils::showMsg("second", 3);
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_EQ(toastLabel()->getString(), "second");
    // The replaced toast's timer went with it; the new one keeps its own time.
    driver().advance(2.9);
    // 2.9 is still within the new toast's 3, so it must not have been taken down early.
    EXPECT_EQ(toasts().size(), 1u);
}

TEST_F(ToastTest, ATapDismissesItAndGoesOnToTheWidgetBelow) {
    auto below = addTarget(Vec2(384, 683), Size(300, 200));
    CommonUtils::showMsg("No video is ready", 3);
    // The toast's centre and the target's are the same point, so this tap hits both. The target
    // must get the whole tap, once: one touch down and one finished tap.
    driver().tap(Vec2(384, 683));
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(below->touchDowns, 1);
    EXPECT_EQ(below->taps, 1);

    // Anywhere else, the tap only dismisses it.
    CommonUtils::showMsg("No video is ready", 3);
    driver().tap(Vec2(100, 100));
    EXPECT_TRUE(toasts().empty());
    // The point lies outside the target's 300 by 200 box, so the count stays at the 1 from the
    // first tap.
    EXPECT_EQ(below->touchDowns, 1);
}

TEST_F(ToastTest, WhileShownNothingBelowHearsATouchBeginning) {
    auto below = addTarget(Vec2(384, 683), Size(300, 200));
    CommonUtils::showMsg("Hint", 3);
    // Down and up are sent apart to show when the tap is passed on: while the finger is down the
    // target hears nothing and the toast stays. Only the release lets the target have its tap.
    driver().touchDown(Vec2(384, 683));
    EXPECT_EQ(below->touchDowns, 0);
    EXPECT_EQ(toasts().size(), 1u);
    driver().touchUp(Vec2(384, 683));
    EXPECT_EQ(below->taps, 1);
}

// Uses no fixture, because the fixture's scene is what must be absent. With none running, the call
// returns quietly and does not create one.
TEST(ToastWithoutScene, DoesNothing) {
    engine::test::HeadlessDriver driver;
    CommonUtils::showMsg("nowhere", 3);
    EXPECT_EQ(driver.scene(), nullptr);
}

}  // namespace
}  // namespace vantorelle
