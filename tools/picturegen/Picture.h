#pragma once

#include <cstdint>
#include <vector>

namespace picturegen {

// A black-and-white picture of whole blocks, row-major, row 0 at the top.
struct Grid {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;  // 1 black, 0 white

    Grid() = default;
    Grid(int w, int h) : width(w), height(h), bits(static_cast<std::size_t>(w) * h, 0) {}

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    bool at(int x, int y) const { return inside(x, y) && bits[index(x, y)] != 0; }
    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * width + x; }
    int blackCount() const;
};

// Shape features that decide whether a thresholded picture still reads as its glyph.
struct Topology {
    int blackComponents = 0;  // 8-connected black regions
    int holes = 0;            // 4-connected white regions that do not touch the border
};

// Regions smaller than minCells are left out of the counts, so specks do not count as features.
Topology topology(const Grid& grid, int minCells);

// Black blocks with no black 8-neighbour.
int isolatedBlack(const Grid& grid);

// White blocks whose four neighbours are all black: pinholes that read as noise.
int isolatedWhite(const Grid& grid);

// Number of black/white block sides, the board edge not counted.
int boundaryEdges(const Grid& grid);

}  // namespace picturegen
