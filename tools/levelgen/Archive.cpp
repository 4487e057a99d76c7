/*
 * Encrypts levels into a ZIP archive through libzip and loads the key text used for that.
 * writeLevelArchive first encrypts every level, then registers the results as members, and the
 * file is written only when zip_close runs. Until then a failure just discards the pending
 * archive. An empty level list takes its own path, with a temporary file and a rename.
 */
#include "tools/levelgen/Archive.h"

#include <zip.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "game/common/Cipher.h"

namespace vantorelle::levelgen {
namespace {

// 2020-01-01 00:00 in MS-DOS date and time fields, for every member.
constexpr zip_uint16_t kDosDate = ((2020 - 1980) << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kDosTime = 0;
constexpr zip_uint32_t kMemberMode = 0100644;

// Copies the text, because libzip's string belongs to the archive and is gone after zip_discard.
// Call this before discarding.
std::string zipError(zip_t* archive) {
    return zip_strerror(archive);
}

}  // namespace

bool writeLevelArchive(const std::vector<std::string>& levels, std::string_view key,
                       const std::string& path, std::string& error) {
    // libzip reads member data only at zip_close, so every ciphertext stays alive until then.
    std::vector<std::string> members;
    members.reserve(levels.size());
    for (const std::string& level : levels) {
        members.push_back(cipher::encryptBytes(key, level));
    }

    int openError = 0;
    // Truncating makes libzip ignore the members of an existing file, so none of them survive into
    // the new archive.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
    if (archive == nullptr) {
        zip_error_t details;
        zip_error_init_with_code(&details, openError);
        error = path + ": " + zip_error_strerror(&details);
        zip_error_fini(&details);
        return false;
    }
    for (std::size_t at = 0; at < members.size(); ++at) {
        const std::string name = "data/" + std::to_string(at + 1) + ".bin";
        // The final 0 leaves ownership of the buffer with members, so libzip does not free it. The
        // vector must not change from here until zip_close or zip_discard.
        zip_source_t* source =
            zip_source_buffer(archive, members[at].data(), members[at].size(), 0);
        const zip_int64_t index =
            source == nullptr ? -1 : zip_file_add(archive, name.c_str(), source, 0);
        if (index < 0) {
            // zip_file_add takes over the source only when it succeeds; after a failure it still
            // has to be freed here.
            if (source != nullptr) {
                zip_source_free(source);
            }
            error = name + ": " + zipError(archive);
            zip_discard(archive);
            return false;
        }
        const auto entry = static_cast<zip_uint64_t>(index);
        // The Unix mode goes in the upper 16 bits of the external attributes, hence the shift.
        if (zip_set_file_compression(archive, entry, ZIP_CM_STORE, 0) != 0 ||
            zip_file_set_dostime(archive, entry, kDosTime, kDosDate, 0) != 0 ||
            zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_UNIX,
                                             kMemberMode << 16) != 0) {
            error = name + ": " + zipError(archive);
            zip_discard(archive);
            return false;
        }
    }
    if (members.empty()) {
        // libzip writes no file for an empty archive; an empty archive is still an archive.
        zip_discard(archive);
        const std::string temporary = path + ".tmp";
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        static constexpr char kEmptyZip[22] = {'P', 'K', 5, 6};
        out.write(kEmptyZip, sizeof kEmptyZip);
        out.close();
        // Tested after close, so an error while flushing the last bytes also stops the rename.
        if (!out || std::rename(temporary.c_str(), path.c_str()) != 0) {
            std::remove(temporary.c_str());
            error = path + ": cannot write";
            return false;
        }
        return true;
    }
    if (zip_close(archive) != 0) {
        error = path + ": " + zipError(archive);
        // A failed zip_close leaves the archive open, so it still has to be released.
        zip_discard(archive);
        return false;
    }
    return true;
}

bool readKeyFile(const std::string& path, std::string& key, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the key file";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    key = text.str();
    // Removes every trailing CR and LF, so a key ending in "\r\n" loses both. Spaces stay and
    // count towards the length.
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) {
        key.pop_back();
    }
    if (key.size() != cipher::kKeyLength) {
        error = path + ": the key must be " + std::to_string(cipher::kKeyLength) +
                " characters, found " + std::to_string(key.size());
        // Leaves the caller no key of the wrong length; an empty file also ends here, with 0
        // characters found.
        key.clear();
        return false;
    }
    return true;
}

}  // namespace vantorelle::levelgen
