#include "game/progress/InfoUtils.h"

#include <memory>

#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Plist.h"
#include "engine/storage/Seal.h"
#include "game/common/CommonUtils.h"
#include "game/progress/MD5.h"

namespace vantorelle {

using engine::FileUtils;
using engine::KeyValueStore;
using engine::Plist;
using engine::Variant;
using engine::VariantMap;

namespace {

constexpr const char* kPrefix = "ZuvozeInfo";
constexpr const char* kExtension = ".plist";
constexpr const char* kCopyExtension = ".copy.plist";

std::unique_ptr<InfoUtils>& instance() {
    static std::unique_ptr<InfoUtils> utils;
    return utils;
}

InfoUtils::DeviceIdSource& deviceIdSource() {
    static InfoUtils::DeviceIdSource source;
    return source;
}

std::function<void()>& unreadableHandler() {
    static std::function<void()> handler;
    return handler;
}

bool& unreadableReported() {
    static bool reported = false;
    return reported;
}

std::string pendingKeyOf(const InfoUtils::Info& info) {
    return info.tokenKey + InfoUtils::kPendingTokenSuffix;
}

void storeValue(VariantMap& values, std::string key, Variant value) {
    if (value.isNull()) {
        values.erase(key);
    } else {
        values.insert_or_assign(std::move(key), std::move(value));
    }
}

}  // namespace

void InfoUtils::setDeviceIdSource(DeviceIdSource source) {
    deviceIdSource() = std::move(source);
    if (instance()) {
        instance()->deviceId_.reset();
    }
}

void InfoUtils::setUnreadableHandler(std::function<void()> handler) {
    unreadableHandler() = std::move(handler);
    unreadableReported() = false;
}

InfoUtils* InfoUtils::getInstance() {
    auto& utils = instance();
    if (!utils) {
        utils.reset(new InfoUtils());
    }
    return utils.get();
}

void InfoUtils::destroyInstance() {
    instance().reset();
}

const std::string& InfoUtils::deviceId() {
    if (!deviceId_) {
        const auto& source = deviceIdSource();
        deviceId_ = source ? source() : std::string();
    }
    return *deviceId_;
}

std::string InfoUtils::tokenOf(std::string_view bytes) {
    MD5 md5;
    md5.update(bytes);
    md5.update(deviceId());
    return md5.hexDigest();
}

std::string InfoUtils::getInfoToken(const std::string& path) {
    return tokenOf(FileUtils::getInstance()->getDataFromFile(path));
}

InfoUtils::Info& InfoUtils::getInfo(const char* name) {
    std::string infoName = name ? name : "";
    if (const auto it = infos_.find(infoName); it != infos_.end()) {
        return it->second;
    }
    Info info;
    info.tokenKey = kPrefix + infoName;
    info.path = FileUtils::getInstance()->getWritablePath() + info.tokenKey + kExtension;
    info.copyPath = FileUtils::getInstance()->getWritablePath() + info.tokenKey + kCopyExtension;
    info.values = load(info);
    if (info.heal) {
        write(info);
    }
    // Element references of an unordered_map survive rehashing, so callers may keep them.
    return infos_.emplace(std::move(infoName), std::move(info)).first->second;
}

// Reads both files once and checks each against the committed and the pending token. The file
// is preferred when it is vouched for: it is written first, so it is never older than the copy.
VariantMap InfoUtils::load(Info& info) {
    auto* store = KeyValueStore::getInstance();
    auto* files = FileUtils::getInstance();
    const std::string pendingKey = pendingKeyOf(info);
    const std::string pending = store->getStringForKey(pendingKey);
    const std::string committed = store->getStringForKey(info.tokenKey);
    const std::string bytes = files->getDataFromFile(info.path);
    const std::string copyBytes = files->getDataFromFile(info.copyPath);

    // The values of a document that one of the tokens vouches for, and that token.
    struct Vouched {
        VariantMap values;
        std::string token;
    };
    const auto vouched = [&](std::string_view document) -> std::optional<Vouched> {
        if (document.empty()) {
            return std::nullopt;
        }
        std::string token = tokenOf(document);
        if (token.empty() || (token != committed && token != pending)) {
            return std::nullopt;
        }
        auto values = Plist::parseDictionary(document);
        if (!values) {
            return std::nullopt;
        }
        return Vouched{std::move(*values), std::move(token)};
    };
    const engine::Unsealed copy = engine::unseal(copyBytes);
    std::optional<Vouched> read = vouched(bytes);
    const bool fileIntact = read.has_value();
    if (!read && copy.state == engine::Unsealed::State::Sealed) {
        read = vouched(copy.document);
    }

    // A file that is gone or fails its token is damage, unless it holds nothing at all (a
    // missing file beside a missing copy is a first run).
    bool damaged = false;
    if (!fileIntact) {
        if (!bytes.empty()) {
            const auto values = Plist::parseDictionary(bytes);
            damaged = !values || !values->empty();
            if (damaged) {
                info.unread = bytes;
            }
        } else {
            damaged = !copyBytes.empty();
            if (damaged && !read) {
                info.unread = copy.state == engine::Unsealed::State::Broken
                                  ? copyBytes
                                  : std::string(copy.document);
            }
        }
    }
    if (damaged && !unreadableReported() && unreadableHandler()) {
        unreadableReported() = true;
        unreadableHandler()();
    }
    info.lost = damaged && !read;

    VariantMap values;
    if (read) {
        if (read->token != committed) {
            // The last write put its file in place but ended before committing the token.
            store->setStringForKey(info.tokenKey, read->token);
        }
        values = std::move(read->values);
    }
    if (!pending.empty()) {
        store->deleteValueForKey(pendingKey);
    }
    if (read || !pending.empty()) {
        store->flush();
    }
    // Whenever the two files differ, both are written again now, so that damage to the one
    // left standing cannot lose what it holds.
    info.heal = read && (!fileIntact || copy.state != engine::Unsealed::State::Sealed ||
                         copy.document != bytes);
    return values;
}

bool InfoUtils::write(Info& info) {
    // What could not be read stays on disk beside the file that replaces it.
    // A larger file kept aside earlier stays.
    auto* files = FileUtils::getInstance();
    if (!info.unread.empty()) {
        const std::string aside = info.path + kUnreadSuffix;
        if (files->getDataFromFile(aside).size() < info.unread.size() &&
            !files->writeDataToFile(info.unread, aside)) {
            return false;
        }
        info.unread.clear();
    }
    const std::string bytes = Plist::writeDictionary(info.values);
    const std::string token = tokenOf(bytes);
    auto* store = KeyValueStore::getInstance();
    const std::string pendingKey = pendingKeyOf(info);

    // Without a durable pending token a crash after the rename would orphan the new file, so
    // the old file stays in place instead.
    store->setStringForKey(pendingKey, token);
    if (token.empty() || !store->flush()) {
        store->deleteValueForKey(pendingKey);
        return false;
    }
    if (!files->writeDataToFile(bytes, info.path)) {
        // The old file is untouched and its committed token still matches it.
        store->deleteValueForKey(pendingKey);
        store->flush();
        return false;
    }
    // A copy that could not be written keeps the old content, which the committed token no
    // longer vouches for: the next load takes the file and writes the copy again.
    info.heal = !files->writeDataToFile(engine::sealed(bytes), info.copyPath);
    store->setStringForKey(info.tokenKey, token);
    store->deleteValueForKey(pendingKey);
    // Should this flush fail, the pending token on disk still vouches for the new file.
    store->flush();
    return true;
}

const Variant* InfoUtils::find(const char* name, const char* key) {
    const auto& values = getInfo(name).values;
    const auto it = values.find(key ? key : "");
    return it != values.end() ? &it->second : nullptr;
}

Variant InfoUtils::valueForKey(const char* name, const char* key) {
    const Variant* value = find(name, key);
    return value ? *value : Variant();
}

std::string InfoUtils::stringForKey(const char* name, const char* key) {
    const Variant* value = find(name, key);
    const std::string text = value ? value->asString() : std::string();
    return text.empty() ? std::string() : CommonUtils::decrypt(text.c_str());
}

bool InfoUtils::setValueForKey(const char* name, const char* key, Variant value) {
    Info& info = getInfo(name);
    storeValue(info.values, key ? key : "", std::move(value));
    return write(info);
}

bool InfoUtils::setStringForKey(const char* name, const char* key, const char* text) {
    return setValueForKey(name, key, Variant(CommonUtils::encrypt(text)));
}

bool InfoUtils::setValuesForKeys(const char* name,
                                 std::vector<std::pair<std::string, Variant>> entries) {
    Info& info = getInfo(name);
    for (auto& [key, value] : entries) {
        storeValue(info.values, std::move(key), std::move(value));
    }
    return write(info);
}

}  // namespace vantorelle
