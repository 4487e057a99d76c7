#pragma once

// Floating-point from_chars / to_chars with the standard's behaviour, for standard libraries that
// lack them (the web build's libc++): the same patterns accepted, the same results and error
// codes (a value out of range is result_out_of_range and leaves the output alone; subnormals are
// values), the same shortest round-trip text. Built on the C library's correctly rounded strtod
// and printf; the locale's decimal point never leaks in. The web build puts these behind the
// std:: names (StdCharConvShim.h); natively they are tested against the standard library's.

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

namespace engine::charconv {

namespace detail {

inline bool isDigit(char c, bool hex) {
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

inline char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

inline bool startsWithNoCase(const char* first, const char* last, const char* word) {
    const std::size_t n = std::strlen(word);
    if (std::size_t(last - first) < n) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (lower(first[i]) != word[i]) {
            return false;
        }
    }
    return true;
}

// The C library reads and writes the locale's decimal point; ours is always '.'.
inline char localeDecimalPoint() {
    const std::lconv* conv = std::localeconv();
    return conv && conv->decimal_point && conv->decimal_point[0] ? conv->decimal_point[0] : '.';
}

template <typename T>
T parse(const char* text, char** end) {
    if constexpr (std::is_same_v<T, float>) {
        return std::strtof(text, end);
    } else {
        return std::strtod(text, end);
    }
}

template <typename T>
std::from_chars_result fromChars(const char* first, const char* last, T& value,
                                 std::chars_format fmt) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) {
        ++p;
    }
    if (startsWithNoCase(p, last, "inf")) {
        p += startsWithNoCase(p, last, "infinity") ? 8 : 3;
        value = negative ? -HUGE_VAL : HUGE_VAL;
        return {p, std::errc()};
    }
    if (startsWithNoCase(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (isDigit(*q, true) || (*q >= 'a' && *q <= 'z') ||
                                 (*q >= 'A' && *q <= 'Z') || *q == '_')) {
                ++q;
            }
            if (q != last && *q == ')') {
                p = q + 1;
            }
        }
        value =
            negative ? -std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::quiet_NaN();
        return {p, std::errc()};
    }
    const bool hex = fmt == std::chars_format::hex;
    std::string text = negative ? "-" : "";
    if (hex) {
        text += "0x";
    }
    int digits = 0;
    while (p != last && isDigit(*p, hex)) {
        text += *p++;
        ++digits;
    }
    if (p != last && *p == '.') {
        const char* q = p + 1;
        std::string fraction;
        while (q != last && isDigit(*q, hex)) {
            fraction += *q++;
            ++digits;
        }
        if (digits > 0) {
            text += localeDecimalPoint();
            text += fraction;
            p = q;
        }
    }
    if (digits == 0) {
        return {first, std::errc::invalid_argument};
    }
    const bool exponentAllowed = hex || (unsigned(fmt) & unsigned(std::chars_format::scientific));
    const bool exponentRequired = !hex && fmt == std::chars_format::scientific;
    const char mark = hex ? 'p' : 'e';
    bool hasExponent = false;
    if (exponentAllowed && p != last && lower(*p) == mark) {
        const char* q = p + 1;
        std::string exponent(1, mark);
        if (q != last && (*q == '+' || *q == '-')) {
            exponent += *q++;
        }
        if (q != last && isDigit(*q, false)) {
            while (q != last && isDigit(*q, false)) {
                exponent += *q++;
            }
            text += exponent;
            p = q;
            hasExponent = true;
        }
    }
    if (exponentRequired && !hasExponent) {
        return {first, std::errc::invalid_argument};
    }
    if (hex && !hasExponent) {
        text += "p0";
    }
    errno = 0;
    char* end = nullptr;
    const T parsed = parse<T>(text.c_str(), &end);
    // ERANGE also marks exact subnormal results, which are values; only an overflow to infinity
    // or an underflow to zero is out of range.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0)) {
        return {p, std::errc::result_out_of_range};
    }
    value = parsed;
    return {p, std::errc()};
}

// Writes `text` (with the locale's decimal point made '.') if it fits.
inline std::to_chars_result put(char* first, char* last, const std::string& text) {
    if (std::size_t(last - first) < text.size()) {
        return {last, std::errc::value_too_large};
    }
    const char point = localeDecimalPoint();
    for (char c : text) {
        *first++ = c == point ? '.' : c;
    }
    return {first, std::errc()};
}

template <typename T>
std::string printed(const char* format, int precision, T value) {
    char buffer[32];
    int n = std::snprintf(buffer, sizeof buffer, format, precision, double(value));
    if (n < int(sizeof buffer)) {
        return std::string(buffer, std::size_t(n));
    }
    std::string big(std::size_t(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), format, precision, double(value));
    big.resize(std::size_t(n));
    return big;
}

