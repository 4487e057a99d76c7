#pragma once

// Shared by the sources of Player only: the state of the run, the channel with a completion
// hook, and small helpers over the info store and response objects.

#include <rapidjson/document.h>

#include <functional>
#include <optional>
#include <string>

#include "game/online/Player.h"

namespace engine {
class Node;
}

namespace vantorelle::player_internal {

// Numbers the requests of one kind in the order they are sent. Their answers may arrive in any
// order (each runs on a worker of its own); an answer to a request sent before the newest one
// already taken describes an older state of the server and must not replace what that left.
class AnswerOrder {
public:
    unsigned next() { return ++sent_; }
    // Whether the answer to request `number` may be taken; if so, it is the newest taken now.
    bool take(unsigned number) {
        if (number < newestTaken_) {
            return false;
        }
        newestTaken_ = number;
        return true;
    }

private:
    unsigned sent_ = 0;
    unsigned newestTaken_ = 0;
};

struct RunState {
    // The server clock.
    long long baseTime = 0;
    float elapsed = 0;
    // Drives the wait overlay's dots.
    int waitCounter = 0;
    // The identity the server last confirmed in this run, and whether "me" is under way.
    std::string confirmedGameCenterId;
    std::string confirmedFacebookId;
    std::string confirmedName;
    bool identityInFlight = false;
    // One push at a time: a second push on the same stamp would be refused as stale and the
    // load that follows would drop the changes it carried. Changes made meanwhile go out when
    // the push under way has answered.
    bool pushInFlight = false;
    bool pushAgain = false;
    // Counts the stamps our accepted pushes stored. A load sent before one of them may answer
    // the state from before it, which must not replace what the push left.
    unsigned acceptedPushes = 0;
    // The loads ("loadinfo") and the passed lists ("loadpassed") of this run.
    AnswerOrder loads;
    AnswerOrder passedLists;
    // Loads answered by a push of the local state after registering again (PlayerSync.cpp).
    unsigned reRegisterLoads = 0;
};

RunState& runState();
// The target of the service's keyed timers (it owns no node).
const void* timerTarget();

// Player::connect with `finished`, which runs after the response was handled whatever the
// outcome, also when the caller's callback is not called.
void send(const char* action, const Player::Params& params, Player::Callback callback,
          bool showWait, bool immediate, std::function<void()> finished);

// The service's own requests: no overlay, immediate.
inline void post(const char* action, const Player::Params& params, Player::Callback callback,
                 std::function<void()> finished = {}) {
    send(action, params, std::move(callback), false, true, std::move(finished));
}

// The response object of a successful request, or nullopt when the text is no object.
std::optional<rapidjson::Document> parseObject(const char* json);
// A string member; nullopt when absent or not a string.
std::optional<std::string> stringMember(const rapidjson::Value& object, const char* name);

// Strings of the info store ("Player" and "Sync").
std::string playerString(const char* key);
bool setPlayerString(const char* key, const std::string& value);
std::string syncString(const char* key);
bool setSyncString(const char* key, const std::string& value);

void dispatchEvent(const char* name);

// The server does not know the stored IDCode: forget it, mark everything local as pending and
// register again with "me"; the first load then keeps the local values (PlayerIdentity.cpp).
void registerAgain();

// Whether anything waits to be pushed: an item's pending value or a pass (PlayerSync.cpp).
bool hasPending();
// Every item's current value and every pass become pending, the stamp is forgotten, and the
// next load keeps the local values (PlayerSync.cpp).
void markEverythingPending();

// The overlay that blocks the running scene while a request runs (PlayerWaitOverlay.cpp);
// null when no scene runs. The caller holds the returned reference until the response.
engine::Node* showWaitOverlay();

}  // namespace vantorelle::player_internal
