// HttpClient in the browser: every transfer is a fetch, with no thread of our own. The queue
// still runs one request at a time in order; sendImmediate starts at once. The connect time-out
// runs until the response's headers arrive, the read time-out from each piece of the body to the
// next; an abort cancels the fetch. Responses reach the callback through the director, at the
// start of a frame, as on the desktop.

#include <emscripten.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/net/HttpClient.h"

// clang-format off
EM_JS(void, vantorelle_fetch_start, (int id, const char* method, const char* url,
                                     const char* headers, const char* body, int bodyLength,
                                     int connectMs, int readMs), {
    const transfers = Module.vantorelleFetches || (Module.vantorelleFetches = new Map());
    const controller = new AbortController();
    const transfer = { controller: controller, timer: 0, reason: "" };
    transfers.set(id, transfer);
    const arm = function(ms, reason) {
        // Each call replaces the running timer, so one timer serves first the connect wait and
        // then every read wait. With 0 ms the old timer is cleared and none takes its place.
        clearTimeout(transfer.timer);
        if (ms > 0) {
            transfer.timer = setTimeout(function() {
                // Set before the abort, since the abort rejects the fetch and the catch below
                // prefers this text to the browser's own.
                transfer.reason = reason;
                controller.abort();
            }, ms);
        }
    };
    const finish = function(status, bytes, error) {
        clearTimeout(transfer.timer);
        // Removing the entry doubles as the test: the first to delete the id wins, so a transfer
        // reports its end at most once.
        if (!transfers.delete(id)) {
            return;  // cancelled: nobody waits for it
        }
        const length = bytes ? bytes.length : 0;
        // The extra byte keeps the request above zero, so an empty body still gets a block of its
        // own.
        const data = _malloc(length + 1);
        if (length) {
            HEAPU8.set(bytes, data);
        }
        const message = error ? allocateUTF8(error) : 0;
        _vantorelle_fetch_done(id, status, data, length, message);
        _free(data);
        if (message) {
            _free(message);
        }
    };
    const init = { method: UTF8ToString(method), signal: controller.signal, headers: {} };
    UTF8ToString(headers).split("\n").forEach(function(line) {
        const colon = line.indexOf(":");
        // Needs at least one character before the colon, which also drops the empty piece after
        // the last newline. "Accept: text/plain" has its colon at 6 and gives the name "Accept"
        // and the value "text/plain".
        if (colon > 0) {
            init.headers[line.slice(0, colon).trim()] = line.slice(colon + 1).trim();
        }
    });
    if (init.method !== "GET") {
        // Copies the bytes out of the heap, because the C++ string behind them is gone once this
        // function has returned.
        init.body = HEAPU8.slice(body, body + bodyLength);
    }
    arm(connectMs, "connection timed out");
    fetch(UTF8ToString(url), init).then(function(response) {
        arm(readMs, "no data received in time");
        const reader = response.body ? response.body.getReader() : null;
        const chunks = [];
        let total = 0;
        const pump = function() {
            // A response without a body stream counts as complete, with zero bytes.
            if (!reader) {
                return Promise.resolve();
            }
            return reader.read().then(function(piece) {
                if (piece.done) {
                    return;
                }
                chunks.push(piece.value);
                total += piece.value.length;
                arm(readMs, "no data received in time");
                return pump();
            });
        };
        return pump().then(function() {
            // Joins the pieces in order of arrival: pieces of 3 and 5 bytes make an array of 8,
            // written at offsets 0 and 3.
            const all = new Uint8Array(total);
            let at = 0;
            chunks.forEach(function(chunk) {
                all.set(chunk, at);
                at += chunk.length;
            });
            finish(response.status, all, "");
        });
    }).catch(function(error) {
        // Status 0 tells the C++ side that no usable response came, whether through a time-out, a
        // network error or a body that broke off.
        finish(0, null, transfer.reason || String(error && error.message || error));
    });
});

EM_JS(void, vantorelle_fetch_cancel, (int id), {
    const transfers = Module.vantorelleFetches;
    const transfer = transfers && transfers.get(id);
    if (transfer) {
        // Must come before the abort: the rejection that follows then finds no entry in finish and
        // never calls back into C++.
        transfers.delete(id);
        clearTimeout(transfer.timer);
        transfer.controller.abort();
    }
});
// clang-format on

