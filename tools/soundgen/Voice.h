#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/soundgen/Definition.h"

namespace soundgen {

// The buses notes are mixed into: what is heard directly, and what feeds the echo or reverb.
// Interleaved frames of `channels` samples.
struct Mix {
    Mix(int channelCount, std::size_t frameCount)
        : channels(channelCount),
          frames(frameCount),
          dry(frameCount * channelCount, 0.0),
          send(frameCount * channelCount, 0.0) {}

    int channels;
    std::size_t frames;
    std::vector<double> dry;
    std::vector<double> send;
};

// Seconds from the voice's start until it is silent again.
double voiceLength(const Voice& voice);

// Adds one voice into the mix; samples past the end of the mix are dropped. `seed` feeds its
// noise and the start phases of its unison oscillators.
void renderVoice(const Voice& voice, std::uint64_t seed, Mix& mix);

}  // namespace soundgen
