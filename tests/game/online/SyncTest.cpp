// Push and load against a scripted server: what goes out, what an answer confirms or
// replaces, and the passed list.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include <numeric>
#include <vector>

#include "OnlineFixture.h"
#include "ScriptedServer.h"

namespace online_test {
namespace {

using vantorelle::LevelInfo;
using vantorelle::Player;

// Every test starts with the IDCode "P1" and the stamp "u1" already stored, so pushes and loads
// can go out without a handshake first. The expected "me" and "update" values in the tests come
// from here.
class SyncTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        Player::setServerUrl(server_.baseUrl());
        Player::attachToProgress();
        Player::setIDCode("P1");
        Player::setServerUpdate("u1");
    }

    static LevelInfo& progress() { return *LevelInfo::getInstance(); }

    // Gives level n the time 100 + n, so passLevels(3) hands over {100, 101, 102} and
    // passLevels(0) an empty list. The times differ from the small ones the scripted lists use,
    // which shows whose times were kept.
    static void passLevels(int count) {
        std::vector<long> times(static_cast<std::size_t>(count));
        std::iota(times.begin(), times.end(), 100L);
        progress().setPassed(times);
    }

    // Not static: each test gets a new server with no answers and no recorded requests, so counts
    // start at zero.
    ScriptedServer server_;
};

// Items with nothing pending go out as empty strings and are not left out, and the comparison with
// the whole map also fails on an extra member. The first settle() lets the answer arrive, so the
// second push carries "u2" and no longer the lottery time.
TEST_F(SyncTest, APushCarriesEverythingPendingAndTheStamp) {
    server_.answer("syncinfo", R"({"status":"ok","result":"ok","update":"u2"})");
    Player::setLotteryTime(1234, true);
    ASSERT_TRUE(settle());
    Player::syncInfo(Player::kRateKey, "1.2");
    ASSERT_TRUE(settle());

    auto pushes = server_.received("syncinfo");
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0].members, (std::map<std::string, std::string>{{"me", "P1"},
                                                                     {"coin", ""},
                                                                     {"lottery", "1234"},
                                                                     {"rate", ""},
                                                                     {"sharever", ""},
                                                                     {"share", ""},
                                                                     {"fb", ""},
                                                                     {"pass", ""},
                                                                     {"update", "u1"}}));
    EXPECT_EQ(pushes[1].members.at("lottery"), "") << "confirmed by the first push";
    EXPECT_EQ(pushes[1].members.at("rate"), "1.2");
    EXPECT_EQ(pushes[1].members.at("update"), "u2");
}

// While the first push waits with "0,95|", levels 1 and 2 gather here. Its answer clears level 0
// alone and stores "u2", and the second push then takes both remaining levels as "1,80|2,70|".
// Each entry is the level, a comma, the time and a bar.
TEST_F(SyncTest, PassesGoOutAscendingAndAreClearedWhenTaken) {
    server_.answer("syncinfo", R"({"status":"ok","result":"ok","update":"u2"})");
    server_.hold("syncinfo");
    progress().pass(0, 95);  // goes out at once, held
    progress().pass(1, 80);
    progress().pass(2, 70);
    server_.release("syncinfo");
    ASSERT_TRUE(settle());

    auto pushes = server_.received("syncinfo");
    ASSERT_EQ(pushes.size(), 2u) << "one push at a time; the rest follows the answer";
    EXPECT_EQ(pushes[0].members.at("pass"), "0,95|");
    EXPECT_EQ(pushes[1].members.at("pass"), "1,80|2,70|");
    EXPECT_EQ(pushes[1].members.at("update"), "u2");
    EXPECT_TRUE(progress().getPassedNeedSync().empty());
    EXPECT_EQ(Player::getServerUpdate(), "u2");
}

// The answer to the push of "10" must not confirm the "20" set meanwhile under the same key. If it
// did, there would be no second push and the newer value would be lost.
TEST_F(SyncTest, AChangeMadeWhileAPushRunsStaysPending) {
    server_.answer("syncinfo", R"({"status":"ok","result":"ok","update":"u2"})");
    server_.hold("syncinfo");
    Player::syncInfo(Player::kShareTimeKey, "10");
    Player::syncInfo(Player::kShareTimeKey, "20");  // under way: waits for the answer
    server_.release("syncinfo");
    ASSERT_TRUE(settle());

    auto pushes = server_.received("syncinfo");
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0].members.at("share"), "10");
    EXPECT_EQ(pushes[1].members.at("share"), "20");
}

