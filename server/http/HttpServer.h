#pragma once

// The HTTP side over plain TCP or TLS, on Asio event loops: each loop holds its connections
// and reads each request whole, under a deadline, before it runs; reads of storage are
// answered on the loop (those that arrive together, together), writes on a worker of a fixed
// pool. One request of a connection is under way at a time and its answer is written before
// the next is read, so a connection holds at most one answer, and a peer that does not read
// stops its own reading. Slow or idle connections cost a socket but never a thread, and a new
// client is served however many of them are open.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "server/app/Settings.h"
#include "server/protocol/Endpoint.h"
#include "server/storage/Store.h"

namespace vantorelle::server {

class TlsContext;
class Responder;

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

    struct Loops;

private:
    Settings settings_;
    std::unique_ptr<Responder> responder_;
    std::unique_ptr<TlsContext> tls_;
    std::unique_ptr<Loops> loops_;
    int port_ = 0;
    std::atomic<bool> running_ = false;
};

}  // namespace vantorelle::server
