/*
 * Builds buttons from bare sized nodes and checks the layout and part selection that follow from
 * them. The button's size is settled axis by axis from the preferred size, the titles plus their
 * margins and the backgrounds, and the chosen background is then stretched to it. Each state may
 * have its own title and background, and a part that a state lacks is taken from the normal state.
 * The fixture runs a fresh scene on a headless driver, but only the test with real touches and the
 * visibility test put the button into that scene; the others read the layout straight after the
 * setters, without running a frame.
 */
#include "engine/ui/ControlButton.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scene.h"
#include "tests/support/HeadlessDriver.h"

namespace {

using namespace engine;
using State = Control::State;

// A plain node with a size is enough as a title or background here, because the tests look only at
// size, position, parent and visibility.
Node* sized(float w, float h) {
    Node* n = Node::create();
    n->setContentSize(Size(w, h));
    return n;
}

class ControlButtonTest : public ::testing::Test {
protected:
    test::HeadlessDriver driver;
    Scene* scene = nullptr;

    void SetUp() override {
        scene = Scene::create();
        driver.run(scene);
    }
};

TEST_F(ControlButtonTest, SizeFollowsPreferredSizeTitlesAndBackgrounds) {
    struct Case {
        const char* what;
        // An empty optional becomes a null pointer in the call to create, so the case runs without
        // that part.
        std::optional<Size> title;
        std::optional<Size> background;
        Size preferred;
        Size expected;
    };
    // Default margins: 16 on the left and right, 10 at the top and bottom.
    const Case cases[] = {
        {"title only: title plus margins", Size(60, 30), {}, {}, Size(92, 50)},
        {"preferred only", {}, {}, Size(80, 120), Size(80, 120)},
        {"preferred beats a small title", Size(20, 10), {}, Size(80, 120), Size(80, 120)},
        {"a long title widens the preferred size",
         Size(100, 10),
         {},
         Size(80, 120),
         Size(132, 120)},
        {"background only: its own size", {}, Size(70, 40), {}, Size(70, 40)},
        {"the preferred size overrides the background's",
         {},
         Size(70, 40),
         Size(120, 60),
         Size(120, 60)},
        {"title and background: the larger of both", Size(60, 30), Size(70, 80), {}, Size(92, 80)},
        {"nothing", {}, {}, {}, Size(0, 0)},
    };
    for (const Case& c : cases) {
        Node* title = c.title ? sized(c.title->width, c.title->height) : nullptr;
        Node* background =
            c.background ? sized(c.background->width, c.background->height) : nullptr;
        ControlButton* button = ControlButton::create(title, background);
        button->setPreferredSize(c.preferred);
        // Each axis is decided separately. A 100 x 10 title needs 132 x 30 with its margins;
        // against a preferred 80 x 120 the width comes from the title and the height from the
        // preferred size, giving 132 x 120. With a 60 x 30 title (92 x 50 with margins) and a 70 x
        // 80 background the result is 92 x 80.
        EXPECT_EQ(button->getContentSize(), c.expected) << c.what;
        if (background) {
            // The node itself is resized: the 70 x 80 background of the case with both parts ends
            // up 92 x 80.
            EXPECT_EQ(background->getContentSize(), c.expected)
                << c.what << ": the background fills the button";
            // The bounding box also covers the position: a background of the right size that is
            // shifted inside the button fails here.
            EXPECT_EQ(background->getBoundingBox(), Rect(0, 0, c.expected.width, c.expected.height))
                << c.what;
        }
        if (title) {
            EXPECT_EQ(title->getBoundingBox().getCenter(),
                      Vec2(c.expected.width / 2, c.expected.height / 2))
                << c.what << ": the title is centred";
        }
    }
}

TEST_F(ControlButtonTest, SizeDoesNotChangeWithTheState) {
    ControlButton* button = ControlButton::create(sized(40, 20));
    button->setTitleForState(sized(100, 20), State::Highlighted);
    // Without margins the expected width is simply that of the widest title.
    button->setMargins(0, 0);
    // The normal title on show is 40 wide, yet the button already takes the 100 of the highlighted
    // one. Measuring the titles of all states keeps the button from jumping when it is pressed.
    EXPECT_EQ(button->getContentSize(), Size(100, 20));
    button->setHighlighted(true);
    EXPECT_EQ(button->getContentSize(), Size(100, 20));
}

TEST_F(ControlButtonTest, EachStateShowsItsOwnPartsOrTheNormalOnes) {
    Node* normalBg = sized(10, 10);
    Node* disabledBg = sized(10, 10);
    Node* highlightedTitle = sized(10, 10);
    Node* normalTitle = sized(10, 10);
    ControlButton* button = ControlButton::create(normalTitle, normalBg);
    // Only one part is given for each special state, so the disabled and highlighted cases mix
    // their own part with a normal one.
    button->setBackgroundForState(disabledBg, State::Disabled);
    button->setTitleForState(highlightedTitle, State::Highlighted);
    scene->addChild(button);

    struct Case {
        const char* what;
        bool enabled, highlighted, selected;
        Node* background;
        Node* title;
    };
    // The fallback works per part: the disabled state has a background but no title and so keeps
    // the normal title, while the selected state has neither and shows both normal parts.
    const Case cases[] = {
        {"normal", true, false, false, normalBg, normalTitle},
        {"highlighted", true, true, false, normalBg, highlightedTitle},
        {"selected", true, false, true, normalBg, normalTitle},
        {"disabled", false, false, false, disabledBg, normalTitle},
    };
    // All three flags are set in each round, so nothing is left over from the case before on the
    // shared button.
    for (const Case& c : cases) {
        button->setEnabled(c.enabled);
        button->setHighlighted(c.highlighted);
        button->setSelected(c.selected);
        EXPECT_EQ(button->getCurrentBackground(), c.background) << c.what;
        EXPECT_EQ(button->getCurrentTitle(), c.title) << c.what;
        // All four nodes stay children of the button and are switched by visibility, so the two
        // that were not chosen must be hidden.
        for (Node* n : {normalBg, disabledBg, highlightedTitle, normalTitle}) {
            EXPECT_EQ(n->isVisible(), n == c.background || n == c.title) << c.what;
        }
    }
}

TEST_F(ControlButtonTest, PressingShowsTheHighlightedBackgroundOfAnIconButton) {
    // An icon button: no normal background, a highlighted one, an icon child.
    ControlButton* button = ControlButton::create();
    Node* pressed = sized(4, 4);
    button->setBackgroundForState(pressed, State::Highlighted);
    Node* icon = sized(40, 40);
    // The icon is an ordinary child, not a title, so it takes no part in the choice by state.
    button->addChild(icon, -1);
    button->setPreferredSize(Size(60, 60));
    button->setPosition(Vec2(100, 100));
    scene->addChild(button);

    // With no normal background there is nothing to fall back on, so the result is null and not
    // the highlighted node.
    EXPECT_EQ(button->getCurrentBackground(), nullptr);
    EXPECT_FALSE(pressed->isVisible());
    driver.touchDown(Vec2(100, 100));
    EXPECT_TRUE(pressed->isVisible());
    // The node was made 4 x 4; the button stretches it to the preferred size like any other
    // background.
    EXPECT_EQ(pressed->getContentSize(), Size(60, 60));
    EXPECT_EQ(button->getScale(), 1) << "no press effect";
    driver.touchUp(Vec2(100, 100));
    EXPECT_FALSE(pressed->isVisible());

    // The background is drawn below the icon although the icon came later at z -1.
    const auto& children = button->getChildren();
    // This one is an assertion that stops the test, since the next lines index the list.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0], pressed);
    EXPECT_EQ(children[1], icon);
}

TEST_F(ControlButtonTest, ReplacingABackgroundRemovesTheOldOneUnlessAnotherStateUsesIt) {
    ControlButton* button = ControlButton::create();
    Node* shared = sized(30, 30);
    button->setBackgroundForState(shared, State::Normal);
    // One node may serve two states. It is still a single child, so it may be detached only when
    // no state refers to it any more.
    button->setBackgroundForState(shared, State::Disabled);
    Node* replacement = sized(30, 30);
    button->setBackgroundForState(replacement, State::Normal);
    EXPECT_EQ(shared->getParent(), button) << "the disabled state still uses it";
    // Passing null clears the state. The disabled state was the last user of the shared node, so
    // the node now loses its parent.
    button->setBackgroundForState(nullptr, State::Disabled);
    EXPECT_EQ(shared->getParent(), nullptr);
    EXPECT_EQ(button->getBackgroundForState(State::Disabled), nullptr);
    EXPECT_EQ(replacement->getParent(), button);

    // A node that belongs elsewhere is refused.
    Node* elsewhere = sized(5, 5);
    scene->addChild(elsewhere);
    // The node already has the scene as its parent. Refusing it leaves both sides as they were:
    // the state stays empty and the node stays where it is.
    button->setTitleForState(elsewhere, State::Normal);
    EXPECT_EQ(button->getTitleForState(State::Normal), nullptr);
    EXPECT_EQ(elsewhere->getParent(), scene);
}

TEST_F(ControlButtonTest, RelayoutAfterATitleGrows) {
    Node* title = sized(20, 20);
    ControlButton* button = ControlButton::create(title);
    title->setContentSize(Size(50, 20));
    // The title was resized from outside, so the button is told to measure again: 50 + 32 wide and
    // 20 + 20 high, where it was 52 x 40 before.
    button->needsLayout();
    EXPECT_EQ(button->getContentSize(), Size(82, 40));
}

TEST_F(ControlButtonTest, OpacityCascadesToWhatTheButtonShows) {
    LayerColor* background = LayerColor::create(Color4B(10, 20, 30, 255), 10, 10);
    ControlButton* button = ControlButton::createWithBackground(background);
    button->setOpacity(128);
    // The displayed value combines the layer's own 255 with the 128 of its parent, which gives
    // 128.
    EXPECT_EQ(background->getDisplayedOpacity(), 128);
}

}  // namespace
