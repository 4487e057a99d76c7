#pragma once

// The HTTP side: POST /<action>.do into the endpoint, GET /health for load balancers. Each
// request runs on a worker of a fixed pool; the endpoint and the store are shared by them.

#include <memory>
#include <string>

#include "server/app/Settings.h"
#include "server/protocol/Endpoint.h"
#include "server/storage/Store.h"

namespace httplib {
class Server;
}

namespace vantorelle::server {

class HttpServer {
public:
    HttpServer(const Settings& settings, Endpoint& endpoint, Store& store);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds the listening socket; false when the address cannot be had.
    bool bind();
    // The bound port (the chosen one when the settings ask for port 0).
    int port() const { return port_; }
    // Serves until stop(); returns false when serving failed.
    bool run();
    // True once run() accepts connections.
    bool running() const;
    // Stops serving from any thread once running() (earlier it has nothing to stop); run()
    // then returns once the workers finished.
    void stop();

private:
    Settings settings_;
    Endpoint& endpoint_;
    Store& store_;
    std::unique_ptr<httplib::Server> http_;
    int port_ = 0;
    int listenSocket_ = -1;
};

}  // namespace vantorelle::server
