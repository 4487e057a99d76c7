/*
 * Builds a server from its settings in order of dependence: the store, the service on it, the
 * endpoint on the service, then the HTTP server over endpoint and store. open() gives back the
 * complete, bound object, or null with the reason in `error`; on failure the local unique_ptr
 * drops what was built so far. describe() words the result for people, from the kept settings and
 * the live parts.
 */
#include "server/app/Server.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "server/storage/SqlStore.h"

namespace vantorelle::server {

std::unique_ptr<Server> Server::open(const Settings& settings, std::string& error) {
    std::unique_ptr<Server> server(new Server());
    server->settings_ = settings;
    try {
        // An empty connection string selects SQLite; the data directory is created in that case
        // alone, and one that already exists is no error.
        if (settings.postgres.empty()) {
            std::error_code failed;
            std::filesystem::create_directories(settings.dataDir, failed);
            if (failed) {
                error = "cannot create the data directory " + settings.dataDir + ": " +
                        failed.message();
                return nullptr;
            }
            // Readers cost SQLite little: one per worker, so no read waits for a connection.
            server->store_ = openSqliteStore(settings.sqlitePath(),
                                             std::max(settings.connections, settings.threads));
        } else {
            server->store_ = openPostgresStore(settings.postgres, settings.connections);
        }
    } catch (const StoreError& failure) {
        error = failure.what();
        return nullptr;
    }
    server->service_ =
        std::make_unique<Service>(*server->store_, Service::Clock{}, settings.newPlayersPerMinute);
    server->endpoint_ = std::make_unique<Endpoint>(settings.key, *server->service_);
    server->http_ = std::make_unique<HttpServer>(settings, *server->endpoint_, *server->store_);
    // TLS is loaded before binding, so a failure there is reported without the port having been
    // taken.
    if (!server->http_->loadTls(error)) {
        return nullptr;
    }
    if (!server->http_->bind()) {
        error = "cannot listen on " + settings.host + ":" + std::to_string(settings.port);
        return nullptr;
    }
    return server;
}

std::string Server::describe() const {
    // A colon in the host marks an IPv6 address, which needs brackets to keep it apart from the
    // port: "::1" with port 8080 becomes "[::1]:8080".
    bool ipv6 = settings_.host.find(':') != std::string::npos;
    std::string address = ipv6 ? "[" + settings_.host + "]" : settings_.host;
    // PostgreSQL is named without its connection string, which must not reach the log.
    std::string storage =
        settings_.postgres.empty() ? "SQLite " + settings_.sqlitePath() : std::string("PostgreSQL");
    return std::string("listening on ") + (http_->tls() ? "https" : "http") + "://" + address +
           ":" + std::to_string(port()) + "/ (" + storage + ", schema version " +
           std::to_string(store_->schemaVersion()) + ")";
}

}  // namespace vantorelle::server
