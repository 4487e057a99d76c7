#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/bridge/VideoAdsDelegate.h"

namespace vantorelle::test {

// One listener call as it was seen: which listener, which call, and its arguments.
struct VideoCall {
    const void* delegate;
    std::string what;  // "ready" or "completed"
    std::int32_t result = 0;
    std::int32_t tag = 0;

    bool operator==(const VideoCall&) const = default;
};

// A listener that writes every call into a shared log and then runs an optional action.
class RecordingDelegate final : public VideoAdsDelegate {
public:
    explicit RecordingDelegate(std::vector<VideoCall>* log = nullptr) : log_(log) {}

    void setLog(std::vector<VideoCall>* log) { log_ = log; }
    void onCompleted(std::int32_t result, std::int32_t tag) override {
        log_->push_back({this, "completed", result, tag});
        if (whenCalled) {
            whenCalled();
        }
    }
    void onReady() override {
        log_->push_back({this, "ready"});
        if (whenCalled) {
            whenCalled();
        }
    }

    std::function<void()> whenCalled;

private:
    std::vector<VideoCall>* log_;
};

}  // namespace vantorelle::test
