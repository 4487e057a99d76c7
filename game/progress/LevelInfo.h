#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Variant.h"

namespace vantorelle {

// The level progress store: which levels are passed and in what best time, which passes the
// game server has not confirmed yet, the per-level in-progress saves and the seek-help record.
// Everything lives in the protected infos "Passed", "Sync" and "Save" (InfoUtils.h), each entry
// protected with the string cipher. Should "Passed" be lost, the unconfirmed passes give back
// what they can and the loss is marked for the online service to ask the server; should
// "Sync" be lost, every pass waits to be sent again. Passed levels form a contiguous prefix: level
// n can be passed only after levels 0 ... n - 1. Every change is written through at once; a failed
// write keeps the change in memory and the next successful write carries it. Main thread only.
class LevelInfo {
public:
    static constexpr int kMaxLevel = 1138;

    // Stored keys: the passed list ("Passed"), the unconfirmed passes ("Sync"), and the highest
    // level at which seek-help was first used ("Save").
    static constexpr const char* kPassedKey = "FB6E9A97-795C-4CCA-BDC9-E742359D659F";
    static constexpr const char* kSyncKey = "FF323186-C923-4C95-B2DA-B84CB3BE2524";
    static constexpr const char* kSeekHelpKey = "A0EDBF15-BB45-4FFE-9379-42CC2163C341";
    // "1" in "Sync" while passes lost on this device are to be asked back from the game server.
    static constexpr const char* kPassesLostKey = "3E9A7C51-8D24-4B6F-A0C3-5F17E2D98B46";

    // Run after every pass that was stored, to push it to the game server. The online service
    // connects Player::syncInfo (with an empty key and value) here; unset, nothing is pushed.
    using SyncInfoHook = std::function<void()>;
    static void setSyncInfoHook(SyncInfoHook hook);

    // The singleton, loaded from the store on first use.
    static LevelInfo* getInstance();
    // Drops the in-memory copy; the next getInstance loads again.
    static void destroyInstance();

    LevelInfo(const LevelInfo&) = delete;
    LevelInfo& operator=(const LevelInfo&) = delete;

    // Element i is the best time of level i in whole seconds (0 for a fast pass).
    const std::vector<long>& getPassed() const { return passed_; }
    std::size_t getPassedNum() const { return passed_.size(); }
    int getMaxLevel() const { return kMaxLevel; }

    // Records a pass of `level` in `time` seconds: the next unpassed level is appended (with
    // the unconfirmed passes that continue it, see addUnconfirmedPasses), a replay keeps the
    // better time, a skipped, negative or unknown level is refused. Once the pass is stored, the
    // level's in-progress save is removed. Returns the previous best time, or 0 for a first
    // pass or a refused level.
    long pass(int level, long time);
    // Replaces the passed list and writes it; true when written. Unconfirmed passes stay.
    bool setPassed(std::vector<long> times);
    // Passes the next `count` levels with time 0, as far as there are levels left. False when
    // there was none left to pass or the passed list was not written.
    bool fastPass(unsigned count);

    // Level index -> time of the passes the game server has not confirmed, ascending.
    const std::map<int, long>& getPassedNeedSync() const { return passedNeedSync_; }
    // After the server confirmed them: forgets the unconfirmed passes.
    void clearPassedNeedSync();
    // Forgets only the passes a confirmed upload carried (level and time as sent), so a pass
    // recorded while the upload was under way stays for the next one. Taken by value, so the
    // map itself may be passed.
    void clearPassedNeedSync(std::map<int, long> confirmed);
    // Every passed level waits to be sent again (the server lost them).
    void markAllPassedNeedSync();

    // Unconfirmed passes that continue the passed list are passed again: a pass is stored in
    // both lists, so one that only the unconfirmed list still holds was lost from the other.
    // True when the passed list grew and was written.
    bool addUnconfirmedPasses();
    // Whether passes were lost on this device (the info "Passed" could not be read) and the
    // game server's list has not been asked for since; kept across runs until cleared.
    bool arePassesLost() const { return passesLost_; }
    void clearPassesLost();

    // True, recording `level`, when seek-help was never used at `level` or above before.
    static bool isFirstSeekHelp(int level);

    // --- per-level in-progress saves (no loaded progress needed) --------------------------------
    // Stores the save header (encrypted) and the move record of `level` in one write.
    static bool saveLevelInfo(int level, std::string header, engine::Variant record);
    // The decrypted header, or "" when there is none.
    static std::string getLevelInfo(int level);
    // The stored move record, or null when there is none.
    static engine::Variant getLevelRecord(int level);
    // Removes both parts of the save of `level`.
    static bool clearLevelInfo(int level);

private:
    LevelInfo();
    void load();
    bool writePassed();
    bool writeSync();
    static void requestSync();
    // addUnconfirmedPasses in memory only; true when the list grew.
    bool extendFromUnconfirmed();

    std::vector<long> passed_;
    std::map<int, long> passedNeedSync_;
    bool passesLost_ = false;
};

// The keys of a level's save header and move record in the info "Save".
std::string getSaveLevelInfoKey(int level);
std::string getSaveLevelRecordKey(int level);

}  // namespace vantorelle
