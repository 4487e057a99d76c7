#pragma once

#include <stdexcept>

#include "tools/soundgen/Audio.h"
#include "tools/soundgen/Definition.h"

namespace soundgen {

// A definition that parses but cannot make a usable sound (it renders silence).
class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Renders the definition: notes into the mix, echo and reverb, then the edges and the peak
// normalisation. A loop is made periodic: whatever rings past its end (note tails, echo,
// reverb) comes back in at its start, as it would when played again, and its two ends fade
// over `seamFade` so that the silence an audio codec pads around it cannot click.
Audio render(const Definition& definition);

}  // namespace soundgen
