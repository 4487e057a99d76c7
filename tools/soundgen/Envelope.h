#pragma once

namespace soundgen {

// Attack, decay, sustain, release. Times in seconds, sustain as a level from 0 to 1.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.0;
    double release = 0.05;
};

// Level at time t after the note starts, for a note held for `gate` seconds. The attack is a
// raised cosine from 0 to 1, decay and release are cubic curves (close to exponential, but
// they reach their target exactly), and the release starts from whatever level the gate
// ended at. Zero before 0 and from gate + release on, so every note starts and ends silent.
double envelopeLevel(const Adsr& envelope, double gate, double t);

}  // namespace soundgen
