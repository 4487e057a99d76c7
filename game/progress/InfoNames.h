#pragma once

// The names of the protected infos, one file each (see InfoUtils.h). The keys inside an info
// belong to the service that owns them.

namespace vantorelle::info {

inline constexpr const char* kPlayer = "Player";  // server identity, coins, friends
inline constexpr const char* kSync = "Sync";      // changes the game server has not confirmed
inline constexpr const char* kPassed = "Passed";  // passed levels and best times
inline constexpr const char* kSave = "Save";      // in-progress saves, seek-help record
inline constexpr const char* kBase = "Base";      // rate-prompt state

}  // namespace vantorelle::info
