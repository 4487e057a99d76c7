/*
 * Groups friend entries into stacks by level and turns an avatar's tag into its folded or fanned
 * angle, with no state kept between calls.
 */
#include "game/map/AvatarPlan.h"

#include <map>

namespace vantorelle {

std::vector<AvatarStackPlan> planAvatarStacks(const std::vector<int>& levels, int levelCount) {
    // The ordered map gives ascending levels: {4, 2, 4} yields level 2 with {1}, then level 4 with
    // {0, 2}.
    std::map<int, std::vector<std::size_t>> byLevel;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const int level = levels[i];
        // Stored friend data may name any number: only real levels have a marker to stand on.
        if (level < 0 || level >= levelCount) {
            continue;
        }
        std::vector<std::size_t>& members = byLevel[level];
        if (static_cast<int>(members.size()) < kMaxStackAvatars) {
            members.push_back(i);
        }
    }
    std::vector<AvatarStackPlan> plans;
    plans.reserve(byLevel.size());
    for (auto& [level, members] : byLevel) {
        plans.push_back(AvatarStackPlan{level, std::move(members)});
    }
    return plans;
}

float foldedRotation(int tag) {
    if (tag <= 0) {
        return 0;
    }
    // Tags pair up: 5 and 6 both give step 3, hence 3 and -3.
    const int step = (tag - 1) / 2 + 1;
    return static_cast<float>(tag % 2 == 1 ? step : -step);
}

float fannedRotation(int tag, int count) {
    if (count <= 0) {
        return 0;
    }
    // With four avatars, tags 0 to 3 turn to 0, 90, -90 and 180.
    return 360.0f / static_cast<float>(count) * foldedRotation(tag);
}

}  // namespace vantorelle
