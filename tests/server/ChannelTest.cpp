// The request channel end to end: a real server on loopback, real HTTP, the real cipher, on
// SQLite and on PostgreSQL.

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "ServerHarness.h"
#include "game/common/Cipher.h"
#include "server/app/Log.h"

namespace vantorelle::server::testing {
namespace {

// Drives a running server over loopback HTTP, with the suite parameter naming the storage that the
// settings select. SetUp starts the server and then a client on its port; a typical case gets an
// idCode from me(), reads the player's current stamp and pushes changes with sync(). The stamp
// ties the cases together: a push answers "ok" as its result only on the current stamp, and a
// change to the state brings a new one. Cases about races or shared state start a further
// LiveServer on the same settings. badRequests() serves both the refusal case and the log case.
class ChannelTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // A skip returns from SetUp with server_ and client_ still null. GoogleTest then leaves
        // out the test body, so client() is not dereferenced.
        if (GetParam() == "postgres" && postgresConninfo().empty()) {
            GTEST_SKIP() << "VANTORELLE_TEST_POSTGRES is not set; run the suite under "
                            "tests/server/with-postgres.sh for the PostgreSQL cases";
        }
        server_ = std::make_unique<LiveServer>(serverSettings(GetParam(), dir_.path()));
        client_ = std::make_unique<Client>(server_->port());
    }

    Client& client() { return *client_; }

    // Returns the times indexed by level. Entry i must carry level i, so a plain vector comparison
    // in a test also proves that the list starts at level 0 and has no gaps.
    std::vector<std::string> passedTimes(const std::string& idCode) {
        Exchange answer = client().call("loadpassed", {{"me", idCode}});
        EXPECT_EQ(answer.member("status"), "ok");
        std::vector<std::string> times;
        const auto& passed = answer.document["passed"];
        for (rapidjson::SizeType i = 0; i < passed.Size(); ++i) {
            EXPECT_EQ(std::string(passed[i]["lv"].GetString()), std::to_string(i));
            times.emplace_back(passed[i]["gt"].GetString());
        }
        return times;
    }

    // Members are destroyed in reverse order: the client first, then the server, then the
    // directory whose path the server's settings hold. Keep this order.
    TempDir dir_;
    std::unique_ptr<LiveServer> server_;
    std::unique_ptr<Client> client_;
};

TEST_P(ChannelTest, HandshakeAnswersTheServerTimeInWholeSeconds) {
    // Reading the clock on both sides of the call brackets the answer. The bounds are inclusive
    // because a second may tick over meanwhile: with 100 before and 101 after, both 100 and 101
    // are right.
    long before = static_cast<long>(std::time(nullptr));
    Exchange answer = client().call("handshake", {});
    long after = static_cast<long>(std::time(nullptr));
    ASSERT_EQ(answer.httpStatus, 200);
    EXPECT_EQ(answer.member("status"), "ok");
    long time = std::stol(answer.member("time"));
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);
}

TEST_P(ChannelTest, MeKeepsOneIdCodePerDevice) {
    std::string device = freshDevice();
    std::string first = client().me(device);
    EXPECT_EQ(first.size(), 32u);
    // Finding no character outside this set means the idCode is lowercase hex throughout.
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(client().me(device), first);
    EXPECT_NE(client().me(freshDevice()), first);
}

TEST_P(ChannelTest, ANewPlayerLoadsTheStartingState) {
    std::string idCode = client().me(freshDevice());
    Exchange answer = client().call("loadinfo", {{"me", idCode}});
    EXPECT_EQ(answer.member("status"), "ok");
    EXPECT_FALSE(answer.member("update").empty());
    // BadInputIsRefusedAndChangesNothing relies on the same starting value to show that no push
    // got through.
    EXPECT_EQ(answer.member("coin"), "20");
    EXPECT_EQ(answer.member("passed"), "0");
    for (const char* name : {"lottery", "rate", "sharever", "share", "fb"}) {
        // Presence is checked apart from the value: a new player's answer must hold these members,
        // and hold them empty.
        EXPECT_TRUE(answer.document.HasMember(name)) << name;
        EXPECT_EQ(answer.member(name), "") << name;
    }
    EXPECT_TRUE(passedTimes(idCode).empty());
}

