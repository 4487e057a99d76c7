/*
 * Decodes a request body, passes its members to the service and encrypts the JSON that comes back,
 * with one key for both directions. Single requests and loadinfo batches both end in reply(),
 * which picks the HTTP status and logs anything but Ok. A body that fails to decode never reaches
 * the service; badBody() makes its answer instead.
 */
#include "server/protocol/Endpoint.h"

#include "server/app/Log.h"

namespace vantorelle::server {

namespace {

// An unknown player is still 200: the exchange itself worked, and the JSON carries the outcome.
int httpStatusOf(Answer::Kind kind) {
    switch (kind) {
        case Answer::Kind::Ok:
        case Answer::Kind::UnknownPlayer:
            return 200;
        case Answer::Kind::BadRequest:
            return 400;
        case Answer::Kind::UnknownAction:
            return 404;
        case Answer::Kind::TooManyPlayers:
            return 429;
        case Answer::Kind::StorageFailure:
            return 503;
    }
    return 500;
}

// Action names come from the path; only a short plain name goes into the log.
std::string loggable(std::string_view action) {
    bool plain = !action.empty() && action.size() <= 32;
    for (char c : action) {
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
    }
    return plain ? std::string(action) : std::string("(unprintable)");
}

// The client sees only the general status in the JSON; the exact fault goes into `reason`, which
// reply() logs.
Answer badBody(BodyFault fault) {
    Answer answer;
    answer.kind = Answer::Kind::BadRequest;
    answer.json = std::string("{\"status\":\"") + statusOf(answer.kind) + "\"}";
    answer.reason = describe(fault);
    return answer;
}

}  // namespace

Reply Endpoint::reply(std::string_view action, const Answer& answer) const {
    if (answer.kind != Answer::Kind::Ok) {
        logLine("refused " + loggable(action) + ": " + answer.reason);
    }
    return {httpStatusOf(answer.kind), encodeAnswer(key_, answer.json)};
}

Reply Endpoint::respond(std::string_view action, std::string_view body, const std::string& peer) {
    DecodedBody decoded = decodeBody(key_, body);
    if (decoded.fault != BodyFault::None) {
        return reply(action, badBody(decoded.fault));
    }
    return reply(action, service_.handle(action, decoded.members, peer));
}

std::vector<Reply> Endpoint::respondLoadInfo(const std::vector<std::string_view>& bodies) {
    std::vector<DecodedBody> decoded;
    // `requests` points into this vector, so it must not reallocate while it fills; the reserve
    // keeps those pointers valid.
    decoded.reserve(bodies.size());
    std::vector<const Members*> requests;
    for (std::string_view body : bodies) {
        decoded.push_back(decodeBody(key_, body));
        if (decoded.back().fault == BodyFault::None) {
            requests.push_back(&decoded.back().members);
        }
    }
    std::vector<Answer> answers = service_.loadInfoMany(requests);
    std::vector<Reply> replies;
    replies.reserve(bodies.size());
    // `answers` holds entries for the decodable bodies only, in their order, so `next` moves on
    // just for those. With bodies good, bad, good, the third reply takes answers[1]. Replies thus
    // line up with `bodies` one to one.
    std::size_t next = 0;
    for (const DecodedBody& one : decoded) {
        replies.push_back(
            reply("loadinfo", one.fault == BodyFault::None ? answers[next++] : badBody(one.fault)));
    }
    return replies;
}

// The HTTP status comes from the caller, not from httpStatusOf(), and nothing is logged here.
Reply Endpoint::refusal(Answer::Kind kind, int httpStatus) const {
    return {httpStatus, encodeAnswer(key_, std::string("{\"status\":\"") + statusOf(kind) + "\"}")};
}

}  // namespace vantorelle::server
