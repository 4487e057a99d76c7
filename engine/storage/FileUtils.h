#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Variant.h"

namespace engine {

// Where files live and how whole files are read and written. Bytes travel as std::string.
// A missing or unreadable file reads as empty bytes or an empty map; every write is atomic (see
// AtomicFile.h). Main thread only.
class FileUtils {
public:
    static FileUtils* getInstance();
    // Drops the singleton; the next getInstance starts again from the defaults.
    static void destroyInstance();

    // The directory for the files the app writes, absolute and ending in "/", created on first
    // use if missing. The default is $XDG_DATA_HOME/<program name>/ (~/.local/share when unset).
    // An empty path restores the default.
    void setWritablePath(const std::string& path);
    const std::string& getWritablePath();

    // Resource directories, searched in order; the list replaces the previous one. Each entry
    // is kept with a trailing "/"; relative entries are relative to the current directory, an
    // empty entry stands for that directory, and so does an empty list.
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // The first search path holding a regular file of that name, joined with the name; an
    // absolute name comes back as it is; the empty string when not found.
    std::string fullPathForFilename(const std::string& filename) const;
    // True when the name resolves to an existing regular file.
    bool isFileExist(const std::string& filename) const;

    // The whole file, found through fullPathForFilename; empty when missing or unreadable.
    std::string getDataFromFile(const std::string& filename) const;
    // The same bytes as getDataFromFile, for callers that hold text.
    std::string getStringFromFile(const std::string& filename) const;

    // Replace the file at `fullPath` (used as given, never searched). False when not written.
    bool writeDataToFile(std::string_view data, const std::string& fullPath) const;
    bool writeStringToFile(std::string_view content, const std::string& fullPath) const;

    // The bytes of one member of a ZIP archive (the archive is found through
    // fullPathForFilename); empty when the archive or member is missing, damaged or fails its
    // checksum. The last archive read stays open: a file that has changed since (another inode,
    // size or modification time) is opened afresh.
    std::string getFileDataFromZip(const std::string& zipPath, const std::string& memberName) const;

    // The top-level dictionary of a plist file (see Plist.h); empty when missing or malformed.
    VariantMap getValueMapFromFile(const std::string& filename) const;
    // Writes the map as a dictionary plist; the file then holds exactly
    // Plist::writeDictionary(map). False when not written.
    bool writeValueMapToFile(const VariantMap& map, const std::string& fullPath) const;

private:
    FileUtils() = default;
    static std::string defaultWritablePath();

    std::string writablePath_;
    bool writablePathReady_ = false;
    std::vector<std::string> searchPaths_;
    // The archive getFileDataFromZip read last (FileUtilsZip.cpp).
    struct OpenArchive;
    mutable std::shared_ptr<OpenArchive> openArchive_;
};

}  // namespace engine
