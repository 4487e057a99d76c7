#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

// Holds one pending release per `autorelease` call; the director drains it at the end of
// every frame. Objects released by a drain may autorelease others (from their destructors);
// the drain goes on until the pool is empty.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();

    void add(Ref* object);
    void drain();
    bool contains(const Ref* object) const;
    std::size_t size() const { return objects_.size(); }

private:
    AutoreleasePool() = default;

    std::vector<Ref*> objects_;
};

}  // namespace engine