struct PushCase {
    // Without this, GoogleTest would print the raw bytes of the struct, pointers included, which
    // tell a reader nothing.
    friend void PrintTo(const PushCase& value, std::ostream* out) { *out << value.name; }
    const char* name;
    const char* answer;
    // Whether the answer clears the pending pass and its stamp "u2" is stored.
    bool confirmed;
    // Whether the answer makes the client ask for "loadinfo".
    bool loads;
};

class PushAnswerTest : public SyncTest, public ::testing::WithParamInterface<PushCase> {};

// "loadinfo" answers with an error so that a load that follows cannot change the stamp or the
// pending list. In the stale case the stamp therefore stays "u1": the "u3" of the refused push is
// not taken either.
TEST_P(PushAnswerTest, ConfirmsOnlyAnAcceptedPush) {
    server_.answer("syncinfo", GetParam().answer);
    server_.answer("loadinfo", R"({"status":"error"})");
    progress().pass(0, 95);
    ASSERT_TRUE(settle());

    EXPECT_EQ(progress().getPassedNeedSync().empty(), GetParam().confirmed);
    EXPECT_EQ(Player::getServerUpdate(), GetParam().confirmed ? "u2" : "u1");
    EXPECT_EQ(server_.count("loadinfo"), GetParam().loads ? 1u : 0u);
}

