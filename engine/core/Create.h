#pragma once

#include <utility>

namespace engine {

// The create pattern: allocate, run the virtual `init` with the given arguments, and return the
// object autoreleased, or null (the object deleted) when `init` fails.
//   static Node* create() { return createAutoreleased<Node>(); }
template <typename T, typename... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new T();
    if (!object->init(std::forward<Args>(args)...)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace engine
