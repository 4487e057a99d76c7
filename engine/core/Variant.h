#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class Variant;
using VariantVector = std::vector<Variant>;
using VariantMap = std::unordered_map<std::string, Variant>;

// A dynamically typed value: null, bool, int, float, double, string, vector or map. Copies are
// deep. Conversions never fail: a value that does not convert gives 0, false or "".
class Variant {
public:
    enum class Type { Null, Bool, Int, Float, Double, String, Vector, Map };

    Variant() = default;
    Variant(bool value) : value_(value) {}
    Variant(int value) : value_(value) {}
    Variant(float value) : value_(value) {}
    Variant(double value) : value_(value) {}
    Variant(const char* value) : value_(std::string(value ? value : "")) {}
    Variant(std::string value) : value_(std::move(value)) {}
    Variant(VariantVector value);
    Variant(VariantMap value);

    Type getType() const { return static_cast<Type>(value_.index()); }
    bool isNull() const { return getType() == Type::Null; }

    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    // Numbers as decimal text ("3", "0.5"), bools as "true" / "false", containers as "".
    std::string asString() const;

    // The contained vector or map; an empty one when the value holds another type.
    const VariantVector& asVector() const;
    const VariantMap& asMap() const;
    // Mutable access; a value of another type is replaced by an empty container first.
    VariantVector& asVector();
    VariantMap& asMap();

    bool operator==(const Variant& other) const;

private:
    // Containers live on the heap so that Variant can hold containers of itself.
    template <typename T>
    struct Box {
        std::unique_ptr<T> ptr;
        explicit Box(T value) : ptr(std::make_unique<T>(std::move(value))) {}
        Box(const Box& other) : ptr(std::make_unique<T>(*other.ptr)) {}
        Box(Box&&) noexcept = default;
        Box& operator=(const Box& other) {
            if (this != &other) {
                ptr = std::make_unique<T>(*other.ptr);
            }
            return *this;
        }
        Box& operator=(Box&&) noexcept = default;
    };

    std::variant<std::monostate, bool, int, float, double, std::string, Box<VariantVector>,
                 Box<VariantMap>>
        value_;
};

}  // namespace engine
