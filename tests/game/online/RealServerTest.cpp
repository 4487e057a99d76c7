// The real client against the real game server over loopback: first launch, pushes, a second
// device claiming the same account, a stale push, and a refusal.

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <memory>

#include "OnlineFixture.h"
#include "RealServer.h"
#include "game/bridge/HostMethods.h"

namespace online_test {
namespace {

using vantorelle::LevelInfo;
using vantorelle::Player;

class RealServerTest : public OnlineTest {
protected:
    // One server for the suite, started only when its tests run.
    static void SetUpTestSuite() { server_ = std::make_unique<RealServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (server_->baseUrl().empty()) {
            GTEST_SKIP() << server_->why();
        }
        OnlineTest::SetUp();
        // The server outlives the tests and remembers devices: each test brings its own.
        useDevice(::testing::UnitTest::GetInstance()->current_test_info()->name());
        Player::setServerUrl(server_->baseUrl());
    }

    // A launch of the app: the shell's handshake, and what follows from it.
    void launch() {
        Player::serverHandshake();
        ASSERT_TRUE(settle());
    }

    // The server's "loadinfo" answer for the stored IDCode, asked by hand.
    std::map<std::string, std::string> serverState() {
        std::map<std::string, std::string> state;
        Player::connect(
            "loadinfo", {{"me", Player::getIDCode()}},
            [&state](bool success, const char* body) {
                rapidjson::Document document;
                document.Parse(body);
                if (!success || !document.IsObject()) {
                    return;
                }
                for (const auto& member : document.GetObject()) {
                    if (member.value.IsString()) {
                        state[member.name.GetString()] = member.value.GetString();
                    }
                }
            },
            false, true);
        EXPECT_TRUE(settle());
        return state;
    }

    static LevelInfo& progress() { return *LevelInfo::getInstance(); }

