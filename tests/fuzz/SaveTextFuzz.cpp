// The save texts on any input: the part before the first newline as a header, the rest as a
// move. What parses writes back to a text that parses to the same values (the header after one
// writing, which rounds the time to six decimals).

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/puzzle/SaveText.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorelle::puzzle;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view header = input.substr(0, newline);
    const std::string_view move =
        newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

    int level = 0;
    std::from_chars(header.data(), header.data() + header.size(), level);
    if (const auto parsed = parseSaveHeader(header, level)) {
        FUZZ_CHECK(parsed->levelIndex == level);
        FUZZ_CHECK(std::isfinite(parsed->elapsed) && parsed->elapsed >= 0);
        FUZZ_CHECK(parsed->checksUsed >= 0 && parsed->hintsUsed >= 0);
        const std::string once = formatSaveHeader(*parsed);
        const auto again = parseSaveHeader(once, level);
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(formatSaveHeader(*again) == once);
    }

    constexpr int kBlocks = 1 << 20;
    if (const auto records = parseMove(move, kBlocks)) {
        const auto again = parseMove(formatMove(*records), kBlocks);
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(*again == *records);
    }
    return 0;
}
