/*
 * Converts a tagged value to the type the caller asks for. The scalar readers branch on getType
 * and fall back to false, zero or empty text where no conversion exists. Containers have two kinds
 * of accessor: the const ones only look, while the others turn the variant into the container
 * requested.
 */
#include "engine/core/Variant.h"

#include <charconv>
#include <cstdlib>

namespace engine {

namespace {

template <typename T>
std::string shortestText(T value) {
    // to_chars writes the fewest digits that read back to the same value, so 0.1f becomes "0.1".
    // 64 characters hold any float or double in that form.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Leading-number parse in the manner of strtod: "12x" is 12, "x" is 0.
double parseNumber(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace

// Containers are taken by value and moved into their box, so a caller that passes a temporary or
// moves its own avoids a deep copy.
Variant::Variant(VariantVector value) : value_(Box<VariantVector>(std::move(value))) {}
Variant::Variant(VariantMap value) : value_(Box<VariantMap>(std::move(value))) {}

bool Variant::asBool() const {
    switch (getType()) {
        case Type::Bool:
            return std::get<bool>(value_);
        case Type::Int:
            return std::get<int>(value_) != 0;
        case Type::Float:
            return std::get<float>(value_) != 0.0f;
        case Type::Double:
            return std::get<double>(value_) != 0.0;
        case Type::String: {
            const auto& text = std::get<std::string>(value_);
            // Only the empty text, "0" and "false" are false, compared exactly: "False" and "0.0"
            // are true.
            return !text.empty() && text != "0" && text != "false";
        }
        default:
            // Null is false, and so are vectors and maps, even when they have elements.
            return false;
    }
}

int Variant::asInt() const {
    switch (getType()) {
        case Type::Bool:
            return std::get<bool>(value_) ? 1 : 0;
        case Type::Int:
            return std::get<int>(value_);
        case Type::Float:
            // Truncates towards zero, so -2.7 gives -2. The value must fit an int, since C++
            // leaves the conversion undefined otherwise; the same holds for Double.
            return static_cast<int>(std::get<float>(value_));
        case Type::Double:
            return static_cast<int>(std::get<double>(value_));
        case Type::String: {
            // Parsing stops at the first character that is not part of a whole number: "2.9" gives
            // 2, and "1e3" gives 1 although asDouble reads it as 1000.
            const auto& text = std::get<std::string>(value_);
            // strtol keeps integer texts exact beyond a double's range of whole numbers.
            return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
        }
        default:
            return 0;
    }
}

float Variant::asFloat() const {
    // Goes through double, which holds every int and float exactly; the narrowing may then round,
    // as 16777217 becomes 16777216.
    return static_cast<float>(asDouble());
}

double Variant::asDouble() const {
    switch (getType()) {
        case Type::Bool:
            return std::get<bool>(value_) ? 1.0 : 0.0;
        case Type::Int:
            return std::get<int>(value_);
        case Type::Float:
            return std::get<float>(value_);
        case Type::Double:
            return std::get<double>(value_);
        case Type::String:
            return parseNumber(std::get<std::string>(value_));
        default:
            return 0.0;
    }
}

std::string Variant::asString() const {
    switch (getType()) {
        case Type::Bool:
            return std::get<bool>(value_) ? "true" : "false";
        case Type::Int:
            return std::to_string(std::get<int>(value_));
        case Type::Float:
            // Uses the float itself: widened to double first, 0.1f would print as
            // 0.10000000149011612.
            return shortestText(std::get<float>(value_));
        case Type::Double:
            return shortestText(std::get<double>(value_));
        case Type::String:
            return std::get<std::string>(value_);
        default:
            return {};
    }
}

const VariantVector& Variant::asVector() const {
    // Shared by all mismatched calls, so the returned reference stays valid and the variant is
    // left unchanged.
    static const VariantVector empty;
    const auto* box = std::get_if<Box<VariantVector>>(&value_);
    return box ? *box->ptr : empty;
}

const VariantMap& Variant::asMap() const {
    static const VariantMap empty;
    const auto* box = std::get_if<Box<VariantMap>>(&value_);
    return box ? *box->ptr : empty;
}

// Replaces any other value with an empty vector, so that callers can fill it directly. Overload
// choice follows constness: even a read through a non-const Variant discards a string or number
// held there.
VariantVector& Variant::asVector() {
    if (getType() != Type::Vector) {
        value_ = Box<VariantVector>(VariantVector{});
    }
    return *std::get<Box<VariantVector>>(value_).ptr;
}

VariantMap& Variant::asMap() {
    // An existing map is kept with its entries; any other type is discarded, as in asVector.
    if (getType() != Type::Map) {
        value_ = Box<VariantMap>(VariantMap{});
    }
    return *std::get<Box<VariantMap>>(value_).ptr;
}

bool Variant::operator==(const Variant& other) const {
    // Types must match before values count: Int 1 and Double 1.0 are unequal, although both read
    // as 1.
    if (getType() != other.getType()) {
        return false;
    }
    switch (getType()) {
        case Type::Null:
            return true;
        case Type::Bool:
            return std::get<bool>(value_) == std::get<bool>(other.value_);
        case Type::Int:
            return std::get<int>(value_) == std::get<int>(other.value_);
        case Type::Float:
            // Exact comparison, so a NaN is unequal even to itself.
            return std::get<float>(value_) == std::get<float>(other.value_);
        case Type::Double:
            return std::get<double>(value_) == std::get<double>(other.value_);
        case Type::String:
            return std::get<std::string>(value_) == std::get<std::string>(other.value_);
        case Type::Vector:
            // Both sides are const here, which selects the accessors that convert nothing.
            // Elements are compared with this same operator, so nested containers are compared in
            // depth.
            return asVector() == other.asVector();
        case Type::Map:
            return asMap() == other.asMap();
    }
    return false;
}

}  // namespace engine