// Confirmation needs both the result "ok" and a stamp: "noStamp" lacks the stamp, "emptyResult"
// has one but not the result. Only "stale" leads to a load; the other refusals leave the pass
// pending and ask for nothing.
INSTANTIATE_TEST_SUITE_P(
    Answers, PushAnswerTest,
    ::testing::Values(
        PushCase{"accepted", R"({"status":"ok","result":"ok","update":"u2"})", true, false},
        PushCase{"stale", R"({"status":"ok","result":"stale","update":"u3"})", false, true},
        PushCase{"noStamp", R"({"status":"ok","result":"ok"})", false, false},
        PushCase{"emptyResult", R"({"status":"ok","result":"","update":"u2"})", false, false},
        PushCase{"refused", R"({"status":"error"})", false, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// SetUp stored "P1", so the IDCode has to be emptied before anything changes. The pass must stay
// pending, since it can still go out once there is an IDCode.
TEST_F(SyncTest, NothingGoesOutWithoutAnIdCode) {
    restart();
    Player::attachToProgress();
    Player::setIDCode("");
    progress().pass(0, 95);
    Player::syncInfo(Player::kCoinKey, "25");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(server_.received().empty());
    EXPECT_EQ(progress().getPassedNeedSync().size(), 1u);
}

// The stamp "u5" differs from the stored "u1", so the load replaces the coins, the lottery time
// and even the rate "2.0" that is still waiting to be pushed. The passed count of 0 equals the
// count here, so the list itself is not asked for.
TEST_F(SyncTest, ANewerStateReplacesTheLocalOne) {
    server_.answer("loadinfo", R"({"status":"ok","update":"u5","coin":"3","lottery":"77",)"
                               R"("rate":"1.0","passed":"0"})");
    Player::changeCoins(40, false);
    Player::syncInfo(Player::kRateKey, "2.0");  // refused below: stays pending
    server_.answer("syncinfo", R"({"status":"error"})");
    // Counting starts after changeCoins above, so the single coin event expected below is the one
    // from the load.
    int* coinEvents = countEvents("CoinChanged");
    int* lotteryEvents = countEvents("Lottery");
    ASSERT_TRUE(settle());
    Player::loadInfo();
    ASSERT_TRUE(settle());

    EXPECT_EQ(Player::getServerUpdate(), "u5");
    EXPECT_EQ(Player::getCoins(), 3);
    EXPECT_EQ(Player::getLotteryTime(), 77);
    EXPECT_TRUE(Player::isRate("1.0"));
    EXPECT_TRUE(Player::isShare("")) << "a missing member stores the empty value";
    EXPECT_EQ(*coinEvents, 1);
    EXPECT_EQ(*lotteryEvents, 1);
    EXPECT_EQ(server_.count("loadpassed"), 0u) << "the server has as many passes";

    // Nothing is pending any more: a push sends no items.
    server_.answer("syncinfo", R"({"status":"ok","result":"ok","update":"u6"})");
    // An empty key names no item, so this push shows only what was still pending. An empty "rate"
    // proves that the load dropped the waiting "2.0".
    Player::syncInfo("", "");
    ASSERT_TRUE(settle());
    EXPECT_EQ(server_.received("syncinfo").back().members.at("rate"), "");
}

TEST_F(SyncTest, AStateWithTheSameStampChangesNothing) {
    passLevels(9);
    server_.answer("loadinfo", R"({"status":"ok","update":"u1","coin":"3","passed":"9"})");
    Player::loadInfo();
    ASSERT_TRUE(settle());
    EXPECT_EQ(Player::getCoins(), 20);
    EXPECT_EQ(server_.count("loadpassed"), 0u);
}

// Two loads under way at once, answered newest first: the server's state changed between them,
// and the older answer arriving last must not bring the older stamp, coins and items back.
TEST_F(SyncTest, AnOlderLoadAnsweredLastReplacesNothing) {
    // Each load reaches the server before the next is sent: the server sees them in that order.
    server_.hold("loadinfo");
    Player::loadInfo();
    ASSERT_TRUE(pumpUntil([this] { return server_.count("loadinfo") == 1; }));
    Player::loadInfo();
    ASSERT_TRUE(pumpUntil([this] { return server_.count("loadinfo") == 2; }));

    server_.answer("loadinfo", R"({"status":"ok","update":"u3","coin":"40","rate":"1.3",)"
                               R"("passed":"0"})");
    ASSERT_TRUE(server_.releaseOne("loadinfo", 1));
    ASSERT_TRUE(pumpUntil([] { return Player::getServerUpdate() == "u3"; }));
    server_.answer("loadinfo", R"({"status":"ok","update":"u2","coin":"30","rate":"1.2",)"
                               R"("passed":"0"})");
    ASSERT_TRUE(server_.releaseOne("loadinfo", 0));
    ASSERT_TRUE(settle());

    EXPECT_EQ(Player::getServerUpdate(), "u3");
    EXPECT_EQ(Player::getCoins(), 40);
    EXPECT_TRUE(Player::isRate("1.3"));

    // A load sent after them is taken again.
    server_.release("loadinfo");
    server_.answer("loadinfo", R"({"status":"ok","update":"u4","coin":"50","passed":"0"})");
    Player::loadInfo();
    ASSERT_TRUE(settle());
    EXPECT_EQ(Player::getServerUpdate(), "u4");
    EXPECT_EQ(Player::getCoins(), 50);
}

// The same for two passed lists under way: the older one, answered last, keeps the newer times.
TEST_F(SyncTest, AnOlderPassedListAnsweredLastReplacesNothing) {
    server_.answer("loadinfo", R"({"status":"ok","update":"u1","passed":"2"})");
    server_.hold("loadpassed");
    Player::loadInfo();
    ASSERT_TRUE(pumpUntil([this] { return server_.count("loadpassed") == 1; }));
    Player::loadInfo();
    ASSERT_TRUE(pumpUntil([this] { return server_.count("loadpassed") == 2; }));

    server_.answer("loadpassed", R"({"status":"ok","passed":[{"lv":"0","gt":"9"},)"
                                 R"({"lv":"1","gt":"8"}]})");
    ASSERT_TRUE(server_.releaseOne("loadpassed", 1));
    ASSERT_TRUE(pumpUntil([] { return progress().getPassedNum() == 2; }));
    server_.answer("loadpassed", R"({"status":"ok","passed":[{"lv":"0","gt":"12"},)"
                                 R"({"lv":"1","gt":"10"}]})");
    ASSERT_TRUE(server_.releaseOne("loadpassed", 0));
    ASSERT_TRUE(settle());

    EXPECT_EQ(progress().getPassed(), (std::vector<long>{9, 8}));
}

// Passes lost here come back from the server whenever it holds more, the stamps equal or not.
TEST_F(SyncTest, TheServersPassesComeBackWhenItHoldsMoreOnTheSameStamp) {
    passLevels(1);
    server_.answer("loadinfo", R"({"status":"ok","update":"u1","coin":"3","passed":"3"})");
    server_.answer("loadpassed", R"({"status":"ok","passed":[{"lv":"0","gt":"9"},)"
                                 R"({"lv":"1","gt":"8"},{"lv":"2","gt":"7"}]})");
    Player::loadInfo();
    ASSERT_TRUE(settle());
    EXPECT_EQ(progress().getPassed(), (std::vector<long>{9, 8, 7}));
    EXPECT_EQ(Player::getCoins(), 20) << "the items are current";
}

// The passed list unreadable on this device (both of its files) while the server holds it:
// the next start's identity check loads, although a stamp is stored, and the list comes back.
TEST_F(SyncTest, PassesLostOnTheDeviceAreLoadedBackAtTheNextStart) {
    server_.answer("syncinfo", R"({"status":"ok","result":"ok","update":"u2"})");
    progress().pass(0, 95);
    progress().pass(1, 80);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(progress().getPassedNeedSync().empty());
    restart();
    const std::string dir = devices_.at("device-A");
    std::ofstream(dir + "ZuvozeInfoPassed.plist", std::ios::trunc) << "junk";
    std::filesystem::remove(dir + "ZuvozeInfoPassed.copy.plist");
    ASSERT_EQ(progress().getPassedNum(), 0u);

    server_.answer("me", R"({"status":"ok","me":"P1"})");
    server_.answer("loadinfo", R"({"status":"ok","update":"u2","passed":"2"})");
    server_.answer("loadpassed", R"({"status":"ok","passed":[{"lv":"0","gt":"95"},)"
                                 R"({"lv":"1","gt":"80"}]})");
    Player::me();
    ASSERT_TRUE(settle());
    EXPECT_EQ(progress().getPassed(), (std::vector<long>{95, 80}));
    EXPECT_FALSE(progress().arePassesLost());

    // Once given back, a start asks no more.
    restart();
    Player::me();
    ASSERT_TRUE(settle());
    EXPECT_EQ(server_.count("loadinfo"), 1u);
    EXPECT_EQ(progress().getPassedNum(), 2u);
}

// After the server lost this player, a pass pushed between the new registration and the
// handling of its first load makes the server renew the stamp; the loads that follow must
// not bring in the new player's defaults over the local coins and items.
TEST_F(SyncTest, APassWhileRegisteringAgainKeepsTheLocalItems) {
    ASSERT_TRUE(Player::changeCoins(15, false));
    ASSERT_TRUE(Player::setRateVersion("1.2", false));
    server_.answer("syncinfo", R"({"status":"unknownplayer"})");
    server_.answer("me", R"({"status":"ok","me":"P2"})");
    // The new player as "me" created it.
    server_.answer("loadinfo", R"({"status":"ok","update":"s0","coin":"20","passed":"0"})");
    server_.hold("loadinfo");
    progress().pass(0, 95);
    ASSERT_TRUE(pumpUntil([this] { return server_.count("loadinfo") == 1; }));

    // The pass goes out on the empty stamp; the server merges it and renews its stamp.
    server_.hold("syncinfo");
    server_.answer("syncinfo", R"({"status":"ok","result":"stale","update":"s1"})");
    progress().pass(1, 80);
    ASSERT_TRUE(pumpUntil([this] { return server_.count("syncinfo") == 2; }));
    server_.release("loadinfo");
    ASSERT_TRUE(pumpUntil([] { return Player::getServerUpdate() == "s0"; }));
    server_.answer("loadinfo", R"({"status":"ok","update":"s1","coin":"20","passed":"2"})");
    server_.release("syncinfo");
    ASSERT_TRUE(pumpUntil([this] { return server_.count("loadinfo") >= 2; }));
    server_.answer("syncinfo", R"({"status":"ok","result":"ok","update":"s2"})");
    ASSERT_TRUE(settle());

    EXPECT_EQ(Player::getCoins(), 35);
    EXPECT_TRUE(Player::isRate("1.2"));
    EXPECT_EQ(progress().getPassedNum(), 2u);
    // Every push for the new player carried the local items until one was taken.
    std::size_t carried = 0;
    for (const Received& push : server_.received("syncinfo")) {
        if (push.members.at("me") == "P2" && !push.members.at("coin").empty()) {
            ++carried;
            EXPECT_EQ(push.members.at("coin"), "35");
            EXPECT_EQ(push.members.at("rate"), "1.2");
        }
    }
    EXPECT_GE(carried, 2u);
    EXPECT_EQ(server_.received("syncinfo").back().members.at("me"), "P2");
    EXPECT_EQ(Player::getServerUpdate(), "s2");
    EXPECT_TRUE(progress().getPassedNeedSync().empty());

    // Registered for good: a newer state from now on replaces the local one again.
    server_.answer("loadinfo", R"({"status":"ok","update":"s3","coin":"50","passed":"2"})");
    Player::loadInfo();
    ASSERT_TRUE(settle());
    EXPECT_EQ(Player::getCoins(), 50);
}

// Both passes are refused at first and stay pending. The load then brings a list with level 0
// only, so level 0 stops being pending while level 1 goes out as "1,80|" on the loaded stamp "u5".
TEST_F(SyncTest, PassesTheServerCannotHaveSurviveALoadAndGoOut) {
    server_.answer("syncinfo", R"({"status":"error"})");
    progress().pass(0, 95);
    progress().pass(1, 80);
    ASSERT_TRUE(settle());
    // The server knows level 0 only.
    server_.answer("loadinfo", R"({"status":"ok","update":"u5","passed":"1"})");
    server_.answer("loadpassed", R"({"status":"ok","passed":[{"lv":"0","gt":"90"}]})");
    // Replaces the error answer set above. It has to be in place before the load, because the load
    // itself leads to the push.
    server_.answer("syncinfo", R"({"status":"ok","result":"ok","update":"u6"})");
    Player::loadInfo();
    ASSERT_TRUE(settle());

    EXPECT_EQ(server_.received("syncinfo").back().members.at("pass"), "1,80|");
    EXPECT_EQ(server_.received("syncinfo").back().members.at("update"), "u5");
    EXPECT_TRUE(progress().getPassedNeedSync().empty());
    EXPECT_EQ(progress().getPassedNum(), 2u) << "a shorter server list never shortens ours";
}

// The passed list of "loadpassed" against 12 passed levels here.
struct ListCase {
    friend void PrintTo(const ListCase& value, std::ostream* out) { *out << value.name; }
    const char* name;
    // The length of the list sent, and also the count that "loadinfo" announces.
    int serverLevels;
    int misplaced;  // index whose "lv" is one too high; -1 for none
    // Levels passed here before the load; 12 except in "gapAboveLocal".
    int local;
    // Levels passed here after the load.
    std::size_t expected;
};

class PassedListTest : public SyncTest, public ::testing::WithParamInterface<ListCase> {};

// The list counts only up to the first entry whose "lv" is not its index. With index 3 misplaced,
// 15 entries are worth 3: fewer than 12 local levels, so those stay, but more than 2, so the 3 are
// adopted.
TEST_P(PassedListTest, AdoptsOnlyALongerContiguousList) {
    const ListCase& list = GetParam();
    passLevels(list.local);
    std::string passed;
    for (int i = 0; i < list.serverLevels; ++i) {
        // For misplaced 3 the levels run 0, 1, 2, 4, 4, 5 and so on: level 3 is missing, while the
        // number of entries stays the same.
        int level = i == list.misplaced ? i + 1 : i;
        passed += (i ? "," : "") + std::string(R"({"lv":")") + std::to_string(level) +
                  R"(","gt":")" + std::to_string(i + 1) + "\"}";
    }
    server_.answer("loadinfo", R"({"status":"ok","update":"u5","passed":")" +
                                   std::to_string(list.serverLevels) + "\"}");
    server_.answer("loadpassed", R"({"status":"ok","passed":[)" + passed + "]}");
    Player::loadInfo();
    ASSERT_TRUE(settle());

    // The list is requested whenever the announced count differs from ours, even when it is lower,
    // as in "shorter" with 10 against 12.
    ASSERT_EQ(server_.received("loadpassed").size(), 1u);
    EXPECT_EQ(server_.received("loadpassed")[0].members.at("me"), "P1");
    EXPECT_EQ(progress().getPassedNum(), list.expected);
    // Only an adopted list changes the count. Its first time is 1, while passLevels starts at 100.
    if (list.expected != static_cast<std::size_t>(list.local)) {
        EXPECT_EQ(progress().getPassed().front(), 1) << "the server's times are taken";
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, PassedListTest,
                         ::testing::Values(ListCase{"shorter", 10, -1, 12, 12},
                                           ListCase{"longer", 15, -1, 12, 15},
                                           ListCase{"gapBelowLocal", 15, 3, 12, 12},
                                           ListCase{"gapAboveLocal", 15, 3, 2, 3}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// What the server sends is kept only within its meaning: no more passes than levels, no
// negative time or coin balance; each kind of refusal is logged once.
TEST_F(SyncTest, ValuesOutsideTheirMeaningAreRefused) {
    // 1200 entries are more than there are levels; the list is cut at 1138, the count expected
    // below, and not refused as a whole.
    std::string passed;
    for (int i = 0; i < 1200; ++i) {
        passed += (i ? "," : "") + std::string(R"({"lv":")") + std::to_string(i) + R"(","gt":"7"})";
    }
    // The share value is the lowest a signed 64-bit integer can hold, so subtracting it from a
    // current time would overflow.
    server_.answer("loadinfo", R"({"status":"ok","update":"u5","coin":"-5","lottery":"-7",)"
                               R"("share":"-9223372036854775808","passed":"1200"})");
    server_.answer("loadpassed", R"({"status":"ok","passed":[)" + passed + "]}");
    // Capturing has to start before the load and end after settle(), or the refusals logged while
    // the answers are handled would be missed.
    testing::internal::CaptureStderr();
    Player::loadInfo();
    ASSERT_TRUE(settle());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(progress().getPassedNum(), 1138u);
    EXPECT_EQ(Player::getCoins(), 0);
    EXPECT_EQ(Player::getLotteryTime(), 0);
    Player::setServerTime(1700000000);
    EXPECT_TRUE(Player::isShareToday()) << "a negative share time counts as never shared";
    for (const char* refused : {"passes beyond the last level", "a negative coin",
                                "a negative lottery", "a negative share"}) {
        EXPECT_NE(log.find(refused), std::string::npos) << refused << "\n" << log;
    }

    // A negative best time ends the list there, as a missing one does.
    passLevels(0);
    // A new stamp is needed: "u5" is stored by now, and a state with the same stamp would be
    // ignored. Of the three entries only the 5 is kept, because the list ends at the -1 before the
    // 6 is reached.
    server_.answer("loadinfo", R"({"status":"ok","update":"u7","passed":"3"})");
    server_.answer("loadpassed", R"({"status":"ok","passed":[{"lv":"0","gt":"5"},)"
                                 R"({"lv":"1","gt":"-1"},{"lv":"2","gt":"6"}]})");
    Player::loadInfo();
    ASSERT_TRUE(settle());
    EXPECT_EQ(progress().getPassed(), (std::vector<long>{5}));
}

// The bare 7 adds no time but does not end the list, unlike a negative time: the 6 after it is
// still taken, as the second entry.
TEST_F(SyncTest, ElementsThatAreNoObjectsAreSkipped) {
    server_.answer("loadinfo", R"({"status":"ok","update":"u5","passed":"2"})");
    server_.answer("loadpassed",
                   R"({"status":"ok","passed":[{"lv":"0","gt":"5"},7,{"lv":"2","gt":"6"}]})");
    Player::loadInfo();
    ASSERT_TRUE(settle());
    EXPECT_EQ(progress().getPassed(), (std::vector<long>{5, 6}));
}

}  // namespace
}  // namespace online_test
