#pragma once

// The HTTP side: POST /<action>.do into the endpoint, GET /health for load balancers, over
// plain HTTP or TLS. Event loops own the connections and read each request whole, under a
// deadline, before it runs: reads on the loop itself, writes on a worker of a fixed pool. So
// slow or idle connections cost a socket but never a thread, and a new client is served
// however many of them are open.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "server/app/Settings.h"
#include "server/protocol/Endpoint.h"
#include "server/storage/Store.h"

namespace vantorelle::server {

class TlsContext;

class HttpServer {
public:
    HttpServer(const Settings& settings, Endpoint& endpoint, Store& store);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Loads the TLS files when the settings name them; false with `error` set when they fail.
    bool loadTls(std::string& error);
    // Binds the listening socket; false when the address cannot be had.
    bool bind();
    // The bound port (the chosen one when the settings ask for port 0).
    int port() const { return port_; }
    bool tls() const { return tls_ != nullptr; }
    // Serves until stop(); returns false when serving failed.
    bool run();
    // True once run() accepts connections.
    bool running() const { return running_; }
    // Stops serving from any thread once running() (earlier it has nothing to stop); run()
    // then returns once the requests under way were answered.
    void stop();

    struct Loop;
    struct Work;

private:
    friend struct Loop;
    void handle(Work& work);
    // Answers reads taken together; their loadinfo share one storage read.
    void handleReads(std::vector<std::unique_ptr<Work>>& reads);

    Settings settings_;
    Endpoint& endpoint_;
    Store& store_;
    std::unique_ptr<TlsContext> tls_;
    int port_ = 0;
    int listenSocket_ = -1;
    std::atomic<bool> running_ = false;
    std::atomic<bool> stopping_ = false;
    std::atomic<int> connections_ = 0;
    int maxConnections_ = 0;  // the setting, within the descriptors the process may open
    std::vector<std::unique_ptr<Loop>> loops_;
};

}  // namespace vantorelle::server
