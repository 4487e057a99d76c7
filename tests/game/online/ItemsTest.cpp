// Coins, the lottery and share times and the rated and shared versions.

#include <gtest/gtest.h>

#include <limits>

#include <ostream>

#include "OnlineFixture.h"
#include "ScriptedServer.h"
#include "game/progress/InfoNames.h"

namespace online_test {
namespace {

using vantorelle::Player;

// Checks the values Player keeps on the device: coins, lottery and share times, and the versions
// rated and shared. The setters return whether the change was accepted, and their last argument
// asks for a push to the server, which arrives as "syncinfo". SetUp scripts that answer and starts
// counting "CoinChanged" events. Tests that expect a push, or its absence, call settle() before
// they look at the requests.
class ItemsTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        Player::setServerUrl(server_.baseUrl());
        server_.answer("syncinfo", R"({"status":"ok","result":"ok","update":"u2"})");
        coinEvents_ = countEvents("CoinChanged");
    }

    ScriptedServer server_;
    int* coinEvents_ = nullptr;
};

struct CoinCase {
    friend void PrintTo(const CoinCase& value, std::ostream* out) { *out << value.name; }
    const char* name;
    int start;
    int delta;
    bool changed;
    int balance;
    const char* pushed;  // the pushed "coin", null when nothing goes out
};

class CoinTest : public ItemsTest, public ::testing::WithParamInterface<CoinCase> {};

TEST_P(CoinTest, ChangesTheBalanceAndPushesOnlyGains) {
    const CoinCase& coins = GetParam();
    // changeCoins takes a difference, not a balance: to start at 3 from the initial 20 it is given
    // -17. For "gain" the difference is 0, which must be accepted too.
    ASSERT_TRUE(Player::changeCoins(coins.start - Player::getCoins(), false));
    Player::setIDCode("P1");
    *coinEvents_ = 0;

    // A push is asked for in each case, yet spending sends none; only the gain does.
    EXPECT_EQ(Player::changeCoins(coins.delta, true), coins.changed);
    ASSERT_TRUE(settle());
    EXPECT_EQ(Player::getCoins(), coins.balance);
    EXPECT_EQ(*coinEvents_, coins.changed ? 1 : 0);
    auto pushes = server_.received("syncinfo");
    if (coins.pushed) {
        ASSERT_EQ(pushes.size(), 1u);
        // The new balance is sent, not the difference: 20 + 10 goes out as "30".
        EXPECT_EQ(pushes[0].members.at("coin"), coins.pushed);
    } else {
        EXPECT_TRUE(pushes.empty());
    }
}

// Zero is the lowest balance allowed. 5 - 5 is accepted, while 3 - 5 would give -2 and is refused
// as a whole, leaving 3 and no event.
INSTANTIATE_TEST_SUITE_P(Changes, CoinTest,
                         ::testing::Values(CoinCase{"overspend", 3, -5, false, 3, nullptr},
                                           CoinCase{"spend", 10, -5, true, 5, nullptr},
                                           CoinCase{"spendAll", 5, -5, true, 0, nullptr},
                                           CoinCase{"gain", 20, 10, true, 30, "30"}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ItemsTest, AFreshInstallHasTwentyCoinsAndNoTimes) {
    EXPECT_EQ(Player::getCoins(), 20);
    EXPECT_EQ(Player::getLotteryTime(), 0);
    EXPECT_TRUE(Player::isFacebookNeverConnected());
}

struct ShareCase {
    friend void PrintTo(const ShareCase& value, std::ostream* out) { *out << value.name; }
    const char* name;
    // Zero stands for having no server time.
    long serverTime;
    long sharedBefore;  // seconds before the server time; -1: never shared
    bool today;
};

class ShareTodayTest : public ItemsTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(ShareTodayTest, IsADayMeasuredOnTheServerClock) {
    const ShareCase& share = GetParam();
    if (share.sharedBefore >= 0) {
        // Counted back from a fixed moment and not from serverTime, so "noServerTime" has a stored
        // share of 1699999990 while the clock is at 0.
        ASSERT_TRUE(Player::setShareTime(1700000000 - share.sharedBefore, false));
    }
    Player::setServerTime(share.serverTime);
    EXPECT_EQ(Player::isShareToday(), share.today);
}

// A day is 86400 seconds and the limit is exclusive: 86399 seconds ago is still today, 86400 is
// not. Without a stored share the answer is true.
INSTANTIATE_TEST_SUITE_P(Times, ShareTodayTest,
                         ::testing::Values(ShareCase{"never", 0, -1, true},
                                           ShareCase{"noServerTime", 0, 10, false},
                                           ShareCase{"justUnderADay", 1700000000, 86399, true},
                                           ShareCase{"aDay", 1700000000, 86400, false}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Stored times and balances outside their range (an older build kept whatever the server sent)
// are read as absent or zero; the far negative time overflowed the day's arithmetic.
TEST_F(ItemsTest, StoredValuesOutOfRangeReadAsAbsent) {
    // The setter accepts and stores this value; the range is applied when it is read.
    ASSERT_TRUE(Player::setShareTime(std::numeric_limits<long>::min(), false));
    Player::setServerTime(1700000000);
    EXPECT_TRUE(Player::isShareToday());
    ASSERT_TRUE(Player::setShareTime(-3, false));
    EXPECT_TRUE(Player::isShareToday());
    // Written directly to the store, because changeCoins refuses to go below zero.
    ASSERT_TRUE(vantorelle::InfoUtils::getInstance()->setStringForKey(vantorelle::info::kPlayer,
                                                                      Player::kCoinKey, "-5"));
    EXPECT_EQ(Player::getCoins(), 0);
}

TEST_F(ItemsTest, VersionsNeedAValueAndPushWhenAsked) {
    Player::setIDCode("P1");
    // An empty version is refused before anything is sent, even with a push asked for; the single
    // push below belongs to the share.
    EXPECT_FALSE(Player::setRateVersion("", true));
    // With no version stored, the empty string counts as the rated one.
    EXPECT_TRUE(Player::isRate(""));
    EXPECT_TRUE(Player::setRateVersion("1.4", false));
    EXPECT_TRUE(Player::isRate("1.4"));
    EXPECT_TRUE(Player::setShareVersion("1.4", true));
    EXPECT_TRUE(Player::isShare("1.4"));
    ASSERT_TRUE(settle());
    auto pushes = server_.received("syncinfo");
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].members.at("sharever"), "1.4");
    // Empty although 1.4 was stored as rated above, where no push was asked for.
    EXPECT_EQ(pushes[0].members.at("rate"), "");
}

TEST_F(ItemsTest, TheLotteryTimeAnnouncesItself) {
    int* lotteries = countEvents("Lottery");
    // The event is dispatched even when no push is asked for.
    EXPECT_TRUE(Player::setLotteryTime(4321, false));
    EXPECT_EQ(Player::getLotteryTime(), 4321);
    EXPECT_EQ(*lotteries, 1);
}

}  // namespace
}  // namespace online_test
