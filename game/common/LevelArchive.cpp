#include "game/common/LevelArchive.h"

#include <mbedtls/sha256.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/storage/FileUtils.h"
#include "engine/storage/Hex.h"

namespace vantorelle::level_archive {

namespace {

namespace fs = std::filesystem;

std::string sha256Hex(const std::string& bytes) {
    std::array<unsigned char, 32> digest{};
    if (mbedtls_sha256_ret(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                           digest.data(), 0) != 0) {
        return {};
    }
    return engine::hexOf(digest.data(), digest.size());
}

std::optional<std::uintmax_t> sizeOf(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    return error ? std::nullopt : std::optional(size);
}

// The stamp of the shipped archive, worked out once per run and file version: hashing it for
// every level opened would cost more than reading the level.
struct Shipped {
    std::string path;
    std::uintmax_t size = 0;
    fs::file_time_type modified{};
    std::string stamp;
};

const Shipped* shipped() {
    static Shipped known;
    const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(kArchiveName);
    if (path.empty()) {
        return nullptr;
    }
    std::error_code error;
    const auto size = sizeOf(path);
    const fs::file_time_type modified = fs::last_write_time(path, error);
    if (!size || error) {
        return nullptr;
    }
    if (known.path != path || known.size != *size || known.modified != modified ||
        known.stamp.empty()) {
        const std::string bytes = engine::FileUtils::getInstance()->getDataFromFile(path);
        const std::string hash = sha256Hex(bytes);
        if (bytes.size() != *size || hash.empty()) {
            return nullptr;
        }
        known = {path, *size, modified, std::to_string(*size) + " " + hash + "\n"};
    }
    return &known;
}

bool copyShipped(const Shipped& from, const std::string& copyPath) {
    auto* files = engine::FileUtils::getInstance();
    const std::string bytes = files->getDataFromFile(from.path);
    if (bytes.size() != from.size) {
        return false;
    }
    // The stamp goes last: a copy cut short by a crash has none and is made again.
    const std::string stampPath = copyPath + kStampSuffix;
    std::error_code ignored;
    fs::remove(stampPath, ignored);
    return files->writeDataToFile(bytes, copyPath) &&
           files->writeStringToFile(from.stamp, stampPath);
}

}  // namespace

std::string readableCopy(bool replace) {
    auto* files = engine::FileUtils::getInstance();
    const std::string copyPath = files->getWritablePath() + kArchiveName;
    const Shipped* source = shipped();
    if (!source) {
        // Nothing to compare with: the copy, if any, is all there is.
        return files->isFileExist(copyPath) ? copyPath : std::string();
    }
    const bool current = !replace && sizeOf(copyPath) == source->size &&
                         files->getStringFromFile(copyPath + kStampSuffix) == source->stamp;
    if (!current && !copyShipped(*source, copyPath)) {
        std::fprintf(stderr, "levels: cannot copy %s to %s\n", source->path.c_str(),
                     copyPath.c_str());
    }
    return files->isFileExist(copyPath) ? copyPath : std::string();
}

std::string member(const std::string& name) {
    auto* files = engine::FileUtils::getInstance();
    std::string path = readableCopy();
    if (path.empty()) {
        return {};
    }
    std::string bytes = files->getFileDataFromZip(path, name);
    if (bytes.empty()) {
        static std::string replacedIn;
        // Once per copy and run: a member that is simply not there must not copy every time.
        if (replacedIn != path) {
            replacedIn = path;
            path = readableCopy(true);
            bytes = path.empty() ? std::string() : files->getFileDataFromZip(path, name);
        }
    }
    return bytes;
}

}  // namespace vantorelle::level_archive
