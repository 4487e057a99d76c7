// Data sync: pushes of what changed locally, loads of the server's state when it is newer than
// the update stamp, and the passed list.

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/common/CommonUtils.h"
#include "game/online/Player.h"
#include "game/online/PlayerInternal.h"
#include "game/online/PlayerWire.h"
#include "game/progress/InfoNames.h"
#include "game/progress/InfoUtils.h"
#include "game/progress/LevelInfo.h"

namespace vantorelle {

namespace {

// The synchronised items: wire member, key of the current value ("Player") and of the pending
// value ("Sync"), and the default a load stores when the server sends none.
struct Item {
    const char* member;
    const char* key;
    const char* loadDefault;
};

constexpr Item kItems[] = {
    {"coin", Player::kCoinKey, "0"},      {"lottery", Player::kLotteryKey, ""},
    {"rate", Player::kRateKey, ""},       {"sharever", Player::kShareVersionKey, ""},
    {"share", Player::kShareTimeKey, ""}, {"fb", Player::kFacebookFlagKey, ""},
};

using Entries = std::vector<std::pair<std::string, engine::Variant>>;

// Loads answered by pushing the local state after registering again, per run: a server that
// never takes such a push must not keep the device asking.
constexpr unsigned kMaxReRegisterLoads = 8;

// A server value outside its meaning is not stored; each kind is logged once per run, with the
// first value refused.
void logRefusal(const std::string& kind, const std::string& value = {}) {
    static std::set<std::string> logged;
    if (logged.insert(kind).second) {
        std::fprintf(stderr, "online: refused from the server: %s%s%s\n", kind.c_str(),
                     value.empty() ? "" : " ", value.c_str());
    }
}

// Coins, lottery and share times are never negative: a negative coin balance is kept at 0, a
// negative time is not kept at all. Other members pass unchanged.
std::string checkedItem(const Item& item, std::string value) {
    const bool count = item.key == std::string_view(Player::kCoinKey);
    const bool time = item.key == std::string_view(Player::kLotteryKey) ||
                      item.key == std::string_view(Player::kShareTimeKey);
    if (!count && !time) {
        return value;
    }
    const std::optional<long long> number = wire::parseDecimal(value);
    if (!number || *number >= 0) {
        return value;
    }
    logRefusal(std::string("a negative ") + item.member, value);
    return count ? "0" : item.loadDefault;
}

engine::Variant encrypted(const std::string& text) {
    return engine::Variant(CommonUtils::encrypt(text.c_str()));
}

// "level,time|" for each pass, ascending.
std::string passText(const std::map<int, long>& passes) {
    std::string text;
    for (const auto& [level, time] : passes) {
        text += std::to_string(level);
        text += ',';
        text += std::to_string(time);
        text += '|';
    }
    return text;
}

void onPassedList(unsigned number, bool success, const char* body) {
    if (!success) {
        return;
    }
    auto response = player_internal::parseObject(body);
    if (!response) {
        return;
    }
    auto passed = response->FindMember("passed");
    if (passed == response->MemberEnd() || !passed->value.IsArray() ||
        !player_internal::runState().passedLists.take(number)) {
        return;
    }
    const auto& list = passed->value.GetArray();
    LevelInfo* progress = LevelInfo::getInstance();
    const std::size_t local = progress->getPassedNum();
    if (list.Size() < local) {
        return;
    }
    std::vector<long> times;
    const auto levels = static_cast<rapidjson::SizeType>(progress->getMaxLevel());
    if (list.Size() > levels) {
        logRefusal("passes beyond the last level");
    }
    for (rapidjson::SizeType i = 0; i < list.Size() && i < levels; ++i) {
        const rapidjson::Value& element = list[i];
        if (!element.IsObject()) {
            continue;
        }
        long long level = 0;
        if (element.HasMember("lv")) {
            std::optional<std::string> text = player_internal::stringMember(element, "lv");
            std::optional<long long> value = text ? wire::parseDecimal(*text) : std::nullopt;
            if (!value) {
                break;
            }
            level = *value;
        }
        if (level != static_cast<long long>(i)) {
            break;
        }
        // A time that is missing or no number ends the list: no pass is made up.
        std::optional<std::string> timeText = player_internal::stringMember(element, "gt");
        std::optional<long long> time = timeText ? wire::parseDecimal(*timeText) : std::nullopt;
        if (!time) {
            break;
        }
        if (*time < 0) {
            logRefusal("a negative best time");
            break;
        }
        times.push_back(static_cast<long>(*time));
    }
    if (times.size() >= local) {
        progress->setPassed(std::move(times));
    }
    // Passes made here that the server has not confirmed yet continue its list.
    progress->addUnconfirmedPasses();
    progress->clearPassesLost();
}

void loadPassed() {
    const unsigned number = player_internal::runState().passedLists.next();
    player_internal::post(
        "loadpassed", {{"me", Player::getIDCode()}},
        [number](bool success, const char* body) { onPassedList(number, success, body); });
}

// The server's passed count of a "loadinfo" answer, within the levels there are.
long long serverPassedCount(const rapidjson::Value& response) {
    std::string passedText = player_internal::stringMember(response, "passed").value_or("0");
    long long serverPassed = wire::parseDecimal(passedText).value_or(0);
    const int levels = LevelInfo::getInstance()->getMaxLevel();
    if (serverPassed < 0 || serverPassed > levels) {
        logRefusal("a passed count beyond the levels", passedText);
        serverPassed = std::clamp<long long>(serverPassed, 0, levels);
    }
    return serverPassed;
}

// The server's list is asked for whenever it holds more passes than the device, whatever the
// stamps say: passes lost here come back from there.
void loadPassedWhenTheServerHasMore(long long serverPassed) {
    LevelInfo* progress = LevelInfo::getInstance();
    if (serverPassed > static_cast<long long>(progress->getPassedNum())) {
        loadPassed();
    } else {
        progress->clearPassesLost();
    }
}

void onLoad(unsigned number, unsigned acceptedPushesAtSend, bool success, const char* body) {
    if (!success || acceptedPushesAtSend != player_internal::runState().acceptedPushes) {
        return;
    }
    auto response = player_internal::parseObject(body);
    if (!response) {
        return;
    }
    std::optional<std::string> update = player_internal::stringMember(*response, "update");
    if (!update || update->empty() || !player_internal::runState().loads.take(number)) {
        return;
    }
    if (*update == Player::getServerUpdate()) {
        // The local data are current, except for passes this device may have lost.
        loadPassedWhenTheServerHasMore(serverPassedCount(*response));
        return;
    }
    if (player_internal::syncString(Player::kReRegisterKey) == "1") {
        // Registered again after the server lost this player: what is local is all there is,
        // so it is pushed on the new player's stamp instead of being replaced. That holds
        // until a push is taken: a pass pushed meanwhile renews the server's stamp, and the
        // load its stale answer starts must not bring the new player's defaults in.
        player_internal::RunState& state = player_internal::runState();
        if (++state.reRegisterLoads > kMaxReRegisterLoads) {
            logRefusal("a push after registering again, never taken");
            return;
        }
        Player::setServerUpdate(*update);
        Player::syncInfo("", "");
        return;
    }

    // The server's values replace the local ones, and nothing stays pending. Stamp and
    // pending values change in one write, so they cannot disagree after a failure.
    Entries current;
    Entries sync{{Player::kUpdateKey, encrypted(*update)}};
    for (const Item& item : kItems) {
        std::string value = checkedItem(
            item, player_internal::stringMember(*response, item.member).value_or(item.loadDefault));
        current.emplace_back(item.key, encrypted(value));
        sync.emplace_back(item.key, engine::Variant());
    }
    InfoUtils* store = InfoUtils::getInstance();
    store->setValuesForKeys(info::kPlayer, std::move(current));
    store->setValuesForKeys(info::kSync, std::move(sync));

    // Passes are only ever added, so the ones the server cannot have yet (at or beyond its
    // count) stay pending and go out below; dropping them would lose them for good when they
    // were made before this device had an IDCode.
    const long long serverPassed = serverPassedCount(*response);
    LevelInfo* progress = LevelInfo::getInstance();
    std::map<int, long> known;
    for (const auto& [level, time] : progress->getPassedNeedSync()) {
        if (level < serverPassed) {
            known.emplace(level, time);
        }
    }
    progress->clearPassedNeedSync(std::move(known));

    player_internal::dispatchEvent("CoinChanged");
    player_internal::dispatchEvent("Lottery");

    if (serverPassed != static_cast<long long>(progress->getPassedNum())) {
        loadPassed();
    } else {
        progress->clearPassesLost();
    }
    if (!progress->getPassedNeedSync().empty()) {
        Player::syncInfo("", "");
    }
}

}  // namespace

bool player_internal::hasPending() {
    for (const Item& item : kItems) {
        if (!syncString(item.key).empty()) {
            return true;
        }
    }
    return !LevelInfo::getInstance()->getPassedNeedSync().empty();
}

void player_internal::markEverythingPending() {
    Entries sync{{Player::kUpdateKey, engine::Variant()}, {Player::kReRegisterKey, encrypted("1")}};
    for (const Item& item : kItems) {
        std::string value = syncString(item.key);
        if (value.empty()) {
            value = item.key == std::string(Player::kCoinKey) ? std::to_string(Player::getCoins())
                                                              : playerString(item.key);
        }
        if (!value.empty()) {
            sync.emplace_back(item.key, encrypted(value));
        }
    }
    InfoUtils::getInstance()->setValuesForKeys(info::kSync, std::move(sync));
    LevelInfo::getInstance()->markAllPassedNeedSync();
}

void Player::syncInfo(std::string key, std::string value) {
    if (!key.empty()) {
        player_internal::setSyncString(key.c_str(), value);
    }
    std::string id = getIDCode();
    if (id.empty()) {
        return;
    }
    player_internal::RunState& state = player_internal::runState();
    if (state.pushInFlight) {
        state.pushAgain = true;
        return;
    }

    Params params{{"me", id}, {"update", getServerUpdate()}};
    std::map<std::string, std::string> sentItems;
    for (const Item& item : kItems) {
        std::string pending = player_internal::syncString(item.key);
        params.emplace(item.member, pending);
        sentItems.emplace(item.key, std::move(pending));
    }
    std::map<int, long> sentPasses = LevelInfo::getInstance()->getPassedNeedSync();
    params.emplace("pass", passText(sentPasses));

    state.pushInFlight = true;
    auto onPush = [sentItems = std::move(sentItems), sentPasses = std::move(sentPasses)](
                      bool success, const char* body) {
        if (!success) {
            return;
        }
        auto response = player_internal::parseObject(body);
        if (!response) {
            return;
        }
        std::optional<std::string> result = player_internal::stringMember(*response, "result");
        std::optional<std::string> update = player_internal::stringMember(*response, "update");
        if (!result || result->empty() || !update || update->empty()) {
            return;
        }
        if (*result != "ok") {
            loadInfo();
            return;
        }
        // Only what this push carried is confirmed: a value changed again while it was under
        // way stays pending for the next one.
        // A taken push carried everything that was local when this device registered again.
        Entries sync{{kUpdateKey, encrypted(*update)}, {kReRegisterKey, engine::Variant()}};
        for (const auto& [itemKey, sent] : sentItems) {
            if (!sent.empty() && player_internal::syncString(itemKey.c_str()) == sent) {
                sync.emplace_back(itemKey, engine::Variant());
            }
        }
        InfoUtils::getInstance()->setValuesForKeys(info::kSync, std::move(sync));
        LevelInfo::getInstance()->clearPassedNeedSync(sentPasses);
        ++player_internal::runState().acceptedPushes;
    };
    player_internal::post("syncinfo", params, std::move(onPush), [] {
        player_internal::RunState& run = player_internal::runState();
        run.pushInFlight = false;
        if (run.pushAgain) {
            run.pushAgain = false;
            syncInfo("", "");
        }
    });
}

void Player::loadInfo() {
    std::string id = getIDCode();
    if (id.empty()) {
        return;
    }
    player_internal::RunState& state = player_internal::runState();
    const unsigned number = state.loads.next();
    const unsigned acceptedPushes = state.acceptedPushes;
    player_internal::post("loadinfo", {{"me", id}},
                          [number, acceptedPushes](bool success, const char* body) {
                              onLoad(number, acceptedPushes, success, body);
                          });
}

void Player::attachToProgress() {
    LevelInfo::setSyncInfoHook([] { syncInfo("", ""); });
}

std::string Player::getServerUpdate() {
    return player_internal::syncString(kUpdateKey);
}

void Player::setServerUpdate(std::string update) {
    player_internal::setSyncString(kUpdateKey, update);
}

}  // namespace vantorelle
