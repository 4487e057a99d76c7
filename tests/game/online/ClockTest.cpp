// The server clock and the handshakes that keep it.

#include <gtest/gtest.h>

#include <ostream>

#include "OnlineFixture.h"
#include "ScriptedServer.h"
#include "game/common/CommonUtils.h"

namespace online_test {
namespace {

using vantorelle::Player;

// Checks how the server clock is set, runs and stops, and how handshakes are repeated. The
// driver's manual clock stands in for real waiting: advance() moves both the ticking time and the
// one-minute repeat. SetUp counts "Lottery" events from the start of the test, since setting a
// positive time announces itself that way. Tests that involve the server script their answers
// before calling serverHandshake() and then settle().
class ClockTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        Player::setServerUrl(server_.baseUrl());
        lotteries_ = countEvents("Lottery");
    }

    ScriptedServer server_;
    int* lotteries_ = nullptr;
};

TEST_F(ClockTest, RunsFromTheTimeSetAndStopsAtZeroOrBelow) {
    Player::setServerTime(1000);
    // Only whole seconds count: 2.55 seconds after 1000 gives 1002. The single event came from
    // setting the time, not from the two ticks.
    driver_.advance(2.55);
    EXPECT_EQ(Player::getServerTime(), 1002);
    EXPECT_EQ(*lotteries_, 1);

    Player::serverDisconnect();
    driver_.advance(3);
    EXPECT_EQ(Player::getServerTime(), 0);

    // A negative time is kept as given but does not tick, so it is still -5 three seconds later.
    Player::setServerTime(-5);
    driver_.advance(3);
    EXPECT_EQ(Player::getServerTime(), -5);
    EXPECT_EQ(*lotteries_, 1) << "only a positive time dispatches";
}

TEST_F(ClockTest, AHandshakeSetsTheClockAndChecksTheIdentity) {
    server_.answer("handshake", R"({"status":"ok","time":"1700000000"})");
    Player::serverHandshake();
    ASSERT_TRUE(settle());

    EXPECT_GE(Player::getServerTime(), 1700000000);
    // The clock may tick while settle() runs frames, so a range is checked, not the exact time.
    EXPECT_LT(Player::getServerTime(), 1700000010);
    EXPECT_EQ(*lotteries_, 1);
    // The handshake's answer sends this request in turn; settle() waits for such follow-ups too.
    auto me = server_.received("me");
    ASSERT_EQ(me.size(), 1u);
    EXPECT_EQ(
        me[0].members,
        (std::map<std::string, std::string>{
            {"did", "id-of-device-A"}, {"gid", ""}, {"fid", ""}, {"name", ""}, {"from", "2"}}));
}

// A failed handshake, and one the server refuses (no callback at all), leave the clock alone
// and are retried a minute later; so is a good one.
struct RetryCase {
    friend void PrintTo(const RetryCase& value, std::ostream* out) { *out << value.name; }
    const char* name;
    std::string json;
    int status;
};

class HandshakeRetryTest : public ClockTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(HandshakeRetryTest, RepeatsEveryMinute) {
    // An empty json goes out as a truly empty body, not as the encryption of an empty string.
    server_.answerRaw("handshake",
                      GetParam().json.empty()
                          ? std::string()
                          : vantorelle::CommonUtils::encrypt(GetParam().json.c_str()),
                      GetParam().status);
    Player::setServerTime(500);
    Player::serverHandshake();
    ASSERT_TRUE(settle());
    EXPECT_EQ(server_.count("handshake"), 1u);

    driver_.advance(59);
    EXPECT_EQ(server_.count("handshake"), 1u);
    // 59 + 1.1 = 60.1 seconds, just past the minute, while the 59 alone must not trigger a repeat.
    driver_.advance(1.1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(server_.count("handshake"), 2u);
    // One check fits each case: "ok" moves the clock to 900, and the others let it run on from
    // 500.
    EXPECT_TRUE(Player::getServerTime() >= 500) << "a bad answer never stops the clock";
}

INSTANTIATE_TEST_SUITE_P(Answers, HandshakeRetryTest,
                         ::testing::Values(RetryCase{"ok", R"({"status":"ok","time":"900"})", 200},
                                           RetryCase{"refused", R"({"status":"error"})", 200},
                                           RetryCase{"noTime", R"({"status":"ok"})", 200},
                                           RetryCase{"failed", "", 503}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ClockTest, ABackgroundStopsTheClockButNotTheHandshakes) {
    server_.answer("handshake", R"({"status":"ok","time":"1700000000"})");
    server_.answer("me", R"({"status":"error"})");
    Player::serverHandshake();
    ASSERT_TRUE(settle());
    // Puts the clock at zero but leaves the repeat running, so the handshake a minute later sets
    // the time again.
    Player::serverDisconnect();
    EXPECT_EQ(Player::getServerTime(), 0);

    driver_.advance(60.1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(server_.count("handshake"), 2u);
    EXPECT_GE(Player::getServerTime(), 1700000000);
}

}  // namespace
}  // namespace online_test
