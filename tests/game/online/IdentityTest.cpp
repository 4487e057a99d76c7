// Identity against a scripted server: when "me" goes out, what its answer changes, and the
// account links.

#include <gtest/gtest.h>

#include <ostream>

#include "OnlineFixture.h"
#include "ScriptedServer.h"
#include "game/common/CommonUtils.h"

namespace online_test {
namespace {

using vantorelle::Player;

// Follows the player's identity through a chain of requests: a handshake's answer sends "me",
// whose answer may store an IDCode and send "loadinfo", which brings the update stamp and the
// player's values. One settle() covers the whole chain, because it waits for requests sent by
// earlier responses. SetUp scripts only the handshake; each test scripts the other answers it
// needs and counts what reached the server. The account links, gcme() and fbme(), are called
// directly, without a handshake.
class IdentityTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        Player::setServerUrl(server_.baseUrl());
        server_.answer("handshake", R"({"status":"ok","time":"1700000000"})");
    }

    void handshake() {
        Player::serverHandshake();
        ASSERT_TRUE(settle());
    }

    ScriptedServer server_;
};

TEST_F(IdentityTest, FirstLaunchStoresTheAssignedIdAndLoads) {
    server_.answer("me", R"({"status":"ok","me":"P1"})");
    server_.answer("loadinfo", R"({"status":"ok","update":"u1","coin":"7","passed":"0"})");
    // The starting balance, checked first so that the 7 below can only come from the load.
    EXPECT_EQ(Player::getCoins(), 20);
    handshake();

    EXPECT_EQ(Player::getIDCode(), "P1");
    auto loads = server_.received("loadinfo");
    ASSERT_EQ(loads.size(), 1u);
    // The load already uses the IDCode assigned by the answer just before it.
    EXPECT_EQ(loads[0].members.at("me"), "P1");
    EXPECT_EQ(Player::getServerUpdate(), "u1");
    EXPECT_EQ(Player::getCoins(), 7);
}

TEST_F(IdentityTest, UnchangedAccountsAskOnceAndLoadUntilAStampExists) {
    server_.answer("me", R"({"status":"ok","me":"P1"})");
    // A refused load leaves no stamp, so the next handshake loads again: two handshakes, one "me",
    // two loads.
    server_.answer("loadinfo", R"({"status":"error"})");
    handshake();
    driver_.advance(60.1);
    ASSERT_TRUE(settle());

    EXPECT_EQ(server_.count("handshake"), 2u);
    EXPECT_EQ(server_.count("me"), 1u);
    EXPECT_EQ(server_.count("loadinfo"), 2u);

    // A new run of a device without accounts never asks again once it has an IDCode.
    restart();
    // The server and its counts belong to the fixture and survive restart(), so the totals below
    // include the first run: still one "me", and a third load because no stamp was stored yet.
    server_.answer("loadinfo", R"({"status":"ok","update":"u1"})");
    handshake();
    EXPECT_EQ(server_.count("me"), 1u);
    EXPECT_EQ(server_.count("loadinfo"), 3u);
    EXPECT_EQ(Player::getServerUpdate(), "u1");
}

