// The request channel against a scripted server: the wire format, the outcomes a callback sees,
// and the wait overlay.

#include <gtest/gtest.h>

#include <ostream>

#include <optional>
#include <string>
#include <vector>

#include "OnlineFixture.h"
#include "ScriptedServer.h"
#include "engine/drawing/Label.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/nodes/LayerColor.h"
#include "game/common/CommonUtils.h"
#include "game/common/LocalLanguage.h"
#include "game/online/PlayerWire.h"

namespace online_test {
namespace {

using vantorelle::Player;

// Sends requests through Player::connect to a scripted server and compares what went out with what
// the caller heard. A test scripts the answer first, connects with record() as the callback, then
// lets settle() run frames until the responses are handled; after that server_ has the requests
// and heard_ the callback results. The WireTest cases call the text helpers directly, with no
// server. The overlay tests hold the answer back, so that the wait layer can be looked at while
// the request is still open.
struct Heard {
    bool success = false;
    std::string body;
};

class ChannelTest : public OnlineTest {
protected:
    void SetUp() override {
        // The base resets Player's run state and starts the scene, so the server URL is set only
        // afterwards.
        OnlineTest::SetUp();
        Player::setServerUrl(server_.baseUrl());
    }

    Player::Callback record() {
        // The body is copied into a string, so heard_ can be read after the callback has returned.
        return [this](bool success, const char* body) { heard_.push_back({success, body}); };
    }

    engine::Node* overlay() const { return driver_.find("NetWaitLayer"); }

    ScriptedServer server_;
    std::vector<Heard> heard_;
};

TEST_F(ChannelTest, PostsTheEncryptedObjectToTheActionUrl) {
    server_.answer("loadinfo", R"({"status":"ok","update":"u1"})");
    // The value holds +, / and =, which form decoding would alter or split on; the comparison
    // below needs them back unchanged.
    Player::connect("loadinfo", {{"me", "P1"}, {"name", "a+b/c="}}, record(), false, true);
    ASSERT_TRUE(settle());

    auto requests = server_.received("loadinfo");
    // Stops the test here if the count is off, since the lines below index the first request.
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_TRUE(requests[0].wellFormed);
    EXPECT_EQ(requests[0].members,
              (std::map<std::string, std::string>{{"me", "P1"}, {"name", "a+b/c="}}));
    // Not a form: its base64 is taken verbatim, and form limits do not apply.
    EXPECT_EQ(requests[0].contentType, "text/plain; charset=us-ascii");
    ASSERT_EQ(heard_.size(), 1u);
    EXPECT_TRUE(heard_[0].success);
    EXPECT_EQ(heard_[0].body, R"({"status":"ok","update":"u1"})");
}

TEST_F(ChannelTest, NoParametersSendTheEncryptionOfAnEmptyObject) {
    server_.answer("handshake", R"({"status":"ok"})");
    Player::connect("handshake", {}, record(), false, false);
    ASSERT_TRUE(settle());
    auto requests = server_.received("handshake");
    ASSERT_EQ(requests.size(), 1u);
    // Comparing ciphertexts works because encrypt gives the same output for the same input.
    EXPECT_EQ(requests[0].body, "data=" + vantorelle::CommonUtils::encrypt("{}"));
}

TEST(WireTest, JsonIsCompactWithStringMembers) {
    EXPECT_EQ(vantorelle::wire::writeParams({}), "{}");
    EXPECT_EQ(vantorelle::wire::writeParams({{"pass", "3,95|4,0|"}}), R"({"pass":"3,95|4,0|"})");
    EXPECT_EQ(vantorelle::wire::writeParams({{"q", "say \"hi\""}}), R"({"q":"say \"hi\""})");
    EXPECT_EQ(vantorelle::wire::actionUrl("http://h:1/", "me"), "http://h:1/me.do");
}

TEST(WireTest, DecimalsAreWholeNumbersOnly) {
    EXPECT_EQ(vantorelle::wire::parseDecimal("1700000000"), 1700000000);
    EXPECT_EQ(vantorelle::wire::parseDecimal("-5"), -5);
    // The whole text must be a number. A strtol-style parser would read 1 from " 1", "1 " and
    // "1.5", and 0 from "0x10".
    for (const char* bad : {"", " 1", "1 ", "1.5", "0x10", "+-1", "abc"}) {
        EXPECT_EQ(vantorelle::wire::parseDecimal(bad), std::nullopt) << bad;
    }
}

// What the caller hears for each kind of answer.
struct AnswerCase {
    friend void PrintTo(const AnswerCase& value, std::ostream* out) { *out << value.name; }
    // Also becomes the suffix of the generated test name, so it must be unique in the suite and
    // hold only letters, digits and underscores.
    const char* name;
    std::string body;
    int status;
    std::optional<bool> heard;  // nullopt: no callback at all
};

class ChannelAnswerTest : public ChannelTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ChannelAnswerTest, CallsBackAsTheAnswerDeserves) {
    const AnswerCase& answer = GetParam();
    // The body goes in already encrypted or deliberately broken, which the plain JSON given to
    // answer() could not express.
    server_.answerRaw("loadinfo", answer.body, answer.status);
    Player::connect("loadinfo", {{"me", "P1"}}, record(), true, true);
    // No frame has run yet, so connect itself must have put the overlay up.
    EXPECT_NE(overlay(), nullptr);
    ASSERT_TRUE(settle());

