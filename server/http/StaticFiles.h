#pragma once

// The files of one folder (the web build) by URL path, for GET: only regular files under that
// folder, whatever the path says (no "..", no links out of it, no hidden files), each with
// the content type a browser needs (application/wasm for the module).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantorelle::server {

class StaticFiles {
public:
    // `root` must name a folder; empty serves nothing.
    explicit StaticFiles(const std::string& root);

    bool enabled() const { return !root_.empty(); }
    // The file a path ("/", "/index.html", "/assets/a%20b.png") names, none when it names
    // nothing servable. A path ending in "/" names the index.html there.
    std::optional<std::filesystem::path> locate(std::string_view path) const;

    static const char* contentTypeOf(const std::filesystem::path& file);

private:
    std::filesystem::path root_;  // canonical
};

}  // namespace vantorelle::server
