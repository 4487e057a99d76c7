#include "engine/storage/KeyValueStore.h"

#include <memory>

#include "engine/storage/AtomicFile.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/Plist.h"

namespace engine {

namespace {

constexpr const char* kFileName = "store.plist";

std::unique_ptr<KeyValueStore>& instance() {
    static std::unique_ptr<KeyValueStore> store;
    return store;
}

bool isScalar(const Variant& value) {
    return value.getType() != Variant::Type::Null && value.getType() != Variant::Type::Vector &&
           value.getType() != Variant::Type::Map;
}

}  // namespace

KeyValueStore* KeyValueStore::getInstance() {
    auto& store = instance();
    if (!store) {
        store.reset(new KeyValueStore());
    }
    return store.get();
}

void KeyValueStore::destroyInstance() {
    instance().reset();
}

// Keeps what was set but not flushed when the process ends normally.
KeyValueStore::~KeyValueStore() {
    flush();
}

void KeyValueStore::sync() {
    std::string path = FileUtils::getInstance()->getWritablePath() + kFileName;
    if (path == path_) {
        return;
    }
    flush();
    path_ = std::move(path);
    values_ = FileUtils::getInstance()->getValueMapFromFile(path_);
    dirty_ = false;
}

const Variant* KeyValueStore::find(const std::string& key) {
    sync();
    const auto it = values_.find(key);
    return it != values_.end() && isScalar(it->second) ? &it->second : nullptr;
}

void KeyValueStore::set(const std::string& key, Variant value) {
    sync();
    const auto it = values_.find(key);
    if (it != values_.end() && it->second == value) {
        return;
    }
    values_.insert_or_assign(key, std::move(value));
    dirty_ = true;
}

bool KeyValueStore::getBoolForKey(const std::string& key, bool defaultValue) {
    const Variant* value = find(key);
    return value ? value->asBool() : defaultValue;
}

std::string KeyValueStore::getStringForKey(const std::string& key,
                                           const std::string& defaultValue) {
    const Variant* value = find(key);
    return value ? value->asString() : defaultValue;
}

void KeyValueStore::setBoolForKey(const std::string& key, bool value) {
    set(key, Variant(value));
}

void KeyValueStore::setStringForKey(const std::string& key, const std::string& value) {
    set(key, Variant(value));
}

void KeyValueStore::deleteValueForKey(const std::string& key) {
    sync();
    dirty_ = values_.erase(key) > 0 || dirty_;
}

bool KeyValueStore::flush() {
    if (!dirty_ || path_.empty()) {
        return true;
    }
    if (!writeFileAtomically(path_, Plist::writeDictionary(values_))) {
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace engine
