#include "engine/storage/KeyValueStore.h"

#include <memory>
#include <optional>

#include "engine/storage/AtomicFile.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/Plist.h"
#include "engine/storage/Seal.h"

namespace engine {

namespace {

constexpr const char* kFileName = "store.plist";
constexpr const char* kCopyName = "store.copy.plist";

// One copy as read back: sealed and intact, written before seals existed, or unusable (missing,
// empty, cut short, a seal that does not match, no dictionary).
struct Copy {
    enum class State { Sealed, Unsealed, Unusable } state = State::Unusable;
    VariantMap values;
};

Copy readCopy(const std::string& path) {
    const std::string bytes = FileUtils::getInstance()->getDataFromFile(path);
    const Unsealed read = unseal(bytes);
    if (read.state == Unsealed::State::Broken) {
        return {};
    }
    std::optional<VariantMap> values =
        read.document.empty() ? std::nullopt : Plist::parseDictionary(read.document);
    if (!values) {
        return {};
    }
    return {read.state == Unsealed::State::Sealed ? Copy::State::Sealed : Copy::State::Unsealed,
            std::move(*values)};
}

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
    const std::string& directory = FileUtils::getInstance()->getWritablePath();
    std::string path = directory + kFileName;
    if (path == path_) {
        return;
    }
    flush();
    path_ = std::move(path);
    copyPath_ = directory + kCopyName;
    load();
}

// The file and its copy are written with the same bytes, the file first, so an intact sealed
// file is the newest state; the copy stands in when the file is damaged or gone. Whenever the
// two differ, the next flush writes both again.
void KeyValueStore::load() {
    Copy file = readCopy(path_);
    Copy copy = readCopy(copyPath_);
    using State = Copy::State;
    const bool same =
        file.state == State::Sealed && copy.state == State::Sealed && file.values == copy.values;
    if (file.state == State::Sealed) {
        values_ = std::move(file.values);
    } else if (copy.state == State::Sealed) {
        values_ = std::move(copy.values);
    } else if (file.state == State::Unsealed) {
        values_ = std::move(file.values);
    } else {
        values_ = std::move(copy.values);  // empty when unusable
    }
    dirty_ = !same && (file.state != State::Unusable || copy.state != State::Unusable);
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
    const std::string bytes = sealed(Plist::writeDictionary(values_));
    if (!writeFileAtomically(path_, bytes) || !writeFileAtomically(copyPath_, bytes)) {
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace engine
