#pragma once

#include <string>

namespace engine {
class Sprite;
}

namespace vantorelle {

class PlayerImageSprite;

// The avatars of the player and the friends, built by the level map from the pictures the
// player service gives as pixels (Player::getImage): the texture of each picture is made here.
// A custom event named after either account id reloads the picture. Main thread.
class PlayerAvatars {
public:
    PlayerAvatars() = delete;

    // The map avatar: framed, masked picture and an optional name plate; autoreleased, null
    // when its pictures are not loaded.
    static PlayerImageSprite* getPlayerImageSprite(const std::string& gameCenterId,
                                                   const std::string& facebookId,
                                                   const std::string& name);
    // The larger square avatar; null when its pictures are not loaded.
    static engine::Sprite* getPlayerSQImageSprite(const std::string& gameCenterId,
                                                  const std::string& facebookId);
};

}  // namespace vantorelle
