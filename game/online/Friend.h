#pragma once

#include <string>

namespace vantorelle {

// One entry of the friends list shown on the level map.
struct Friend {
    std::string id;            // IDCode on the game server
    std::string gameCenterId;  // may be empty
    std::string facebookId;    // may be empty
    std::string name;          // display name
    int passed = 0;            // levels passed; the map puts the avatar on this level

    bool operator==(const Friend&) const = default;
};

}  // namespace vantorelle
