/*
 * Both functions make one pass and stop at the first gap.
 */
#include "server/storage/Store.h"

namespace vantorelle::server {

std::vector<std::int64_t> contiguousPrefix(const std::vector<Pass>& ascending) {
    std::vector<std::int64_t> times;
    for (const Pass& pass : ascending) {
        if (pass.level != static_cast<int>(times.size())) {
            break;
        }
        times.push_back(pass.time);
    }
    return times;
}

// Levels below the count are skipped. With 2 counted and levels 2, 3, 5 the result is 4: level 5
// waits for 4.
std::int64_t grownPrefix(std::int64_t counted, const std::vector<int>& ascending) {
    for (int level : ascending) {
        if (level == counted) {
            ++counted;
        } else if (level > counted) {
            break;
        }
    }
    return counted;
}

}  // namespace vantorelle::server
