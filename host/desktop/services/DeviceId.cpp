#include "host/desktop/services/DeviceId.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/storage/AtomicFile.h"

namespace vantorelle::desktop {

namespace {

constexpr std::size_t kIdBytes = 16;

bool isValidId(const std::string& text) {
    return text.size() == 2 * kIdBytes && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::optional<std::string> randomId(std::string* error) {
    std::array<unsigned char, kIdBytes> bytes{};
    std::size_t filled = 0;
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
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (unsigned char byte : bytes) {
        id += kHex[byte >> 4];
        id += kHex[byte & 0xf];
    }
    return id;
}

}  // namespace

std::optional<std::string> loadOrCreateDeviceId(const std::filesystem::path& directory,
                                                std::string* error) {
    std::string ignored;
    if (!error) {
        error = &ignored;
    }
    if (directory.empty()) {
        *error = "no data directory";
        return std::nullopt;
    }
    const std::filesystem::path path = directory / kDeviceIdFile;
    std::error_code code;
    if (std::filesystem::exists(path, code)) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            *error = "cannot read " + path.string();
            return std::nullopt;
        }
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        if (isValidId(text)) {
            return text;
        }
    } else if (code) {
        *error = "cannot look at " + path.string() + ": " + code.message();
        return std::nullopt;
    }
    std::filesystem::create_directories(directory, code);
    if (code) {
        *error = "cannot create " + directory.string() + ": " + code.message();
        return std::nullopt;
    }
    std::optional<std::string> id = randomId(error);
    if (!id) {
        return std::nullopt;
    }
    if (!engine::writeFileAtomically(path.string(), *id + "\n")) {
        *error = "cannot write " + path.string();
        return std::nullopt;
    }
    return id;
}

}  // namespace vantorelle::desktop
