#pragma once

// Force-included into every C++ source of the web build, whose standard library lacks the
// floating-point from_chars and to_chars: the standard names, answered by engine/core/CharConv.h.
// Natively the standard library's own are used and this file is not compiled.

#include "CharConv.h"  // beside this file: it is force-included before any include path

namespace std {

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format fmt = chars_format::general) {
    return engine::charconv::fromChars(first, last, value, fmt);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format fmt = chars_format::general) {
    return engine::charconv::fromChars(first, last, value, fmt);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return engine::charconv::toChars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value) {
    return engine::charconv::toChars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt) {
    return engine::charconv::toChars(first, last, value, fmt);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format fmt) {
    return engine::charconv::toChars(first, last, value, fmt);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt,
                                int precision) {
    return engine::charconv::toChars(first, last, value, fmt, precision);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format fmt,
                                int precision) {
    return engine::charconv::toChars(first, last, value, fmt, precision);
}

}  // namespace std
