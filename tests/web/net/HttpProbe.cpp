// The web build's HttpClient driven from node (HttpClientTest.js): requests go out through the
// browser form of the client (fetch), answers come back through the director's main-thread
// queue on the frames the script runs, and each lands in a log the script reads.

#include <emscripten.h>

#include <string>

#include "engine/director/Director.h"
#include "engine/net/HttpClient.h"

namespace {

std::string answers;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void probe_start() {
    engine::Director::getInstance().startAnimation();
}

EMSCRIPTEN_KEEPALIVE void probe_timeouts(int connect, int read) {
    engine::HttpClient::getInstance()->setTimeoutForConnect(connect);
    engine::HttpClient::getInstance()->setTimeoutForRead(read);
}

// One line per answer: "tag status succeeded body-or-error".
EMSCRIPTEN_KEEPALIVE void probe_send(const char* url, const char* tag, int immediate, int post,
                                     const char* body, const char* header) {
    engine::HttpRequest request;
    request.method = post ? engine::HttpMethod::Post : engine::HttpMethod::Get;
    request.url = url;
    request.tag = tag;
    request.body = body;
    if (*header) {
        request.headers.push_back(header);
    }
    request.callback = [](const engine::HttpResponse& response) {
        answers += response.tag + " " + std::to_string(response.statusCode) + " " +
                   (response.succeeded ? "1 " + response.body : "0 " + response.errorMessage) +
                   "\n";
    };
    if (immediate) {
        engine::HttpClient::getInstance()->sendImmediate(std::move(request));
    } else {
        engine::HttpClient::getInstance()->send(std::move(request));
    }
}

EMSCRIPTEN_KEEPALIVE void probe_frame() {
    engine::Director::getInstance().runFrame(1.0f / 60);
}

EMSCRIPTEN_KEEPALIVE const char* probe_answers() {
    return answers.c_str();
}

EMSCRIPTEN_KEEPALIVE int probe_pending() {
    return int(engine::HttpClient::getInstance()->getPendingCount());
}

EMSCRIPTEN_KEEPALIVE void probe_shutdown() {
    engine::HttpClient::destroyInstance();
}
}
