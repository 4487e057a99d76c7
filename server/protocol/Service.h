#pragma once

// The actions of the request channel over the storage: given an action name and the members of
// a decoded request, the JSON object to answer. Knows nothing of HTTP or of the cipher.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "server/protocol/NewPlayerLimit.h"
#include "server/protocol/Wire.h"
#include "server/storage/Store.h"

namespace vantorelle::server {

struct Answer {
    enum class Kind {
        Ok,
        BadRequest,
        UnknownAction,
        UnknownPlayer,
        TooManyPlayers,
        StorageFailure
    };
    Kind kind = Kind::Ok;
    std::string json;    // the object to send; its "status" is "ok" only for Kind::Ok
    std::string reason;  // for the log when refused; never holds a secret
};

class Service {
public:
    using Clock = std::function<std::int64_t()>;  // whole seconds since the epoch

    // `newPlayersPerMinute`: registrations one address may make a minute (0: no limit).
    explicit Service(Store& store, Clock clock = {}, int newPlayersPerMinute = 0);

    // `peer` is the caller's address, for the registration limit.
    Answer handle(std::string_view action, const Members& members, const std::string& peer = {});

    // The answers of several loadinfo requests, read from storage together; the same answers
    // handle() gives each alone.
    std::vector<Answer> loadInfoMany(const std::vector<const Members*>& requests);

private:
    Answer handshake(const Members& members);
    Answer me(const Members& members, const std::string& peer);
    Answer link(const Members& members, AccountKind kind);
    Answer loadInfo(const Members& members);
    Answer loadPassed(const Members& members);
    Answer syncInfo(const Members& members);

    Store& store_;
    Clock clock_;
    NewPlayerLimit newPlayers_;
};

// The "status" of a refused answer of each kind.
const char* statusOf(Answer::Kind kind);

}  // namespace vantorelle::server
