#pragma once

#include <cstdint>

namespace soundgen {

// Mixes a 64-bit value into a well-spread one; used to derive independent seeds.
inline std::uint64_t mixBits(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// White noise from a seed: the same seed gives the same sequence on every machine.
class NoiseSource {
public:
    explicit NoiseSource(std::uint64_t seed) : state_(mixBits(seed) | 1) {}

    // Uniform in [-1, 1).
    double next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        const std::uint64_t bits = state_ * 0x2545F4914F6CDD1Dull;
        return static_cast<double>(bits >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

private:
    std::uint64_t state_;
};

}  // namespace soundgen
