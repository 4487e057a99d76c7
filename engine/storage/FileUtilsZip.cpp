#include <sys/stat.h>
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

// What tells one state of a file from another without reading it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static bool of(const std::string& path, FileIdentity& out) {
        struct stat info;
        if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            return false;
        }
        out = {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
        return true;
    }
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

}  // namespace

// Opening an archive reads its whole central directory; the play scene reads one member of the
// same archive per level, so the archive stays open between reads.
struct FileUtils::OpenArchive {
    std::string path;
    FileIdentity identity;
    std::unique_ptr<zip_t, ArchiveCloser> archive;
};

std::string FileUtils::getFileDataFromZip(const std::string& zipPath,
                                          const std::string& memberName) const {
    const std::string path = fullPathForFilename(zipPath);
    if (path.empty() || memberName.empty()) {
        return {};
    }
    FileIdentity identity;
    if (!FileIdentity::of(path, identity)) {
        openArchive_.reset();
        return {};
    }
    if (!openArchive_ || openArchive_->path != path || !(openArchive_->identity == identity)) {
        openArchive_.reset();
        int error = 0;
        std::unique_ptr<zip_t, ArchiveCloser> opened(zip_open(path.c_str(), ZIP_RDONLY, &error));
        if (!opened) {
            return {};
        }
        openArchive_ =
            std::make_shared<OpenArchive>(OpenArchive{path, identity, std::move(opened)});
    }
    zip_t* archive = openArchive_->archive.get();
    const zip_int64_t index = zip_name_locate(archive, memberName.c_str(), 0);
    if (index < 0) {
        return {};
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
        return {};
    }
    std::unique_ptr<zip_file_t, MemberCloser> member(
        zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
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
