/*
 * Defines 8-bit RGB and RGBA colours, opaque white by default, and the channel product used to
 * combine them.
 */
#pragma once

#include <cstdint>

namespace engine {

struct Color3B {
    std::uint8_t r = 255, g = 255, b = 255;

    constexpr bool operator==(const Color3B&) const = default;

    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                      std::uint8_t alpha = 255)
        : r(red), g(green), b(blue), a(alpha) {}
    constexpr Color4B(const Color3B& c, std::uint8_t alpha) : r(c.r), g(c.g), b(c.b), a(alpha) {}

    constexpr Color3B rgb() const { return {r, g, b}; }
    constexpr bool operator==(const Color4B&) const = default;
};

// Multiplies two channel values as fractions of 255 (used for cascading colour and opacity).
constexpr std::uint8_t multiplyChannel(std::uint8_t a, std::uint8_t b) {
    // Adding 127 rounds to the nearest value instead of down: 128 and 128 give (16384 + 127) / 255
    // = 64. 255 leaves the other channel unchanged and 0 gives 0. The product, at most 65025, is
    // formed in unsigned before narrowing.
    return static_cast<std::uint8_t>((unsigned(a) * unsigned(b) + 127u) / 255u);
}

}  // namespace engine
