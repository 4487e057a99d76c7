// Friends and avatars: the stored friends list and the avatars' pictures.

#include <cstdio>
#include <string_view>
#include <utility>

#include "game/common/CommonUtils.h"
#include "game/online/Player.h"
#include "game/online/PlayerInternal.h"
#include "game/online/PlayerWire.h"
#include "game/progress/InfoNames.h"
#include "game/progress/InfoUtils.h"
#include "game/progress/LevelInfo.h"

namespace vantorelle {

namespace {

// Builds the friends list with the player at its head, and stores friends as encrypted lines in
// the info store's player section. Writing joins a friend's fields with bars and encrypts the
// line; reading decrypts each stored line and drops the ones that do not parse. The player's own
// entry is made afresh on each read from the identity getters and the pass count. An avatar
// resolves to one fixed picture, whichever ids are given.
constexpr const char* kPicture = "photo-player.png";

// A stored line "id|gameCenterId|facebookId|base64 name|passed"; false when it has fewer
// than four separators or its count is no number.
bool parseFriendLine(std::string_view line, Friend& entry) {
    std::string_view fields[4];
    // Each round cuts one field off the front, so what is left after four rounds is the count. For
    // "7|g|f|Qm9i|12" the fields end at "Qm9i" and line is "12"; a further bar would stay in the
    // count text.
    for (std::string_view& field : fields) {
        std::size_t bar = line.find('|');
        if (bar == std::string_view::npos) {
            return false;
        }
        field = line.substr(0, bar);
        line.remove_prefix(bar + 1);
    }
    std::optional<long long> passed = wire::parseDecimal(line);
    if (!passed) {
        return false;
    }
    // The entry is written only after both checks have passed, so a refused line leaves it
    // untouched.
    entry.id = fields[0];
    entry.gameCenterId = fields[1];
    entry.facebookId = fields[2];
    entry.name = CommonUtils::base64Decrypt(std::string(fields[3]).c_str());
    entry.passed = static_cast<int>(*passed);
    return true;
}

}  // namespace

std::vector<Friend> Player::getFriends() {
    std::vector<Friend> friends;
    // The player is at index 0 even when no friends are stored.
    friends.push_back(Friend{getIDCode(), getGameCenterId(), getFacebookId(), getName(),
                             static_cast<int>(LevelInfo::getInstance()->getPassedNum())});
    engine::Variant stored = InfoUtils::getInstance()->valueForKey(info::kPlayer, kFriendsKey);
    if (stored.getType() != engine::Variant::Type::Vector) {
        return friends;
    }
    for (const engine::Variant& element : stored.asVector()) {
        std::string text = element.asString();
        if (text.empty()) {
            continue;
        }
        Friend entry;
        if (parseFriendLine(CommonUtils::decrypt(text.c_str()), entry)) {
            friends.push_back(std::move(entry));
        }
    }
    return friends;
}

void Player::setFriends(std::vector<Friend> friends) {
    engine::VariantVector stored;
    stored.reserve(friends.size());
    for (const Friend& entry : friends) {
        std::string line = entry.id + '|' + entry.gameCenterId + '|' + entry.facebookId + '|' +
                           entry.name + '|' + std::to_string(entry.passed);
        stored.emplace_back(CommonUtils::encrypt(line.c_str()));
    }
    // The event goes out only after the list was written, so a failed write leaves both the store
    // and the listeners as they were.
    if (InfoUtils::getInstance()->setValueForKey(info::kPlayer, kFriendsKey,
                                                 engine::Variant(std::move(stored)))) {
        player_internal::dispatchEvent("MenuRank");
    }
}

std::string Player::getImageFile(std::string, std::string) {
    return kPicture;
}

engine::Image Player::getImage(std::string gameCenterId, std::string facebookId) {
    engine::Image image;
    image.initWithFile(getImageFile(std::move(gameCenterId), std::move(facebookId)));
    return image;
}

}  // namespace vantorelle