    EXPECT_EQ(overlay(), nullptr) << "the overlay goes with every answer";
    // settle() has already seen the response through, so an empty list means the callback was
    // withheld, not that it is late.
    if (!answer.heard) {
        EXPECT_TRUE(heard_.empty());
        return;
    }
    ASSERT_EQ(heard_.size(), 1u);
    EXPECT_EQ(heard_[0].success, *answer.heard);
    // A failure carries no body even if the server sent one: httpFailure has a readable ok answer,
    // but its status 500 leaves the caller with "".
    if (!*answer.heard) {
        EXPECT_EQ(heard_[0].body, "");
    }
}

std::string sealed(const char* json) {
    return vantorelle::CommonUtils::encrypt(json);
}

// Three outcomes are covered. A JSON object whose status is exactly the string "ok" succeeds; an
// object with another, missing or non-string status is met with silence, and "okay" shows that a
// matching prefix is not enough. A body that does not decrypt to an object, or an HTTP error, is
// reported as failure, and so is valid JSON that is an array.
INSTANTIATE_TEST_SUITE_P(
    Answers, ChannelAnswerTest,
    ::testing::Values(AnswerCase{"ok", sealed(R"({"status":"ok"})"), 200, true},
                      AnswerCase{"otherStatus", sealed(R"({"status":"unknownplayer"})"), 200,
                                 std::nullopt},
                      AnswerCase{"okWithSuffix", sealed(R"({"status":"okay"})"), 200, std::nullopt},
                      AnswerCase{"statusNotString", sealed(R"({"status":1})"), 200, std::nullopt},
                      AnswerCase{"noStatus", sealed(R"({"update":"u"})"), 200, std::nullopt},
                      AnswerCase{"notJson", sealed("not json at all"), 200, false},
                      AnswerCase{"jsonArray", sealed(R"(["status","ok"])"), 200, false},
                      AnswerCase{"notCipher", "%%%", 200, false},
                      AnswerCase{"empty", "", 200, false},
                      AnswerCase{"httpFailure", sealed(R"({"status":"ok"})"), 500, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ChannelTest, AnUnreachableServerCallsBackWithFailure) {
    // Replaces the URL from SetUp with a loopback port where no server is expected, so the request
    // ends without an HTTP response.
    Player::setServerUrl("http://127.0.0.1:1/");
    Player::connect("handshake", {}, record(), true, true);
    ASSERT_TRUE(settle());
    ASSERT_EQ(heard_.size(), 1u);
    EXPECT_FALSE(heard_[0].success);
    EXPECT_EQ(overlay(), nullptr);
}

TEST_F(ChannelTest, ABaseWithoutTrailingSlashGetsOne) {
    std::string base = server_.baseUrl();
    // Drops the final slash of the base URL; the getter must return it restored, since actionUrl
    // appends the action directly to the base.
    base.pop_back();
    Player::setServerUrl(base);
    EXPECT_EQ(Player::getServerUrl(), server_.baseUrl());
}

TEST_F(ChannelTest, TheOverlayCyclesItsDotsEveryHalfSecond) {
    // The answer stays back until release(). Calling settle() before that would find the request
    // still pending and give up after its 20 seconds.
    server_.hold("loadinfo");
    server_.answer("loadinfo", R"({"status":"ok"})");
    Player::connect("loadinfo", {{"me", "P1"}}, record(), true, true);

    engine::Node* layer = overlay();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getParent(), scene_);
    EXPECT_EQ(layer->getLocalZOrder(), 999);
    // 217 of 255 is about 85 percent opaque, so the scene still shows faintly through.
    EXPECT_EQ(layer->getOpacity(), 217);
    auto* label = dynamic_cast<engine::Label*>(driver_.find("NetWaitLabel"));
    ASSERT_NE(label, nullptr);
    const std::string text =
        vantorelle::LocalLanguage::getInstance()->localizedString("NetOperating");
    EXPECT_EQ(label->getString(), text);
    EXPECT_EQ(label->getSystemFontSize(), 36);

    std::vector<std::string> seen;
    // The cycle has six states, no dots up to five. The label starts bare, so the sixth half
    // second brings it back to bare and the seventh shows one dot again.
    for (int step = 0; step < 7; ++step) {
        driver_.advance(0.5);
        // Cuts off the localized text and leaves the dots; substr would throw if the label ever
        // became shorter than that text.
        seen.push_back(label->getString().substr(text.size()));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{".", "..", "...", "....", ".....", "", "."}));

    server_.release("loadinfo");
    ASSERT_TRUE(settle());
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(heard_.size(), 1u);
}

