/*
 * Turns a level text into a Level in stages: cut the fields, check the width and list sizes,
 * convert the tokens, then derive the neighbour lists. A failed check returns nothing, so no
 * partly filled model reaches the caller. The height is not in the text but follows from the clue
 * count and the width.
 */
#include "game/puzzle/Level.h"

#include "game/puzzle/LevelText.h"
#include "game/puzzle/Neighbourhood.h"

namespace vantorelle::puzzle {

std::optional<Level> parseLevel(std::string_view text, SolutionList solutionList) {
    // Up to three fields cut at '|'; whatever follows a third '|' is ignored.
    std::string_view fields[3];
    std::string_view rest = text;
    for (int field = 0; field < 3 && (field == 0 || !rest.empty()); ++field) {
        fields[field] = takeToken(rest, '|');
    }
    if (text.empty() || fields[0].empty()) {
        return std::nullopt;
    }
    const std::optional<int> width = leadingInt(fields[0]);
    if (!width || *width < 1) {
        return std::nullopt;
    }
    const std::vector<std::string_view> clueTokens = splitList(fields[1]);
    const std::vector<std::string_view> solutionTokens = splitList(fields[2]);
    // With kOptional an absent solution skips the size check, but one that is present must still
    // match the clues.
    const bool solutionGiven = !solutionTokens.empty() || solutionList == SolutionList::kRequired;
    if (solutionGiven && solutionTokens.size() != clueTokens.size()) {
        return std::nullopt;
    }
    // The token count is bounded by the text length, so it fits an int.
    const int count = static_cast<int>(clueTokens.size());
    const int height = count / *width;
    // Rejects clues that do not fill whole rows: 10 clues at width 4 give height 2, and 4 * 2 is
    // not 10.
    if (static_cast<long long>(*width) * height != count) {
        return std::nullopt;
    }

    Level level;
    level.width = *width;
    level.height = height;
    level.clues.reserve(clueTokens.size());
    for (const std::string_view token : clueTokens) {
        if (token.empty()) {
            level.clues.push_back(kNoClue);
            continue;
        }
        const std::optional<int> clue = leadingInt(token);
        if (!clue) {
            return std::nullopt;
        }
        level.clues.push_back(*clue < 0 ? kNoClue : *clue);
    }
    if (solutionGiven) {
        level.solution.reserve(solutionTokens.size());
        for (const std::string_view token : solutionTokens) {
            level.solution.push_back(!token.empty());
        }
    }
    level.neighbours = neighbourhoods(level.width, level.height);
    return level;
}

}  // namespace vantorelle::puzzle
