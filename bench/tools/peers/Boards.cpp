/*
 * Turns a puzzle id into a row-major list of clues and then answers, in two separate ways, how
 * many pictures fit them. For a SAT solver the clues become clauses: boardCnf() gives the text of
 * a first run, parseModel() reads the picture it found, and passing that picture back as `exclude`
 * makes a second run tell one solution from several. bruteForce() reaches the same verdict by
 * search, without the clauses. The clauses, the search and meetsClues() all take a clue's
 * neighbourhood from window(), so a change there moves all three together.
 */
#include "Boards.h"

#include <charconv>
#include <functional>
#include <sstream>

namespace vantorelle::levelgen::bench {
namespace {

// The 3x3 square around `block`, itself included, cut off at the border and in ascending order. On
// a 10 wide, 10 high board block 0 gives 0, 1, 10, 11; an inner block gives nine.
std::vector<int> window(const PeerBoard& board, int block) {
    std::vector<int> blocks;
    const int row = block / board.width;
    const int col = block % board.width;
    for (int r = row - 1; r <= row + 1; ++r) {
        for (int c = col - 1; c <= col + 1; ++c) {
            if (r >= 0 && r < board.height && c >= 0 && c < board.width) {
                blocks.push_back(r * board.width + c);
            }
        }
    }
    return blocks;
}

// Calls `visit` with every `size`-subset of `items`.
void forEachSubset(const std::vector<int>& items, int size,
                   const std::function<void(const std::vector<int>&)>& visit) {
    // One buffer is shared by the whole recursion, so `visit` must copy what it wants to keep.
    // Starting each level at `at + 1` keeps the order of `items` and yields no subset twice; a
    // `size` above the item count visits nothing.
    std::vector<int> picked;
    std::function<void(std::size_t)> step = [&](std::size_t from) {
        if (static_cast<int>(picked.size()) == size) {
            visit(picked);
            return;
        }
        for (std::size_t at = from; at < items.size(); ++at) {
            picked.push_back(items[at]);
            step(at + 1);
            picked.pop_back();
        }
    };
    step(0);
}

}  // namespace

std::optional<PeerBoard> parsePeerId(std::string_view id) {
    const std::size_t colon = id.find(':');
    const std::size_t cross = id.find('x');
    // An 'x' found only after the colon belongs to the body, not to the size.
    if (colon == std::string_view::npos || cross == std::string_view::npos || cross > colon) {
        return std::nullopt;
    }
    PeerBoard board;
    std::from_chars(id.data(), id.data() + cross, board.width);
    std::from_chars(id.data() + cross + 1, id.data() + colon, board.height);
    // from_chars leaves its target alone when it fails, so an unreadable or overflowing number is
    // still 0 and is turned down here.
    if (board.width < 1 || board.height < 1) {
        return std::nullopt;
    }
    // For "3x3:a4d3b" this adds 1 + 1 + 4 + 1 + 2 = 9 entries, just the 3 * 3 needed below.
    for (const char ch : id.substr(colon + 1)) {
        if (ch >= '0' && ch <= '9') {
            board.clues.push_back(ch - '0');
        } else if (ch >= 'a' && ch <= 'z') {
            board.clues.insert(board.clues.end(), ch - 'a' + 1, -1);
        } else if (ch != '\n' && ch != '\r') {
            return std::nullopt;
        }
    }
    if (board.clues.size() != static_cast<std::size_t>(board.width) * board.height) {
        return std::nullopt;
    }
    return board;
}

// The solver run in main.cpp compares these words with the first word `levelgen solve` prints, so
// a changed spelling shows up there as a disagreement.
const char* verdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::kUnique:
            return "unique";
        case Verdict::kMultiple:
            return "multiple";
        case Verdict::kNone:
            return "none";
        case Verdict::kUnknown:
            break;
    }
    return "unknown";
}

std::vector<std::vector<int>> boardClauses(const PeerBoard& board) {
    std::vector<std::vector<int>> clauses;
    for (int block = 0; block < static_cast<int>(board.clues.size()); ++block) {
        const int value = board.clues[block];
        if (value < 0) {
            continue;
        }
        const std::vector<int> blocks = window(board, block);
        const int size = static_cast<int>(blocks.size());
        if (value > size) {
            // A clue larger than its window, such as 5 in a corner of four, can't be met. A clause
            // without literals is false under every assignment, which makes the whole formula
            // unsatisfiable.
            clauses.emplace_back();
            continue;
        }
        if (value < size) {
            // At most `value` true. A clue of 1 in a corner of four gives six clauses of two
            // negated literals here and, below, one clause of all four blocks.
            forEachSubset(blocks, value + 1, [&](const std::vector<int>& subset) {
                std::vector<int>& clause = clauses.emplace_back();
                for (const int at : subset) {
                    // Variables start at 1 because 0 ends a clause in DIMACS and has no sign to
                    // negate.
                    clause.push_back(-(at + 1));
                }
            });
        }
        if (value > 0) {
            forEachSubset(blocks, size - value + 1, [&](const std::vector<int>& subset) {
                std::vector<int>& clause = clauses.emplace_back();
                for (const int at : subset) {
                    clause.push_back(at + 1);
                }
            });
        }
    }
    return clauses;
}

