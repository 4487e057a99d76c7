#pragma once

// A whole server from its settings: storage (SQLite in the data directory, or PostgreSQL),
// the actions, the endpoint and the HTTP side, bound and ready to run. The executable runs one;
// tests run one in-process on a free port.

#include <memory>
#include <string>

#include "server/app/Settings.h"
#include "server/http/HttpServer.h"
#include "server/protocol/Endpoint.h"
#include "server/protocol/Service.h"
#include "server/storage/Store.h"

namespace vantorelle::server {

class Server {
public:
    // Opens the storage (creating or migrating its schema) and binds the address; null with
    // `error` set when either fails.
    static std::unique_ptr<Server> open(const Settings& settings, std::string& error);

    int port() const { return http_->port(); }
    bool run() { return http_->run(); }
    bool running() const { return http_->running(); }
    void stop() { http_->stop(); }
    Store& store() { return *store_; }

    // The startup line: address and storage, no secrets.
    std::string describe() const;

private:
    Server() = default;

    Settings settings_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Service> service_;
    std::unique_ptr<Endpoint> endpoint_;
    std::unique_ptr<HttpServer> http_;
};

}  // namespace vantorelle::server