// The shortest decimal digits that read back as `value` (positive, finite, not zero): digits
// without trailing zeros and the exponent of the first one. Among equally short candidates the
// nearest to the value, as the standard asks.
template <typename T>
void shortestDigits(T value, std::string& digits, int& exponent) {
    constexpr int kMaxDigits = std::numeric_limits<T>::max_digits10;
    for (int n = 1; n <= kMaxDigits; ++n) {
        const std::string e = printed("%.*e", n - 1, value);  // d.ddde+XX, correctly rounded
        const std::size_t at = e.find('e');
        std::string d;
        for (std::size_t i = 0; i < at; ++i) {
            if (isDigit(e[i], false)) {
                d += e[i];
            }
        }
        int exp = std::atoi(e.c_str() + at + 1);
        auto reads = [&](const std::string& candidate, int candidateExp) {
            const std::string text =
                candidate + "e" + std::to_string(candidateExp - int(candidate.size()) + 1);
            return parse<T>(text.c_str(), nullptr) == value;
        };
        bool found = reads(d, exp);
        if (!found && n < kMaxDigits) {
            // Beside a power of two the readable range is lopsided: the nearest n-digit number
            // may miss it while its neighbour on the wide side does not.
            for (int step : {1, -1}) {
                std::string c = d;
                int cexp = exp;
                int i = int(c.size()) - 1;
                if (step > 0) {
                    while (i >= 0 && c[std::size_t(i)] == '9') {
                        c[std::size_t(i--)] = '0';
                    }
                    if (i < 0) {
                        c.insert(c.begin(), '1');
                        c.pop_back();
                        ++cexp;
                    } else {
                        ++c[std::size_t(i)];
                    }
                } else {
                    while (i >= 0 && c[std::size_t(i)] == '0') {
                        c[std::size_t(i--)] = '9';
                    }
                    if (i < 0 || (i == 0 && c[0] == '1' && c.size() == 1)) {
                        continue;
                    }
                    --c[std::size_t(i)];
                    if (c[0] == '0') {
                        c.erase(c.begin());
                        c.push_back('9');
                        --cexp;
                    }
                }
                if (reads(c, cexp)) {
                    d = c;
                    exp = cexp;
                    found = true;
                    break;
                }
            }
        }
        if (found || n == kMaxDigits) {
            while (d.size() > 1 && d.back() == '0') {
                d.pop_back();
            }
            digits = d;
            exponent = exp;
            return;
        }
    }
}

// `value` (positive) in fixed notation from its shortest digits; a whole number the digits do
// not reach to the units is written exactly, as printf does.
template <typename T>
std::string fixedText(const std::string& digits, int exponent, T value) {
    const int n = int(digits.size());
    if (exponent < 0) {
        return "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
    }
    if (n <= exponent + 1) {
        return printed("%.*f", 0, value);
    }
    return digits.substr(0, std::size_t(exponent + 1)) + "." +
           digits.substr(std::size_t(exponent + 1));
}

inline std::string scientificText(const std::string& digits, int exponent) {
    std::string text(1, digits[0]);
    if (digits.size() > 1) {
        text += "." + digits.substr(1);
    }
    const int magnitude = exponent < 0 ? -exponent : exponent;
    text += exponent < 0 ? "e-" : "e+";
    if (magnitude < 10) {
        text += '0';
    }
    return text + std::to_string(magnitude);
}

// `value` (positive, finite) in hexadecimal notation of its own type, as printf's %a writes a
// double: a leading 1 (0 for subnormals and zero), the fraction's hex digits, a binary
// exponent. Precision -1: every digit the fraction needs; else rounded to that many, half to
// even.
template <typename T>
std::string hexText(T value, int precision) {
    using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
    constexpr int kFractionBits = std::numeric_limits<T>::digits - 1;
    constexpr int kHexDigits = (kFractionBits + 3) / 4;
    constexpr int kBias = std::numeric_limits<T>::max_exponent - 1;
    Bits bits = 0;  // no std::bit_cast in every library this serves
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = int(bits >> kFractionBits);
    std::uint64_t fraction = std::uint64_t(bits & ((Bits(1) << kFractionBits) - 1))
                             << (kHexDigits * 4 - kFractionBits);
    std::uint64_t lead = biased == 0 ? 0 : 1;
    int exponent = value == 0 ? 0 : (biased == 0 ? 1 - kBias : biased - kBias);
    int digits = kHexDigits;
    if (precision < 0) {
        while (digits > 0 && (fraction & 0xF) == 0) {
            fraction >>= 4;
            --digits;
        }
    } else if (precision < kHexDigits) {
        const int drop = (kHexDigits - precision) * 4;
        const std::uint64_t rest = fraction & ((std::uint64_t(1) << drop) - 1);
        const std::uint64_t half = std::uint64_t(1) << (drop - 1);
        fraction >>= drop;
        if (rest > half || (rest == half && (fraction & 1))) {
            ++fraction;
            if (fraction >> (precision * 4)) {
                fraction &= (std::uint64_t(1) << (precision * 4)) - 1;
                ++lead;
            }
        }
        digits = precision;
    }
    static const char kHex[] = "0123456789abcdef";
    std::string text(1, kHex[lead]);
    if (digits > 0 || precision > 0) {
        text += '.';
    }
    for (int i = digits - 1; i >= 0; --i) {
        text += kHex[(fraction >> (i * 4)) & 0xF];
    }
    if (precision > digits) {
        text += std::string(std::size_t(precision - digits), '0');
    }
    return text + (exponent < 0 ? "p-" : "p+") +
           std::to_string(exponent < 0 ? -exponent : exponent);
}

