#pragma once

#include <cstddef>
#include <vector>

namespace soundgen {

struct EchoSpec {
    double delay = 0.12;    // seconds between repeats
    double feedback = 0.3;  // level of each repeat relative to the one before, below 1
    double mix = 0.3;       // level of the repeats against the dry sound
    double damping = 0.3;   // 0..0.95: each repeat a little darker than the one before
};

struct ReverbSpec {
    double decay = 2.0;      // seconds for the tail to fall by 60 dB
    double damping = 0.4;    // 0..0.95: high frequencies die sooner
    double predelay = 0.02;  // seconds before the tail starts
    double mix = 0.3;        // level of the tail against the dry sound
    double width = 1.0;      // 0 mono tail .. 1 fully decorrelated left and right
};

// A feedback delay line with a one-pole low-pass in the loop. Returns only the repeats.
class Echo {
public:
    Echo(const EchoSpec& settings, double sampleRate);
    double process(double x);

private:
    EchoSpec spec_;
    std::vector<double> line_;
    std::size_t position_ = 0;
    double low_ = 0.0;
};

// A small room: parallel damped comb filters, whose feedback is set from the decay time, into
// a chain of all-pass diffusers. Each channel uses slightly different delay lengths so the
// two sides of a stereo tail are uncorrelated. Returns only the tail.
class Reverb {
public:
    Reverb(const ReverbSpec& settings, double sampleRate, int channel);
    double process(double x);

private:
    struct Comb {
        std::vector<double> line;
        std::size_t position = 0;
        double feedback = 0.0;
        double low = 0.0;
    };
    struct Allpass {
        std::vector<double> line;
        std::size_t position = 0;
    };

    ReverbSpec spec_;
    std::vector<double> predelay_;
    std::size_t predelayPosition_ = 0;
    std::vector<Comb> combs_;
    std::vector<Allpass> allpasses_;
};

}  // namespace soundgen
