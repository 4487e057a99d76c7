#include "host/desktop/FrameCounter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>

#include "engine/director/Director.h"
#include "engine/scheduler/Scheduler.h"

namespace vantorelle::desktop {

namespace {

// Every count is written at this width, so a shorter one leaves no digits of a longer one.
constexpr int kWidth = 20;

}  // namespace

FrameCounter::~FrameCounter() {
    if (engine::Director* director = engine::Director::peekInstance()) {
        director->getScheduler().unscheduleAllForTarget(this);
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool FrameCounter::open(const std::filesystem::path& path, std::string* error) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        *error = "cannot write " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void FrameCounter::start() {
    // Before everything else of the frame, the script's input included.
    engine::Director::getInstance().getScheduler().scheduleUpdate(
        this, std::numeric_limits<int>::min(), [this](float) { record(); });
}

void FrameCounter::record() {
    ++frames_;
    char text[kWidth + 1];
    const auto written = std::to_chars(text, text + kWidth, frames_);
    std::memset(written.ptr, ' ', static_cast<std::size_t>(text + kWidth - written.ptr));
    text[kWidth] = '\n';
    // Nothing to do about a failed write: the count is only ever a hint for a tool.
    [[maybe_unused]] const ssize_t ignored = ::pwrite(fd_, text, sizeof text, 0);
}

unsigned long long readFrameCount(const std::filesystem::path& path) {
    std::ifstream in(path);
    unsigned long long frames = 0;
    in >> frames;
    return in ? frames : 0;
}

}  // namespace vantorelle::desktop
