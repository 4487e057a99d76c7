/*
 * Synthesises one voice at a time: a stack of detuned oscillators, optionally phase-modulated, is
 * panned, summed, filtered, shaped by the envelope and added to the dry and send buses. Pitch,
 * filter and modulation depth are refreshed once per control period and held in between.
 * Oscillators and filters live for a single renderVoice call, so voices share only the mix, and
 * they only add to it.
 */
#include "tools/soundgen/Voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/soundgen/Audio.h"
#include "tools/soundgen/Biquad.h"
#include "tools/soundgen/Oscillator.h"
#include "tools/soundgen/Random.h"

namespace soundgen {
namespace {

// Pitch, cutoff and modulation depth move slowly; recomputing them every 16 samples (0.4 ms)
// is inaudible and keeps pow() out of the inner loop.
constexpr std::size_t kControlPeriod = 16;

// Both oscillators carry running state, so they advance once per output sample; the ratio and
// gains stay fixed for the whole voice.
struct Partial {
    Oscillator carrier;
    Oscillator modulator;
    double ratio;  // detune of this unison oscillator
    double left;
    double right;
};

// A time of zero or less counts as already finished, which also avoids dividing by zero.
double progress(double t, double time) {
    return time > 0.0 ? std::min(t / time, 1.0) : 1.0;
}

// Keeps the top 53 bits and divides by 2^53, so the result is exact in a double and stays below 1.
double unitFraction(std::uint64_t bits) {
    return static_cast<double>(bits >> 11) / 9007199254740992.0;
}

std::vector<Partial> makePartials(const Voice& voice, std::uint64_t seed, int channels) {
    const Timbre& timbre = voice.timbre;
    std::vector<Partial> partials;
    for (int u = 0; u < timbre.unison; ++u) {
        // Position of this oscillator across the unison, -0.5 .. 0.5.
        const double place = timbre.unison > 1 ? u / (timbre.unison - 1.0) - 0.5 : 0.0;
        const std::uint64_t bits = mixBits(seed + static_cast<std::uint64_t>(u) * 7919);
        // A single oscillator starts at phase 0 so a sine begins at silence; unison
        // oscillators start apart so they do not add up to a spike at the onset.
        const double phase = timbre.unison > 1 ? unitFraction(bits) : 0.0;
        double left = 1.0;
        double right = 1.0;
        if (channels == 2) {
            // Pan -1 .. 1 becomes an angle of 0 .. pi/2. At the centre both gains are about 0.707,
            // so their squares still sum to 1.
            const double pan = std::clamp(timbre.pan + timbre.spread * place, -1.0, 1.0);
            const double angle = (pan + 1.0) * std::numbers::pi / 4.0;  // constant power
            left = std::cos(angle);
            right = std::sin(angle);
        }
        // Detune is the full width in cents: 20 across three oscillators gives -10, 0 and +10.
        partials.push_back({Oscillator(timbre.wave, phase, bits), Oscillator(Wave::Sine, 0.0, 0),
                            std::pow(2.0, timbre.detune * place / 1200.0), left, right});
    }
    return partials;
}

}  // namespace

double voiceLength(const Voice& voice) {
    return voice.gate + voice.timbre.envelope.release;
}

void renderVoice(const Voice& voice, std::uint64_t seed, Mix& mix) {
    const Timbre& timbre = voice.timbre;
    const double rate = kSampleRate;
    const auto first = static_cast<std::size_t>(std::llround(voice.start * rate));
    const auto length = static_cast<std::size_t>(std::ceil(voiceLength(voice) * rate));
    // Without a time of their own, the pitch and filter sweeps last for the gate, while the
    // modulation sweep also covers the release.
    const double sweepTime = voice.sweep > 0.0 ? voice.sweep : voice.gate;
    const double filterTime = timbre.filter.time > 0.0 ? timbre.filter.time : voice.gate;
    const double fmTime = timbre.fm.time > 0.0 ? timbre.fm.time : voiceLength(voice);
    // Oscillators with unrelated phases add in power, so four of them are divided by 2, not 4.
    const double gain = timbre.level * voice.velocity / std::sqrt(timbre.unison);

    std::vector<Partial> partials = makePartials(voice, seed, mix.channels);
    // One filter per channel, because each remembers its own past samples.
    Biquad filters[2];
    double increment = 0.0;
    double fmIndex = 0.0;

    for (std::size_t i = 0; i < length && first + i < mix.frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        if (i % kControlPeriod == 0) {
            double pitch = voice.pitch;
            if (voice.pitchEnd > 0.0) {
                // Moves by equal ratios in equal times: 400 to 100 passes 200 halfway. This needs
                // a nonzero starting pitch.
                pitch *= std::pow(voice.pitchEnd / voice.pitch, progress(t, sweepTime));
            }
            const VibratoSpec& vibrato = timbre.vibrato;
            if (vibrato.rate > 0.0 && t > vibrato.delay) {
                // The depth grows from zero over 0.3 s once the delay has passed, so the pitch
                // does not jump.
                const double fadeIn = std::min((t - vibrato.delay) / 0.3, 1.0);
                const double cents =
                    vibrato.depth * fadeIn * std::sin(2.0 * std::numbers::pi * vibrato.rate * t);
                pitch *= std::pow(2.0, cents / 1200.0);
            }
            increment = pitch / rate;
            const FilterSpec& filter = timbre.filter;
            if (filter.type != FilterType::None) {
                double cutoff = filter.cutoff;
                if (filter.cutoffEnd > 0.0) {
                    cutoff *= std::pow(filter.cutoffEnd / filter.cutoff, progress(t, filterTime));
                }
                for (Biquad& biquad : filters) {
                    biquad.configure(filter.type, cutoff, filter.q, rate);
                }
            }
            fmIndex =
                timbre.fm.index + (timbre.fm.indexEnd - timbre.fm.index) * progress(t, fmTime);
        }

        double left = 0.0;
        double right = 0.0;
        for (Partial& partial : partials) {
            // Steps are in cycles per sample; the cap keeps the frequency below half the sample
            // rate.
            const double step = std::min(increment * partial.ratio, 0.49);
            double offset = 0.0;
            if (timbre.fm.ratio > 0.0) {
                const double modStep = std::min(step * timbre.fm.ratio, 0.49);
                // The index is in radians; dividing by 2 pi turns it into cycles, the unit of the
                // step.
                offset = fmIndex * partial.modulator.next(modStep) / (2.0 * std::numbers::pi);
            }
            const double sample = partial.carrier.next(step, offset);
            left += sample * partial.left;
            right += sample * partial.right;
        }

        const double level = gain * envelopeLevel(timbre.envelope, voice.gate, t);
        const std::size_t at = (first + i) * mix.channels;
        // Mono reads only the left sum, whose gains are all 1.
        const double out[2] = {filters[0].process(left),
                               mix.channels == 2 ? filters[1].process(right) : 0.0};
        for (int c = 0; c < mix.channels; ++c) {
            mix.dry[at + c] += out[c] * level;
            mix.send[at + c] += out[c] * level * timbre.send;
        }
    }
}

}  // namespace soundgen
