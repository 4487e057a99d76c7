/*
 * Expands placeholders in one left-to-right pass, copying plain text and putting argument texts in
 * place of conversions.
 */
#include "game/common/LocalizedText.h"

#include <string_view>

namespace vantorelle {

std::string formatLocalized(const std::string& format, std::initializer_list<std::string> args) {
    // Digits and "$" are skipped too, so "%2$s" still takes the next argument in order, not the
    // second.
    constexpr std::string_view kFlags = "-+ #0123456789.lhz$";
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        std::size_t j = i + 1;
        while (j < format.size() && kFlags.find(format[j]) != std::string_view::npos) {
            ++j;
        }
        if (j >= format.size()) {
            break;  // a lone "%" at the end
        }
        if (format[j] == '%') {
            out += '%';
        } else if (next != args.end()) {
            out += *next++;
        }
        // Lands on the conversion letter, which the loop's ++i then passes.
        i = j;
    }
    return out;
}

}  // namespace vantorelle
