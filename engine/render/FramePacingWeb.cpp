// The browser hands out animation frames only as fast as the page's frames are shown, so there
// is nothing to bound; WebGL's clientWaitSync also refuses any wait but zero (an error a frame).

#include "engine/render/FramePacing.h"

namespace engine::frame_pacing {

void* markFrameEnd() {
    return nullptr;
}

void waitFor(void*) {}

void release(void*) {}

}  // namespace engine::frame_pacing
