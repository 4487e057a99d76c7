/*
 * Reads both stored files before writing anything, then lets their contents decide: a checksummed
 * copy wins, a valid file without one gets its copy rewritten, and otherwise a fresh identifier is
 * drawn. The small parsers turn file text into an optional identifier, so damaged, empty and
 * absent files look alike to that decision. A read fault travels separately in Stored and ends the
 * call before any write. No state is held in memory between calls.
 */
#include "host/desktop/services/DeviceId.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/storage/AtomicFile.h"
#include "engine/storage/Hex.h"

namespace vantorelle::desktop {

namespace {

// Sixteen bytes give the 32 digits isValidId() asks for. Changing this would make identifiers
// already on disk count as damaged.
constexpr std::size_t kIdBytes = 16;

// Exact length and lower case are required: a file edited to upper-case digits counts as damaged
// and is not normalised.
bool isValidId(const std::string& text) {
    return text.size() == 2 * kIdBytes && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::optional<std::string> randomId(std::string* error) {
    std::array<unsigned char, kIdBytes> bytes{};
    std::size_t filled = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from `filled`. Stopping early would leave zero bytes at the end of the identifier.
    while (filled < bytes.size()) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            *error = std::string("no secure random bytes: ") + std::strerror(errno);
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(got);
    }
    return engine::hexOf(bytes.data(), bytes.size());
}

// The copy: the identifier, a space and its checksum.
std::string copyText(const std::string& id) {
    // idOfCopy() splits at this space, and the checksum covers the digits alone, without the line
    // end.
    return id + " " + engine::fnv1a64Hex(id) + "\n";
}

std::string withoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// The empty text of a missing file fails the length test, so absent and damaged files both give
// nullopt.
std::optional<std::string> idOfFile(const std::string& text) {
    std::string id = withoutLineEnd(text);
    return isValidId(id) ? std::optional(id) : std::nullopt;
}

std::optional<std::string> idOfCopy(const std::string& text) {
    const std::string line = withoutLineEnd(text);
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) {
        return std::nullopt;
    }
    // Everything after the first space must equal the checksum, so a trailing blank or an extra
    // field also rejects the copy.
    std::string id = line.substr(0, space);
    return isValidId(id) && line.substr(space + 1) == engine::fnv1a64Hex(id) ? std::optional(id)
                                                                             : std::nullopt;
}

struct Stored {
    bool exists = false;
    // Exists but cannot be read: a passing fault, never a reason to change the identity.
    bool unreadable = false;
    std::string text;
};

Stored readStored(const std::filesystem::path& path) {
    Stored stored;
    std::error_code code;
    // A missing path is no error here: it gives false with `code` clear. `code` is set when the
    // status cannot be found out, for example when a parent directory may not be searched.
    stored.exists = std::filesystem::exists(path, code);
    if (code) {
        stored.unreadable = true;
        return stored;
    }
    if (stored.exists) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            stored.unreadable = true;
            return stored;
        }
        stored.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return stored;
}

}  // namespace

std::optional<std::string> loadOrCreateDeviceId(const std::filesystem::path& directory,
                                                std::string* error) {
    // Callers may pass null; pointing at a local string lets the paths below write `*error`
    // unchecked.
    std::string ignored;
    if (!error) {
        error = &ignored;
    }
    if (directory.empty()) {
        *error = "no data directory";
        return std::nullopt;
    }
    const std::filesystem::path path = directory / kDeviceIdFile;
    const std::filesystem::path copyPath = directory / kDeviceIdCopyFile;
    const Stored file = readStored(path);
    const Stored copy = readStored(copyPath);
    if (file.unreadable || copy.unreadable) {
        *error = "cannot read " + (file.unreadable ? path : copyPath).string();
        return std::nullopt;
    }
    std::optional<std::string> fromFile = idOfFile(file.text);
    std::optional<std::string> fromCopy = idOfCopy(copy.text);
    // Comparing the optionals covers three cases at once: the file is missing, is damaged, or
    // holds a different valid identifier. An empty optional differs from a filled one.
    if (fromCopy && fromFile != fromCopy) {
        // The copy carries a checksum, the file does not: the copy is right.
        if (file.exists) {
            std::fprintf(stderr, "vantorelle: %s was damaged; restored from %s\n", path.c_str(),
                         copyPath.c_str());
        }
        // A failed restore is reported but does not fail the call: the identifier is known from
        // the copy, and the next run tries the write again.
        if (!engine::writeFileAtomically(path.string(), *fromCopy + "\n")) {
            std::fprintf(stderr, "vantorelle: cannot write %s\n", path.c_str());
        }
        return fromCopy;
    }
    if (fromFile) {
        if (!fromCopy && !engine::writeFileAtomically(copyPath.string(), copyText(*fromFile))) {
            std::fprintf(stderr, "vantorelle: cannot write %s\n", copyPath.c_str());
        }
        return fromFile;
    }

    std::error_code code;
    std::filesystem::create_directories(directory, code);
    if (code) {
        *error = "cannot create " + directory.string() + ": " + code.message();
        return std::nullopt;
    }
    if (file.exists || copy.exists) {
        // Both damaged: the identity is lost, and every info file will read as empty. Say so,
        // and keep what was there for whoever looks into it.
        const std::filesystem::path aside = directory / (std::string(kDeviceIdFile) + ".damaged");
        // One of the two is moved, the file if it exists. A damaged copy then stays in place until
        // the write below replaces it.
        std::filesystem::rename(file.exists ? path : copyPath, aside, code);
        std::fprintf(stderr,
                     "vantorelle: %s and its copy hold no valid device identifier; making a new "
                     "one (the old file is kept as %s)\n",
                     path.c_str(), aside.c_str());
    }
    std::optional<std::string> id = randomId(error);
    if (!id) {
        return std::nullopt;
    }
    // The copy first: once it exists, a damaged file is always restored from it.
    if (!engine::writeFileAtomically(copyPath.string(), copyText(*id)) ||
        !engine::writeFileAtomically(path.string(), *id + "\n")) {
        *error = "cannot write " + path.string();
        // If the copy was written and the file was not, the next run restores this same identifier
        // from the copy.
        return std::nullopt;
    }
    return id;
}

}  // namespace vantorelle::desktop
