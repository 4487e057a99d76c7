/*
 * Answers one decoded request by the name of its action, with a JSON object, a kind and a reason
 * for the log. handle() picks the action; the action checks its members, calls the store and
 * returns through ok() or refuse(). get() may be used only on members that missingOrLong() has
 * passed. Exceptions from the store end in handle() as a storage failure, except in
 * loadInfoMany(), which can be called directly and catches those of its bulk read itself.
 */
#include "server/protocol/Service.h"

// Sections: answer building; member checks; the actions; dispatch.

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <array>
#include <ctime>
#include <initializer_list>
#include <utility>

#include "server/app/Log.h"
#include "server/app/SecureRandom.h"
#include "server/protocol/Values.h"

namespace vantorelle::server {

namespace {

// ---- answer building

class ObjectWriter {
public:
    ObjectWriter() { writer_.StartObject(); }

    // The length goes along with the pointer, so the view needs no terminating zero; the writer
    // does the JSON escaping.
    ObjectWriter& add(std::string_view name, std::string_view value) {
        key(name);
        writer_.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
        return *this;
    }

    // Leaves the object waiting for a value: the caller must write one through raw() before the
    // next key or finish().
    void key(std::string_view name) {
        writer_.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    }

    rapidjson::Writer<rapidjson::StringBuffer>& raw() { return writer_; }

