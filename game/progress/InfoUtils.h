#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Variant.h"

namespace vantorelle {

// The protected info store: named dictionaries ("infos") kept as the plist files
// "ZuvozeInfo<name>.plist" in the writable directory. Each file is guarded by a token, the MD5
// of its exact bytes followed by the device identifier, kept in the key-value store under
// "ZuvozeInfo<name>". An info is read and verified once per singleton lifetime; a file whose
// token does not match (edited, copied from another device, token lost) is not read, and with
// no copy that a token vouches for either (below) the info loads as empty. Every change is
// written through at once; a failed write keeps the change in memory, and the next successful
// write of that info carries it.
//
// Crash safety: a write first records the new file's token as pending
// ("ZuvozeInfo<name>.pending") and flushes the key-value store, then replaces the file
// atomically, then commits the token. On load either the committed or the pending token vouches
// for the file, so a crash at any point leaves the old or the new content readable, never an
// emptied info. The pending token only ever names bytes this store produced itself.
//
// Every write also puts the same bytes, sealed (engine/storage/Seal.h), in a second copy
// ("ZuvozeInfo<name>.copy.plist"), after the file and before the token is committed; the file
// itself stays as builds without the copy read it. A copy counts only when its seal is intact
// and a token vouches for its document, so it gives back nothing that the file, undamaged,
// would not have given. At load the file is preferred when a token vouches for it, else the
// copy; when they differ, both are written again at once.
//
// A file that is damaged in any way (cut short, emptied, edited, junk, deleted while its copy
// exists, copied from another device) is never lost: before the first write replaces it, its
// bytes are kept beside it ("<file>.unread"), and the first such file of a run calls the
// unreadable handler once, so the player can be told. With neither the file nor its copy
// readable the info loads as empty.
//
// Main thread only.
class InfoUtils {
public:
    struct Info {
        std::string path;      // writable directory + "ZuvozeInfo" + name + ".plist"
        std::string tokenKey;  // "ZuvozeInfo" + name
        engine::VariantMap values;
        // The file's bytes when its token did not match, until they are kept aside.
        std::string unread;
        // The sealed second copy: writable directory + "ZuvozeInfo" + name + ".copy.plist".
        std::string copyPath;
        // True when the file was damaged or gone and neither it nor its copy could be read:
        // what the info held is lost to this device.
        bool lost = false;
        // The file and its copy differ; the next write puts the same content in both.
        bool heal = false;
    };

    // Gives the device identifier that every token includes. The app wires the host bridge's
    // device id here before the first info is read; without a source the identifier is empty
    // (the host has no such method) and tokens depend on the file bytes alone.
    using DeviceIdSource = std::function<std::string()>;
    static void setDeviceIdSource(DeviceIdSource source);

    // Suffix of the key-value store key that holds a write's token until it is committed.
    static constexpr const char* kPendingTokenSuffix = ".pending";
    // Suffix of the file that keeps an info file whose token did not match.
    static constexpr const char* kUnreadSuffix = ".unread";

    // Called once per run, when the first info file whose token does not match is loaded.
    static void setUnreadableHandler(std::function<void()> handler);

    static InfoUtils* getInstance();
    // Drops every loaded info; the next access reads and verifies the files again.
    static void destroyInstance();

    InfoUtils(const InfoUtils&) = delete;
    InfoUtils& operator=(const InfoUtils&) = delete;

    // The info of that name, read and verified on first use.
    Info& getInfo(const char* name);
    // The token of the file at `path` as it is on disk now (a missing file counts as no bytes).
    std::string getInfoToken(const std::string& path);

    // A copy of the value; null when absent.
    engine::Variant valueForKey(const char* name, const char* key);
    // The decrypted text of the value; "" when absent, null or empty.
    std::string stringForKey(const char* name, const char* key);

    // Stores the value (a null value removes the entry) and rewrites the file. True when the
    // file on disk now holds it.
    bool setValueForKey(const char* name, const char* key, engine::Variant value);
    // Stores the encrypted text through setValueForKey.
    bool setStringForKey(const char* name, const char* key, const char* text);
    // Several entries of one info in a single rewrite, so they land together or not at all.
    bool setValuesForKeys(const char* name,
                          std::vector<std::pair<std::string, engine::Variant>> entries);

private:
    InfoUtils() = default;
    const engine::Variant* find(const char* name, const char* key);
    engine::VariantMap load(Info& info);
    bool write(Info& info);
    std::string tokenOf(std::string_view bytes);
    const std::string& deviceId();

    std::unordered_map<std::string, Info> infos_;
    std::optional<std::string> deviceId_;
};

}  // namespace vantorelle
