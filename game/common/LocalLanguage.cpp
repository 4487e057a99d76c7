/*
 * Serves interface texts from one string table held by a lazily built singleton; the language is
 * asked for only while that singleton is constructed.
 */
#include "game/common/LocalLanguage.h"

#include <memory>

#include "engine/director/Director.h"
#include "engine/storage/FileUtils.h"

namespace vantorelle {

namespace {

// Shared by getInstance and destroyInstance, so a pointer kept from before a destroy dangles
// afterwards.
std::unique_ptr<LocalLanguage>& instance() {
    static std::unique_ptr<LocalLanguage> singleton;
    return singleton;
}

}  // namespace

LocalLanguage::LocalLanguage() {
    const bool chinese =
        engine::Director::getInstance().getCurrentLanguage() == engine::Language::Chinese;
    table_ = engine::FileUtils::getInstance()->getValueMapFromFile(
        chinese ? "localized/zh/string.plist" : "localized/en/string.plist");
}

LocalLanguage* LocalLanguage::getInstance() {
    auto& singleton = instance();
    if (!singleton) {
        // Plain new, because std::make_unique cannot reach the private constructor.
        singleton.reset(new LocalLanguage());
    }
    return singleton.get();
}

void LocalLanguage::destroyInstance() {
    instance().reset();
}

std::string LocalLanguage::localizedString(const char* key) const {
    // A null key becomes an empty name, as a std::string must not be built from null.
    const std::string name = key ? key : "";
    const auto found = table_.find(name);
    return found == table_.end() ? name : found->second.asString();
}

}  // namespace vantorelle
