#pragma once

#include <string>

#include "engine/core/Variant.h"

namespace vantorelle {

// The localized string table: Chinese on a Chinese device, English everywhere else, loaded
// once when the singleton is created. A missing key (or a missing table) gives the key back.
class LocalLanguage {
public:
    static LocalLanguage* getInstance();
    // Frees the table; the next getInstance loads it again for the then current language.
    static void destroyInstance();

    std::string localizedString(const char* key) const;

private:
    LocalLanguage();

    engine::VariantMap table_;
};

}  // namespace vantorelle
