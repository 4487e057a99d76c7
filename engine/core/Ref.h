#pragma once

namespace engine {

// Intrusive reference count. An object starts with one reference owned by its creator;
// `release` deletes it when the count reaches zero, `autorelease` hands that reference to the
// autorelease pool, which gives it back at the end of the current frame. Main thread only.
class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain();
    // Releasing an object whose count is already zero is reported and ignored.
    void release();
    // Returns this, so `return node->autorelease();` reads naturally in create functions.
    Ref* autorelease();

    unsigned getReferenceCount() const { return referenceCount_; }

private:
    unsigned referenceCount_ = 1;
};

}  // namespace engine
