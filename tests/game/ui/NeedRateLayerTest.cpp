// The rate prompt: when the map entry brings one, what it stores, and its two answers. The
// platform check is replaced, since this platform wants no rating prompts.

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "GamePassLayerFixture.h"
#include "game/progress/InfoNames.h"
#include "game/progress/InfoUtils.h"
#include "game/ui/NeedRateLayer.h"

namespace vantorelle {
namespace {

// A fixed time in seconds, so that the differences of an hour or a day in the tests are exact.
constexpr std::int64_t kNow = 1'800'000'000;

// NeedRateLayer::create both counts the entry and decides on the prompt, returning null when none
// is due. The tests therefore prepare the stored count and close time first, call create, and then
// read the store again.
class NeedRateLayerTest : public test::PopupFlowFixture {
protected:
    void SetUp() override {
        PopupFlowFixture::SetUp();
        NeedRateLayer::setNeedRateCheck([] { return true; });
        // The clock reads now_ at each call, so a test can move time by changing the member. It
        // holds a pointer to this fixture, and the base TearDown resets it.
        NeedRateLayer::setClock([this] { return now_; });
    }

    static std::string stored(const char* key) {
        return InfoUtils::getInstance()->stringForKey(info::kBase, key);
    }
    // Without a text the key is left as it was, so a caller that wants it absent must clear it
    // beforehand.
    static void store(const char* key, const std::optional<std::string>& text) {
        if (text) {
            InfoUtils::getInstance()->setStringForKey(info::kBase, key, text->c_str());
        }
    }

