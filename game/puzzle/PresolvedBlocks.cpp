/*
 * Looks up a level's row in a fixed table and turns its list into the block numbers that start
 * solved. The listed numbers are first marked in one flag per board block. A single pass in index
 * order then collects the blocks whose flag matches the row's rule, so the order and repeats
 * within a list do not matter.
 */
#include "game/puzzle/PresolvedBlocks.h"

#include <algorithm>
#include <initializer_list>

namespace vantorelle::puzzle {
namespace {

// kListed takes the row's blocks as the result; kAllButListed takes every other block of the
// board, so its result grows with the block count.
enum class Rule { kListed, kAllButListed };

struct Entry {
    int levelIndex;
    Rule rule;
    std::initializer_list<int> blocks;
};

// One row per level; the lists are sets, in any order.
const Entry kTable[] = {
    {0, Rule::kListed, {1, 2, 3, 4, 8, 9, 14, 17, 18, 22, 24}},
    {1, Rule::kAllButListed, {1, 7, 28, 48, 49, 50, 56, 57, 58}},
    {2, Rule::kAllButListed, {1,   8,   9,   12,  18,  43,  47,  69,  70,  93,  94,  95,  103, 104,
                              105, 113, 114, 115, 127, 128, 129, 137, 139, 140, 147, 148, 149}},
    {3, Rule::kAllButListed, {22,  23,  25,  30,  34,  38,  43,  49,  51,  57,  58,  63,
                              68,  69,  70,  73,  76,  78,  80,  87,  82,  90,  93,  94,
                              108, 111, 114, 116, 120, 121, 128, 132, 135, 139, 142, 148}},
    {4, Rule::kAllButListed, {2,   6,   7,   8,   10,  13,  14,  15,  189, 19,  21,  27,  31,  32,
                              33,  42,  45,  46,  53,  55,  60,  61,  62,  64,  66,  70,  73,  75,
                              79,  80,  82,  84,  88,  91,  93,  95,  96,  102, 104, 110, 111, 113,
                              115, 116, 120, 121, 125, 130, 131, 132, 133, 137, 142, 147}},
    {5,
     Rule::kAllButListed,
     {0,   1,   2,   4,   5,   7,   8,   9,   11,  13,  14,  16,  18,  21,  25,  27,  29,  31,  32,
      33,  35,  41,  43,  45,  46,  50,  51,  52,  55,  60,  61,  63,  64,  65,  69,  71,  72,  73,
      77,  78,  81,  82,  83,  84,  86,  90,  91,  92,  95,  100, 101, 103, 105, 110, 111, 112, 114,
      115, 119, 120, 121, 122, 125, 132, 133, 134, 135, 136, 137, 138, 142, 144, 146, 148, 149}},
};

}  // namespace

std::vector<int> presolvedBlocks(int levelIndex, int blockCount) {
    const auto entry =
        std::find_if(std::begin(kTable), std::end(kTable),
                     [levelIndex](const Entry& e) { return e.levelIndex == levelIndex; });
    // A level without a row must return here, because entry is dereferenced below.
    if (entry == std::end(kTable) || blockCount <= 0) {
        return {};
    }
    std::vector<bool> listed(static_cast<std::size_t>(blockCount), false);
    for (const int block : entry->blocks) {
        if (block >= 0 && block < blockCount) {
            listed[static_cast<std::size_t>(block)] = true;
        }
    }
    // Comparing the flag with wanted lets one loop serve both rules. Level 1 lists nine numbers to
    // leave out, so a board of 60 blocks gets the other 51.
    const bool wanted = entry->rule == Rule::kListed;
    std::vector<int> blocks;
    for (int block = 0; block < blockCount; ++block) {
        if (listed[static_cast<std::size_t>(block)] == wanted) {
            blocks.push_back(block);
        }
    }
    return blocks;
}

}  // namespace vantorelle::puzzle
