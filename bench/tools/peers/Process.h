#pragma once

// Running another program the way a shell would, timed from spawn to exit.

#include <string>
#include <vector>

namespace vantorelle::levelgen::bench {

struct ProcessResult {
    int exitCode = -1;  // -1 when it could not start or was killed
    double ms = 0;      // wall time, process start included
};

// Runs `argv` with standard output written to `outputPath` (nothing when empty) and standard
// error discarded.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& outputPath);

// A fresh directory under $TMPDIR (or /tmp), removed with its files by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& text);

}  // namespace vantorelle::levelgen::bench