TEST_P(ChannelTest, UnknownPlayersAreRefused) {
    for (const char* action : {"loadinfo", "loadpassed"}) {
        // A well-formed but unissued idCode, an empty one and a malformed one get the same status,
        // so the answer does not tell them apart.
        for (const char* idCode : {"0123456789abcdef0123456789abcdef", "", "not-an-idcode"}) {
            Exchange answer = client().call(action, {{"me", idCode}});
            EXPECT_EQ(answer.member("status"), "unknownplayer") << action << " " << idCode;
        }
    }
    // The stamp "x" was not read from the server either, yet the answer is about the player and
    // not about a stale push.
    Exchange push = client().sync("0123456789abcdef0123456789abcdef", "x", {{"coin", "5"}});
    EXPECT_EQ(push.member("status"), "unknownplayer");
}

TEST_P(ChannelTest, APushOnTheCurrentStampIsTakenAndAnOldOneRefused) {
    std::string idCode = client().me(freshDevice());
    std::string stamp = client().stamp(idCode);

    Exchange taken = client().sync(
        idCode, stamp, {{"coin", "35"}, {"rate", "1.2.0"}, {"lottery", "1700000000"}, {"fb", "1"}});
    EXPECT_EQ(taken.member("status"), "ok");
    EXPECT_EQ(taken.member("result"), "ok");
    std::string newStamp = taken.member("update");
    EXPECT_FALSE(newStamp.empty());
    EXPECT_NE(newStamp, stamp);

    // The old stamp no longer matches, so the coin value 99 is dropped. The status is still "ok"
    // because the request itself was valid; only the result tells of the refusal, and the update
    // member hands back the current stamp.
    Exchange stale = client().sync(idCode, stamp, {{"coin", "99"}});
    EXPECT_EQ(stale.member("status"), "ok");
    EXPECT_NE(stale.member("result"), "ok");
    EXPECT_EQ(stale.member("update"), newStamp);

    // Empty members leave the stored values alone.
    Exchange loaded = client().call("loadinfo", {{"me", idCode}});
    EXPECT_EQ(loaded.member("update"), newStamp);
    EXPECT_EQ(loaded.member("coin"), "35");
    EXPECT_EQ(loaded.member("rate"), "1.2.0");
    EXPECT_EQ(loaded.member("lottery"), "1700000000");
    EXPECT_EQ(loaded.member("fb"), "1");
    EXPECT_EQ(loaded.member("sharever"), "");
}

TEST_P(ChannelTest, PassesMergeKeepingTheBestTimeAndGrowOnlyAsAPrefix) {
    std::string idCode = client().me(freshDevice());
    std::string stamp = client().stamp(idCode);
    // Each push must go out on the stamp that the previous one answered, or its result would not
    // be "ok". The lambda therefore captures stamp by reference and moves it on.
    auto push = [&](const std::string& pass) {
        Exchange answer = client().sync(idCode, stamp, {{"pass", pass}});
        EXPECT_EQ(answer.member("result"), "ok") << pass;
        stamp = answer.member("update");
    };
    push("0,95|1,80|");
    // The lower time wins for each level: level 0 goes from 95 to 70, level 1 keeps 80 against 90,
    // and level 2 is new. A time of 0 is valid and counts as a pass.
    push("0,70|1,90|2,0|");
    EXPECT_EQ(passedTimes(idCode), (std::vector<std::string>{"70", "80", "0"}));

    push("5,40|");  // beyond a gap: kept, not counted yet
    // The count stops at the first missing level. Levels 0, 1, 2 and 5 are stored here, so it is
    // 3; once 3 and 4 arrive the run reaches 5 and the count is 6, with the earlier time 40 now in
    // the list.
    EXPECT_EQ(client().call("loadinfo", {{"me", idCode}}).member("passed"), "3");
    push("3,11|4,12|");
    EXPECT_EQ(passedTimes(idCode), (std::vector<std::string>{"70", "80", "0", "11", "12", "40"}));
    EXPECT_EQ(client().call("loadinfo", {{"me", idCode}}).member("passed"), "6");
}

