/*
 * Computes the echo and reverb signals one sample at a time, one channel per object. Each delay is
 * a circular line whose slot is read before it is overwritten, so a sample returns after one full
 * trip round the line. Lines and filter states carry over between calls, so samples must arrive in
 * order and an unrelated signal needs a new object.
 */
#include "tools/soundgen/Effects.h"

#include <algorithm>
#include <cmath>

namespace soundgen {
namespace {

// Delay lengths in samples at 44.1 kHz: primes, so the combs' echoes rarely line up.
constexpr int kCombLengths[] = {1123, 1201, 1279, 1361, 1427, 1499, 1583, 1657};
constexpr int kAllpassLengths[] = {571, 443, 347, 233};
constexpr int kChannelSpread = 23;  // extra samples per channel on every line
constexpr double kAllpassGain = 0.6;

// Next position in a circular line (cheaper than a division per sample).
std::size_t advance(std::size_t position, std::size_t size) {
    return position + 1 == size ? 0 : position + 1;
}

// At 48 kHz a length of 1123 becomes 1222. The minimum of one keeps position 0 valid.
std::size_t scaledLength(int length, double sampleRate) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(length * sampleRate / 44100.0));
}

}  // namespace

Echo::Echo(const EchoSpec& settings, double sampleRate)
    : spec_(settings),
      line_(std::max<std::size_t>(1, static_cast<std::size_t>(settings.delay * sampleRate)), 0.0) {}

double Echo::process(double x) {
    const double delayed = line_[position_];
    // Damping 0 passes the sample unchanged; nearer 1 the filter follows more slowly and darkens
    // the loop.
    low_ += (1.0 - spec_.damping) * (delayed - low_);
    line_[position_] = x + spec_.feedback * low_;
    position_ = advance(position_, line_.size());
    // Taken before the filter and feedback, so the first repeat has neither applied.
    return spec_.mix * delayed;
}

Reverb::Reverb(const ReverbSpec& settings, double sampleRate, int channel)
    : spec_(settings),
      predelay_(std::max<std::size_t>(1, static_cast<std::size_t>(settings.predelay * sampleRate)),
                0.0) {
    for (int length : kCombLengths) {
        Comb comb;
        comb.line.assign(scaledLength(length + channel * kChannelSpread, sampleRate), 0.0);
        // A comb of length L loses 60 dB after decay / (L / rate) round trips.
        const double seconds = static_cast<double>(comb.line.size()) / sampleRate;
        // For the first comb at 44.1 kHz, 1123 samples last about 0.0255 s, so a 2 s decay gives
        // about 0.916.
        comb.feedback = std::pow(10.0, -3.0 * seconds / settings.decay);
        combs_.push_back(std::move(comb));
    }
    for (int length : kAllpassLengths) {
        Allpass allpass;
        allpass.line.assign(scaledLength(length + channel * kChannelSpread, sampleRate), 0.0);
        allpasses_.push_back(std::move(allpass));
    }
}

double Reverb::process(double x) {
    const double input = predelay_[predelayPosition_];
    predelay_[predelayPosition_] = x;
    predelayPosition_ = advance(predelayPosition_, predelay_.size());

    double sum = 0.0;
    for (Comb& comb : combs_) {
        const double delayed = comb.line[comb.position];
        comb.low += (1.0 - spec_.damping) * (delayed - comb.low);
        comb.line[comb.position] = input + comb.feedback * comb.low;
        comb.position = advance(comb.position, comb.line.size());
        sum += delayed;
    }
    // Averaging keeps the level independent of how many combs there are.
    double y = sum / static_cast<double>(combs_.size());
    for (Allpass& allpass : allpasses_) {
        const double delayed = allpass.line[allpass.position];
        const double fed = y + kAllpassGain * delayed;
        allpass.line[allpass.position] = fed;
        allpass.position = advance(allpass.position, allpass.line.size());
        // Expands to 0.64 * delayed - 0.6 * y, which smears echoes in time but leaves the level of
        // each frequency unchanged.
        y = delayed - kAllpassGain * fed;
    }
    return spec_.mix * y;
}

}  // namespace soundgen
