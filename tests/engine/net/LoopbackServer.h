#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 and an ephemeral port, for the client's tests. Each
// connection is served on its own thread and closed after one response.
//   "/echo"       200, the request body
//   "/slow"       held until release() (or the server stops), then 200 "slow"
//   "/status/N"   status N, body "status N"
//   anything else 404

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace net_test {

struct ReceivedRequest {
    std::string method;
    std::string target;
    // Header names in lower case.
    std::map<std::string, std::string> headers;
    std::string body;
};

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string url(const std::string& path) const;
    // Lets every held "/slow" request answer, now and from now on.
    void release();

    // Waits (with a generous limit) until `count` requests have arrived in full.
    bool waitForRequests(std::size_t count);
    std::vector<ReceivedRequest> received() const;

    // A port on which nothing listens (bound, then closed).
    static int closedPort();

private:
    void acceptLoop();
    void serve(int connection);
    std::string respond(const ReceivedRequest& request);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    std::vector<ReceivedRequest> received_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

}  // namespace net_test
