#pragma once

// AvatarPlan: which entries of the friends list stand together on which level marker, and how
// the avatars of a stack turn, worked out before any sprite exists.
//
// Entries are taken in list order (the player first); an entry stands on the level its passed
// count names. A stack holds at most eight avatars; the one in place n (its tag) lies at z -n,
// so the first stays on top. Folded, avatar n leans r(n) degrees: 0, 1, -1, 2, -2, 3, -3, 4.
// Fanned out, it turns to r(n) x 360 / count, which spreads the stack over the full circle.

#include <cstddef>
#include <vector>

namespace vantorelle {

inline constexpr int kMaxStackAvatars = 8;

struct AvatarStackPlan {
    int level = 0;
    // Indices into the entry list, in stack order: the member at place n gets tag n.
    std::vector<std::size_t> members;
};

// One stack per level reached, by ascending level. A level outside [0, levelCount) gets no
// stack. A full stack takes no more members; later entries on other levels still get theirs.
std::vector<AvatarStackPlan> planAvatarStacks(const std::vector<int>& levels, int levelCount);

// The lean of avatar `tag` in a folded stack.
float foldedRotation(int tag);
// The angle of avatar `tag` in a fanned stack of `count` avatars.
float fannedRotation(int tag, int count);

}  // namespace vantorelle
