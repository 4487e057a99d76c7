#include "game/progress/InfoUtils.h"

#include <memory>

#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Plist.h"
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
    info.values = load(info);
    // Element references of an unordered_map survive rehashing, so callers may keep them.
    return infos_.emplace(std::move(infoName), std::move(info)).first->second;
}

// Reads the file once and checks the token over those same bytes. A missing or empty file
// needs no check: it holds nothing to protect.
VariantMap InfoUtils::load(Info& info) {
    auto* store = KeyValueStore::getInstance();
    const std::string pendingKey = pendingKeyOf(info);
    const std::string pending = store->getStringForKey(pendingKey);
    const std::string bytes = FileUtils::getInstance()->getDataFromFile(info.path);

    VariantMap values;
    if (!bytes.empty()) {
        values = Plist::parseDictionary(bytes).value_or(VariantMap{});
        const std::string token = tokenOf(bytes);
        if (token.empty() || token != store->getStringForKey(info.tokenKey)) {
            if (!token.empty() && token == pending) {
                // The last write put its file in place but ended before committing the token.
                store->setStringForKey(info.tokenKey, pending);
            } else if (!values.empty()) {
                values.clear();
                info.unread = bytes;
                if (!unreadableReported() && unreadableHandler()) {
                    unreadableReported() = true;
                    unreadableHandler()();
                }
            }
        }
    }
    if (!pending.empty()) {
        store->deleteValueForKey(pendingKey);
        store->flush();
    }
    return values;
}

bool InfoUtils::write(Info& info) {
    // What could not be read stays on disk beside the file that replaces it.
    // A larger file kept aside earlier stays.
    if (!info.unread.empty()) {
        auto* files = FileUtils::getInstance();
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
    if (!FileUtils::getInstance()->writeDataToFile(bytes, info.path)) {
        // The old file is untouched and its committed token still matches it.
        store->deleteValueForKey(pendingKey);
        store->flush();
        return false;
    }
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
