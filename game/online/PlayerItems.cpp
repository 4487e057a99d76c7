// The synchronised items: coins, lottery time, share time and the rated and shared versions.

#include <climits>

#include "game/common/AudioEngine.h"
#include "game/online/Player.h"
#include "game/online/PlayerInternal.h"
#include "game/online/PlayerWire.h"

namespace vantorelle {

namespace {

// Reads and writes the player's synchronised items, kept as text in the info store. A setter
// stores the new text first, and only after a successful write may it hand the same text to
// syncInfo, which keeps it pending for the server. With sync false the change stays local. Coin
// and lottery changes then dispatch an event; the versions and the share time do not.
constexpr long kDaySeconds = 86400;
constexpr const char* kCoinInEffect = "coin_in";
constexpr const char* kCoinOutEffect = "coin_out";

// A stored decimal; `fallback` when absent or damaged.
long long storedNumber(const char* key, long long fallback) {
    std::string text = player_internal::playerString(key);
    return text.empty() ? fallback : wire::parseDecimal(text).value_or(fallback);
}

bool storeVersion(const char* key, const std::string& version, bool sync) {
    // An empty version is refused, so a caller cannot erase the stored one this way.
    if (version.empty()) {
        return false;
    }
    bool stored = player_internal::setPlayerString(key, version);
    if (stored && sync) {
        Player::syncInfo(key, version);
    }
    return stored;
}

}  // namespace

int Player::getCoins() {
    // The initial amount stands in only for absent or unreadable text; a stored "0" stays 0.
    long long coins = storedNumber(kCoinKey, kInitialCoins);
    if (coins > INT_MAX) {
        return INT_MAX;
    }
    // A balance is never negative, whatever a damaged store holds.
    return coins < 0 ? 0 : static_cast<int>(coins);
}

bool Player::changeCoins(int delta, bool sync) {
    // Computed in long long so that the sum cannot overflow before the range check. With 50 coins,
    // a delta of -80 gives -30 and returns false with nothing stored, played or dispatched.
    long long balance = static_cast<long long>(getCoins()) + delta;
    if (balance < 0 || balance > INT_MAX) {
        return false;
    }
    std::string text = std::to_string(balance);
    if (!player_internal::setPlayerString(kCoinKey, text)) {
        return false;
    }
    if (delta >= 1) {
        AudioEngine::playEffectOneByOne(kCoinInEffect, 1.0f);
        if (sync) {
            syncInfo(kCoinKey, text);
        }
    } else {
        // Spending is never pushed: the server learns the balance with the next gain or load.
        AudioEngine::playEffectOneByOne(kCoinOutEffect, 1.0f);
    }
    // Sent after the write, so a listener that calls getCoins gets the new balance.
    player_internal::dispatchEvent("CoinChanged");
    return true;
}

bool Player::isRate(std::string version) {
    // Compares for equality only: any other version, older or newer, counts as not rated.
    return player_internal::playerString(kRateKey) == version;
}

bool Player::isShare(std::string version) {
    return player_internal::playerString(kShareVersionKey) == version;
}

bool Player::setRateVersion(std::string version, bool sync) {
    return storeVersion(kRateKey, version, sync);
}

bool Player::setShareVersion(std::string version, bool sync) {
    return storeVersion(kShareVersionKey, version, sync);
}

long Player::getLotteryTime() {
    return static_cast<long>(storedNumber(kLotteryKey, 0));
}

bool Player::setLotteryTime(long time, bool sync) {
    std::string text = std::to_string(time);
    bool stored = player_internal::setPlayerString(kLotteryKey, text);
    if (stored) {
        // The result tells only whether the local write succeeded; a push that fails later does
        // not change it.
        if (sync) {
            syncInfo(kLotteryKey, text);
        }
        player_internal::dispatchEvent("Lottery");
    }
    return stored;
}

bool Player::isShareToday() {
    std::string text = player_internal::playerString(kShareTimeKey);
    std::optional<long long> shared = wire::parseDecimal(text);
    // Times are never negative; one that is counts as never shared.
    if (!shared || *shared < 0) {
        return true;
    }
    long now = getServerTime();
    if (now <= 0) {
        return false;
    }
    return now - *shared < kDaySeconds;
}

bool Player::setShareTime(long time, bool sync) {
    std::string text = std::to_string(time);
    bool stored = player_internal::setPlayerString(kShareTimeKey, text);
    if (stored && sync) {
        syncInfo(kShareTimeKey, text);
    }
    return stored;
}

}  // namespace vantorelle
