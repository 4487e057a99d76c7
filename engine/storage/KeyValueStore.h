#pragma once

#include <string>

#include "engine/core/Variant.h"

namespace engine {

// Small persistent settings: bools and strings by key, kept as the dictionary plist
// "store.plist" in the writable directory. The file is read on first use; set and delete change
// memory only and flush writes the file (atomically). Everything the store holds (the info
// tokens among it) would be lost with one damaged file, so flush writes the same bytes to a
// second copy, "store.copy.plist", after the file, and both end in a checksum (an XML comment
// that plist readers skip). A file that is missing, truncated, malformed or fails its checksum
// is read from the copy; with neither usable the store is empty. When the writable directory
// changes, pending changes are flushed to the old file and the store reads the one in the new
// directory. Main thread only.
class KeyValueStore {
public:
    static KeyValueStore* getInstance();
    // Flushes pending changes and drops the singleton; the next getInstance reads the file again.
    static void destroyInstance();

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Absent keys give the default. A stored value of another kind converts by Variant's rules
    // (the string "false" reads as false, a bool reads as "true" or "false"); a stored array or
    // dictionary gives the default.
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    void setBoolForKey(const std::string& key, bool value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // Writes pending changes; true when the file is up to date (nothing pending counts).
    bool flush();

private:
    KeyValueStore() = default;
    // Loads the file of the current writable directory unless it is the one already held.
    void sync();
    void load();
    const Variant* find(const std::string& key);
    void set(const std::string& key, Variant value);

    std::string path_;
    std::string copyPath_;
    VariantMap values_;
    bool dirty_ = false;
};

}  // namespace engine
