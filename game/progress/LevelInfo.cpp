#include "game/progress/LevelInfo.h"

#include <charconv>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "game/common/CommonUtils.h"
#include "game/progress/InfoNames.h"
#include "game/progress/InfoUtils.h"

namespace vantorelle {

using engine::Variant;
using engine::VariantVector;

namespace {

std::unique_ptr<LevelInfo>& instance() {
    static std::unique_ptr<LevelInfo> info;
    return info;
}

// Held outside the singleton, so the hook stays set across destroyInstance.
LevelInfo::SyncInfoHook& syncInfoHook() {
    static LevelInfo::SyncInfoHook hook;
    return hook;
}

template <typename T>
std::optional<T> parseDecimal(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number in range: "12x", an empty text and an overflowing value
    // all give nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

struct Entry {
    int level;
    long time;
};

// One stored element: the encrypted text "<level>|<time>". Unreadable elements give nothing.
std::optional<Entry> readEntry(const Variant& element) {
    const std::string stored = element.asString();
    if (stored.empty()) {
        return std::nullopt;
    }
    const std::string text = CommonUtils::decrypt(stored.c_str());
    const auto bar = text.find('|');
    if (bar == std::string::npos) {
        return std::nullopt;
    }
    // "12|95" gives level 12 and time 95. "12|95|3" is refused, because the part after the first
    // bar, "95|3", is not wholly a number.
    const auto level = parseDecimal<int>(std::string_view(text).substr(0, bar));
    const auto time = parseDecimal<long>(std::string_view(text).substr(bar + 1));
    if (!level || !time || *level < 0) {
        return std::nullopt;
    }
    return Entry{*level, *time};
}

Variant makeEntry(int level, long time) {
    const std::string text = std::to_string(level) + '|' + std::to_string(time);
    return Variant(CommonUtils::encrypt(text.c_str()));
}

}  // namespace

void LevelInfo::setSyncInfoHook(SyncInfoHook hook) {
    syncInfoHook() = std::move(hook);
}

void LevelInfo::requestSync() {
    if (const auto& hook = syncInfoHook()) {
        hook();
    }
}

LevelInfo* LevelInfo::getInstance() {
    auto& info = instance();
    if (!info) {
        info.reset(new LevelInfo());
    }
    return info.get();
}

void LevelInfo::destroyInstance() {
    instance().reset();
}

LevelInfo::LevelInfo() {
    load();
}

void LevelInfo::load() {
    auto* store = InfoUtils::getInstance();
    // Entries must run 0, 1, 2, ...: a list out of order is discarded from that entry on.
    const Variant passed = store->valueForKey(info::kPassed, kPassedKey);
    for (const Variant& element : passed.asVector()) {
        const auto entry = readEntry(element);
        if (!entry) {
            continue;
        }
        if (static_cast<std::size_t>(entry->level) != passed_.size()) {
            passed_.clear();
            break;
        }
        passed_.push_back(entry->time);
    }
    const Variant sync = store->valueForKey(info::kSync, kSyncKey);
    for (const Variant& element : sync.asVector()) {
        if (const auto entry = readEntry(element)) {
            passedNeedSync_[entry->level] = entry->time;
        }
    }
    if (store->getInfo(info::kSync).lost) {
        // Which passes the server still lacks is unknown: all of them go out again, and the
        // server keeps what it already has.
        for (std::size_t i = 0; i < passed_.size(); ++i) {
            passedNeedSync_.emplace(static_cast<int>(i), passed_[i]);
        }
        writeSync();
    }
    passesLost_ = store->stringForKey(info::kSync, kPassesLostKey) == "1";
    if (store->getInfo(info::kPassed).lost) {
        if (!passesLost_) {
            passesLost_ = store->setStringForKey(info::kSync, kPassesLostKey, "1");
        }
        // What is known now replaces the unreadable files, which are kept aside; the next run
        // finds a readable list and the mark.
        if (!addUnconfirmedPasses()) {
            writePassed();
        }
        return;
    }
    addUnconfirmedPasses();
}

bool LevelInfo::extendFromUnconfirmed() {
    const std::size_t before = passed_.size();
    for (auto it = passedNeedSync_.find(static_cast<int>(passed_.size()));
         it != passedNeedSync_.end() && static_cast<std::size_t>(it->first) == passed_.size() &&
         passed_.size() < static_cast<std::size_t>(kMaxLevel);
         ++it) {
        passed_.push_back(it->second);
    }
    return passed_.size() > before;
}

bool LevelInfo::addUnconfirmedPasses() {
    return extendFromUnconfirmed() && writePassed();
}

void LevelInfo::clearPassesLost() {
    if (passesLost_) {
        passesLost_ = false;
        InfoUtils::getInstance()->setValueForKey(info::kSync, kPassesLostKey, Variant());
    }
}

bool LevelInfo::writePassed() {
    VariantVector list;
    list.reserve(passed_.size());
    for (std::size_t i = 0; i < passed_.size(); ++i) {
        list.push_back(makeEntry(static_cast<int>(i), passed_[i]));
    }
    return InfoUtils::getInstance()->setValueForKey(info::kPassed, kPassedKey,
                                                    Variant(std::move(list)));
}

bool LevelInfo::writeSync() {
    VariantVector list;
    list.reserve(passedNeedSync_.size());
    for (const auto& [level, time] : passedNeedSync_) {
        list.push_back(makeEntry(level, time));
    }
    return InfoUtils::getInstance()->setValueForKey(info::kSync, kSyncKey,
                                                    Variant(std::move(list)));
}

long LevelInfo::pass(int level, long time) {
    if (level < 0 || level >= kMaxLevel) {
        return 0;
    }
    const auto index = static_cast<std::size_t>(level);
    long previous = 0;
    if (index == passed_.size()) {
        passed_.push_back(time);
    } else if (index > passed_.size()) {
        return 0;  // levels cannot be skipped
    } else {
        previous = passed_[index];
        if (time >= previous) {
            // The stored pass already stands for this play.
            clearLevelInfo(level);
            return previous;
        }
        passed_[index] = time;
    }
    // Unconfirmed in memory even when the writes fail, so the next successful write of both
    // lists and the next push carry this pass too.
    passedNeedSync_[level] = time;
    // A pass that closes the gap to unconfirmed passes of a lost list brings them back now,
    // as the next start would.
    extendFromUnconfirmed();
    const bool written = writePassed();
    if (written && writeSync()) {
        requestSync();
    }
    // The solved level's save is the pass until the pass is on disk: a crash before this point
    // restores the solved board, which passes the level again.
    if (written) {
        clearLevelInfo(level);
    }
    return previous;
}

bool LevelInfo::setPassed(std::vector<long> times) {
    // The times are taken as given: each one's position becomes its level.
    passed_ = std::move(times);
    return writePassed();
}

bool LevelInfo::fastPass(unsigned count) {
    unsigned added = 0;
    for (; added < count && passed_.size() < static_cast<std::size_t>(kMaxLevel); ++added) {
        passedNeedSync_[static_cast<int>(passed_.size())] = 0;
        passed_.push_back(0);
    }
    extendFromUnconfirmed();
    if ((count > 0 && added == 0) || !writePassed()) {
        return false;
    }
    if (writeSync()) {
        requestSync();
    }
    return true;
}

void LevelInfo::clearPassedNeedSync() {
    passedNeedSync_.clear();
    // The null value removes the key from the info.
    InfoUtils::getInstance()->setValueForKey(info::kSync, kSyncKey, Variant());
}

void LevelInfo::clearPassedNeedSync(std::map<int, long> confirmed) {
    for (const auto& [level, time] : confirmed) {
        // The time must match too: if 80 was sent and the level was improved to 70 meanwhile, the
        // 70 stays unconfirmed.
        if (const auto it = passedNeedSync_.find(level);
            it != passedNeedSync_.end() && it->second == time) {
            passedNeedSync_.erase(it);
        }
    }
    if (passedNeedSync_.empty()) {
        // Removes the stored key instead of writing an empty list.
        clearPassedNeedSync();
    } else {
        writeSync();
    }
}

void LevelInfo::markAllPassedNeedSync() {
    for (std::size_t i = 0; i < passed_.size(); ++i) {
        // Overwrites waiting times with the stored best ones. No push is requested here.
        passedNeedSync_[static_cast<int>(i)] = passed_[i];
    }
    writeSync();
}

}  // namespace vantorelle
