/*
 * Cuts level texts into tokens and numbers, and writes such texts from a model. The tokens are
 * views into the caller's text, so that text must outlive them. takeToken() shortens the view it
 * is given, which lets callers loop until nothing is left.
 */
#include "game/puzzle/LevelText.h"

#include <limits>

namespace vantorelle::puzzle {

std::string_view takeToken(std::string_view& text, char separator) {
    const std::size_t cut = text.find(separator);
    if (cut == std::string_view::npos) {
        const std::string_view token = text;
        text = {};
        return token;
    }
    const std::string_view token = text.substr(0, cut);
    text.remove_prefix(cut + 1);
    return token;
}

std::vector<std::string_view> splitList(std::string_view field) {
    std::vector<std::string_view> tokens;
    // Stopping on an empty rest makes the last comma a terminator: "3,,2," yields "3", "" and "2",
    // with no fourth token.
    while (!field.empty()) {
        tokens.push_back(takeToken(field, ','));
    }
    return tokens;
}

std::optional<int> leadingInt(std::string_view token) {
    std::size_t at = 0;
    bool negative = false;
    if (at < token.size() && (token[at] == '-' || token[at] == '+')) {
        negative = token[at] == '-';
        ++at;
    }
    if (at >= token.size() || token[at] < '0' || token[at] > '9') {
        return std::nullopt;
    }
    // Accumulate as a negative number so INT_MIN fits too.
    long long value = 0;
    for (; at < token.size() && token[at] >= '0' && token[at] <= '9'; ++at) {
        value = value * 10 - (token[at] - '0');
        // Checked after each digit, so value is still far from the long long limits when the next
        // digit is added.
        if (value < std::numeric_limits<int>::min()) {
            return std::nullopt;
        }
    }
    if (!negative) {
        value = -value;
        // Catches 2147483648, which fits as a negative int but not as a positive one.
        if (value > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
    }
    return static_cast<int>(value);
}

std::string formatLevel(int width, const std::vector<int>& clues,
                        const std::vector<bool>& solution) {
    std::string text = std::to_string(width);
    text += '|';
    for (const int clue : clues) {
        if (clue >= 0) {
            text += std::to_string(clue);
        }
        text += ',';
    }
    if (!solution.empty()) {
        text += '|';
        for (const bool black : solution) {
            text += black ? "1," : ",";
        }
    }
    return text;
}

}  // namespace vantorelle::puzzle
