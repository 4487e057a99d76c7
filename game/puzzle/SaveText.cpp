/*
 * Turns the state of an unfinished level into text and reads it back, refusing a text outright
 * instead of repairing it. Writing appends numbers through to_chars; reading cuts views out of the
 * text and passes each piece through one strict number parser, so a single bad field makes the
 * whole result nothing. Replaying a board builds on the move parser, whose range checks are what
 * its indexing relies on. No state is kept between calls.
 */
#include "game/puzzle/SaveText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "game/puzzle/LevelText.h"

namespace vantorelle::puzzle {
namespace {

// The whole token as a number: no sign other than "-", no spaces, nothing left over.
template <typename T>
std::optional<T> wholeNumber(std::string_view token) {
    T value{};
    const char* end = token.data() + token.size();
    // from_chars stops quietly at the first character it cannot use, so "12x" gives 12 with ptr at
    // the "x"; comparing ptr with end is what rejects it.
    const auto [ptr, error] = std::from_chars(token.data(), end, value);
    if (token.empty() || error != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

void appendInt(std::string& out, int value) {
    // The longest 32-bit value, "-2147483648", takes 11 characters, so the result's error code is
    // not checked.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

bool isState(int state) {
    return state >= 0 && state <= 2;
}

// Cuts at the next `separator`; false when there is none.
bool cut(std::string_view& rest, char separator, std::string_view& before) {
    // On failure both `rest` and `before` keep their old values. With "12|125.5|1|0" the first cut
    // gives "12" and leaves "125.5|1|0".
    const std::size_t at = rest.find(separator);
    if (at == std::string_view::npos) {
        return false;
    }
    before = rest.substr(0, at);
    rest.remove_prefix(at + 1);
    return true;
}

}  // namespace

std::string formatSaveHeader(const SaveHeader& header) {
    std::string text;
    appendInt(text, header.levelIndex);
    text += '|';
    // Fixed notation writes out every integer digit: the largest float needs 39, plus a sign, the
    // point and six decimals, 47 characters in all.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, header.elapsed, std::chars_format::fixed, 6);
    text.append(buffer, result.ptr);
    text += '|';
    appendInt(text, header.checksUsed);
    text += '|';
    appendInt(text, header.hintsUsed);
    return text;
}

std::optional<SaveHeader> parseSaveHeader(std::string_view text, int levelIndex) {
    std::string_view rest = text;
    std::string_view level, elapsed, checks;
    if (!cut(rest, '|', level) || !cut(rest, '|', elapsed) || !cut(rest, '|', checks)) {
        return std::nullopt;
    }
    const auto levelValue = wholeNumber<int>(level);
    const auto elapsedValue = wholeNumber<float>(elapsed);
    const auto checksValue = wholeNumber<int>(checks);
    // What remains after three cuts is the last field, so a fifth field leaves a "|" in it and
    // fails here.
    const auto hintsValue = wholeNumber<int>(rest);
    // Time and counters only ever grow from zero.
    if (!levelValue || *levelValue != levelIndex || !elapsedValue ||
        !std::isfinite(*elapsedValue) || *elapsedValue < 0 || !checksValue || *checksValue < 0 ||
        !hintsValue || *hintsValue < 0) {
        return std::nullopt;
    }
    return SaveHeader{*levelValue, *elapsedValue, *checksValue, *hintsValue};
}

std::string formatMove(std::span<const MoveRecord> move) {
    std::string text;
    for (const MoveRecord& record : move) {
        appendInt(text, record.index);
        text += ',';
        appendInt(text, record.before);
        text += ',';
        appendInt(text, record.after);
        text += '|';
    }
    return text;
}

std::optional<std::vector<MoveRecord>> parseMove(std::string_view text, int blockCount) {
    std::vector<MoveRecord> move;
    std::string_view rest = text;
    while (!rest.empty()) {
        // A last record without its closing "|" is still read, but an empty one, as in "5,0,1||",
        // fails at the first cut.
        std::string_view recordText = takeToken(rest, '|');
        std::string_view index, before;
        if (!cut(recordText, ',', index) || !cut(recordText, ',', before)) {
            return std::nullopt;
        }
        const auto indexValue = wholeNumber<int>(index);
        const auto beforeValue = wholeNumber<int>(before);
        const auto afterValue = wholeNumber<int>(recordText);
        if (!indexValue || !beforeValue || !afterValue || *indexValue < 0 ||
            *indexValue >= blockCount || !isState(*beforeValue) || !isState(*afterValue)) {
            return std::nullopt;
        }
        move.push_back({*indexValue, *beforeValue, *afterValue});
    }
    return move;
}

std::optional<std::vector<int>> boardAfterMoves(std::span<const std::string> moves,
                                                int blockCount) {
    // A negative count would turn into a huge size, so it is clamped to an empty board, on which
    // any record is refused.
    std::vector<int> board(static_cast<std::size_t>(std::max(blockCount, 0)), 0);
    for (const std::string& text : moves) {
        const auto records = parseMove(text, blockCount);
        if (!records) {
            return std::nullopt;
        }
        for (const MoveRecord& record : *records) {
            // `before` is not compared with the board; the last record for a block decides its
            // state.
            board[static_cast<std::size_t>(record.index)] = record.after;
        }
    }
    return board;
}

}  // namespace vantorelle::puzzle
