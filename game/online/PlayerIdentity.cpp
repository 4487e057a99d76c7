// Identity: the IDCode the server assigns, the optional account links, and the identity check
// that decides when the server's data must be loaded.

#include <random>

#include "game/bridge/IAPUtils.h"
#include "game/common/CommonUtils.h"
#include "game/online/Player.h"
#include "game/online/PlayerInternal.h"
#include "game/progress/LevelInfo.h"

namespace vantorelle {

using player_internal::playerString;
using player_internal::setPlayerString;

std::string Player::getIDCode() {
    return playerString(kIDCodeKey);
}

// The id goes to the player store and to IAPUtils in one step, so the two stay in agreement. An
// empty id is passed on as well, which is how registerAgain drops the old one.
void Player::setIDCode(std::string id) {
    setPlayerString(kIDCodeKey, id);
    IAPUtils::setUID(id);
}

std::string Player::getGameCenterId() {
    return playerString(kGameCenterIdKey);
}

// Only stores the id. The next me() finds that it differs from the confirmed one and asks the
// server again.
void Player::setGameCenterId(std::string id) {
    setPlayerString(kGameCenterIdKey, id);
}

void Player::setGCName(std::string name) {
    setPlayerString(kGameCenterNameKey, name);
}

std::string Player::getFacebookId() {
    return playerString(kFacebookIdKey);
}

// An empty id replaces the stored one but leaves the flag at "1", so isFacebookNeverConnected
// stays false after the account is gone.
void Player::setFacebookId(std::string id) {
    setPlayerString(kFacebookIdKey, id);
    if (!id.empty()) {
        setPlayerString(kFacebookFlagKey, "1");
        syncInfo(kFacebookFlagKey, "1");
    }
}

void Player::setFBName(std::string name) {
    setPlayerString(kFacebookNameKey, name);
}

bool Player::isFacebookNeverConnected() {
    return playerString(kFacebookFlagKey) != "1";
}

// me() compares this result with the confirmed name, so a change in whichever name wins here leads
// to a new identity check.
std::string Player::getName() {
    if (std::string name = playerString(kFacebookNameKey); !name.empty()) {
        return name;
    }
    if (std::string name = playerString(kGameCenterNameKey); !name.empty()) {
        return name;
    }
    return CommonUtils::getDeviceName();
}

std::string Player::getDeviceId() {
    if (std::string host = CommonUtils::getDeviceUID(); !host.empty()) {
        return host;
    }
    // Without an id from the host the server could not tell this install from any other.
    std::string own = playerString(kInstallationIdKey);
    if (own.empty()) {
        std::random_device random;
        constexpr const char* kHex = "0123456789abcdef";
        // Eight rounds of four digits give 32 hex characters. Each round uses the low 16 bits of
        // one draw, lowest digit first: 0x1a2b appends "b2a1".
        for (int i = 0; i < 32; i += 4) {
            unsigned bits = random();
            for (int j = 0; j < 4; ++j, bits >>= 4) {
                own += kHex[bits & 0xf];
            }
        }
        // The prefix is added before storing, so later calls return exactly the same text.
        own = "install-" + own;
        setPlayerString(kInstallationIdKey, own);
    }
    return own;
}

// Once the IDCode is empty, me() cannot take its early return, and whatever id the server then
// assigns counts as new and is followed by loadInfo.
void player_internal::registerAgain() {
    markEverythingPending();
    Player::setIDCode("");
    RunState& state = runState();
    state.confirmedGameCenterId.clear();
    state.confirmedFacebookId.clear();
    state.confirmedName.clear();
    Player::me();
}

void Player::me() {
    player_internal::RunState& state = player_internal::runState();
    // One check at a time: a call made meanwhile is dropped, not queued.
    if (state.identityInFlight) {
        return;
    }
    // The callback confirms these copies, not what is stored when the answer comes. If the name
    // changes from "Ann" to "Bob" in between, "Ann" is confirmed and the next me() asks again.
    std::string gameCenterId = getGameCenterId();
    std::string facebookId = getFacebookId();
    std::string name = getName();
    std::string id = getIDCode();
    if (!id.empty() && gameCenterId == state.confirmedGameCenterId &&
        facebookId == state.confirmedFacebookId && name == state.confirmedName) {
        // The identity is settled and needs no request, but the data may still have to be loaded.
        if (getServerUpdate().empty() || LevelInfo::getInstance()->arePassesLost()) {
            loadInfo();
        }
        return;
    }

    state.identityInFlight = true;
    Params params{{"did", getDeviceId()},
                  {"gid", gameCenterId},
                  {"fid", facebookId},
                  {"name", CommonUtils::base64Encrypt(name.c_str())},
                  {"from", "2"}};
    // The flag is cleared only in the callback: an answer that gets none (a refusal) keeps
    // the check from asking again in this run.
    player_internal::post("me", params,
                          [gameCenterId, facebookId, name](bool success, const char* body) {
                              player_internal::RunState& run = player_internal::runState();
                              if (success) {
                                  auto response = player_internal::parseObject(body);
                                  std::optional<std::string> assigned;
                                  if (response) {
                                      assigned = player_internal::stringMember(*response, "me");
                                  }
                                  // An unreadable body or a missing or empty "me" confirms
                                  // nothing, so a later check posts again.
                                  if (assigned && !assigned->empty()) {
                                      run.confirmedGameCenterId = gameCenterId;
                                      run.confirmedFacebookId = facebookId;
                                      run.confirmedName = name;
                                      // The new id is stored before loadInfo starts. On a first
                                      // run the stored id is empty, so any assigned id takes this
                                      // branch.
                                      if (*assigned != getIDCode()) {
                                          setIDCode(*assigned);
                                          loadInfo();
                                      } else if (getServerUpdate().empty() ||
                                                 LevelInfo::getInstance()->arePassesLost()) {
                                          // Nothing loaded yet, or passes lost here that
                                          // the server may still hold.
                                          loadInfo();
                                      }
                                  }
                              }
                              // Reached on failure too, so the next handshake can retry. Being
                              // last, it also turns away any me() made while the lines above run.
                              run.identityInFlight = false;
                          });
}

namespace {

// gcme and fbme: link an account to this player; the server answers who owns it now.
void linkAccount(const char* action, const char* idMember, const std::string& accountId,
                 const std::string& accountName) {
    std::string id = Player::getIDCode();
    // A link needs both ends: a player the server has already named and a stored account id.
    if (id.empty() || accountId.empty()) {
        return;
    }
    Player::Params params{{"me", id},
                          {idMember, accountId},
                          {"name", CommonUtils::base64Encrypt(accountName.c_str())}};
    player_internal::post(action, params, [](bool success, const char* body) {
        if (!success) {
            return;
        }
        auto response = player_internal::parseObject(body);
        if (!response) {
            return;
        }
        std::optional<std::string> owner = player_internal::stringMember(*response, "player");
        // The account belongs to another player, so this install takes over that IDCode and loads
        // its data. The same owner, or none, changes nothing.
        if (owner && !owner->empty() && *owner != Player::getIDCode()) {
            Player::setIDCode(*owner);
            Player::loadInfo();
        }
    });
}

}  // namespace

// Sends the Game Center name itself, not getName(), which would prefer the Facebook one.
void Player::gcme() {
    linkAccount("gamecenter", "gid", getGameCenterId(), playerString(kGameCenterNameKey));
}

void Player::fbme() {
    linkAccount("facebook", "fid", getFacebookId(), playerString(kFacebookNameKey));
}

}  // namespace vantorelle