TEST_P(ChannelTest, APushOfEveryLevelFitsWhateverItsContentType) {
    // Every level with a 3-digit time: well above the 8 KiB that form decoders allow.
    std::string pass;
    // Levels run from 0 to 1137, the last one accepted; badRequests() uses 1138 as the first
    // refused. The modulo keeps times at three digits: level 899 gives 999 and level 900 gives 100
    // again. The text comes to 9132 characters even before encryption and base64.
    for (int level = 0; level < 1138; ++level) {
        pass += std::to_string(level) + "," + std::to_string(100 + level % 900) + "|";
    }
    for (const char* type : {"application/x-www-form-urlencoded", "text/plain", ""}) {
        SCOPED_TRACE(type);
        // A new player for each content type, so that the final count of 1138 can only come from
        // this round's push.
        std::string idCode = client().me(freshDevice());
        // The members are spelled out because post() takes a finished body, which lets the test
        // choose the content type. A push that lacks members is refused, so the unchanged ones are
        // sent empty.
        std::map<std::string, std::string> members = {
            {"me", idCode}, {"coin", ""},     {"lottery", ""},
            {"rate", ""},   {"sharever", ""}, {"share", ""},
            {"fb", ""},     {"pass", pass},   {"update", client().stamp(idCode)}};
        std::string body = "data=" + cipher::encrypt(testKey(), requestJson(members));
        // Guards the premise: with a smaller body the case could pass without going over the limit
        // it is about.
        ASSERT_GT(body.size(), 8192u);
        Exchange answer = client().post("/syncinfo.do", body, type);
        EXPECT_EQ(answer.httpStatus, 200);
        EXPECT_EQ(answer.member("result"), "ok") << answer.json;
        EXPECT_EQ(client().call("loadinfo", {{"me", idCode}}).member("passed"), "1138");
    }
}

TEST_P(ChannelTest, AStalePushStillMergesItsPasses) {
    // Two pushes under way on one stamp: the first is taken, the second is stale, and its
    // passes must not be lost, while its items must not undo the first push.
    std::string idCode = client().me(freshDevice());
    // This stamp is kept for the three pushes below and not renewed, which makes the second and
    // third stale.
    std::string base = client().stamp(idCode);
    Exchange first = client().sync(idCode, base, {{"pass", "0,50|"}, {"coin", "30"}});
    ASSERT_EQ(first.member("result"), "ok");
    // The stale push loses its coin value 7, so 30 stays, but level 1 with time 40 is new and is
    // merged. That merge changes the state, hence a stamp different from the one the first push
    // answered.
    Exchange second = client().sync(idCode, base, {{"pass", "0,50|1,40|"}, {"coin", "7"}});
    EXPECT_NE(second.member("result"), "ok");
    EXPECT_NE(second.member("update"), first.member("update")) << "the state changed";

    Exchange loaded = client().call("loadinfo", {{"me", idCode}});
    EXPECT_EQ(loaded.member("update"), second.member("update"));
    EXPECT_EQ(loaded.member("coin"), "30");
    EXPECT_EQ(loaded.member("passed"), "2");
    EXPECT_EQ(passedTimes(idCode), (std::vector<std::string>{"50", "40"}));

    // A stale push that improves nothing leaves the stamp alone.
    Exchange again = client().sync(idCode, base, {{"pass", "1,45|"}});
    EXPECT_EQ(again.member("update"), loaded.member("update"));
}

TEST_P(ChannelTest, ConcurrentPushesOnOneStampTakeExactlyOne) {
    // Two servers on one database stand for two processes behind a load balancer.
    LiveServer second(serverSettings(GetParam(), dir_.path()));
    std::string idCode = client().me(freshDevice());
    std::string stamp = client().stamp(idCode);

    constexpr int kPushers = 8;
    std::atomic<int> taken = 0;
    std::vector<std::thread> pushers;
    for (int i = 0; i < kPushers; ++i) {
        // Even pushers use the fixture's server and odd ones the second, so pushes compete both
        // within one server and across the two.
        int port = i % 2 == 0 ? server_->port() : second.port();
        // port and i are captured by value because they change or end with each loop pass. The
        // rest is captured by reference, which holds because the threads are joined before those
        // locals go away.
        pushers.emplace_back([&, port, i] {
            Client own(port);
            Exchange answer = own.sync(idCode, stamp, {{"coin", std::to_string(100 + i)}});
            if (answer.member("result") == "ok") {
                ++taken;
            }
        });
    }
    for (auto& pusher : pushers) {
        pusher.join();
    }
    // The pushes carry one stamp, so whichever is taken first makes the other seven stale. Two
    // taken would mean that one silently overwrote the other.
    EXPECT_EQ(taken, 1);
}

