/*
 * Turns the text values of a push into numbers and refuses what is not strictly decimal.
 * parsePassList() cuts the list into entries, parseNumber() converts both halves of each, and
 * isDecimal() is the shared test of form.
 */
#include "server/protocol/Values.h"

#include <charconv>
#include <map>

namespace vantorelle::server {

namespace {

// Eighteen nines still fit a signed 64-bit integer, so a time that passes isDecimal() cannot
// overflow.
constexpr std::size_t kMaxDigits = 18;

template <typename Number>
std::optional<Number> parseNumber(std::string_view text, bool signed_) {
    if (!isDecimal(text, signed_)) {
        return std::nullopt;
    }
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Still needed after isDecimal() for narrower types: 3000000000 has ten digits but does not
    // fit a 32-bit int.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

bool isDecimal(std::string_view text, bool signed_) {
    if (signed_ && text.starts_with('-')) {
        text.remove_prefix(1);
    }
    // Tested after the sign is removed, so a lone "-" is refused and the sign does not count as a
    // digit.
    if (text.empty() || text.size() > kMaxDigits) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::optional<std::vector<Pass>> parsePassList(std::string_view text) {
    std::map<int, std::int64_t> best;
    while (!text.empty()) {
        std::size_t bar = text.find('|');
        if (bar == std::string_view::npos) {
            return std::nullopt;  // every entry ends with "|"
        }
        std::string_view entry = text.substr(0, bar);
        text.remove_prefix(bar + 1);
        std::size_t comma = entry.find(',');
        if (comma == std::string_view::npos) {
            return std::nullopt;
        }
        auto level = parseNumber<int>(entry.substr(0, comma), false);
        auto time = parseNumber<std::int64_t>(entry.substr(comma + 1), false);
        if (!level || !time || *level >= kLevelCount) {
            return std::nullopt;
        }
        // emplace() leaves an existing entry alone, so a repeat can only lower the time:
        // "3,50|3,40|" gives level 3 the time 40.
        auto [it, inserted] = best.emplace(*level, *time);
        if (!inserted && *time < it->second) {
            it->second = *time;
        }
    }
    std::vector<Pass> passes;
    passes.reserve(best.size());
    for (const auto& [level, time] : best) {
        passes.push_back({level, time});
    }
    return passes;
}

}  // namespace vantorelle::server
