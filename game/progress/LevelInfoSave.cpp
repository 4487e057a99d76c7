#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "game/common/CommonUtils.h"
#include "game/progress/InfoNames.h"
#include "game/progress/InfoUtils.h"
#include "game/progress/LevelInfo.h"

// The parts of the progress store that work on the info "Save" directly: the per-level
// in-progress saves and the seek-help record.

namespace vantorelle {

using engine::Variant;

std::string getSaveLevelInfoKey(int level) {
    return "LevelInfo_" + std::to_string(level);
}

std::string getSaveLevelRecordKey(int level) {
    return "LevelRecord_" + std::to_string(level);
}

bool LevelInfo::saveLevelInfo(int level, std::string header, Variant record) {
    // Header and moves go out in one rewrite, so a failed write never pairs a new header with
    // an old record.
    std::vector<std::pair<std::string, Variant>> entries;
    entries.emplace_back(getSaveLevelInfoKey(level), Variant(CommonUtils::encrypt(header.c_str())));
    entries.emplace_back(getSaveLevelRecordKey(level), std::move(record));
    return InfoUtils::getInstance()->setValuesForKeys(info::kSave, std::move(entries));
}

std::string LevelInfo::getLevelInfo(int level) {
    return InfoUtils::getInstance()->stringForKey(info::kSave, getSaveLevelInfoKey(level).c_str());
}

Variant LevelInfo::getLevelRecord(int level) {
    return InfoUtils::getInstance()->valueForKey(info::kSave, getSaveLevelRecordKey(level).c_str());
}

bool LevelInfo::clearLevelInfo(int level) {
    std::vector<std::pair<std::string, Variant>> entries;
    entries.emplace_back(getSaveLevelInfoKey(level), Variant());
    entries.emplace_back(getSaveLevelRecordKey(level), Variant());
    return InfoUtils::getInstance()->setValuesForKeys(info::kSave, std::move(entries));
}

bool LevelInfo::isFirstSeekHelp(int level) {
    auto* store = InfoUtils::getInstance();
    const std::string recorded = store->stringForKey(info::kSave, kSeekHelpKey);
    int highest = 0;
    const auto [end, error] =
        std::from_chars(recorded.data(), recorded.data() + recorded.size(), highest);
    const bool readable =
        !recorded.empty() && error == std::errc() && end == recorded.data() + recorded.size();
    if (readable && highest >= level) {
        return false;
    }
    return store->setStringForKey(info::kSave, kSeekHelpKey, std::to_string(level).c_str());
}

}  // namespace vantorelle