TEST_P(ChannelTest, ConcurrentFirstCallsOfOneDeviceAgreeOnItsIdCode) {
    LiveServer second(serverSettings(GetParam(), dir_.path()));
    std::string device = freshDevice();
    constexpr int kCallers = 8;
    // Sized in advance so that each thread writes only its own element. That needs no lock,
    // whereas appending from several threads would.
    std::vector<std::string> idCodes(kCallers);
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i) {
        int port = i % 2 == 0 ? server_->port() : second.port();
        callers.emplace_back([&, port, i] { idCodes[i] = Client(port).me(device); });
    }
    for (auto& caller : callers) {
        caller.join();
    }
    for (const std::string& idCode : idCodes) {
        EXPECT_EQ(idCode, idCodes.front());
    }
    // Eight empty strings would also agree with each other, so the length shows that a real idCode
    // came back.
    EXPECT_EQ(idCodes.front().size(), 32u);
}

TEST_P(ChannelTest, TwoServersShareOnePlayerState) {
    LiveServer second(serverSettings(GetParam(), dir_.path()));
    Client other(second.port());
    std::string device = freshDevice();
    std::string idCode = client().me(device);
    // The second server must find the device that the first one registered, so the mapping cannot
    // live in one server's memory.
    EXPECT_EQ(other.me(device), idCode);
    Exchange taken = client().sync(idCode, client().stamp(idCode), {{"coin", "7"}});
    // The stamp is part of the shared state too: a push taken by one server is at once the current
    // state on the other.
    EXPECT_EQ(other.stamp(idCode), taken.member("update"));
    EXPECT_EQ(other.call("loadinfo", {{"me", idCode}}).member("coin"), "7");
}

TEST_P(ChannelTest, LoadsArrivingTogetherOnOneLoopEachGetTheirOwnPlayer) {
    Settings settings = serverSettings(GetParam(), dir_.path());
    settings.threads = 1;  // one loop: loads that arrive while it reads are answered together
    LiveServer single(settings);
    constexpr int kPlayers = 12;
    std::vector<std::string> idCodes;
    for (int i = 0; i < kPlayers; ++i) {
        // Players are set up through the fixture's server and read through the single-loop one.
        // Each gets a different coin value, such as 103 for player 3, so an answer delivered to
        // the wrong caller shows up.
        idCodes.push_back(client().me(freshDevice()));
        client().sync(idCodes.back(), client().stamp(idCodes.back()),
                      {{"coin", std::to_string(100 + i)}});
    }
    std::vector<std::thread> callers;
    // One slot for each thread, read only after the joins. A filled slot also ends that caller's
    // loop, so the first mismatch is the one reported.
    std::vector<std::string> mismatches(kPlayers);
    for (int i = 0; i < kPlayers; ++i) {
        callers.emplace_back([&, i] {
            Client own(single.port());
            for (int round = 0; round < 40 && mismatches[i].empty(); ++round) {
                // Every other caller asks for a player that does not exist, in the same batch.
                bool known = (i + round) % 3 != 0;
                Exchange answer =
                    own.call("loadinfo", {{"me", known ? idCodes[i] : std::string(32, 'f')}});
                std::string got = answer.member("status") + "/" + answer.member("coin");
                // An unknown player's answer must carry no coin value, so nothing may leak in from
                // another player's load.
                std::string want = known ? "ok/" + std::to_string(100 + i) : "unknownplayer/";
                if (got != want) {
                    mismatches[i] = "round " + std::to_string(round) + ": " + got;
                }
            }
        });
    }
    for (auto& caller : callers) {
        caller.join();
    }
    for (int i = 0; i < kPlayers; ++i) {
        EXPECT_EQ(mismatches[i], "") << "player " << i;
    }
}

// ---- account ids cannot be verified

struct Claim {
    const char* name;
    const char* action;  // how the other player claims the owner's account
    // The request member that carries the account id. The test compares it with "gid" to decide
    // which argument of me() and which linking action to use.
    const char* member;
};

// Adds nothing to the fixture but forms a suite of its own, which needs its own instantiation at
// the end of the file.
class AccountClaimTest : public ChannelTest {};

