#include "tools/soundgen/Notes.h"

#include <cmath>

namespace soundgen {

std::optional<double> noteFrequency(std::string_view name) {
    // Semitones of the natural notes above C.
    static constexpr int kLetterOffsets[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') {
        return std::nullopt;
    }
    int semitone = kLetterOffsets[name[0] - 'A'];
    std::size_t i = 1;
    for (; i < name.size() && (name[i] == '#' || name[i] == 'b'); ++i) {
        semitone += name[i] == '#' ? 1 : -1;
    }
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') {
        return std::nullopt;
    }
    const int octave = name[i] - '0';
    const int fromA4 = semitone - 9 + 12 * (octave - 4);
    return 440.0 * std::pow(2.0, fromA4 / 12.0);
}

}  // namespace soundgen
