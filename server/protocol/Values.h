#pragma once

// Checks of the values a client pushes, so nothing is stored that a client could not read back.

#include <optional>
#include <string_view>
#include <vector>

#include "server/storage/Store.h"

namespace vantorelle::server {

// The number of levels of the game: a pass names a level index below it.
inline constexpr int kLevelCount = 1138;

// A decimal whole number (an optional "-" when `signed_`), at most 18 digits.
bool isDecimal(std::string_view text, bool signed_);

// The "pass" member: "level,time|" repeated, levels below kLevelCount, times whole seconds not
// below 0; empty for no passes. A level named twice keeps its best time. Ascending by level;
// nullopt when the text is malformed.
std::optional<std::vector<Pass>> parsePassList(std::string_view text);

}  // namespace vantorelle::server