TEST_P(AccountClaimTest, AClaimedAccountNeverHandsOutItsOwnersIdCode) {
    std::vector<std::string> lines;
    std::mutex linesMutex;
    // The sink can be called from other threads than the test's, hence the lock. It copies the
    // line because a string_view does not own its text.
    setLogSink([&](std::string_view line) {
        std::lock_guard lock(linesMutex);
        lines.emplace_back(line);
    });
    for (Claim claim :
         {Claim{"me gid", "me", "gid"}, Claim{"me fid", "me", "fid"},
          Claim{"gamecenter", "gamecenter", "gid"}, Claim{"facebook", "facebook", "fid"}}) {
        SCOPED_TRACE(claim.name);
        // A fresh account for each round keeps earlier claims out of it and gives the log search
        // below a distinctive text.
        std::string account = "account-" + freshDevice();
        bool gameCenter = std::string(claim.member) == "gid";
        // The account goes in as the second argument for "gid" and as the third for "fid". This
        // first call that names the account makes the new player its owner.
        std::string owner =
            client().me(freshDevice(), gameCenter ? account : "", gameCenter ? "" : account);

        std::string device = freshDevice();
        std::string caller;
        // With "me" the claim comes in the device's very first call. With the linking actions the
        // device gets its idCode first and claims afterwards, and the answer must then name the
        // caller, not the owner.
        if (std::string(claim.action) == "me") {
            caller = client().me(device, gameCenter ? account : "", gameCenter ? "" : account);
            EXPECT_EQ(client().me(device), caller) << "the device keeps its new IDCode";
        } else {
            caller = client().me(device);
            Exchange answer = client().call(
                claim.action, {{"me", caller}, {claim.member, account}, {"name", "TmFtZQ=="}});
            EXPECT_EQ(answer.member("status"), "ok");
            EXPECT_EQ(answer.member("player"), caller);
        }
        EXPECT_NE(caller, owner);
        EXPECT_FALSE(caller.empty());

        // The owner still owns it: linking it again answers the owner's own IDCode.
        Exchange again = client().call(gameCenter ? "gamecenter" : "facebook",
                                       {{"me", owner}, {claim.member, account}, {"name", ""}});
        EXPECT_EQ(again.member("player"), owner);

        // Held to the end of the round. The sink takes the same mutex, so do not add a client call
        // below this line: a line logged while it is served would wait for the lock.
        std::lock_guard lock(linesMutex);
        bool logged = false;
        for (const std::string& line : lines) {
            logged = logged || line.find("another player owns") != std::string::npos;
            EXPECT_EQ(line.find(account), std::string::npos) << line;
            EXPECT_EQ(line.find(owner), std::string::npos) << line;
            EXPECT_EQ(line.find(caller), std::string::npos) << line;
        }
        EXPECT_TRUE(logged);
        // Emptied so that the next round's "another player owns" line must come from its own
        // claim.
        lines.clear();
    }
    // The sink refers to lines and linesMutex, while the server runs on until the fixture is torn
    // down. It has to be removed before those locals end.
    setLogSink({});
}

TEST_P(AccountClaimTest, AnUnownedAccountIsLinkedToTheCaller) {
    std::string account = "account-" + freshDevice();
    std::string caller = client().me(freshDevice());
    Exchange linked =
        client().call("facebook", {{"me", caller}, {"fid", account}, {"name", "Qm9i"}});
    EXPECT_EQ(linked.member("player"), caller);
    // Now owned: another device naming it in "me" keeps its own new IDCode.
    std::string other = client().me(freshDevice(), "", account);
    EXPECT_NE(other, caller);
    // Claiming again through the linking action makes no difference: the answer names the caller's
    // own idCode, not the owner's.
    Exchange claim = client().call("facebook", {{"me", other}, {"fid", account}, {"name", ""}});
    EXPECT_EQ(claim.member("player"), other);
}

// ---- refusals

struct BadRequest {
    // Shown in failure traces and also compared as text in BadInputIsRefusedAndChangesNothing, so
    // rename "form-decoded plus" and "url-encoded" in both places.
    const char* name;
    std::string path;
    std::string body;
    int httpStatus;
    const char* status;
};

std::string encrypted(const std::string& json) {
    return cipher::encrypt(testKey(), json);
}

// Escapes just the three base64 characters that are neither letters nor digits: "a+b=" becomes
// "a%2Bb%3D".
std::string percentEncoded(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c == '+' ? "%2B" : c == '/' ? "%2F" : c == '=' ? "%3D" : std::string(1, c);
    }
    return out;
}

