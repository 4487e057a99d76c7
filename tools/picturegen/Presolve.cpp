/*
 * Checks how many ways a set of open blocks can be filled when the rest of the picture is given.
 * openFillings derives the clues from the full picture, then tries both colours block by block and
 * drops a branch as soon as a clue nearby cannot be met. cluesAround names the clues that such a
 * search depends on, using the same windows.
 */
#include "Presolve.h"

#include <algorithm>
#include <functional>
#include <set>

namespace picturegen {

namespace {

// Visits the block itself and its neighbours in rising index order, clipped at the edge: 9 blocks
// inside, 6 on a side and 4 in a corner of a larger board.
template <typename Visit>
void forWindow(const Grid& grid, int block, Visit visit) {
    const int x0 = block % grid.width;
    const int y0 = block / grid.width;
    for (int y = y0 - 1; y <= y0 + 1; ++y) {
        for (int x = x0 - 1; x <= x0 + 1; ++x) {
            if (grid.inside(x, y)) {
                visit(static_cast<int>(grid.index(x, y)));
            }
        }
    }
}

}  // namespace

int openFillings(const Grid& grid, const std::vector<int>& open, int limit) {
    const int n = static_cast<int>(grid.bits.size());
    std::vector<int> clue(static_cast<std::size_t>(n), 0);
    for (int b = 0; b < n; ++b) {
        forWindow(grid, b, [&](int j) { clue[b] += grid.bits[j]; });
    }
    std::vector<int> state(static_cast<std::size_t>(n));  // 1 black, 0 white, -1 open
    for (int b = 0; b < n; ++b) {
        state[b] = grid.bits[b];
    }
    std::vector<int> order;
    for (const int b : open) {
        if (b >= 0 && b < n) {
            state[b] = -1;
            order.push_back(b);
        }
    }
    std::sort(order.begin(), order.end());
    // A repeated block would be coloured twice on one path and its fillings counted more than
    // once.
    order.erase(std::unique(order.begin(), order.end()), order.end());
    // Colouring a block affects just the clues in its window, so only those are checked. A clue of
    // 3 fails with 4 black, and also with 1 black and 1 unknown, since 3 is then out of reach.
    auto consistent = [&](int block) {
        bool ok = true;
        forWindow(grid, block, [&](int c) {
            int black = 0;
            int unknown = 0;
            forWindow(grid, c, [&](int j) {
                black += state[j] == 1 ? 1 : 0;
                unknown += state[j] < 0 ? 1 : 0;
            });
            ok = ok && black <= clue[c] && black + unknown >= clue[c];
        });
        return ok;
    };
    int found = 0;
    std::function<void(std::size_t)> search = [&](std::size_t k) {
        if (found >= limit) {
            return;
        }
        // No unknown is left near the open blocks here, so the two bounds have become equality and
        // the filling meets the clues exactly. With nothing open this counts the picture itself.
        if (k == order.size()) {
            ++found;
            return;
        }
        for (const int colour : {1, 0}) {
            state[order[k]] = colour;
            if (consistent(order[k])) {
                search(k + 1);
            }
        }
        // Reopened on the way back, or the checks for earlier blocks would take a stale colour as
        // decided.
        state[order[k]] = -1;
    };
    search(0);
    return found;
}

std::vector<int> cluesAround(const Grid& grid, const std::vector<int>& open) {
    std::set<int> around;
    for (const int b : open) {
        if (b >= 0 && b < static_cast<int>(grid.bits.size())) {
            forWindow(grid, b, [&](int j) { around.insert(j); });
        }
    }
    return {around.begin(), around.end()};
}

}  // namespace picturegen
