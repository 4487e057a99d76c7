#include "engine/audio/QuietAlsa.h"

#ifdef VANTORELLE_AUDIO_ALSA
// error.h uses va_list without declaring it.
#include <cstdarg>

#include <alsa/error.h>
#endif

namespace engine {

#ifdef VANTORELLE_AUDIO_ALSA

namespace {

// SDL loads the same libasound.so.2 at run time, so this handler is the one its calls report
// through.
void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

QuietAlsa::QuietAlsa() {
    snd_lib_error_set_handler(ignoreAlsaMessage);
}

QuietAlsa::~QuietAlsa() {
    // Back to ALSA's own handler: what goes wrong later, while sounds play, is still seen.
    snd_lib_error_set_handler(nullptr);
}

#else

QuietAlsa::QuietAlsa() = default;
QuietAlsa::~QuietAlsa() = default;

#endif

}  // namespace engine
