// The server's answers through the real player service: a loopback server (the online tests'
// scripted one) answers each action with a JSON text from the input, the service runs its
// handshake, identity, load and push, and whatever it then keeps stays within its meaning.
//
// The input: one byte picks the requests to start (bit 0 handshake, 1 me, 2 load, 3 push), then
// the answers to "handshake", "me", "loadinfo", "loadpassed" and "syncinfo", in this order,
// separated by 0xff bytes. An answer that is left out is a 404.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/director/Director.h"
#include "engine/host/HostRegistry.h"
#include "engine/net/HttpClient.h"
#include "engine/nodes/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "game/online/Player.h"
#include "game/progress/InfoUtils.h"
#include "game/progress/LevelInfo.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/game/online/ScriptedServer.h"

namespace {

using vantorelle::LevelInfo;
using vantorelle::Player;

constexpr const char* kActions[] = {"handshake", "me", "loadinfo", "loadpassed", "syncinfo"};
constexpr float kFrame = 1.0f / 60;

void dropStores() {
    LevelInfo::destroyInstance();
    vantorelle::InfoUtils::destroyInstance();
    engine::KeyValueStore::destroyInstance();
}

// Frames until no request is under way, no response waits for the main thread (the count is
// read first: a response is queued before it stops counting) and a few more have passed; a
// bound keeps a stuck client from holding the run (libFuzzer's own time-out reports it).
void settle() {
    engine::Director& director = engine::Director::getInstance();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int quiet = 0;
    while (quiet < 3 && std::chrono::steady_clock::now() < limit) {
        director.runFrame(kFrame);
        if (engine::HttpClient::getInstance()->getPendingCount() != 0 ||
            director.hasQueuedMainThreadWork()) {
            quiet = 0;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        } else {
            ++quiet;
        }
    }
}

online_test::ScriptedServer& server() {
    static auto* made = [] {
        engine::Director& director = engine::Director::getInstance();
        director.setFrameSize(768, 1366);
        director.setDesignResolutionSize(768, 1366, engine::ResolutionPolicy::FixedHeight);
        director.setAnimationInterval(kFrame);
        director.runWithScene(engine::Scene::create());
        director.runFrame(kFrame);
        engine::FileUtils::getInstance()->setWritablePath(vantorelle::fuzz::scratchDirectory());
        vantorelle::InfoUtils::setDeviceIdSource([] { return std::string("fuzz-device"); });
        return new online_test::ScriptedServer();
    }();
    return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    online_test::ScriptedServer& answers = server();
    engine::HttpClient::destroyInstance();
    Player::resetRunState();
    dropStores();
    vantorelle::fuzz::clearScratch();

    std::string_view input(reinterpret_cast<const char*>(data), size);
    const unsigned requests = input.empty() ? 0 : static_cast<unsigned char>(input[0]);
    input.remove_prefix(input.empty() ? 0 : 1);
    for (const char* action : kActions) {
        const std::size_t end = input.find('\xff');
        if (input.empty() && end == std::string_view::npos) {
            answers.answerRaw(action, "", 404);
            continue;
        }
        answers.answer(action, std::string(input.substr(0, end)));
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    }

    Player::setServerUrl(answers.baseUrl());
    Player::attachToProgress();
    Player::setIDCode("P1");
    Player::setServerUpdate("u1");
    LevelInfo::setSyncInfoHook({});
    LevelInfo* progress = LevelInfo::getInstance();
    progress->setPassed({30, 40, 50});
    Player::attachToProgress();
    if (requests & 1) {
        Player::serverHandshake();
    }
    if (requests & 2) {
        Player::me();
    }
    if (requests & 4) {
        Player::loadInfo();
    }
    if (requests & 8) {
        progress->pass(3, 60);
    }
    settle();
    Player::serverDisconnect();

    progress = LevelInfo::getInstance();
    FUZZ_CHECK(progress->getPassedNum() <= static_cast<std::size_t>(progress->getMaxLevel()));
    for (std::int64_t time : progress->getPassed()) {
        FUZZ_CHECK(time >= 0);
    }
    FUZZ_CHECK(Player::getCoins() >= 0);
    FUZZ_CHECK(Player::getLotteryTime() >= 0);
    (void)Player::isShareToday();
    (void)Player::getFriends();
    return 0;
}
