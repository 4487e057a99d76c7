// The request channel: one encrypted POST per action, the response handled on the main thread.

#include <utility>

#include "engine/core/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/net/HttpClient.h"
#include "engine/nodes/Node.h"
#include "game/common/CommonUtils.h"
#include "game/online/Player.h"
#include "game/online/PlayerInternal.h"
#include "game/online/PlayerWire.h"
#include "game/progress/InfoNames.h"
#include "game/progress/InfoUtils.h"
#include "vantorelle/BuildSettings.h"

namespace vantorelle {

namespace {

constexpr int kConnectTimeoutSeconds = 10;

std::string withTrailingSlash(std::string url) {
    // An empty URL stays empty instead of turning into "/".
    if (!url.empty() && url.back() != '/') {
        url.push_back('/');
    }
    return url;
}

std::string& serverUrl() {
    // Built on first use, so it doesn't depend on the order in which static objects are
    // initialised. The reference lets setServerUrl replace the value in place.
    static std::string url = withTrailingSlash(settings::kServerUrl);
    return url;
}

std::string& serverCaFile() {
    static std::string path = settings::kServerCaFile;
    return path;
}

// The IDCode a request names; an "unknownplayer" answer speaks of that one only.
std::string namedPlayer(const Player::Params& params) {
    auto me = params.find("me");
    return me != params.end() ? me->second : std::string();
}

}  // namespace

namespace player_internal {

RunState& runState() {
    static RunState state;
    return state;
}

const void* timerTarget() {
    // The address of the run state serves as the timers' identity. It stays valid across
    // resetRunState, which assigns a fresh value to the same object.
    return &runState();
}

// Puts up the overlay if asked, hands the request to the client and returns. The response then
// runs in a fixed order: overlay down, callback, registering again if needed, `finished`. Unlike
// the callback, `finished` also runs for an ignored answer, and the handshake relies on that to
// schedule its next try.
void send(const char* action, const Player::Params& params, Player::Callback callback,
          bool showWait, bool immediate, std::function<void()> finished) {
    // The closure shares ownership of the overlay, so the node still exists when the response
    // comes, even if its scene has gone by then.
    engine::RefPtr<engine::Node> overlay;
    if (showWait) {
        overlay = showWaitOverlay();
    }

    engine::HttpRequest request;
    request.method = engine::HttpMethod::Post;
    request.url = wire::actionUrl(serverUrl(), action ? action : "");
    request.body = wire::requestBody(params);
    request.headers.emplace_back(wire::kContentTypeHeader);
    request.tag = action ? action : "";
    // The IDCode is copied at sending time because the stored one may change while the request is
    // under way.
    request.callback = [overlay, callback = std::move(callback), finished = std::move(finished),
                        player = namedPlayer(params)](const engine::HttpResponse& response) {
        if (overlay) {
            overlay->removeFromParent();
        }
        std::string json;
        std::string status;
        wire::Outcome outcome = response.succeeded
                                    ? wire::readResponse(response.body, json, &status)
                                    : wire::Outcome::Failure;
        if (callback) {
            switch (outcome) {
                case wire::Outcome::Failure:
                    callback(false, "");
                    break;
                case wire::Outcome::Ignored:
                    break;
                case wire::Outcome::Success:
                    callback(true, json.c_str());
                    break;
            }
        }
        // The server lost this player (a restored backup, a move of its storage): register
        // again rather than stay silent for good.
        if (outcome == wire::Outcome::Ignored && status == "unknownplayer" && !player.empty() &&
            player == Player::getIDCode()) {
            // Reached only when the refused IDCode is still the current one. If the request named
            // "A" and the player is now "B", the answer is out of date and nothing happens; the
            // same goes for a request without "me".
            registerAgain();
        }
        if (finished) {
            finished();
        }
    };

    engine::HttpClient* client = engine::HttpClient::getInstance();
    // Timeout and authority file are set before every send, so a path given to setServerCaFile
    // counts from the next request on.
    client->setTimeoutForConnect(kConnectTimeoutSeconds);
    client->setCaFile(serverCaFile());
    if (immediate) {
        client->sendImmediate(std::move(request));
    } else {
        client->send(std::move(request));
    }
}

std::optional<rapidjson::Document> parseObject(const char* json) {
    rapidjson::Document document;
    // A null text is parsed as an empty one, which is a parse error, so callers get nullopt for
    // it. Valid JSON that isn't an object, such as an array, gives nullopt too.
    document.Parse(json ? json : "");
    if (document.HasParseError() || !document.IsObject()) {
        return std::nullopt;
    }
    return document;
}

std::optional<std::string> stringMember(const rapidjson::Value& object, const char* name) {
    auto member = object.FindMember(name);
    // Numbers aren't converted: {"time": 5} gives nullopt, while {"time": "5"} gives "5". An empty
    // string counts as present, so callers that need content test for it themselves.
    if (member == object.MemberEnd() || !member->value.IsString()) {
        return std::nullopt;
    }
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

std::string playerString(const char* key) {
    return InfoUtils::getInstance()->stringForKey(info::kPlayer, key);
}

bool setPlayerString(const char* key, const std::string& value) {
    return InfoUtils::getInstance()->setStringForKey(info::kPlayer, key, value.c_str());
}

std::string syncString(const char* key) {
    return InfoUtils::getInstance()->stringForKey(info::kSync, key);
}

bool setSyncString(const char* key, const std::string& value) {
    return InfoUtils::getInstance()->setStringForKey(info::kSync, key, value.c_str());
}

void dispatchEvent(const char* name) {
    engine::Director::getInstance().getEventDispatcher().dispatchCustomEvent(name);
}

}  // namespace player_internal

void Player::connect(const char* action, const Params& params, Callback callback, bool showWait,
                     bool immediate) {
    // The empty `finished` means that a caller of connect gets no sign at all of an ignored
    // answer; code that must go on after every answer needs the internal route.
    player_internal::send(action, params, std::move(callback), showWait, immediate, {});
}

void Player::setServerUrl(const std::string& url) {
    // Requests already handed over keep their old address, since send builds the full URL at once.
    serverUrl() = withTrailingSlash(url);
}

const std::string& Player::getServerUrl() {
    return serverUrl();
}

void Player::setServerCaFile(const std::string& path) {
    serverCaFile() = path;
}

}  // namespace vantorelle
