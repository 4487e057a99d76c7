/*
 * Resolves file names against a list of search directories, and reads and writes whole files.
 * Reads go through fullPathForFilename and then readWholeFile, while writes take their path as
 * given and end in writeFileAtomically; plist maps are a conversion layered on both. The writable
 * directory is worked out and created lazily by getWritablePath, so setting it touches no disk.
 */
#include "engine/storage/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/storage/AtomicFile.h"
#include "engine/storage/Plist.h"

namespace engine {

namespace {

// Hands out the owning pointer by reference, so getInstance can fill it and destroyInstance can
// empty it. Pointers obtained earlier dangle after destroyInstance.
std::unique_ptr<FileUtils>& instance() {
    static std::unique_ptr<FileUtils> utils;
    return utils;
}

// An empty path stays empty instead of becoming "/", which would turn the current directory into
// the root.
std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whole-file read through the descriptor, so a directory or a device reads as absent. The size
// from fstat is a first guess only: the file may grow or shrink while it is read.
std::string readWholeFile(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    struct stat info {};
    std::string bytes;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // The spare byte leaves room for the read that reports the end: a 100-byte file fills 100
        // of 101 bytes, and the next read returns 0 without the buffer growing.
        bytes.resize(static_cast<size_t>(info.st_size) + 1);
        size_t filled = 0;
        for (;;) {
            // A read into zero remaining bytes would return 0 and look like the end of the file,
            // so the buffer must grow first.
            if (filled == bytes.size()) {
                bytes.resize(bytes.size() * 2);
            }
            const ssize_t got = read(fd, bytes.data() + filled, bytes.size() - filled);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                // An error drops what was read so far, so a caller never gets a truncated file; at
                // the end the unused tail is cut off.
                bytes.resize(got < 0 ? 0 : filled);
                break;
            }
            filled += static_cast<size_t>(got);
        }
    }
    close(fd);
    return bytes;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    auto& utils = instance();
    if (!utils) {
        utils.reset(new FileUtils());
    }
    return utils.get();
}

void FileUtils::destroyInstance() {
    instance().reset();
}

std::string FileUtils::defaultWritablePath() {
    std::filesystem::path base;
    // A relative XDG_DATA_HOME is ignored and HOME is tried next; the temporary directory is the
    // last resort.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        base = data;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        base = std::filesystem::temp_directory_path();
    }
    return (base / program_invocation_short_name).string();
}

// The path is made absolute now, so a later change of the current directory does not move it. For
// example, "/tmp/a/../b" is stored as "/tmp/b/".
void FileUtils::setWritablePath(const std::string& path) {
    if (path.empty()) {
        writablePath_.clear();
    } else {
        std::error_code error;
        auto absolute = std::filesystem::absolute(path, error);
        writablePath_ = withTrailingSlash(
            (error ? std::filesystem::path(path) : absolute).lexically_normal().string());
    }
    writablePathReady_ = false;
}

const std::string& FileUtils::getWritablePath() {
    if (writablePath_.empty()) {
        writablePath_ = withTrailingSlash(defaultWritablePath());
    }
    if (!writablePathReady_) {
        // A failure shows later as failed writes.
        std::error_code error;
        std::filesystem::create_directories(writablePath_, error);
        // Set even when creation failed, so it is not tried again until setWritablePath clears the
        // flag.
        writablePathReady_ = true;
    }
    return writablePath_;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const auto& path : paths) {
        searchPaths_.push_back(withTrailingSlash(path));
    }
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) {
        return {};
    }
    if (filename.front() == '/') {
        return filename;
    }
    if (searchPaths_.empty()) {
        return isRegularFile(filename) ? filename : std::string();
    }
    for (const auto& directory : searchPaths_) {
        // Plain joining works because setSearchPaths has already ended each non-empty directory
        // with "/".
        std::string candidate = directory + filename;
        if (isRegularFile(candidate)) {
            return candidate;
        }
    }
    return {};
}

// The second check matters for absolute names, which fullPathForFilename returns without looking
// at the disk.
bool FileUtils::isFileExist(const std::string& filename) const {
    return isRegularFile(fullPathForFilename(filename));
}

std::string FileUtils::getDataFromFile(const std::string& filename) const {
    return readWholeFile(fullPathForFilename(filename));
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    return getDataFromFile(filename);
}

// The parent directory must already exist; getWritablePath creates only the writable directory
// itself, not subdirectories below it.
bool FileUtils::writeDataToFile(std::string_view data, const std::string& fullPath) const {
    return writeFileAtomically(fullPath, data);
}

bool FileUtils::writeStringToFile(std::string_view content, const std::string& fullPath) const {
    return writeFileAtomically(fullPath, content);
}

// Missing, empty and malformed files all give the same empty map, so the result alone cannot tell
// them apart.
VariantMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    const std::string bytes = getDataFromFile(filename);
    if (bytes.empty()) {
        return {};
    }
    return Plist::parseDictionary(bytes).value_or(VariantMap{});
}

bool FileUtils::writeValueMapToFile(const VariantMap& map, const std::string& fullPath) const {
    return writeFileAtomically(fullPath, Plist::writeDictionary(map));
}

}  // namespace engine