TEST_F(IdentityTest, AFailedCheckIsRetriedButARefusedOneIsNot) {
    // 404: the request failed, so the next handshake asks again.
    handshake();
    driver_.advance(60.1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(server_.count("me"), 2u);

    // A refusal gets no callback: the check stays marked under way for the run.
    server_.answer("me", R"({"status":"badrequest"})");
    // The first of these two minutes sends the third "me", which is refused; the second sends
    // none, so the count stays at three.
    driver_.advance(60.1);
    ASSERT_TRUE(settle());
    driver_.advance(60.1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(server_.count("me"), 3u);
    EXPECT_EQ(Player::getIDCode(), "");
}

TEST_F(IdentityTest, ChangedAccountsAskAgainWithTheirIdsAndName) {
    server_.answer("me", R"({"status":"ok","me":"P1"})");
    server_.answer("loadinfo", R"({"status":"ok","update":"u1"})");
    handshake();
    // Changed between two handshakes, so the next one finds accounts that differ from those
    // already checked and asks again.
    Player::setGameCenterId("G7");
    Player::setGCName("Ada");
    driver_.advance(60.1);
    ASSERT_TRUE(settle());

    auto me = server_.received("me");
    ASSERT_EQ(me.size(), 2u);
    EXPECT_EQ(me[1].members.at("gid"), "G7");
    EXPECT_EQ(me[1].members.at("name"), vantorelle::CommonUtils::base64Encrypt("Ada"));
    EXPECT_EQ(server_.count("loadinfo"), 1u) << "same IDCode and a stamp: no load";
}

struct LinkCase {
    friend void PrintTo(const LinkCase& value, std::ostream* out) { *out << value.name; }
    const char* name;
    // Sent back as "player" in the answer: the IDCode the server holds for this account.
    const char* owner;
    bool reloads;
};

class AccountLinkTest : public IdentityTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(AccountLinkTest, AdoptsTheOwnerTheServerNames) {
    Player::setIDCode("P1");
    Player::setGameCenterId("G7");
    Player::setGCName("Ada");
    // The owner is spliced into the JSON text; "P2" gives {"status":"ok","player":"P2"}.
    server_.answer("gamecenter",
                   std::string(R"({"status":"ok","player":")") + GetParam().owner + "\"}");
    server_.answer("loadinfo", R"({"status":"ok","update":"u9"})");
    Player::gcme();
    ASSERT_TRUE(settle());

    auto links = server_.received("gamecenter");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(
        links[0].members,
        (std::map<std::string, std::string>{
            {"me", "P1"}, {"gid", "G7"}, {"name", vantorelle::CommonUtils::base64Encrypt("Ada")}}));
    // The owner is adopted only if it is not empty and differs from the current IDCode. Adopting
    // P2 also sends one load, while P1 or an empty owner changes nothing.
    EXPECT_EQ(Player::getIDCode(), GetParam().reloads ? GetParam().owner : "P1");
    EXPECT_EQ(server_.count("loadinfo"), GetParam().reloads ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Owners, AccountLinkTest,
                         ::testing::Values(LinkCase{"same", "P1", false},
                                           LinkCase{"other", "P2", true},
                                           LinkCase{"empty", "", false}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(IdentityTest, LinksNeedAnIdCodeAndAnAccount) {
    // First a link with neither IDCode nor account, then one with an IDCode but no Game Center id;
    // neither may send anything.
    Player::setFacebookId("");
    Player::fbme();
    Player::setIDCode("P1");
    Player::gcme();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(server_.received().empty());
}

TEST_F(IdentityTest, AFacebookIdSetsTheFlagAndPushesIt) {
    Player::setIDCode("P1");
    Player::setFacebookId("");
    // Settles before counting, so that zero means nothing was sent and not that a request is still
    // on its way.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(Player::isFacebookNeverConnected());
    EXPECT_EQ(server_.count("syncinfo"), 0u);

    Player::setFacebookId("F5");
    ASSERT_TRUE(settle());
    EXPECT_FALSE(Player::isFacebookNeverConnected());
    EXPECT_EQ(Player::getFacebookId(), "F5");
    auto pushes = server_.received("syncinfo");
    ASSERT_EQ(pushes.size(), 1u);
    // The push carries a flag, not the Facebook id itself.
    EXPECT_EQ(pushes[0].members.at("fb"), "1");
}

TEST_F(IdentityTest, TheNamePrefersFacebookThenGameCenter) {
    EXPECT_EQ(Player::getName(), "");
    Player::setGCName("Gina");
    EXPECT_EQ(Player::getName(), "Gina");
    // The Game Center name is still set here, so this shows which of the two wins.
    Player::setFBName("Fay");
    EXPECT_EQ(Player::getName(), "Fay");
}

}  // namespace
}  // namespace online_test