    static std::unique_ptr<RealServer> server_;
};

std::unique_ptr<RealServer> RealServerTest::server_;

TEST_F(RealServerTest, FirstLaunchGetsAnIdCodeAndLoads) {
    launch();
    EXPECT_EQ(Player::getIDCode().size(), 32u);
    EXPECT_GT(Player::getServerTime(), 1600000000);
    EXPECT_FALSE(Player::getServerUpdate().empty()) << "the first load stored the stamp";
    EXPECT_EQ(Player::getCoins(), 20);

    // The next launch keeps it.
    const std::string id = Player::getIDCode();
    restart();
    launch();
    EXPECT_EQ(Player::getIDCode(), id);
}

TEST_F(RealServerTest, APassIsPushedAndTaken) {
    launch();
    const std::string stamp = Player::getServerUpdate();
    progress().pass(0, 95);
    progress().pass(1, 61);
    ASSERT_TRUE(settle());

    EXPECT_TRUE(progress().getPassedNeedSync().empty());
    EXPECT_NE(Player::getServerUpdate(), stamp);
    auto state = serverState();
    EXPECT_EQ(state["passed"], "2");
    EXPECT_EQ(state["update"], Player::getServerUpdate());
}

TEST_F(RealServerTest, OfflinePassesReachTheServerOnceThereIsAnIdCode) {
    Player::attachToProgress();
    progress().pass(0, 95);
    progress().pass(1, 61);
    launch();
    EXPECT_TRUE(progress().getPassedNeedSync().empty());
    EXPECT_EQ(serverState()["passed"], "2");
}

TEST_F(RealServerTest, ASecondDeviceWithTheSameAccountKeepsItsOwnIdCode) {
    Player::setGameCenterId("G-shared");
    launch();
    const std::string first = Player::getIDCode();
    ASSERT_FALSE(first.empty());
    progress().pass(0, 95);
    ASSERT_TRUE(settle());

    const std::string deviceA = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    useDevice(deviceA + "-B");
    Player::setGameCenterId("G-shared");
    launch();
    const std::string second = Player::getIDCode();
    EXPECT_EQ(second.size(), 32u);
    EXPECT_NE(second, first);
    Player::gcme();
    ASSERT_TRUE(settle());
    EXPECT_EQ(Player::getIDCode(), second) << "a claimed account hands out no other IDCode";
    EXPECT_EQ(progress().getPassedNum(), 0u) << "nothing of the other player arrived";

    useDevice(deviceA);
    EXPECT_EQ(Player::getIDCode(), first);
}

TEST_F(RealServerTest, AStalePushLeadsToALoadThatReplacesLocalValues) {
    launch();
    progress().pass(0, 95);
    ASSERT_TRUE(settle());
    const std::string current = Player::getServerUpdate();

    // Local values the server never took, and a stamp it does not know.
    ASSERT_TRUE(Player::changeCoins(55, false));
    Player::setServerUpdate("stale-stamp");
    Player::syncInfo(Player::kLotteryKey, "999");
    progress().pass(1, 61);
    ASSERT_TRUE(settle());

    EXPECT_EQ(Player::getCoins(), 20) << "the server's balance replaced ours";
    EXPECT_EQ(Player::getLotteryTime(), 0);
    EXPECT_NE(Player::getServerUpdate(), "stale-stamp");
    EXPECT_TRUE(progress().getPassedNeedSync().empty());
    auto state = serverState();
    EXPECT_EQ(state["lottery"], "") << "the refused push changed nothing";
    EXPECT_EQ(state["passed"], "2") << "the pass went out again on the loaded stamp";
    EXPECT_EQ(state["update"], Player::getServerUpdate());
    EXPECT_NE(current, Player::getServerUpdate());
}

TEST_F(RealServerTest, EveryLevelPassedOfflineGoesOutInOnePush) {
    // Every level with a 3-digit time: a body well above the 8 KiB form decoders take.
    std::vector<long> times;
    for (int level = 0; level < LevelInfo::kMaxLevel; ++level) {
        times.push_back(100 + level % 900);
    }
    ASSERT_TRUE(progress().setPassed(times));
    progress().markAllPassedNeedSync();
    launch();
    EXPECT_TRUE(progress().getPassedNeedSync().empty());
    EXPECT_EQ(serverState()["passed"], std::to_string(LevelInfo::kMaxLevel));
}

TEST_F(RealServerTest, ProgressMadeOfflineGoesOutWithTheNextHandshake) {
    launch();
    // The server is out of reach while a level is passed; nothing else changes afterwards.
    Player::setServerUrl("http://127.0.0.1:1/");
    progress().pass(0, 95);
    ASSERT_TRUE(settle());
    ASSERT_EQ(progress().getPassedNeedSync().size(), 1u);
    Player::setServerUrl(server_->baseUrl());
    launch();
    EXPECT_TRUE(progress().getPassedNeedSync().empty());
    EXPECT_EQ(serverState()["passed"], "1");
}

TEST_F(RealServerTest, ADeviceWithoutAnIdGetsAnIdCodeAndKeepsIt) {
    engine::HostRegistry::getInstance()->registerString(vantorelle::host::kGetMobileId.className,
                                                        vantorelle::host::kGetMobileId.name,
                                                        [] { return std::string(); });
    launch();
    const std::string id = Player::getIDCode();
    EXPECT_EQ(id.size(), 32u);
    progress().pass(0, 95);
    ASSERT_TRUE(settle());

    // A later run of the same install sends the same id and stays the same player.
    restart();
    Player::setGameCenterId("G-later");  // makes this run send "me" again
    launch();
    EXPECT_EQ(Player::getIDCode(), id);
    EXPECT_EQ(serverState()["passed"], "1");
}

TEST_F(RealServerTest, AfterTheServerLostThePlayerTheInstallRegistersAgainAndPushesAll) {
    launch();
    progress().pass(0, 95);
    progress().pass(1, 61);
    ASSERT_TRUE(Player::changeCoins(15, true));
    ASSERT_TRUE(Player::setRateVersion("1.2", true));
    ASSERT_TRUE(settle());
    const std::string lost = Player::getIDCode();

    // The server comes back without its data (an old backup, a new storage).
    RealServer restored;
    ASSERT_FALSE(restored.baseUrl().empty()) << restored.why();
    Player::setServerUrl(restored.baseUrl());
    progress().pass(2, 70);
    ASSERT_TRUE(settle());

    EXPECT_EQ(Player::getIDCode().size(), 32u);
    EXPECT_NE(Player::getIDCode(), lost);
    EXPECT_TRUE(progress().getPassedNeedSync().empty());
    auto state = serverState();
    EXPECT_EQ(state["passed"], "3");
    EXPECT_EQ(state["coin"], "35");
    EXPECT_EQ(state["rate"], "1.2");
    EXPECT_EQ(state["update"], Player::getServerUpdate());
    EXPECT_EQ(Player::getCoins(), 35);
}

TEST_F(RealServerTest, AStatusOtherThanOkGivesNoCallback) {
    int calls = 0;
    Player::connect(
        "loadinfo", {{"me", "0123456789abcdef0123456789abcdef"}},
        [&calls](bool, const char*) { ++calls; }, true, true);
    ASSERT_NE(driver_.find("NetWaitLayer"), nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(driver_.find("NetWaitLayer"), nullptr);
}

}  // namespace
}  // namespace online_test
