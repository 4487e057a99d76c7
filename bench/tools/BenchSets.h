#pragma once

// Boards for the levelgen benchmarks, the same on every run.

#include <vector>

#include "tools/levelgen/Picture.h"
#include "tools/levelgen/Random.h"

namespace vantorelle::levelgen::bench {

// A picture of blobs, like drawn art rather than noise.
inline std::vector<bool> blobPicture(int width, int height, Random& random) {
    std::vector<bool> bits(static_cast<std::size_t>(width) * height, false);
    const int blobs = width * height / 6;
    for (int blob = 0; blob < blobs; ++blob) {
        const int row = static_cast<int>(random.below(height));
        const int col = static_cast<int>(random.below(width));
        for (int r = row - 1; r <= row + 1; ++r) {
            for (int c = col - 1; c <= col + 1; ++c) {
                if (r >= 0 && r < height && c >= 0 && c < width && random.below(10) < 6) {
                    bits[r * width + c] = true;
                }
            }
        }
    }
    return bits;
}

// Random clue sets of one size: clues of a blob or noise picture, each kept with a chance
// between 10% and 90%; one set in four has its kept clues replaced by arbitrary values.
inline std::vector<std::vector<int>> randomClueSets(int width, int height, int count,
                                                    std::uint64_t seed) {
    Random random(seed);
    std::vector<std::vector<int>> sets;
    for (int set = 0; set < count; ++set) {
        std::vector<bool> picture = blobPicture(width, height, random);
        if (set % 2 == 1) {
            for (std::size_t block = 0; block < picture.size(); ++block) {
                picture[block] = random.below(2) == 1;
            }
        }
        std::vector<int> clues = fullClues(width, height, picture);
        const std::uint32_t keep = 10 + random.below(81);
        const bool arbitrary = set % 4 == 3;
        for (int& clue : clues) {
            if (random.below(100) >= keep) {
                clue = -1;
            } else if (arbitrary) {
                clue = static_cast<int>(random.below(10));
            }
        }
        sets.push_back(std::move(clues));
    }
    return sets;
}

}  // namespace vantorelle::levelgen::bench
