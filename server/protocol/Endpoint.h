#pragma once

// One request of the channel from body to encrypted answer: decode, run the action, encrypt.
// The HTTP layer only moves bytes in and out of it.

#include <string>
#include <string_view>
#include <vector>

#include "server/protocol/Service.h"

namespace vantorelle::server {

struct Reply {
    int httpStatus = 200;
    std::string body;  // the encrypted answer
};

class Endpoint {
public:
    Endpoint(std::string key, Service& service) : key_(std::move(key)), service_(service) {}

    // `peer`: the caller's address (for the registration limit), empty when unknown.
    Reply respond(std::string_view action, std::string_view body, const std::string& peer = {});

    // Several loadinfo bodies answered together (one storage read for all), each as
    // respond("loadinfo", body) would.
    std::vector<Reply> respondLoadInfo(const std::vector<std::string_view>& bodies);

    // Whether the action only reads storage (or none), so it never waits for a write lock.
    static bool onlyReads(std::string_view action) {
        return action == "handshake" || action == "loadinfo" || action == "loadpassed";
    }

    // The encrypted answer for a refusal the HTTP layer makes itself (an oversized body).
    Reply refusal(Answer::Kind kind, int httpStatus) const;

private:
    // The encrypted reply of an answer; refusals are logged.
    Reply reply(std::string_view action, const Answer& answer) const;

    std::string key_;
    Service& service_;
};

}  // namespace vantorelle::server
