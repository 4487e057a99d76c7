#include "tools/soundgen/Renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/soundgen/Effects.h"
#include "tools/soundgen/Sequencer.h"
#include "tools/soundgen/Voice.h"

namespace soundgen {
namespace {

// A one-shot sound ends with this short fade, so a tail cut by its duration stops cleanly.
constexpr double kEndFadeSeconds = 0.004;

// Seconds for an effect to ring down by 120 dB: how far its past reaches into a loop.
double ringTime(const Definition& definition) {
    double ring = 0.0;
    if (definition.echo) {
        const double feedback = std::max(definition.echo->feedback, 1e-3);
        ring = std::max(ring, definition.echo->delay * (1.0 + 6.0 / -std::log10(feedback)));
    }
    if (definition.reverb) {
        ring = std::max(ring, definition.reverb->predelay + 2.0 * definition.reverb->decay);
    }
    return ring;
}

// Runs `effect` over one channel of `input`, adding its output to `output`. A loop is fed
// several periods in a row and only the last is kept, so the effect's state at the start
// is the one the end of the loop leaves behind.
template <typename Effect>
void applyEffect(Effect effect, const std::vector<double>& input, int channels, int channel,
                 int passes, std::vector<double>& output) {
    const std::size_t frames = input.size() / channels;
    for (int pass = 0; pass < passes; ++pass) {
        const bool keep = pass == passes - 1;
        for (std::size_t i = 0; i < frames; ++i) {
            const double y = effect.process(input[i * channels + channel]);
            if (keep) {
                output[i * channels + channel] += y;
            }
        }
    }
}

void applyEffects(const Definition& definition, const Mix& mix, int passes,
                  std::vector<double>& out) {
    for (int c = 0; c < mix.channels; ++c) {
        if (definition.echo) {
            applyEffect(Echo(*definition.echo, kSampleRate), mix.send, mix.channels, c, passes,
                        out);
        }
    }
    if (!definition.reverb) {
        return;
    }
    std::vector<double> tail(mix.send.size(), 0.0);
    for (int c = 0; c < mix.channels; ++c) {
        applyEffect(Reverb(*definition.reverb, kSampleRate, c), mix.send, mix.channels, c, passes,
                    tail);
    }
    // Width blends the two uncorrelated tails towards each other.
    const double width = definition.reverb->width;
    for (std::size_t i = 0; i < mix.frames; ++i) {
        if (mix.channels == 2) {
            const double left = tail[2 * i];
            const double right = tail[2 * i + 1];
            out[2 * i] += (1.0 + width) / 2.0 * left + (1.0 - width) / 2.0 * right;
            out[2 * i + 1] += (1.0 + width) / 2.0 * right + (1.0 - width) / 2.0 * left;
        } else {
            out[i] += tail[i];
        }
    }
}

// Raised-cosine gain from 0 at the edge to 1 at `frames` into the sound.
double edgeGain(std::size_t fromEdge, std::size_t frames) {
    if (fromEdge >= frames) {
        return 1.0;
    }
    return 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(fromEdge) /
                                static_cast<double>(frames));
}

}  // namespace

Audio render(const Definition& definition) {
    const std::vector<Voice> voices = placeVoices(definition);
    const auto frames = static_cast<std::size_t>(std::llround(definition.duration * kSampleRate));
    const int channels = definition.channels;

    // A loop keeps its voices' tails to fold them back to the start.
    std::size_t mixFrames = frames;
    if (definition.loop) {
        for (const Voice& voice : voices) {
            const auto end = static_cast<std::size_t>(
                std::ceil((voice.start + voiceLength(voice)) * kSampleRate));
            mixFrames = std::max(mixFrames, end);
        }
    }
    Mix mix(channels, mixFrames);
    for (std::size_t i = 0; i < voices.size(); ++i) {
        renderVoice(voices[i], mixBits(definition.seed * 1000003 + i), mix);
    }
    if (definition.loop) {
        for (std::size_t i = frames * channels; i < mix.dry.size(); ++i) {
            mix.dry[i % (frames * channels)] += mix.dry[i];
            mix.send[i % (frames * channels)] += mix.send[i];
        }
    }
    mix.dry.resize(frames * channels);
    mix.send.resize(frames * channels);
    mix.frames = frames;

    const int passes =
        definition.loop
            ? 1 + static_cast<int>(std::ceil(ringTime(definition) / definition.duration))
            : 1;
    Audio audio;
    audio.channels = channels;
    audio.samples = mix.dry;
    applyEffects(definition, mix, passes, audio.samples);

    const auto seam = static_cast<std::size_t>(definition.seamFade * kSampleRate);
    const auto endFade = static_cast<std::size_t>(kEndFadeSeconds * kSampleRate);
    for (std::size_t i = 0; i < frames; ++i) {
        double gain = edgeGain(frames - 1 - i, definition.loop ? seam : endFade);
        if (definition.loop) {
            gain *= edgeGain(i, seam);
        }
        for (int c = 0; c < channels; ++c) {
            audio.samples[i * channels + c] *= gain;
        }
    }

    double peak = 0.0;
    for (double sample : audio.samples) {
        peak = std::max(peak, std::fabs(sample));
    }
    if (peak < 1e-9) {
        throw RenderError(definition.name + ": renders silence");
    }
    const double scale = std::pow(10.0, definition.peakDb / 20.0) / peak;
    for (double& sample : audio.samples) {
        sample *= scale;
    }
    return audio;
}

}  // namespace soundgen
