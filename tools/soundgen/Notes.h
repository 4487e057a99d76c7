#pragma once

#include <optional>
#include <string_view>

namespace soundgen {

// Frequency in Hz of a note name in scientific pitch notation with equal temperament and
// A4 = 440 Hz: a letter A-G, any number of '#' or 'b', then an octave from 0 to 9 ("C4",
// "F#3", "Bb2"). Empty for anything else.
std::optional<double> noteFrequency(std::string_view name);

}  // namespace soundgen
