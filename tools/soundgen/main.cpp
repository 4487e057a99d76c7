// soundgen: renders one sound definition (assets/sounds/NAME.json) to a 16-bit WAV file.
//
//   soundgen [--verbose] DEFINITION.json OUTPUT.wav
//
// Exit status 0 on success, 1 when the definition is wrong or the file cannot be written,
// 2 on a usage error. The same definition always gives the same bytes.

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/soundgen/DefinitionParser.h"
#include "tools/soundgen/Renderer.h"
#include "tools/soundgen/Wav.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: soundgen [--verbose] DEFINITION.json OUTPUT.wav\n");
    return 2;
}

void describe(const soundgen::Definition& definition, const soundgen::Audio& audio) {
    double peak = 0.0;
    double energy = 0.0;
    for (double sample : audio.samples) {
        peak = std::fmax(peak, std::fabs(sample));
        energy += sample * sample;
    }
    const double rms = std::sqrt(energy / static_cast<double>(audio.samples.size()));
    std::printf("%s: %.3f s, %d channel(s), peak %.1f dBFS, rms %.1f dBFS%s\n",
                definition.name.c_str(),
                static_cast<double>(audio.frames()) / soundgen::kSampleRate, audio.channels,
                20.0 * std::log10(peak), 20.0 * std::log10(rms), definition.loop ? ", loop" : "");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    bool verbose = false;
    if (!arguments.empty() && arguments.front() == "--verbose") {
        verbose = true;
        arguments.erase(arguments.begin());
    }
    if (arguments.size() != 2) {
        return usage();
    }
    try {
        const soundgen::Definition definition = soundgen::loadDefinition(arguments[0]);
        const soundgen::Audio audio = soundgen::render(definition);
        soundgen::writeFileAtomically(arguments[1], soundgen::encodeWav(audio));
        if (verbose) {
            describe(definition, audio);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "soundgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
