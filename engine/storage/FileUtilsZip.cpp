#include <zip.h>

#include <algorithm>
#include <memory>

#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct MemberCloser {
    void operator()(zip_file_t* member) const { zip_fclose(member); }
};

// The declared size of a member is only a hint: a damaged archive may claim gigabytes.
constexpr zip_uint64_t kMaxReserve = 64 * 1024 * 1024;

}  // namespace

std::string FileUtils::getFileDataFromZip(const std::string& zipPath,
                                          const std::string& memberName) const {
    const std::string path = fullPathForFilename(zipPath);
    if (path.empty() || memberName.empty()) {
        return {};
    }
    int error = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (!archive) {
        return {};
    }
    const zip_int64_t index = zip_name_locate(archive.get(), memberName.c_str(), 0);
    if (index < 0) {
        return {};
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
        return {};
    }
    std::unique_ptr<zip_file_t, MemberCloser> member(
        zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0));
    if (!member) {
        return {};
    }
    std::string bytes;
    if (stat.valid & ZIP_STAT_SIZE) {
        bytes.reserve(static_cast<size_t>(std::min(stat.size, kMaxReserve)));
    }
    char buffer[64 * 1024];
    for (;;) {
        // libzip verifies the checksum when the member is read to its end and fails the read.
        const zip_int64_t got = zip_fread(member.get(), buffer, sizeof buffer);
        if (got < 0) {
            return {};
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    if ((stat.valid & ZIP_STAT_SIZE) && bytes.size() != stat.size) {
        return {};
    }
    return bytes;
}

}  // namespace engine
