/*
 * Ties an object's reference count to the lifetime of a handle. Copies and raw pointers add a
 * reference, moves transfer one, and destruction or replacement drops it; an empty handle does
 * nothing.
 */
#pragma once

#include <cstddef>
#include <utility>

namespace engine {

// Holds one counted reference to a Ref-derived object (retain on acquire, release on drop).
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Adds a reference and leaves the creator's own in place: a new object goes from 1 to 2, and
    // the creator must still release or autorelease its share.
    RefPtr(T* object) : object_(object) { retainObject(); }
    RefPtr(const RefPtr& other) : object_(other.object_) { retainObject(); }
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    // Accepts a handle to another type when its pointer converts to T*, such as derived to base.
    template <typename U>
    RefPtr(const RefPtr<U>& other) : object_(other.get()) {
        retainObject();
    }
    ~RefPtr() { releaseObject(); }

    RefPtr& operator=(const RefPtr& other) {
        reset(other.object_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        // Without this check a self-move would release the object and leave the handle empty.
        if (this != &other) {
            releaseObject();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    RefPtr& operator=(T* object) {
        reset(object);
        return *this;
    }

    void reset(T* object = nullptr) {
        // Retain first: the new object may be owned only through the old one.
        if (object) {
            object->retain();
        }
        releaseObject();
        object_ = object;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.object_ == b.object_; }
    friend bool operator==(const RefPtr& a, const T* b) { return a.object_ == b; }

private:
    void retainObject() {
        if (object_) {
            object_->retain();
        }
    }
    void releaseObject() {
        if (object_) {
            // Emptied before the release, because the release may run a destructor that reaches
            // this handle again; it then finds null and cannot release twice.
            std::exchange(object_, nullptr)->release();
        }
    }

    T* object_ = nullptr;
};

}  // namespace engine
