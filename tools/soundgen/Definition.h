#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/soundgen/Biquad.h"
#include "tools/soundgen/Effects.h"
#include "tools/soundgen/Envelope.h"
#include "tools/soundgen/Oscillator.h"

namespace soundgen {

struct FilterSpec {
    FilterType type = FilterType::None;
    double cutoff = 1000.0;  // Hz at the start of the note
    double cutoffEnd = 0.0;  // Hz at the end of `time`; 0 keeps `cutoff`
    double q = 0.7071;
    double time = 0.0;  // seconds of the sweep; 0 means the whole note
};

// Phase modulation by a sine at `ratio` times the note's frequency: bells, wood, glass.
struct FmSpec {
    double ratio = 0.0;     // 0 turns it off
    double index = 0.0;     // depth at the start, in radians
    double indexEnd = 0.0;  // depth at the end of `time`
    double time = 0.0;      // seconds; 0 means the whole note
};

struct VibratoSpec {
    double rate = 0.0;   // Hz; 0 turns it off
    double depth = 0.0;  // cents either way
    double delay = 0.0;  // seconds before it fades in
};

// How a note sounds, apart from when it plays and at which pitch.
struct Timbre {
    Wave wave = Wave::Sine;
    Adsr envelope;
    FilterSpec filter;
    FmSpec fm;
    VibratoSpec vibrato;
    int unison = 1;       // oscillators per note
    double detune = 0.0;  // cents between the lowest and the highest unison oscillator
    double spread = 0.0;  // stereo pan between the outermost unison oscillators, 0..2
    double level = 1.0;
    double pan = 0.0;   // -1 left .. 1 right
    double send = 1.0;  // share sent to the echo or reverb
};

// One note placed in time.
struct Voice {
    Timbre timbre;
    double start = 0.0;     // seconds
    double gate = 0.1;      // seconds held before the release
    double pitch = 440.0;   // Hz at the start
    double pitchEnd = 0.0;  // Hz at the end of `sweep`; 0 keeps `pitch`
    double sweep = 0.0;     // seconds; 0 means the gate
    double velocity = 1.0;
};

// A note of a track: beats from the start of the piece, several pitches make a chord.
struct Note {
    double beat = 0.0;
    double beats = 1.0;
    std::vector<double> pitches;
    double velocity = 1.0;
};

struct Track {
    std::string instrument;
    double level = 1.0;
    double pan = 0.0;
    std::vector<Note> notes;
};

// One sound as read from its file.
struct Definition {
    std::string name;
    int channels = 1;
    double duration = 0.0;  // seconds; for a loop, the loop length
    bool loop = false;
    double peakDb = -3.0;    // peak level after normalising, dBFS
    double seamFade = 0.03;  // loop only: seconds faded at each end (codec-safe seam)
    std::uint64_t seed = 1;
    std::optional<EchoSpec> echo;
    std::optional<ReverbSpec> reverb;

    std::vector<Voice> voices;  // placed in seconds

    double tempo = 120.0;  // beats per minute, for tracks
    std::map<std::string, Timbre> instruments;
    std::vector<Track> tracks;
};

}  // namespace soundgen
