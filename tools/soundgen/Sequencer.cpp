/*
 * Turns track notes timed in beats into voices timed in seconds, appending them to a copy of the
 * definition's own voices.
 */
#include "tools/soundgen/Sequencer.h"

#include <algorithm>

namespace soundgen {

std::vector<Voice> placeVoices(const Definition& definition) {
    std::vector<Voice> voices = definition.voices;
    // At tempo 120 a beat lasts 0.5 s, so a note at beat 3 starts at 1.5 s.
    const double secondsPerBeat = 60.0 / definition.tempo;
    for (const Track& track : definition.tracks) {
        const Timbre& instrument = definition.instruments.at(track.instrument);
        for (const Note& note : track.notes) {
            for (double pitch : note.pitches) {
                Voice voice;
                voice.timbre = instrument;
                voice.timbre.level *= track.level;
                // Pans add: 0.7 and 0.6 give 1.3, held at 1.0.
                voice.timbre.pan = std::clamp(instrument.pan + track.pan, -1.0, 1.0);
                voice.start = note.beat * secondsPerBeat;
                voice.gate = note.beats * secondsPerBeat;
                voice.pitch = pitch;
                voice.velocity = note.velocity;
                voices.push_back(voice);
            }
        }
    }
    return voices;
}

}  // namespace soundgen