    // Closes the object, so it can be called once and nothing may be added afterwards.
    std::string finish() {
        writer_.EndObject();
        return {buffer_.GetString(), buffer_.GetSize()};
    }

private:
    // Declared before writer_, which is built on it: members are constructed in the order of
    // declaration.
    rapidjson::StringBuffer buffer_;
    rapidjson::Writer<rapidjson::StringBuffer> writer_{buffer_};
};

// The JSON carries only the status; the reason stays beside it, so the client learns no more than
// the kind.
Answer refuse(Answer::Kind kind, std::string reason) {
    ObjectWriter object;
    object.add("status", statusOf(kind));
    return {kind, object.finish(), std::move(reason)};
}

// Sets no status itself: the caller must already have added "status" as "ok".
Answer ok(ObjectWriter& object) {
    return {Answer::Kind::Ok, object.finish(), {}};
}

// ---- member checks

// Longest value accepted for a member; "pass" may list every level.
constexpr std::size_t kMaxValue = 256;
constexpr std::size_t kMaxName = 1024;
// Room for a full list: the indices 0 to 1137 take 3442 digits, the "," and "|" of 1138 entries
// 2276 bytes, and times of 18 digits 20484, together 26202 of 32768 bytes.
constexpr std::size_t kMaxPass = 32 * 1024;

std::size_t limitOf(std::string_view member) {
    if (member == "pass") {
        return kMaxPass;
    }
    return member == "name" ? kMaxName : kMaxValue;
}

// Every named member present (they are strings already) and within its length.
std::optional<std::string> missingOrLong(const Members& members,
                                         std::initializer_list<std::string_view> names) {
    // The first fault in the order of the names is reported. An empty value passes, so an action
    // that needs one filled must test that itself.
    for (std::string_view name : names) {
        auto it = members.find(name);
        if (it == members.end()) {
            return "missing member \"" + std::string(name) + "\"";
        }
        // Lengths are counted in bytes: a "did" of 256 bytes passes, one of 257 is refused.
        if (it->second.size() > limitOf(name)) {
            return "member \"" + std::string(name) + "\" too long";
        }
    }
    return std::nullopt;
}

// The name must have passed missingOrLong(): for an absent one find() gives end(), which must not
// be dereferenced. The reference lives no longer than the members.
const std::string& get(const Members& members, std::string_view name) {
    return members.find(name)->second;
}

}  // namespace

// There is no default label, so a compiler that checks enum switches can point out a kind added
// without a status. The last return serves values outside the enumerators.
const char* statusOf(Answer::Kind kind) {
    switch (kind) {
        case Answer::Kind::Ok:
            return "ok";
        case Answer::Kind::BadRequest:
            return "badrequest";
        case Answer::Kind::UnknownAction:
            return "unknownaction";
        case Answer::Kind::UnknownPlayer:
            return "unknownplayer";
        case Answer::Kind::TooManyPlayers:
            return "toomanyplayers";
        case Answer::Kind::StorageFailure:
            return "error";
    }
    return "error";
}

Service::Service(Store& store, Clock clock, int newPlayersPerMinute)
    : store_(store), clock_(std::move(clock)), newPlayers_(newPlayersPerMinute, clock_) {
    if (!clock_) {
        clock_ = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    }
}

// ---- the actions

Answer Service::handshake(const Members&) {
    ObjectWriter object;
    object.add("status", "ok").add("time", std::to_string(clock_()));
    return ok(object);
}

// Gets the player of a device from the store, then tries to attach the accounts sent along. The
// IDCode answered is the one the store returns, which need not be the candidate's.
Answer Service::me(const Members& members, const std::string& peer) {
    if (auto fault = missingOrLong(members, {"did", "gid", "fid", "name", "from"})) {
        return refuse(Answer::Kind::BadRequest, *fault);
    }
    const std::string& device = get(members, "did");
    if (device.empty()) {
        return refuse(Answer::Kind::BadRequest, "empty device id");
    }
    // The order matters: take() runs only for an unknown device, so a returning player is not held
    // up by the limit on its address.
    if (!store_.knownDevice(device) && !newPlayers_.take(peer)) {
        return refuse(Answer::Kind::TooManyPlayers, "too many new players from one address");
    }
    NewPlayer candidate{newIdCode(), newStamp(), get(members, "name"), get(members, "from")};
    std::string player = store_.playerForDevice(device, candidate);

    // Account ids come without proof, so an account owned by someone else never changes whose
    // IDCode this device gets.
    for (auto [member, kind, label] :
         std::array{std::tuple{"gid", AccountKind::GameCenter, "Game Center"},
                    std::tuple{"fid", AccountKind::Facebook, "Facebook"}}) {
        // An empty id means there is no account to link. Whatever linkAccount() returns, the
        // answer stays the same; only a claim on another player's account is logged.
        const std::string& account = get(members, member);
        if (!account.empty() &&
            store_.linkAccount(player, kind, account, {}) == LinkOutcome::OwnedByOther) {
            logLine(std::string("me: refused a claim on a ") + label +
                    " account that another player owns; the caller keeps its own player");
        }
    }
    ObjectWriter object;
    object.add("status", "ok").add("me", player);
    return ok(object);
}

// Serves both account actions, which differ in the member that holds the account id and in the log
// text. Of the store's outcomes only NoPlayer is refused; an account owned by another player still
// gets "ok" with the caller's own IDCode.
Answer Service::link(const Members& members, AccountKind kind) {
    const char* accountMember = kind == AccountKind::GameCenter ? "gid" : "fid";
    if (auto fault = missingOrLong(members, {"me", accountMember, "name"})) {
        return refuse(Answer::Kind::BadRequest, *fault);
    }
    const std::string& player = get(members, "me");
    const std::string& account = get(members, accountMember);
    if (account.empty()) {
        return refuse(Answer::Kind::BadRequest, "empty account id");
    }
    // Checked before the store is asked, so a text that cannot be an IDCode costs no query.
    if (!looksLikeIdCode(player)) {
        return refuse(Answer::Kind::UnknownPlayer, "malformed IDCode");
    }
    LinkOutcome outcome = store_.linkAccount(player, kind, account, get(members, "name"));
    if (outcome == LinkOutcome::NoPlayer) {
        return refuse(Answer::Kind::UnknownPlayer, "no such player");
    }
    if (outcome == LinkOutcome::OwnedByOther) {
        logLine(std::string(kind == AccountKind::GameCenter ? "gamecenter" : "facebook") +
                ": refused a claim on an account that another player owns; the caller keeps "
                "its own player");
    }
    ObjectWriter object;
    object.add("status", "ok").add("player", player);
    return ok(object);
}

Answer Service::loadInfo(const Members& members) {
    // One request in gives one answer out, so front() exists.
    return std::move(loadInfoMany({&members}).front());
}

// The answer at each index belongs to the request at that index, and the pointers must not be
// null. A slot starts as Kind::Ok with empty JSON, so every path has to fill the slots it is
// responsible for.
std::vector<Answer> Service::loadInfoMany(const std::vector<const Members*>& requests) {
    std::vector<Answer> answers(requests.size());
    std::vector<std::string> players;
    // Grows in step with players. If requests 0 and 2 are well formed and 1 is not, asking holds 0
    // and 2, and the state at index 1 goes to answers[2].
    std::vector<std::size_t> asking;  // the request of each player read
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (auto fault = missingOrLong(*requests[i], {"me"})) {
            answers[i] = refuse(Answer::Kind::BadRequest, *fault);
        } else if (const std::string& player = get(*requests[i], "me"); looksLikeIdCode(player)) {
            players.push_back(player);
            asking.push_back(i);
        } else {
            answers[i] = refuse(Answer::Kind::UnknownPlayer, "no such player");
        }
    }
    if (players.empty()) {
        return answers;
    }
    std::vector<std::optional<PlayerState>> states;
    try {
        states = store_.loadMany(players);
    } catch (const std::exception& error) {
        // Only the requests that were to be read become storage failures; those refused above keep
        // their own answers.
        for (std::size_t i : asking) {
            answers[i] = refuse(Answer::Kind::StorageFailure, error.what());
        }
        return answers;
    }
    for (std::size_t k = 0; k < asking.size(); ++k) {
        // Relies on loadMany() giving one entry for each player, in the order asked.
        const std::optional<PlayerState>& state = states[k];
        if (!state) {
            answers[asking[k]] = refuse(Answer::Kind::UnknownPlayer, "no such player");
            continue;
        }
        const PlayerItems& items = state->items;
        ObjectWriter object;
        object.add("status", "ok")
            .add("update", state->stamp)
            .add("coin", items.coin)
            .add("passed", std::to_string(state->passedCount))
            .add("lottery", items.lottery)
            .add("rate", items.rate)
            .add("sharever", items.sharever)
            .add("share", items.share)
            .add("fb", items.fb);
        answers[asking[k]] = ok(object);
    }
    return answers;
}

