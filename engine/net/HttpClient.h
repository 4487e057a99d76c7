#pragma once

// HttpClient: HTTP transfers on worker threads, every response delivered on the main thread.
//   - send: a queue served in order by one worker
//   - sendImmediate: a worker of its own, started at once (overtakes the queue)
//   - time-outs: connect, and read (no byte received for that long)
//   - shutdown: destroyInstance cancels every transfer, drops what is queued and joins the
//     workers; no callback runs after it. It also runs at process exit.
// Responses reach the callback through Director::performOnMainThread, so they run at the start
// of a frame. Destroy the client before the director: a worker may be handing a response over.
// Everything but the workers runs on the main thread. The web build has no threads: there every
// transfer is a browser fetch with the same queue, time-outs and shutdown (HttpClientWeb.cpp).

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/net/HttpRequest.h"

namespace engine {

namespace net_internal {
class TransferControl;
struct TransferSettings;
}  // namespace net_internal

class HttpClient {
public:
    static HttpClient* getInstance();
    static void destroyInstance();

    void send(HttpRequest request);
    void sendImmediate(HttpRequest request);

    // Seconds; they apply to requests sent afterwards. Defaults: 30 (connect), 60 (read).
    void setTimeoutForConnect(int seconds) { connectTimeout_ = seconds; }
    int getTimeoutForConnect() const { return connectTimeout_; }
    void setTimeoutForRead(int seconds) { readTimeout_ = seconds; }
    int getTimeoutForRead() const { return readTimeout_; }

    // The certificate authorities (a PEM file) HTTPS servers must be signed by, for servers
    // with a private authority; empty (the default) trusts the system's. Applies to requests
    // sent afterwards.
    void setCaFile(std::string path) { caFile_ = std::move(path); }
    const std::string& getCaFile() const { return caFile_; }

    // Requests sent whose response has not been handed to the main thread yet.
    std::size_t getPendingCount() const { return pending_.load(); }

private:
    struct Job;
    struct Immediate;
    // The browser's form (HttpClientWeb.cpp) hears of an ended transfer here.
    friend void webTransferEnded(int id, int status, const char* data, int length,
                                 const char* error);

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    Job makeJob(HttpRequest request) const;
    void runQueue();
    void runJob(Job& job, net_internal::TransferControl& control);
    void reapFinishedImmediates();
    void shutdown();

    int connectTimeout_ = 30;
    int readTimeout_ = 60;
    std::string caFile_;

    // Cleared by shutdown; a response already queued for the main thread checks it first.
    std::shared_ptr<std::atomic<bool>> alive_;
    std::atomic<std::size_t> pending_{0};

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::shared_ptr<net_internal::TransferControl> current_;
    std::list<Immediate> immediates_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace engine
