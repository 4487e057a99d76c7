#pragma once

// The texts of an in-progress save: the header "level|elapsed|checks|hints" and one text per
// move, "index,before,after|" per record. Numbers are written and read in the C locale
// whatever the device's, so the elapsed time always uses ".".

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantorelle::puzzle {

struct MoveRecord {
    int index = 0;
    int before = 0;
    int after = 0;

    bool operator==(const MoveRecord&) const = default;
};

struct SaveHeader {
    int levelIndex = 0;
    float elapsed = 0;
    int checksUsed = 0;
    int hintsUsed = 0;

    bool operator==(const SaveHeader&) const = default;
};

// "12|125.500000|1|0": the elapsed time in fixed notation with six decimals.
std::string formatSaveHeader(const SaveHeader& header);

// The header, or nothing when a field is missing, is not a whole decimal number (the time may
// not be infinite or NaN), the time or a counter is negative or the level is not `levelIndex`.
std::optional<SaveHeader> parseSaveHeader(std::string_view text, int levelIndex);

// Every record closed by "|"; an empty move gives "".
std::string formatMove(std::span<const MoveRecord> move);

// The records of a move text for a board of `blockCount` blocks, or nothing when a record is
// not three whole decimal numbers, names no block of the board or holds a state other than
// 0, 1 or 2. "" is the empty move.
std::optional<std::vector<MoveRecord>> parseMove(std::string_view text, int blockCount);

// The block states that move texts leave on a board of `blockCount` blank blocks, the moves
// applied in order as a restore does; nothing when a move does not read.
std::optional<std::vector<int>> boardAfterMoves(std::span<const std::string> moves, int blockCount);

}  // namespace vantorelle::puzzle
