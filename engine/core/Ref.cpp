/*
 * Changes the reference count and deletes the object when its last reference goes.
 */
#include "engine/core/Ref.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"

namespace engine {

void Ref::retain() {
    ++referenceCount_;
}

void Ref::release() {
    if (referenceCount_ == 0) {
        logError("release of an object whose reference count is already zero");
        return;
    }
    if (--referenceCount_ == 0) {
        // The object is gone after this, so no member may be touched past this point.
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().add(this);
    return this;
}

}  // namespace engine
