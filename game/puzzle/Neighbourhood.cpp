/*
 * Lists the on-board blocks of a 3x3 square by turning the block index into row and column, trying
 * nine offsets and turning each hit back into an index. An off-board block gives an empty list.
 */
#include "game/puzzle/Neighbourhood.h"

namespace vantorelle::puzzle {

std::vector<int> neighbourhood(int block, int width, int height) {
    // Offsets in list order: self, up-left, up, up-right, right, down-right, down, down-left,
    // left.
    static constexpr int kSteps[9][2] = {{0, 0}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1},
                                         {1, 1}, {1, 0},   {1, -1}, {0, -1}};
    std::vector<int> list;
    if (width < 1 || block < 0 || block >= width * height) {
        return list;
    }
    const int row = block / width;
    const int col = block % width;
    for (const auto& step : kSteps) {
        const int r = row + step[0];
        const int c = col + step[1];
        // The column test stops wrapping: on a board 5 wide, block 4 would otherwise get block 5,
        // the start of the next row, as its right neighbour.
        if (r >= 0 && r < height && c >= 0 && c < width) {
            list.push_back(r * width + c);
        }
    }
    return list;
}

std::vector<std::vector<int>> neighbourhoods(int width, int height) {
    std::vector<std::vector<int>> lists;
    if (width < 1 || height < 1) {
        return lists;
    }
    lists.reserve(static_cast<std::size_t>(width) * height);
    for (int block = 0; block < width * height; ++block) {
        lists.push_back(neighbourhood(block, width, height));
    }
    return lists;
}

}  // namespace vantorelle::puzzle
