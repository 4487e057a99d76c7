#pragma once

// The server's storage behind one small interface. Every operation is one transaction, so many
// server processes can share a database: nothing about a player is kept in a process. An
// implementation is safe to call from many threads at once.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantorelle::server {

// The synchronised items of a player, as the client sends and loads them: decimal or version
// texts, empty when never set.
struct PlayerItems {
    std::string coin;
    std::string lottery;
    std::string rate;
    std::string sharever;
    std::string share;
    std::string fb;
};

struct PlayerState {
    std::string stamp;  // changes with every taken push
    PlayerItems items;
    std::int64_t passedCount = 0;  // length of the contiguous prefix of passed levels from 0
};

struct Pass {
    int level = 0;
    std::int64_t time = 0;
    bool operator==(const Pass&) const = default;
};

// A push: every non-empty item replaces the stored one; passes merge keeping the best time.
// On a stale base only the passes merge: they only ever improve, so merging them is always
// safe, while items overwrite and would undo a newer state.
struct Push {
    std::string basedOn;   // the stamp the client last loaded
    std::string newStamp;  // the stamp the player gets when the push is taken
    PlayerItems items;
    std::vector<Pass> passes;
};

struct PushOutcome {
    enum class Kind { Taken, Stale, NoPlayer };
    Kind kind = Kind::NoPlayer;
    std::string stamp;  // the new stamp when taken, the current one when stale
};

// A new player as "me" creates it for a device it has not seen.
struct NewPlayer {
    std::string id;
    std::string stamp;
    std::string name;
    std::string platform;
};

enum class AccountKind { GameCenter, Facebook };

enum class LinkOutcome {
    Linked,        // the account was unowned and now belongs to the player
    AlreadyOwned,  // the player owned it before
    OwnedByOther,  // another player owns it; nothing changed
    NoPlayer,      // the player does not exist
};

class Store {
public:
    virtual ~Store() = default;

    // The player of a device, creating `candidate` for a device never seen. Updates the
    // player's name and platform when they are not empty.
    virtual std::string playerForDevice(const std::string& deviceId,
                                        const NewPlayer& candidate) = 0;

    // The player of a device already seen; nullopt for a new device. Changes nothing.
    virtual std::optional<std::string> knownDevice(const std::string& deviceId) = 0;

    virtual LinkOutcome linkAccount(const std::string& player, AccountKind kind,
                                    const std::string& account, const std::string& name) = 0;

    // The player's items and passed count; reads no pass rows.
    virtual std::optional<PlayerState> load(const std::string& player) = 0;

    // load() for several players at once, answers in the order asked (a player may be asked
    // more than once). Storage behind a round trip reads them all in one.
    virtual std::vector<std::optional<PlayerState>> loadMany(
        const std::vector<std::string>& players) {
        std::vector<std::optional<PlayerState>> states;
        states.reserve(players.size());
        for (const std::string& player : players) {
            states.push_back(load(player));
        }
        return states;
    }

    // The best times of the counted prefix of passed levels, level 0 first.
    virtual std::optional<std::vector<std::int64_t>> loadPassed(const std::string& player) = 0;

    // Takes the push when its base is the player's current stamp, atomically; on another
    // stamp merges only its passes (the stamp changes when they improved anything).
    virtual PushOutcome push(const std::string& player, const Push& push) = 0;

    // True when the storage answers (for the health endpoint).
    virtual bool healthy() = 0;

    // The schema version the storage is at after the migrations.
    virtual int schemaVersion() = 0;
};

// Thrown by a storage implementation when the database fails (not for refused requests).
class StoreError : public std::exception {
public:
    explicit StoreError(std::string what) : what_(std::move(what)) {}
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::string what_;
};

// The best times of the contiguous prefix of passed levels, from stored passes in ascending
// level order (a pass beyond a gap is kept in storage but not yet counted).
std::vector<std::int64_t> contiguousPrefix(const std::vector<Pass>& ascending);

// The passed count once the levels `ascending` (all at or above `counted`, ascending) are
// stored as well: the prefix grows over every level that continues it.
std::int64_t grownPrefix(std::int64_t counted, const std::vector<int>& ascending);

// The default items of a new player: the coins a fresh install starts with.
inline constexpr const char* kNewPlayerCoins = "20";

}  // namespace vantorelle::server
