/*
 * Measures the shape of a black-and-white grid through its regions, lone blocks and colour
 * changes. topology scans the grid row by row and hands the first unseen block of a region to
 * fill, which marks the whole region in a shared seen vector so that it is counted once. The other
 * measures look at direct neighbours and keep no state.
 */
#include "Picture.h"

#include <algorithm>
#include <array>

namespace picturegen {

int Grid::blackCount() const {
    // Counts values equal to 1, while Grid::at takes any nonzero value as black, so bits must hold
    // nothing but 0 and 1 for the two to agree.
    return static_cast<int>(std::count(bits.begin(), bits.end(), std::uint8_t{1}));
}

namespace {

// Flood fill from (x, y) over blocks whose colour is `colour`; returns the region's size and
// whether it touches the border.
struct Region {
    int cells = 0;
    bool touchesBorder = false;
};

// Keeps its own stack instead of recursing, so a large region cannot exhaust the call stack. The
// start must lie inside the grid, have the given colour and be unseen.
Region fill(const Grid& grid, std::vector<std::uint8_t>& seen, int x0, int y0, bool colour,
            bool eightConnected) {
    // The four side steps come first, so cutting the loop at 4 leaves out the diagonals; the order
    // matters.
    static constexpr std::array<std::array<int, 2>, 8> kSteps{
        {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}};
    const int steps = eightConnected ? 8 : 4;
    Region region;
    std::vector<std::pair<int, int>> stack{{x0, y0}};
    seen[grid.index(x0, y0)] = 1;
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        ++region.cells;
        if (x == 0 || y == 0 || x == grid.width - 1 || y == grid.height - 1) {
            region.touchesBorder = true;
        }
        for (int s = 0; s < steps; ++s) {
            const int nx = x + kSteps[s][0];
            const int ny = y + kSteps[s][1];
            if (grid.inside(nx, ny) && grid.at(nx, ny) == colour && !seen[grid.index(nx, ny)]) {
                // Marked when pushed rather than when popped, so a block reached from two
                // neighbours enters the stack once and the cell count stays exact.
                seen[grid.index(nx, ny)] = 1;
                stack.emplace_back(nx, ny);
            }
        }
    }
    return region;
}

}  // namespace

Topology topology(const Grid& grid, int minCells) {
    Topology result;
    std::vector<std::uint8_t> seen(grid.bits.size(), 0);
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            if (seen[grid.index(x, y)]) {
                continue;
            }
            const bool black = grid.at(x, y);
            // Black joins across corners and white does not. Four black blocks placed diagonally
            // around a white one thus form one component with one hole; with diagonal steps for
            // white the hole would leak out.
            const Region region = fill(grid, seen, x, y, black, black);
            if (region.cells < minCells) {
                continue;
            }
            if (black) {
                ++result.blackComponents;
            } else if (!region.touchesBorder) {
                ++result.holes;
            }
        }
    }
    return result;
}

int isolatedBlack(const Grid& grid) {
    int count = 0;
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            if (!grid.at(x, y)) {
                continue;
            }
            bool alone = true;
            for (int dy = -1; dy <= 1 && alone; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    // Positions outside the grid read as white, so a block on the edge can be
                    // alone too.
                    if ((dx != 0 || dy != 0) && grid.at(x + dx, y + dy)) {
                        alone = false;
                        break;
                    }
                }
            }
            count += alone ? 1 : 0;
        }
    }
    return count;
}

int isolatedWhite(const Grid& grid) {
    int count = 0;
    // The outermost blocks are left out because they lack a neighbour on some side; a grid under 3
    // blocks on either side gives 0.
    for (int y = 1; y + 1 < grid.height; ++y) {
        for (int x = 1; x + 1 < grid.width; ++x) {
            if (!grid.at(x, y) && grid.at(x - 1, y) && grid.at(x + 1, y) && grid.at(x, y - 1) &&
                grid.at(x, y + 1)) {
                ++count;
            }
        }
    }
    return count;
}

int boundaryEdges(const Grid& grid) {
    int edges = 0;
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            // Looking just right and down meets each shared side once. One black block in a 2x2
            // grid gives 2.
            if (x + 1 < grid.width && grid.at(x, y) != grid.at(x + 1, y)) {
                ++edges;
            }
            if (y + 1 < grid.height && grid.at(x, y) != grid.at(x, y + 1)) {
                ++edges;
            }
        }
    }
    return edges;
}

}  // namespace picturegen