std::vector<int> excludingClause(const std::vector<bool>& model) {
    std::vector<int> clause;
    for (std::size_t at = 0; at < model.size(); ++at) {
        const int variable = static_cast<int>(at + 1);
        // Each literal is false under `model`, so only that exact assignment breaks the clause:
        // {true, false} becomes -1 2.
        clause.push_back(model[at] ? -variable : variable);
    }
    return clause;
}

std::string boardCnf(const PeerBoard& board, const std::vector<bool>& exclude) {
    std::vector<std::vector<int>> clauses = boardClauses(board);
    if (!exclude.empty()) {
        clauses.push_back(excludingClause(exclude));
    }
    std::ostringstream text;
    // The header must state the final clause count, so the exclusion is added before this line.
    text << "p cnf " << board.clues.size() << ' ' << clauses.size() << '\n';
    for (const std::vector<int>& clause : clauses) {
        for (const int literal : clause) {
            text << literal << ' ';
        }
        text << "0\n";
    }
    return text.str();
}

std::vector<bool> parseModel(const std::string& output, int variables) {
    std::vector<bool> model(variables, false);
    std::istringstream lines(output);
    std::string line;
    bool any = false;
    while (std::getline(lines, line)) {
        if (line.rfind("v ", 0) != 0) {
            continue;
        }
        std::istringstream values(line.substr(2));
        long value = 0;
        while (values >> value) {
            if (value > 0 && value <= variables) {
                model[value - 1] = true;
            }
            // Set for negative literals and the closing 0 too, so a model with every block false
            // comes back full length and not as the empty "no model" result.
            any = true;
        }
    }
    return any ? model : std::vector<bool>{};
}

bool meetsClues(const PeerBoard& board, const std::vector<bool>& bits) {
    // Also keeps the lookups in `bits` below within range.
    if (bits.size() != board.clues.size()) {
        return false;
    }
    for (int block = 0; block < static_cast<int>(board.clues.size()); ++block) {
        if (board.clues[block] < 0) {
            continue;
        }
        int black = 0;
        for (const int at : window(board, block)) {
            black += bits[at] ? 1 : 0;
        }
        if (black != board.clues[block]) {
            return false;
        }
    }
    return true;
}

// `solution` receives the first picture found, even if the verdict is then kMultiple or kUnknown,
// and is left untouched when none is found.
Verdict bruteForce(const PeerBoard& board, long long nodeBudget, std::vector<bool>& solution) {
    const int count = static_cast<int>(board.clues.size());
    std::vector<std::vector<int>> covering(count);  // clue blocks whose window holds a block
    std::vector<int> remaining(count, 0);
    std::vector<int> open(count, 0);
    for (int block = 0; block < count; ++block) {
        if (board.clues[block] >= 0) {
            const std::vector<int> blocks = window(board, block);
            remaining[block] = board.clues[block];
            open[block] = static_cast<int>(blocks.size());
            for (const int at : blocks) {
                covering[at].push_back(block);
            }
        }
    }
    std::vector<bool> bits(count, false);
    int found = 0;
    long long nodes = 0;
    std::function<bool(int)> visit = [&](int block) {
        // By now every clue has no open blocks left, and the check on the way down forced its
        // remaining count to 0, so the picture needs no further test. Returning false at the
        // second solution ends the whole search.
        if (block == count) {
            if (++found == 1) {
                solution = bits;
            }
            return found < 2;
        }
        for (const bool black : {false, true}) {
            if (++nodes > nodeBudget) {
                return false;
            }
            bits[block] = black;
            bool fits = true;
            for (const int clue : covering[block]) {
                --open[clue];
                remaining[clue] -= black ? 1 : 0;
                // The blocks still owed must fit in those still undecided. A clue of 3 with four
                // open survives one false block (3 of 3) but not a second (3 of 2). Counters are
                // updated even after `fits` turns false, so that the undo loop below matches
                // exactly.
                fits = fits && remaining[clue] >= 0 && remaining[clue] <= open[clue];
            }
            const bool more = !fits || visit(block + 1);
            for (const int clue : covering[block]) {
                ++open[clue];
                remaining[clue] += black ? 1 : 0;
            }
            if (!more) {
                return false;
            }
        }
        bits[block] = false;
        return true;
    };
    for (int block = 0; block < count; ++block) {
        if (board.clues[block] >= 0 && (remaining[block] < 0 || remaining[block] > open[block])) {
            return Verdict::kNone;
        }
    }
    visit(0);
    // Tested before `found`, since one solution found before the budget ran out doesn't prove it
    // is the only one.
    if (nodes > nodeBudget) {
        return Verdict::kUnknown;
    }
    return found == 0 ? Verdict::kNone : found == 1 ? Verdict::kUnique : Verdict::kMultiple;
}

}  // namespace vantorelle::levelgen::bench
