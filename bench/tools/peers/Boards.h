#pragma once

// Boards for the side-by-side runs: the peer generator's puzzle ids, the CNF of a board for a
// SAT solver, and an exhaustive count for small boards.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorelle::levelgen::bench {

struct PeerBoard {
    int width = 0;
    int height = 0;
    std::vector<int> clues;  // per block, -1 = none
};

// A puzzle id "WxH:BODY": in BODY a digit is the clue of one block, a letter a..z that many
// blocks (1..26) without a clue. Nothing when it does not describe a whole board.
std::optional<PeerBoard> parsePeerId(std::string_view id);

enum class Verdict { kUnique, kMultiple, kNone, kUnknown };
const char* verdictName(Verdict verdict);

// Block b is variable b + 1; each clue says exactly `value` of its window are true, written as
// every (value + 1)-subset having a false block and every (size - value + 1)-subset a true one.
// `exclude`, when not empty, adds the clause that rules out that assignment.
std::string boardCnf(const PeerBoard& board, const std::vector<bool>& exclude);
// The same clauses (without the exclusion), literals as in DIMACS; and the clause that rules
// out `model`.
std::vector<std::vector<int>> boardClauses(const PeerBoard& board);
std::vector<int> excludingClause(const std::vector<bool>& model);

// Reads a model from a SAT solver's "v" lines; empty when there is none.
std::vector<bool> parseModel(const std::string& output, int variables);

// Counts solutions up to 2 by trying every block both ways in order, checking only that no clue
// is over or under filled; kUnknown when `nodeBudget` runs out first.
Verdict bruteForce(const PeerBoard& board, long long nodeBudget, std::vector<bool>& solution);

// True when `bits` meets every clue.
bool meetsClues(const PeerBoard& board, const std::vector<bool>& bits);

}  // namespace vantorelle::levelgen::bench
