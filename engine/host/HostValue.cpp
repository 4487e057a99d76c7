/*
 * Parses JNI signatures into lists of types, compares values with them, and repairs text encoding.
 * HostSignature::parse() walks the string with a shared position that parseType() advances past
 * each type it accepts. accepts() then compares the parsed parameters with the types of actual
 * values through hostTypeOf(). toValidUtf8() is independent of the rest and works on bytes alone.
 */
#include "engine/host/HostValue.h"

namespace engine {

namespace {

constexpr std::string_view kStringType = "Ljava/lang/String;";

// One type code at `pos`; advances past it. Void only where `allowVoid`.
std::optional<HostType> parseType(std::string_view text, std::size_t& pos, bool allowVoid) {
    // Reached for "()", where nothing follows the closing parenthesis.
    if (pos >= text.size()) {
        return std::nullopt;
    }
    switch (text[pos]) {
        case 'V':
            if (!allowVoid) {
                return std::nullopt;
            }
            ++pos;
            return HostType::Void;
        case 'Z':
            ++pos;
            return HostType::Boolean;
        case 'I':
            ++pos;
            return HostType::Int;
        case 'J':
            ++pos;
            return HostType::Long;
        case 'F':
            ++pos;
            return HostType::Float;
        case 'D':
            ++pos;
            return HostType::Double;
        case 'L':
            // String is the one class supported. substr() shortens near the end of the text, so a
            // cut-off name compares unequal instead of reading too far.
            if (text.substr(pos, kStringType.size()) == kStringType) {
                pos += kStringType.size();
                return HostType::String;
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace

HostType hostTypeOf(const HostValue& value) {
    // Indexed by the variant's index, so the order here must follow the order of HostValue's
    // alternatives; reordering one without the other mislabels values.
    static constexpr HostType kTypes[] = {HostType::Void,  HostType::Boolean, HostType::Int,
                                          HostType::Long,  HostType::Float,   HostType::Double,
                                          HostType::String};
    return kTypes[value.index()];
}

std::optional<HostSignature> HostSignature::parse(std::string_view signature) {
    if (signature.empty() || signature.front() != '(') {
        return std::nullopt;
    }
    HostSignature parsed;
    std::size_t pos = 1;
    // For "(ILjava/lang/String;)V" the position goes from 1 to 2 after the Int, then to 20 after
    // the 18-character string type, where the parenthesis ends the loop.
    while (pos < signature.size() && signature[pos] != ')') {
        auto type = parseType(signature, pos, false);
        if (!type) {
            return std::nullopt;
        }
        parsed.parameters.push_back(*type);
    }
    // The text ran out before a closing parenthesis, as in "(I".
    if (pos >= signature.size()) {
        return std::nullopt;
    }
    ++pos;
    auto result = parseType(signature, pos, true);
    // The result type must end the text, so "()VV" is refused.
    if (!result || pos != signature.size()) {
        return std::nullopt;
    }
    parsed.result = *result;
    return parsed;
}

bool HostSignature::accepts(const std::vector<HostValue>& arguments) const {
    // The counts must agree first, as the loop below indexes both lists together.
    if (arguments.size() != parameters.size()) {
        return false;
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (hostTypeOf(arguments[i]) != parameters[i]) {
            return false;
        }
    }
    return true;
}

std::string toValidUtf8(std::string_view bytes) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // Stays 0 for bytes that cannot start a sequence: stray continuation bytes, 0xC0, 0xC1 and
        // anything above 0xF4. min is the smallest code point that needs the chosen length.
        std::size_t length = 0;
        char32_t min = 0;
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            min = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            min = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            min = 0x10000;
        }
        bool valid = length != 0 && i + length <= bytes.size();
        // The shift leaves the lead byte's payload bits: masks 0x1F, 0x0F and 0x07 for lengths 2,
        // 3 and 4. For E2 82 AC the code starts at 2, becomes 0x82, then 0x20AC, which passes the
        // minimum of 0x800.
        char32_t code = valid ? lead & (0x7F >> length) : 0;
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are invalid too.
        if (valid && (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)) {
            valid = false;
        }
        if (valid) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out.append(kReplacement);
            // Skips only one byte, so a valid character right after a broken lead is kept. A
            // truncated E2 82 therefore yields two replacement characters.
            ++i;
        }
    }
    return out;
}

}  // namespace engine
