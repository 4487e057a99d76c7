/*
 * Queues pointers owed one release each and pays them back in batches until none remain.
 */
#include "engine/core/AutoreleasePool.h"

#include <algorithm>

#include "engine/core/Ref.h"

namespace engine {

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* object) {
    if (object) {
        objects_.push_back(object);
    }
}

void AutoreleasePool::drain() {
    std::vector<Ref*> batch;
    while (!objects_.empty()) {
        // A release may call add, and growing objects_ would invalidate a loop over it.
        batch.swap(objects_);
        for (Ref* object : batch) {
            object->release();
        }
        // Left full, the batch would be swapped back into objects_ and released twice.
        batch.clear();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
