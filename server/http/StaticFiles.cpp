/*
 * Maps a URL path to a regular file beneath one root folder and picks its content type. The
 * constructor resolves the root once; locate() then decodes the path, checks it segment by
 * segment, and resolves the joined result to confirm that it is still beneath that root. The
 * checks run on the decoded text, so an escaped slash or dot is judged like a plain one.
 */
#include "server/http/StaticFiles.h"

#include <algorithm>
#include <system_error>

namespace vantorelle::server {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Decodes once only: %20 gives 2 * 16 + 0 = 32, a space, while %252e comes out as the text %2e. A
// plus sign is kept, and an escape that is cut short or not hexadecimal rejects the whole path.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// Compares whole path components, so /srv/web2/a is not under /srv/web although the text begins
// alike. The root itself does not count as under it.
bool isUnder(const std::filesystem::path& file, const std::filesystem::path& root) {
    auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return rootEnd == root.end() && fileAt != file.end();
}

}  // namespace

StaticFiles::StaticFiles(const std::string& root) {
    if (!root.empty()) {
        std::error_code error;
        root_ = std::filesystem::canonical(root, error);
        if (error) {
            // canonical() returns an empty path on failure, which would read as serving switched
            // off; the absolute form keeps enabled() true.
            root_ = std::filesystem::absolute(root).lexically_normal();
        }
    }
}

std::optional<std::filesystem::path> StaticFiles::locate(std::string_view path) const {
    if (root_.empty() || !path.starts_with('/')) {
        return std::nullopt;
    }
    std::optional<std::string> decoded = percentDecoded(path.substr(1));
    if (!decoded) {
        return std::nullopt;
    }
    std::string relative = *decoded;
    if (relative.empty() || relative.back() == '/') {
        relative += "index.html";
    }
    std::filesystem::path file = root_;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t slash = relative.find('/', start);
        std::string_view segment = std::string_view(relative).substr(
            start, slash == std::string::npos ? std::string::npos : slash - start);
        // Empty, ".", ".." and hidden names, and any byte a name of the build never holds.
        if (segment.empty() || segment.front() == '.' ||
            segment.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
            return std::nullopt;
        }
        for (char c : segment) {
            // Without the cast, bytes from 0x80 up, as in UTF-8 names, would be negative where
            // char is signed and so be refused.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                return std::nullopt;
            }
        }
        file /= segment;
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    // A link inside the folder may point out of it: what it resolves to must still be inside.
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(file, error);
    // A missing file has already failed in canonical(); a folder named without its trailing slash
    // is turned away by the regular-file test.
    if (error || !isUnder(real, root_) || !std::filesystem::is_regular_file(real, error)) {
        return std::nullopt;
    }
    // The resolved path goes back, so for a link the content type follows the target's extension.
    return real;
}

const char* StaticFiles::contentTypeOf(const std::filesystem::path& file) {
    struct Type {
        const char* extension;
        const char* type;
    };
    static constexpr Type kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".css", "text/css; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".ogg", "audio/ogg"},
        {".mp3", "audio/mpeg"},
        {".wav", "audio/wav"},
    };
    std::string extension = file.extension().string();
    for (char& c : extension) {
        // Only A to Z are folded, whatever the locale, so .PNG finds the .png entry.
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    for (const Type& type : kTypes) {
        if (extension == type.extension) {
            return type.type;
        }
    }
    return "application/octet-stream";
}

}  // namespace vantorelle::server