// Builds the requests around a real player and that player's current stamp, so a refusal comes
// from the one thing wrong in each entry and not from an unknown player or a stale push.
std::vector<BadRequest> badRequests(const std::string& idCode, const std::string& stamp) {
    auto syncJson = [&](const std::string& name, const std::string& value) {
        std::map<std::string, std::string> members = {
            {"me", idCode}, {"coin", "1"}, {"lottery", ""}, {"rate", ""},     {"sharever", ""},
            {"share", ""},  {"fb", ""},    {"pass", ""},    {"update", stamp}};
        // Replaces one member of an otherwise acceptable push.
        members[name] = value;
        return requestJson(members);
    };
    auto sync = [&](const std::string& name, const std::string& value) {
        return "data=" + encrypted(syncJson(name, value));
    };
    // This push would be taken if sent to its proper path. The "unknown action" entry uses it
    // unchanged, so only the path can cause the 404.
    std::string good = sync("coin", "1");
    std::string wrongKey =
        "data=" + cipher::encrypt("Zz9yXx8wWv7uUt6sSr5qQp", syncJson("coin", "1"));
    // If the base64 happens to hold no "+", this stays identical to the good push and would be
    // accepted. A caller that expects a refusal must leave the entry out in that case.
    std::string plus = good;
    for (char& c : plus) {
        c = c == '+' ? ' ' : c;  // what a form decoder would make of it
    }
    // Here substr(5) cuts off the five characters of "data=". An entry gives its name, path and
    // body, then the expected HTTP status and channel status.
    return {
        {"no data prefix", "/syncinfo.do", good.substr(5), 400, "badrequest"},
        {"empty data", "/syncinfo.do", "data=", 400, "badrequest"},
        {"not base64", "/syncinfo.do", "data=%%%not*base64", 400, "badrequest"},
        {"url-encoded", "/syncinfo.do", "data=" + percentEncoded(good.substr(5)), 400,
         "badrequest"},
        {"wrong key", "/syncinfo.do", wrongKey, 400, "badrequest"},
        {"not JSON", "/syncinfo.do", "data=" + encrypted("coin=1"), 400, "badrequest"},
        {"JSON array", "/syncinfo.do", "data=" + encrypted("[\"me\"]"), 400, "badrequest"},
        {"trailing text", "/syncinfo.do", "data=" + encrypted(R"({"me":"x"} {})"), 400,
         "badrequest"},
        {"number member", "/loadinfo.do", "data=" + encrypted(R"({"me":12})"), 400, "badrequest"},
        {"null member", "/loadinfo.do", "data=" + encrypted(R"({"me":null})"), 400, "badrequest"},
        {"duplicate member", "/loadinfo.do",
         "data=" + encrypted(R"({"me":")" + idCode + R"(","me":"x"})"), 400, "badrequest"},
        {"missing member", "/syncinfo.do",
         "data=" + encrypted(R"({"me":")" + idCode + R"(","coin":"1"})"), 400, "badrequest"},
        {"coin not decimal", "/syncinfo.do", sync("coin", "12abc"), 400, "badrequest"},
        {"negative coin", "/syncinfo.do", sync("coin", "-4"), 400, "badrequest"},
        {"share not decimal", "/syncinfo.do", sync("share", "soon"), 400, "badrequest"},
        {"pass without bar", "/syncinfo.do", sync("pass", "0,10"), 400, "badrequest"},
        {"pass beyond the levels", "/syncinfo.do", sync("pass", "1138,10|"), 400, "badrequest"},
        {"negative pass time", "/syncinfo.do", sync("pass", "0,-1|"), 400, "badrequest"},
        {"long member", "/syncinfo.do", sync("rate", std::string(300, '1')), 400, "badrequest"},
        {"empty device", "/me.do",
         "data=" + encrypted(R"({"did":"","gid":"","fid":"","name":"","from":"2"})"), 400,
         "badrequest"},
        {"unknown action", "/deleteall.do", good, 404, "unknownaction"},
        {"oversized body", "/syncinfo.do", "data=" + std::string(70000, 'A'), 413, "badrequest"},
        {"form-decoded plus", "/syncinfo.do", plus, 400, "badrequest"},
    };
}

