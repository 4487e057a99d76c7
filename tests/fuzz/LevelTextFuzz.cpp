// The level text parser on any text, and its round trip: a level that parses is written back
// by formatLevel to a text that parses to the same model.

#include <cstdint>
#include <string_view>

#include "game/puzzle/Level.h"
#include "game/puzzle/LevelText.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorelle::puzzle;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (SolutionList list : {SolutionList::kRequired, SolutionList::kOptional}) {
        const auto level = parseLevel(text, list);
        if (!level) {
            continue;
        }
        // A width alone is a level without blocks (the play scene shows no board for it).
        FUZZ_CHECK(level->width > 0 && level->height >= 0);
        FUZZ_CHECK(static_cast<int>(level->clues.size()) == level->blockCount());
        FUZZ_CHECK(static_cast<int>(level->neighbours.size()) == level->blockCount());
        const auto again =
            parseLevel(formatLevel(level->width, level->clues, level->solution), list);
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(again->width == level->width && again->height == level->height);
        FUZZ_CHECK(again->clues == level->clues);
        FUZZ_CHECK(again->solution == level->solution);
    }
    return 0;
}
