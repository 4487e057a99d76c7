/*
 * Computes a note's level directly from the time, with no stored state, so times can be asked for
 * in any order.
 */
#include "tools/soundgen/Envelope.h"

#include <cmath>
#include <numbers>

namespace soundgen {
namespace {

double cube(double x) {
    return x * x * x;
}

// Level while the note is held.
double heldLevel(const Adsr& envelope, double t) {
    // The strict comparisons here and below skip a zero-length attack or decay, so neither divides
    // by zero.
    if (t < envelope.attack) {
        return 0.5 - 0.5 * std::cos(std::numbers::pi * t / envelope.attack);
    }
    const double intoDecay = t - envelope.attack;
    if (intoDecay < envelope.decay) {
        const double left = cube(1.0 - intoDecay / envelope.decay);
        return envelope.sustain + (1.0 - envelope.sustain) * left;
    }
    return envelope.sustain;
}

}  // namespace

double envelopeLevel(const Adsr& envelope, double gate, double t) {
    if (t < 0.0) {
        return 0.0;
    }
    if (t < gate) {
        return heldLevel(envelope, t);
    }
    const double intoRelease = t - gate;
    if (intoRelease >= envelope.release) {
        return 0.0;
    }
    // A gate ending mid-attack releases from that partial level; halfway through, an eighth of it
    // remains.
    return heldLevel(envelope, gate) * cube(1.0 - intoRelease / envelope.release);
}

}  // namespace soundgen
