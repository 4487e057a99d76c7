#include "server/protocol/Endpoint.h"

#include "server/app/Log.h"

namespace vantorelle::server {

namespace {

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

}  // namespace

Reply Endpoint::respond(std::string_view action, std::string_view body, const std::string& peer) {
    Answer answer;
    DecodedBody decoded = decodeBody(key_, body);
    if (decoded.fault != BodyFault::None) {
        answer.kind = Answer::Kind::BadRequest;
        answer.json = std::string("{\"status\":\"") + statusOf(answer.kind) + "\"}";
        answer.reason = describe(decoded.fault);
    } else {
        answer = service_.handle(action, decoded.members, peer);
    }
    if (answer.kind != Answer::Kind::Ok) {
        logLine("refused " + loggable(action) + ": " + answer.reason);
    }
    return {httpStatusOf(answer.kind), encodeAnswer(key_, answer.json)};
}

Reply Endpoint::refusal(Answer::Kind kind, int httpStatus) const {
    return {httpStatus, encodeAnswer(key_, std::string("{\"status\":\"") + statusOf(kind) + "\"}")};
}

}  // namespace vantorelle::server
