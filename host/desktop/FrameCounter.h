#pragma once

#include <filesystem>
#include <string>

namespace vantorelle::desktop {

// Keeps the number of the frame being run in a file, rewritten in place at the start of every
// frame, so a tool that stops the program from outside (SIGKILL) learns how far it got and can
// replay exactly that far with --frames. Main thread.
class FrameCounter {
public:
    FrameCounter() = default;
    ~FrameCounter();
    FrameCounter(const FrameCounter&) = delete;
    FrameCounter& operator=(const FrameCounter&) = delete;

    // False, with the reason in `error`, when the file cannot be written.
    bool open(const std::filesystem::path& path, std::string* error);
    // From the next frame on.
    void start();

private:
    void record();

    int fd_ = -1;
    unsigned long long frames_ = 0;
};

// The count a FrameCounter left in `path`; 0 when there is none.
unsigned long long readFrameCount(const std::filesystem::path& path);

}  // namespace vantorelle::desktop