namespace engine {

namespace {

HttpClient* instance = nullptr;
// Counts on across clients, so an id is not reused when the client is destroyed and made again.
int lastTransferId = 0;

const char* methodName(HttpMethod method) {
    switch (method) {
        case HttpMethod::Post:
            return "POST";
        case HttpMethod::Put:
            return "PUT";
        case HttpMethod::Delete:
            return "DELETE";
        case HttpMethod::Get:
            break;
    }
    return "GET";
}

}  // namespace

// A request with the time-outs, in seconds, that held when it was sent; setting new ones later
// leaves waiting requests as they are.
struct HttpClient::Job {
    HttpRequest request;
    int connectTimeout = 0;
    int readTimeout = 0;
};

// Immediate requests are fetches like the others; nothing of theirs is kept here.
struct HttpClient::Immediate {};

namespace {

// The transfers running, by id: the request they answer and whether the queue waits on them.
struct Running {
    HttpRequest request;
    bool queued = false;
};
std::map<int, Running>& running() {
    static std::map<int, Running> transfers;
    return transfers;
}

}  // namespace

HttpClient* HttpClient::getInstance() {
    if (!instance) {
        instance = new HttpClient();
    }
    return instance;
}

void HttpClient::destroyInstance() {
    HttpClient* client = instance;
    instance = nullptr;
    delete client;
}

HttpClient::HttpClient() : alive_(std::make_shared<std::atomic<bool>>(true)) {}

HttpClient::~HttpClient() {
    shutdown();
}

HttpClient::Job HttpClient::makeJob(HttpRequest request) const {
    Director::getInstance();
    return Job{std::move(request), connectTimeout_, readTimeout_};
}

namespace {

int startTransfer(HttpRequest request, int connectTimeout, int readTimeout, bool queued) {
    const int id = ++lastTransferId;
    std::string headers;
    for (const std::string& line : request.headers) {
        headers += line;
        headers += '\n';
    }
    // The URL, body and method are taken here because the request is moved into the running map
    // before the fetch starts.
    const std::string url = request.url;
    const std::string body = request.method == HttpMethod::Get ? std::string() : request.body;
    const char* method = methodName(request.method);
    running().emplace(id, Running{std::move(request), queued});
    // The pointers need to last only for this call, which reads them all before it returns.
    // Seconds become milliseconds: 30 gives 30000, and 0 stays 0, which arms no timer.
    vantorelle_fetch_start(id, method, url.c_str(), headers.c_str(), body.data(), int(body.size()),
                           connectTimeout * 1000, readTimeout * 1000);
    return id;
}

}  // namespace

void HttpClient::send(HttpRequest request) {
    if (stopping_) {
        return;
    }
    ++pending_;
    queue_.push_back(makeJob(std::move(request)));
    runQueue();
}

void HttpClient::sendImmediate(HttpRequest request) {
    if (stopping_) {
        return;
    }
    ++pending_;
    Job job = makeJob(std::move(request));
    startTransfer(std::move(job.request), job.connectTimeout, job.readTimeout, false);
}

// Starts the queue's next request unless one of the queue's is running.
void HttpClient::runQueue() {
    // Immediate transfers are in this map too but do not hold the queue up.
    for (const auto& [id, transfer] : running()) {
        if (transfer.queued) {
            return;
        }
    }
    if (stopping_ || queue_.empty()) {
        return;
    }
    Job job = std::move(queue_.front());
    queue_.pop_front();
    startTransfer(std::move(job.request), job.connectTimeout, job.readTimeout, true);
}

void HttpClient::runJob(Job&, net_internal::TransferControl&) {}
void HttpClient::reapFinishedImmediates() {}

// Order matters: clearing the flag first silences responses the director already holds. Then each
// queued and each running request is taken off the pending count: with two queued and one running,
// 3 goes to 1 and then to 0.
void HttpClient::shutdown() {
    alive_->store(false);
    stopping_ = true;
    pending_ -= queue_.size();
    queue_.clear();
    for (const auto& [id, transfer] : running()) {
        // The aborted fetch rejects later, not inside this call, so the map does not change under
        // the loop.
        vantorelle_fetch_cancel(id);
        --pending_;
    }
    running().clear();
}

void webTransferEnded(int id, int status, const char* data, int length, const char* error) {
    auto found = running().find(id);
    if (found == running().end()) {
        return;
    }
    Running transfer = std::move(found->second);
    // Erased before runQueue is called below, which would otherwise still see this transfer as
    // running and start nothing.
    running().erase(found);
    HttpResponse response;
    response.statusCode = status;
    // Copies the body, as the caller frees the buffer right after this returns.
    response.body.assign(data, std::size_t(length));
    // Only 2xx succeeds: 204 does, while 404 fails with "HTTP status 404" and still keeps its
    // body.
    response.succeeded = status >= 200 && status < 300;
    if (status == 0) {
        response.errorMessage = error && *error ? error : "the request failed";
    } else if (!response.succeeded) {
        response.errorMessage = "HTTP status " + std::to_string(status);
    }
    response.tag = transfer.request.tag;
    HttpClient* client = instance;
    if (!client) {
        return;
    }
    if (transfer.request.callback) {
        Director::getInstance().performOnMainThread(
            [alive = client->alive_, callback = std::move(transfer.request.callback),
             response = std::move(response)] {
                if (alive->load()) {
                    callback(response);
                }
            });
    }
    // Counted down with or without a callback, once the response is handed over and not when the
    // callback has run.
    --client->pending_;
    if (transfer.queued) {
        client->runQueue();
    }
}

}  // namespace engine

// Called by the page when a fetch ends (not when it was cancelled).
extern "C" EMSCRIPTEN_KEEPALIVE void vantorelle_fetch_done(int id, int status, const char* data,
                                                           int length, const char* error) {
    engine::webTransferEnded(id, status, data, length, error);
}
