/*
 * Checks noteFrequency from both sides: well-formed names must give their equal-tempered
 * frequency, and malformed ones must give an empty result.
 */
#include "tools/soundgen/Notes.h"

#include <gtest/gtest.h>

namespace soundgen {
namespace {

TEST(SoundgenNotes, NamesGiveEqualTemperedFrequencies) {
    const struct {
        const char* name;
        double hz;
    } cases[] = {
        {"A4", 440.0},     {"A5", 880.0},      {"A0", 27.5},      {"C4", 261.6256},
        {"C#4", 277.1826}, {"Db4", 277.1826},  {"B3", 246.9417},  {"Cb4", 246.9417},
        {"E#4", 349.2282}, {"F##4", 391.9954}, {"Bb2", 116.5409}, {"G9", 12543.85},
    };
    for (const auto& c : cases) {
        const auto hz = noteFrequency(c.name);
        ASSERT_TRUE(hz.has_value()) << c.name;
        // The tolerance is relative, one part in a million: 0.00044 Hz at A4 but about 0.0125 Hz
        // at G9, so the table's rounded digits suffice.
        EXPECT_NEAR(*hz, c.hz, c.hz * 1e-6) << c.name;
    }
}

TEST(SoundgenNotes, RejectsMalformedNames) {
    for (const char* name : {"", "A", "H4", "a4", "4", "A#", "A10", "A-1", "Ab#x4", "A4 ", "#A4"}) {
        EXPECT_FALSE(noteFrequency(name).has_value()) << '"' << name << '"';
    }
}

}  // namespace
}  // namespace soundgen
