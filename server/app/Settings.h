#pragma once

// The server's settings, from (strongest first) the command line, the environment, a config
// file and the defaults. The cipher key defaults to the build setting; it can come from a key
// file or, not on the command line where other users could read it, from the environment or
// the config file.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantorelle::server {

struct Settings {
    std::string host = "127.0.0.1";
    int port = 8390;            // 0 picks a free port
    std::string dataDir = ".";  // holds the SQLite file
    std::string postgres;       // a libpq connection string; empty for SQLite
    std::string key;            // the 22-character cipher key
    int threads = 64;           // workers running requests; open connections hold none
    int connections = 8;        // storage connections shared by the workers
    std::size_t maxBody = 64 * 1024;
    std::string tlsCertificate;    // PEM certificate chain; with tlsKey the server speaks TLS
    std::string tlsKey;            // PEM private key
    int maxConnections = 10000;    // open connections at once; more are closed at once
    int requestTimeout = 10;       // seconds for a request to arrive whole (and its answer)
    int newPlayersPerMinute = 30;  // new players one address may register a minute; 0: no limit
    std::string webRoot;           // a folder whose files GET serves (the web build); empty: none
    std::vector<std::string> allowedOrigins;  // web origins that may call the actions (CORS)

    std::string sqlitePath() const;
};

struct SettingsOutcome {
    std::optional<Settings> settings;
    std::string error;  // why there are none; never quotes a secret
    bool help = false;  // --help was asked for
};

using Environment = std::function<std::optional<std::string>(const char* name)>;

// `defaultKey` is the build's key; `environment` reads a variable (getenv by default).
SettingsOutcome loadSettings(const std::vector<std::string>& arguments,
                             const std::string& defaultKey, const Environment& environment = {});

// The --help text.
const char* usage();

}  // namespace vantorelle::server
