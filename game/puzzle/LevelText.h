#pragma once

// The level text format: "width|clues|solution", lists of comma-terminated tokens.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorelle::puzzle {

// The text after `text` up to the first `separator` (all of it when there is none); `text`
// becomes what follows.
std::string_view takeToken(std::string_view& text, char separator);

// The tokens of a list field: taken while the rest is not empty, so "1,,,," gives four tokens
// and "1,,," three.
std::vector<std::string_view> splitList(std::string_view field);

// The value of the leading decimal digits of a token, after an optional sign ("12x" is 12).
// Nothing when no digit leads or the value does not fit an int.
std::optional<int> leadingInt(std::string_view token);

// A level text for a board `width` blocks wide: clue tokens (negative values are written as no
// clue) and, when `solution` is not empty, the solution list. Every token is closed by a comma,
// so the text reads back to the same model.
std::string formatLevel(int width, const std::vector<int>& clues,
                        const std::vector<bool>& solution);

}  // namespace vantorelle::puzzle
