// The server's request path on any bytes: the reader of a connection's bytes (heads, bodies,
// pipelined requests, in pieces), the decoding of a body and the action it names, and the
// answer. Every request gets an answer or a refusal the front knows; every answer of the
// channel is the cipher's text of an object with a status; no file outside the web folder is
// ever served.
//
// Input: the first byte chooses the form. Even: the rest is what a peer sends on one
// connection, delivered in pieces of the second byte's size. Odd: the rest is an action name,
// a newline and the JSON the game would send, which the target encrypts, so the fuzzer
// reaches the actions.

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "game/common/Cipher.h"
#include "server/app/Log.h"
#include "server/http/RequestHead.h"
#include "server/http/Responder.h"
#include "server/protocol/Endpoint.h"
#include "server/protocol/Service.h"
#include "server/storage/SqlStore.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

using namespace vantorelle::server;

constexpr const char* kKey = "Fz1aFz2bFz3cFz4dFz5eFz";

struct World {
    World() {
        setLogSink([](std::string_view) {});  // refusals are expected by the thousand
        const std::string base = vantorelle::fuzz::scratchDirectory() + "/server";
        std::filesystem::create_directories(base + "/web/assets");
        std::ofstream(base + "/web/index.html") << "page";
        std::ofstream(base + "/web/assets/game.wasm") << "wasm";
        std::ofstream(base + "/outside.txt") << "outside";
        webRoot = std::filesystem::canonical(base + "/web");
        Settings settings;
        settings.key = kKey;
        settings.webRoot = webRoot.string();
        settings.allowedOrigins = {"https://play.example"};
        store = openSqliteStore(base + "/vantorelle.sqlite3", 2);
        service = std::make_unique<Service>(*store, Service::Clock{}, 0);
        endpoint = std::make_unique<Endpoint>(kKey, *service);
        responder = std::make_unique<Responder>(settings, *endpoint, *store);
    }

    std::filesystem::path webRoot;
    std::unique_ptr<Store> store;
    std::unique_ptr<Service> service;
    std::unique_ptr<Endpoint> endpoint;
    std::unique_ptr<Responder> responder;
};

World& world() {
    static World made;
    return made;
}

bool isChannelAnswer(const std::string& body) {
    std::string json = vantorelle::cipher::decrypt(kKey, body);
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError() || !document.IsObject()) {
        return false;
    }
    auto status = document.FindMember("status");
    return status != document.MemberEnd() && status->value.IsString();
}

void checkAnswer(const Request& request, Response& response) {
    if (auto* file = std::get_if<FileResponse>(&response)) {
        // Only GET of a path that names a file under the folder.
        FUZZ_CHECK(request.method == "GET");
        auto located = StaticFiles(world().webRoot.string()).locate(request.path);
        FUZZ_CHECK(located.has_value());
        auto [rootEnd, fileAt] = std::mismatch(world().webRoot.begin(), world().webRoot.end(),
                                               located->begin(), located->end());
        FUZZ_CHECK(rootEnd == world().webRoot.end());
        FUZZ_CHECK(file->result_int() == 200);
        return;
    }
    auto& text = std::get<TextResponse>(response);
    int status = text.result_int();
    FUZZ_CHECK(status == 200 || status == 204 || status == 400 || status == 403 || status == 404 ||
               status == 413 || status == 429 || status == 503);
    if (actionOf(request.path) && request.method == "POST") {
        FUZZ_CHECK(isChannelAnswer(text.body()));
    }
}

void answer(Request request) {
    request.peer = "127.0.0.1";
    if (Responder::onlyReads(request)) {
        std::vector<const Request*> reads = {&request, &request};  // as if two came together
        std::vector<Response> responses = world().responder->respondReads(reads);
        FUZZ_CHECK(responses.size() == 2);
        for (Response& response : responses) {
            checkAnswer(request, response);
        }
        return;
    }
    Response response = world().responder->respond(request);
    checkAnswer(request, response);
}

void connection(std::string_view bytes, std::size_t piece) {
    RequestReader reader(64 * 1024);
    std::string pending;
    for (std::size_t sent = 0; sent < bytes.size(); sent += piece) {
        pending.append(bytes.substr(sent, piece));
        for (;;) {
            std::size_t used = 0;
            RequestReader::Step step = reader.take(pending, used);
            FUZZ_CHECK(used <= pending.size());
            pending.erase(0, used);
            if (step == RequestReader::Step::Refused) {
                int status = reader.refusal();
                FUZZ_CHECK(status == 400 || status == 411 || status == 413 || status == 431 ||
                           status == 505);
                TextResponse refusal = world().responder->refusal(status);
                FUZZ_CHECK(!refusal.keep_alive());
                return;
            }
            if (step == RequestReader::Step::Whole) {
                Request request = reader.release();
                FUZZ_CHECK(request.body.size() <= 64 * 1024);
                FUZZ_CHECK(request.path.starts_with('/'));
                bool keepAlive = request.keepAlive;
                answer(std::move(request));
                if (!keepAlive) {
                    return;
                }
                reader.reset();
            } else if (step == RequestReader::Step::More && (used == 0 || pending.empty())) {
                break;
            }
        }
    }
}

void action(std::string_view text) {
    std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos) {
        return;
    }
    Request request;
    request.method = "POST";
    request.path = "/" + std::string(text.substr(0, newline)) + ".do";
    request.body =
        "data=" + vantorelle::cipher::encrypt(kKey, std::string(text.substr(newline + 1)));
    if (request.path.find('/', 1) != std::string::npos) {
        return;  // not a path the reader would give
    }
    answer(std::move(request));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (data[0] % 2 == 0) {
        connection(bytes, 1 + data[1]);
    } else {
        action(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    }
    return 0;
}