TEST_P(ChannelTest, BadInputIsRefusedAndChangesNothing) {
    std::string idCode = client().me(freshDevice());
    std::string stamp = client().stamp(idCode);
    for (const BadRequest& bad : badRequests(idCode, stamp)) {
        // Without a space or a percent sign the altered body equals the good push. It would be
        // taken and would move the stamp that the remaining entries are built on.
        if ((bad.name == std::string("form-decoded plus") &&
             bad.body.find(' ') == std::string::npos) ||
            (bad.name == std::string("url-encoded") && bad.body.find('%') == std::string::npos)) {
            continue;  // this cipher text happens to hold nothing to encode
        }
        SCOPED_TRACE(bad.name);
        Exchange answer = client().post(bad.path, bad.body);
        EXPECT_EQ(answer.httpStatus, bad.httpStatus);
        EXPECT_EQ(answer.member("status"), bad.status) << answer.json;
        // Checked after each request, so a change is pinned to the entry named in the trace.
        EXPECT_EQ(client().stamp(idCode), stamp);
    }
    Exchange loaded = client().call("loadinfo", {{"me", idCode}});
    // The pushes in the table carry other coin values, mostly 1, so the starting 20 shows that
    // none was stored.
    EXPECT_EQ(loaded.member("coin"), "20");
}

TEST_P(ChannelTest, APlusInTheCipherTextIsTakenVerbatim) {
    // Find a request whose base64 holds "+": a form decoder would turn it into a space.
    for (int i = 0;; ++i) {
        std::map<std::string, std::string> members = {
            {"did", "plus-" + std::to_string(i) + freshDevice()},
            {"gid", ""},
            {"fid", ""},
            {"name", ""},
            {"from", "2"}};
        std::string body = "data=" + encrypted(requestJson(members));
        if (body.find('+') == std::string::npos) {
            continue;
        }
        // Posted as it stands, with the "+" unescaped. The request only decrypts if the server
        // leaves that character alone.
        Exchange answer = client().post("/me.do", body);
        EXPECT_EQ(answer.member("status"), "ok");
        EXPECT_EQ(answer.member("me").size(), 32u);
        break;
    }
}

TEST_P(ChannelTest, HealthAnswersForLoadBalancers) {
    auto result = client().get("/health");
    // Stops here when no response came, since the next lines dereference the result.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, "ok\n");
}

TEST_P(ChannelTest, TheLogNeverCarriesTheKeyOrAnIdCode) {
    std::vector<std::string> lines;
    std::mutex linesMutex;
    setLogSink([&](std::string_view line) {
        std::lock_guard lock(linesMutex);
        lines.emplace_back(line);
    });
    std::string idCode = client().me(freshDevice());
    std::string stamp = client().stamp(idCode);
    // Only the logging matters here, so the answers are ignored and no entry is skipped, even one
    // that happens to be accepted.
    for (const BadRequest& bad : badRequests(idCode, stamp)) {
        client().post(bad.path, bad.body);
    }
    // An unknown idCode that contains the real one: if the server logged the value it was asked
    // for, the search for idCode below would find it.
    client().call("loadinfo", {{"me", idCode + "0"}});
    // Removed before lines is read, since the checks below go through it without taking the lock.
    setLogSink({});
    // With nothing captured, the loop below would pass without checking anything.
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(testKey()), std::string::npos) << line;
        EXPECT_EQ(line.find(idCode), std::string::npos) << line;
    }
}

TEST(ListenTest, APortInUseIsReportedNotShared) {
    TempDir dir;
    LiveServer first(serverSettings("sqlite", dir.path()));
    Settings settings = serverSettings("sqlite", dir.path());
    // Takes the port that the first server is already listening on, which is what must make open()
    // fail.
    settings.port = first.port();
    std::string error;
    EXPECT_FALSE(Server::open(settings, error));
    // The error has to name the address and port, so that whoever starts the server can see which
    // one is taken.
    EXPECT_NE(error.find("cannot listen on 127.0.0.1:" + std::to_string(first.port())),
              std::string::npos)
        << error;
}

// The strings reach the tests through GetParam(), and SetUp compares against "postgres" literally.
INSTANTIATE_TEST_SUITE_P(Storage, ChannelTest, ::testing::Values("sqlite", "postgres"));
INSTANTIATE_TEST_SUITE_P(Storage, AccountClaimTest, ::testing::Values("sqlite", "postgres"));

}  // namespace
}  // namespace vantorelle::server::testing
