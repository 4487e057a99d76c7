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

}  // namespace vantorelle::server
