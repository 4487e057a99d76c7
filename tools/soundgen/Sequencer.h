#pragma once

#include <vector>

#include "tools/soundgen/Definition.h"

namespace soundgen {

// Every note of the definition placed in seconds: its own voices, then each track's notes in
// order (one voice per pitch of a chord), with the track's level and pan applied.
std::vector<Voice> placeVoices(const Definition& definition);

}  // namespace soundgen
