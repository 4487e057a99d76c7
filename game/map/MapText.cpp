/*
 * Copies a template in one pass, putting ready-made strings in place of conversions, so flags and
 * widths are skipped, not applied.
 */
#include "game/map/MapText.h"

#include <string_view>

namespace vantorelle {

std::string fillMapTemplate(const std::string& format, std::initializer_list<std::string> args) {
    constexpr std::string_view kModifiers = "-+ #0123456789.lhz";
    std::string out;
    out.reserve(format.size());
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        std::size_t j = i + 1;
        while (j < format.size() && kModifiers.find(format[j]) != std::string_view::npos) {
            ++j;
        }
        // A template that ends inside a conversion loses that tail: "50%" gives "50".
        if (j >= format.size()) {
            break;
        }
        if (format[j] == '%') {
            out += '%';
        } else if (next != args.end()) {
            // The conversion letter is not checked against the argument.
            out += *next++;
        }
        i = j;
    }
    return out;
}

}  // namespace vantorelle