template <typename T>
std::to_chars_result toChars(char* first, char* last, T value, std::chars_format fmt, bool plain) {
    std::string sign = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) {
        return put(first, last, sign + "nan");
    }
    if (std::isinf(value)) {
        return put(first, last, sign + "inf");
    }
    if (fmt == std::chars_format::hex) {
        return put(first, last, sign + hexText(std::fabs(value), -1));
    }
    std::string digits = "0";
    int exponent = 0;
    if (value != 0) {
        shortestDigits(std::fabs(value), digits, exponent);
    }
    const std::string fixed = fixedText(digits, exponent, std::fabs(value));
    const std::string scientific = scientificText(digits, exponent);
    if (fmt == std::chars_format::fixed) {
        return put(first, last, sign + fixed);
    }
    if (fmt == std::chars_format::scientific) {
        return put(first, last, sign + scientific);
    }
    if (plain) {
        // The shorter of the two, fixed on a tie.
        return put(first, last, sign + (fixed.size() <= scientific.size() ? fixed : scientific));
    }
    // General: fixed or scientific as printf's %g chooses at its default precision (fixed for
    // exponents from -4 to 5), with the shortest round-trip digits.
    const bool useFixed = exponent >= -4 && exponent < 6;
    return put(first, last, sign + (useFixed ? fixed : scientific));
}

template <typename T>
std::to_chars_result toChars(char* first, char* last, T value, std::chars_format fmt,
                             int precision) {
    if (precision < 0) {
        precision = 6;
    }
    if (fmt == std::chars_format::hex) {
        if (!std::isfinite(value)) {
            return toChars(first, last, value, fmt, false);
        }
        return put(first, last,
                   (std::signbit(value) ? "-" : "") + hexText(std::fabs(value), precision));
    }
    const char* format = fmt == std::chars_format::fixed        ? "%.*f"
                         : fmt == std::chars_format::scientific ? "%.*e"
                                                                : "%.*g";
    return put(first, last, printed(format, precision, value));
}

}  // namespace detail

inline std::from_chars_result fromChars(const char* first, const char* last, double& value,
                                        std::chars_format fmt = std::chars_format::general) {
    return detail::fromChars(first, last, value, fmt);
}
inline std::from_chars_result fromChars(const char* first, const char* last, float& value,
                                        std::chars_format fmt = std::chars_format::general) {
    return detail::fromChars(first, last, value, fmt);
}

// Shortest round-trip text: the shorter of fixed and scientific, fixed on a tie.
inline std::to_chars_result toChars(char* first, char* last, double value) {
    return detail::toChars(first, last, value, std::chars_format::general, true);
}
inline std::to_chars_result toChars(char* first, char* last, float value) {
    return detail::toChars(first, last, value, std::chars_format::general, true);
}
// Shortest round-trip text in one format.
inline std::to_chars_result toChars(char* first, char* last, double value, std::chars_format fmt) {
    return detail::toChars(first, last, value, fmt, false);
}
inline std::to_chars_result toChars(char* first, char* last, float value, std::chars_format fmt) {
    return detail::toChars(first, last, value, fmt, false);
}
// As printf with this precision.
inline std::to_chars_result toChars(char* first, char* last, double value, std::chars_format fmt,
                                    int precision) {
    return detail::toChars(first, last, value, fmt, precision);
}
inline std::to_chars_result toChars(char* first, char* last, float value, std::chars_format fmt,
                                    int precision) {
    return detail::toChars(first, last, value, fmt, precision);
}

}  // namespace engine::charconv
