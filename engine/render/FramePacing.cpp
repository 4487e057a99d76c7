/*
 * Ties the CPU's pace to the GPU with fence syncs passed around as untyped pointers; each mark
 * goes to waitFor or release once, since both delete it.
 */
#include "engine/render/FramePacing.h"

#include <GLES3/gl3.h>

namespace engine::frame_pacing {

void* markFrameEnd() {
    return glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void waitFor(void* mark) {
    if (!mark) {
        return;
    }
    const GLsync sync = static_cast<GLsync>(mark);
    // Bounded, so that a lost context cannot hang the frame loop.
    constexpr GLuint64 kSliceNs = 100'000'000;
    // 50 waits of 100 ms: at most about five seconds.
    constexpr int kSlices = 50;
    for (int slice = 0; slice < kSlices; ++slice) {
        if (glClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, kSliceNs) != GL_TIMEOUT_EXPIRED) {
            break;
        }
    }
    glDeleteSync(sync);
}

void release(void* mark) {
    if (mark) {
        glDeleteSync(static_cast<GLsync>(mark));
    }
}

}  // namespace engine::frame_pacing
