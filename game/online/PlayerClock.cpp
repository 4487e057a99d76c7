// The server clock: handshakes keep it, "KeepHandshake" repeats them every minute and
// "ServerTimeScheduler" advances it between them.

#include "engine/director/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "game/online/Player.h"
#include "game/online/PlayerInternal.h"
#include "game/online/PlayerWire.h"

namespace vantorelle {

namespace {

constexpr const char* kKeepHandshakeKey = "KeepHandshake";
constexpr const char* kServerTimeKey = "ServerTimeScheduler";
constexpr float kHandshakeInterval = 60;
constexpr float kClockTick = 0.1f;

void sendHandshake();

// After every answer, whatever it was (also one that gets no callback), the next handshake is
// a minute away; so a lost or refused handshake is retried as well.
void keepHandshaking() {
    engine::Scheduler& scheduler = engine::Director::getInstance().getScheduler();
    const void* target = player_internal::timerTarget();
    scheduler.unschedule(target, kKeepHandshakeKey);
    scheduler.schedule(
        target, kKeepHandshakeKey, [](float) { sendHandshake(); }, kHandshakeInterval);
}

void onHandshake(bool success, const char* body) {
    if (!success) {
        return;
    }
    auto response = player_internal::parseObject(body);
    if (!response) {
        return;
    }
    std::optional<std::string> time = player_internal::stringMember(*response, "time");
    if (!time || time->empty()) {
        return;
    }
    std::optional<long long> seconds = wire::parseDecimal(*time);
    if (!seconds) {
        return;
    }
    Player::setServerTime(static_cast<long>(*seconds));
    Player::me();
    // Progress made while the server was out of reach goes out now, not with the next change.
    // Before the first load (no stamp) the load sends what it does not replace.
    if (!Player::getIDCode().empty() && !Player::getServerUpdate().empty() &&
        player_internal::hasPending()) {
        Player::syncInfo("", "");
    }
}

void sendHandshake() {
    player_internal::post("handshake", {}, onHandshake, keepHandshaking);
}

}  // namespace

void Player::serverHandshake() {
    attachToProgress();
    sendHandshake();
}

void Player::serverDisconnect() {
    setServerTime(0);
}

void Player::setServerTime(long seconds) {
    engine::Director& director = engine::Director::getInstance();
    engine::Scheduler& scheduler = director.getScheduler();
    const void* target = player_internal::timerTarget();
    scheduler.unschedule(target, kServerTimeKey);
    player_internal::RunState& state = player_internal::runState();
    state.baseTime = seconds;
    state.elapsed = 0;
    if (seconds > 0) {
        scheduler.schedule(
            target, kServerTimeKey,
            [](float elapsed) { player_internal::runState().elapsed += elapsed; }, kClockTick);
        player_internal::dispatchEvent("Lottery");
    }
}

long Player::getServerTime() {
    const player_internal::RunState& state = player_internal::runState();
    return static_cast<long>(state.baseTime + static_cast<long long>(state.elapsed));
}

void Player::resetRunState() {
    if (engine::Director* director = engine::Director::peekInstance()) {
        director->getScheduler().unscheduleAllForTarget(player_internal::timerTarget());
    }
    player_internal::runState() = player_internal::RunState{};
}

}  // namespace vantorelle