Answer Service::loadPassed(const Members& members) {
    if (auto fault = missingOrLong(members, {"me"})) {
        return refuse(Answer::Kind::BadRequest, *fault);
    }
    const std::string& player = get(members, "me");
    // A malformed IDCode skips the store and ends in the same refusal as an unknown one.
    auto passed = looksLikeIdCode(player) ? store_.loadPassed(player) : std::nullopt;
    if (!passed) {
        return refuse(Answer::Kind::UnknownPlayer, "no such player");
    }
    ObjectWriter object;
    object.add("status", "ok");
    object.key("passed");
    auto& writer = object.raw();
    writer.StartArray();
    // The index in the list is the level: a list of 40 and 35 is sent as lv "0" with gt "40", then
    // lv "1" with gt "35".
    for (std::size_t level = 0; level < passed->size(); ++level) {
        std::string lv = std::to_string(level);
        std::string gt = std::to_string((*passed)[level]);
        writer.StartObject();
        writer.Key("lv");
        writer.String(lv.c_str(), static_cast<rapidjson::SizeType>(lv.size()));
        writer.Key("gt");
        writer.String(gt.c_str(), static_cast<rapidjson::SizeType>(gt.size()));
        writer.EndObject();
    }
    writer.EndArray();
    return ok(object);
}

Answer Service::syncInfo(const Members& members) {
    if (auto fault = missingOrLong(members, {"me", "coin", "lottery", "rate", "sharever", "share",
                                             "fb", "pass", "update"})) {
        return refuse(Answer::Kind::BadRequest, *fault);
    }
    // Nothing reaches the store until the checks below have passed, so a refused request leaves
    // the stored state alone.
    Push push;
    push.basedOn = get(members, "update");
    // Filled by position, so this order must be that of the fields of PlayerItems.
    push.items = {get(members, "coin"),     get(members, "lottery"), get(members, "rate"),
                  get(members, "sharever"), get(members, "share"),   get(members, "fb")};
    const PlayerItems& in = push.items;
    // Empty values pass. Coin takes no sign, while lottery and share may be negative: "-5" is
    // refused as coin and accepted as share.
    if ((!in.coin.empty() && !isDecimal(in.coin, false)) ||
        (!in.lottery.empty() && !isDecimal(in.lottery, true)) ||
        (!in.share.empty() && !isDecimal(in.share, true))) {
        return refuse(Answer::Kind::BadRequest, "a number member is not a decimal number");
    }
    auto passes = parsePassList(get(members, "pass"));
    if (!passes) {
        return refuse(Answer::Kind::BadRequest, "malformed pass list");
    }
    push.passes = std::move(*passes);
    const std::string& player = get(members, "me");
    if (!looksLikeIdCode(player)) {
        return refuse(Answer::Kind::UnknownPlayer, "malformed IDCode");
    }
    // A new stamp is offered with every push, but the answer carries the stamp the store reports,
    // whether the push was taken or stale.
    push.newStamp = newStamp();
    PushOutcome outcome = store_.push(player, push);
    if (outcome.kind == PushOutcome::Kind::NoPlayer) {
        return refuse(Answer::Kind::UnknownPlayer, "no such player");
    }
    // A push on an old stamp is answered, not refused: the client then loads the current state.
    ObjectWriter object;
    object.add("status", "ok")
        .add("result", outcome.kind == PushOutcome::Kind::Taken ? "ok" : "stale")
        .add("update", outcome.stamp);
    return ok(object);
}

// ---- dispatch

Answer Service::handle(std::string_view action, const Members& members, const std::string& peer) {
    // Action names match exactly, including case. Anything derived from std::exception is caught
    // below, so the caller gets an answer with status "error" instead of an exception.
    try {
        if (action == "handshake") {
            return handshake(members);
        }
        if (action == "me") {
            return me(members, peer);
        }
        if (action == "gamecenter") {
            return link(members, AccountKind::GameCenter);
        }
        if (action == "facebook") {
            return link(members, AccountKind::Facebook);
        }
        if (action == "loadinfo") {
            return loadInfo(members);
        }
        if (action == "loadpassed") {
            return loadPassed(members);
        }
        if (action == "syncinfo") {
            return syncInfo(members);
        }
        return refuse(Answer::Kind::UnknownAction, "unknown action");
    } catch (const StoreError& error) {
        return refuse(Answer::Kind::StorageFailure, error.what());
    } catch (const std::exception& error) {
        return refuse(Answer::Kind::StorageFailure, error.what());
    }
}

}  // namespace vantorelle::server
