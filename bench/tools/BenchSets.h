#pragma once

// Boards for the levelgen benchmarks, the same on every run.

#include <algorithm>
#include <optional>
#include <vector>

#include "tools/levelgen/Generator.h"
#include "tools/levelgen/Picture.h"
#include "tools/levelgen/Random.h"
#include "tools/levelgen/Solver.h"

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

// The clues of a level generated at grade 1 from a random picture; empty when generation failed.
inline std::vector<int> generatedClues(int width, int height, Random& random) {
    Picture picture;
    picture.name = "bench";
    picture.width = width;
    picture.height = height;
    picture.bits.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t block = 0; block < picture.bits.size(); ++block) {
        picture.bits[block] = random.below(2) == 1;
    }
    const GenerateResult made = generateLevel(picture, {random.next(), kGradeSingle});
    return made.status == GenerateStatus::kOk ? made.clues : std::vector<int>{};
}

// The blocks that hold a clue, in block order.
inline std::vector<int> clueBlocks(const std::vector<int>& clues) {
    std::vector<int> blocks;
    for (int block = 0; block < static_cast<int>(clues.size()); ++block) {
        if (clues[block] >= 0) {
            blocks.push_back(block);
        }
    }
    return blocks;
}

// A random order of `items` (Fisher-Yates, the same on every machine).
inline void shuffle(std::vector<int>& items, Random& random) {
    for (std::size_t at = items.size(); at > 1; --at) {
        std::swap(items[at - 1], items[random.below(static_cast<std::uint32_t>(at))]);
    }
}

// Up to `count` sets, each `derive(clues, random)` of a level generated at grade 1 from a random
// picture (nothing when it gives none); four levels at most per set.
template <typename Derive>
std::vector<std::vector<int>> fromGeneratedLevels(int width, int height, int count,
                                                  std::uint64_t seed, Derive derive) {
    Random random(seed);
    std::vector<std::vector<int>> sets;
    for (int attempt = 0; static_cast<int>(sets.size()) < count && attempt < count * 4; ++attempt) {
        const std::vector<int> made = generatedClues(width, height, random);
        if (made.empty()) {
            continue;
        }
        if (std::optional<std::vector<int>> set = derive(made, random)) {
            sets.push_back(std::move(*set));
        }
    }
    return sets;
}

// Hard sets made from generated levels (the clues of random pictures thinned at grade 1):
// kMultiple boards lose clues in a random order until a second solution appears (found by
// halving the count), then `spread` times as many; kNone boards have one clue moved by one
// until no solution is left.
inline std::vector<std::vector<int>> derivedClueSets(int width, int height, int count,
                                                     std::uint64_t seed, SolveStatus kind,
                                                     std::size_t spread = 2) {
    return fromGeneratedLevels(
        width, height, count, seed,
        [&](const std::vector<int>& made, Random& random) -> std::optional<std::vector<int>> {
            std::vector<int> order = clueBlocks(made);
            if (kind == SolveStatus::kNone) {
                for (int tries = 0; tries < 16; ++tries) {
                    std::vector<int> clues = made;
                    int& clue =
                        clues[order[random.below(static_cast<std::uint32_t>(order.size()))]];
                    clue = clue == 0 ? 1 : clue == 9 ? 8 : clue + (random.below(2) == 0 ? -1 : 1);
                    if (solve(width, height, clues).status == SolveStatus::kNone) {
                        return clues;
                    }
                }
                return std::nullopt;
            }
            shuffle(order, random);
            auto removed = [&](std::size_t cut) {
                std::vector<int> clues = made;
                for (std::size_t at = 0; at < std::min(cut, order.size()); ++at) {
                    clues[order[at]] = -1;
                }
                return clues;
            };
            std::size_t low = 0;
            std::size_t high = order.size();
            while (high - low > 1) {
                const std::size_t middle = (low + high) / 2;
                const bool unique =
                    solve(width, height, removed(middle)).status == SolveStatus::kUnique;
                (unique ? low : high) = middle;
            }
            return removed(high * spread);
        });
}

// Generated levels (random pictures thinned at grade 1) with a random `1 / divisor` of their
// clues removed: many far apart choices, so the solver finds one solution and proves another.
inline std::vector<std::vector<int>> shareRemovedClueSets(int width, int height, int count,
                                                          std::uint64_t seed, std::size_t divisor) {
    return fromGeneratedLevels(
        width, height, count, seed,
        [&](const std::vector<int>& made, Random& random) -> std::optional<std::vector<int>> {
            std::vector<int> order = clueBlocks(made);
            shuffle(order, random);
            std::vector<int> clues = made;
            for (std::size_t at = 0; at < order.size() / divisor; ++at) {
                clues[order[at]] = -1;
            }
            return clues;
        });
}

}  // namespace vantorelle::levelgen::bench
