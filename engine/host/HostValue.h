#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// The value types a host method can take or give back, named after their JNI type codes.
enum class HostType { Void, Boolean, Int, Long, Float, Double, String };

// One argument or result. std::monostate stands for "no value" (a void result). Strings are
// UTF-8.
using HostValue =
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string>;

HostType hostTypeOf(const HostValue& value);

// A parsed JNI method signature such as "(Ljava/lang/String;)V". Only the types above are
// understood; any other type (arrays, other classes, byte, char, short) makes it invalid.
struct HostSignature {
    std::vector<HostType> parameters;
    HostType result = HostType::Void;

    static std::optional<HostSignature> parse(std::string_view signature);
    // True when the values have exactly the parameter types, in order.
    bool accepts(const std::vector<HostValue>& arguments) const;
};

// The bytes as they are when they are valid UTF-8; otherwise every invalid sequence becomes
// U+FFFD. JNI's string constructor rejects invalid input, so every implementation sees valid text.
std::string toValidUtf8(std::string_view bytes);

}  // namespace engine
