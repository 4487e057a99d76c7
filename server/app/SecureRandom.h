#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantorelle::server {

// Lower-case hex of `bytes` bytes from the system's secure generator (getrandom). Throws
// std::runtime_error when the generator fails; never falls back to a weaker source.
std::string secureRandomHex(std::size_t bytes);

// A new IDCode: 128 random bits, 32 hex digits. An IDCode is all a client shows to act as a
// player, so it must not be guessable.
std::string newIdCode();

// A new update stamp: unique across players, so a device switching players never mistakes
// another player's state for its own.
std::string newStamp();

// True for text shaped like an IDCode.
bool looksLikeIdCode(std::string_view text);

}  // namespace vantorelle::server