TEST_F(ChannelTest, TheOverlayKeepsTouchesAndKeysFromTheScene) {
    auto* below = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    scene_->addChild(below);
    int touches = 0;
    int keys = 0;
    auto* touchListener = engine::EventListenerTouchOneByOne::create();
    touchListener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        ++touches;
        return true;
    };
    auto* keyListener = engine::EventListenerKeyboard::create();
    keyListener->onKeyReleased = [&](engine::KeyCode, engine::Event*) { ++keys; };
    auto& dispatcher = driver_.director().getEventDispatcher();
    // Both listeners take their priority from this node's place in the scene, which the overlay,
    // added later at z order 999, lies above.
    dispatcher.addEventListenerWithSceneGraphPriority(touchListener, below);
    dispatcher.addEventListenerWithSceneGraphPriority(keyListener, below);

    server_.hold("loadinfo");
    server_.answer("loadinfo", R"({"status":"ok"})");
    Player::connect("loadinfo", {{"me", "P1"}}, record(), true, true);
    // Tap and key have to come while the answer is held, because the overlay goes once it is
    // handled.
    driver_.tap(engine::Vec2(384, 683));
    driver_.pressKey(engine::KeyCode::Back);
    EXPECT_EQ(touches, 0);
    EXPECT_EQ(keys, 0);

    server_.release("loadinfo");
    ASSERT_TRUE(settle());
    // The same input now counts once each, which shows that the zeros above came from the overlay
    // and not from listeners that never worked.
    driver_.tap(engine::Vec2(384, 683));
    driver_.pressKey(engine::KeyCode::Back);
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(keys, 1);
}

}  // namespace
}  // namespace online_test