    std::int64_t now_ = kNow;
};

// The count is stored as version, bar, number, and the entry being made is one more than that
// number. With 9 stored this is the tenth entry and a prompt is due; with 29 it is the third and
// last. A prompt that is due leaves the count alone, even when a recent answer holds it back, so
// it is still due at a later entry. Another version or an unreadable number starts again at 1.
TEST_F(NeedRateLayerTest, APromptIsDueEveryTenthEntryAtMostThriceAndNotWithinADay) {
    struct Case {
        const char* name;
        std::optional<std::string> count;
        std::optional<std::string> closed;
        bool shown;
        std::string countAfter;
    };
    // Exactly 86400 seconds already counts as a full day, as the case that uses this value shows a
    // prompt.
    const std::string dayAgo = std::to_string(kNow - 86400);
    const std::string hourAgo = std::to_string(kNow - 3600);
    const std::string tomorrow = std::to_string(kNow + 86400);
    const Case cases[] = {
        {"fresh install", std::nullopt, std::nullopt, false, "1.0.3|1"},
        {"tenth entry", "1.0.3|9", std::nullopt, true, "1.0.3|9"},
        {"tenth entry a day after an answer", "1.0.3|9", dayAgo, true, "1.0.3|9"},
        {"tenth entry an hour after an answer", "1.0.3|9", hourAgo, false, "1.0.3|9"},
        {"answer in the future", "1.0.3|19", tomorrow, false, "1.0.3|19"},
        {"third prompt", "1.0.3|29", std::nullopt, true, "1.0.3|29"},
        {"all three prompts had", "1.0.3|30", std::nullopt, false, "1.0.3|30"},
        {"new version", "1.0.2|25", std::nullopt, false, "1.0.3|1"},
        {"count not a number", "1.0.3|nine", std::nullopt, false, "1.0.3|1"},
        {"negative count", "1.0.3|-1", std::nullopt, false, "1.0.3|1"},
        {"no bar", "1.0.3", std::nullopt, false, "1.0.3|1"},
        {"close time not a number", "1.0.3|9", "yesterday", true, "1.0.3|9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so both keys are emptied before each; otherwise a case
        // without a value would inherit the previous one's.
        InfoUtils::getInstance()->setValueForKey(info::kBase, NeedRateLayer::kCountKey,
                                                 engine::Variant());
        InfoUtils::getInstance()->setValueForKey(info::kBase, NeedRateLayer::kCloseTimeKey,
                                                 engine::Variant());
        store(NeedRateLayer::kCountKey, c.count);
        store(NeedRateLayer::kCloseTimeKey, c.closed);

        NeedRateLayer* prompt = NeedRateLayer::create();
        EXPECT_EQ(prompt != nullptr, c.shown);
        EXPECT_EQ(stored(NeedRateLayer::kCountKey), c.countAfter);
        // Creating a prompt must not touch the close time; that is written by an answer. A key
        // without a value reads as an empty string.
        EXPECT_EQ(stored(NeedRateLayer::kCloseTimeKey), c.closed.value_or(""));
    }
}

TEST_F(NeedRateLayerTest, WherePromptsAreNotWantedNothingIsCountedOrShown) {
    NeedRateLayer::setNeedRateCheck({});
    store(NeedRateLayer::kCountKey, "1.0.3|9");
    // Starting from 9, the very first of these entries would bring a prompt if they were counted.
    for (int entry = 0; entry < 25; ++entry) {
        EXPECT_EQ(NeedRateLayer::create(), nullptr);
    }
    EXPECT_EQ(stored(NeedRateLayer::kCountKey), "1.0.3|9");
}

// Closing (by button or back key) and rating both answer the prompt: the count moves on and
// the next prompt waits ten entries and a day.
TEST_F(NeedRateLayerTest, EitherAnswerStoresTheCountAndTheTime) {
    enum class Answer { CloseButton, BackKey, Rate };
    for (const Answer answer : {Answer::CloseButton, Answer::BackKey, Answer::Rate}) {
        SCOPED_TRACE(static_cast<int>(answer));
        // Each round leaves a count of 11 and a close time behind, so both are set back before the
        // next.
        store(NeedRateLayer::kCountKey, "1.0.3|9");
        InfoUtils::getInstance()->setValueForKey(info::kBase, NeedRateLayer::kCloseTimeKey,
                                                 engine::Variant());
        NeedRateLayer* prompt = NeedRateLayer::create();
        ASSERT_NE(prompt, nullptr);
        // The prompt carries the number of the entry that brought it, one above the stored 9, and
        // stores it when answered.
        EXPECT_EQ(prompt->getRateCount(), 10);
        scene()->addChild(prompt);
        // The host's counter runs on through all three rounds, so the check below compares against
        // its value before the answer.
        const int rated = hostCalls("skipMarket");
        // Discards the sounds made so far, so that the later probe counts just the one for the
        // answer.
        soundsSinceLastProbe();

        switch (answer) {
            case Answer::CloseButton:
                ASSERT_TRUE(driver().tap(PopupLayer::kCloseButtonName));
                break;
            case Answer::BackKey:
                driver().pressKey(engine::KeyCode::Back);
                break;
            case Answer::Rate:
                ASSERT_TRUE(driver().tap(NeedRateLayer::kRateButtonName));
                break;
        }
        EXPECT_EQ(prompt->getParent(), nullptr);
        EXPECT_EQ(soundsSinceLastProbe(), 1);
        EXPECT_EQ(hostCalls("skipMarket"), rated + (answer == Answer::Rate ? 1 : 0));
        EXPECT_EQ(stored(NeedRateLayer::kCountKey), "1.0.3|10");
        EXPECT_EQ(stored(NeedRateLayer::kCloseTimeKey), std::to_string(kNow));
        driver().advanceFrames();

        // The next entry is counted, not prompted.
        EXPECT_EQ(NeedRateLayer::create(), nullptr);
        EXPECT_EQ(stored(NeedRateLayer::kCountKey), "1.0.3|11");
    }
}

TEST_F(NeedRateLayerTest, LaysOutThePictureThanksAndRateButton) {
    // With 9 stored the next entry is due, without which create would return null and there would
    // be no layout to look at.
    store(NeedRateLayer::kCountKey, "1.0.3|9");
    NeedRateLayer* prompt = NeedRateLayer::create();
    ASSERT_NE(prompt, nullptr);
    scene()->addChild(prompt);
    EXPECT_EQ(prompt->getContentPanel()->getContentSize(), engine::Size(620, 694));
    ASSERT_NE(prompt->getCloseButton(), nullptr);
    engine::Node* rate = driver().find(NeedRateLayer::kRateButtonName);
    ASSERT_NE(rate, nullptr);
    // 310 is half the panel's width of 620, which centres the button.
    EXPECT_EQ(rate->getPosition(), engine::Vec2(310, 112));
}

}  // namespace
}  // namespace vantorelle
