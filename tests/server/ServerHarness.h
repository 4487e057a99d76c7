#pragma once

// A real server on a free loopback port, in-process, and a client that speaks the channel with
// the real cipher over real HTTP. The storage is SQLite in a temporary directory, or the
// PostgreSQL database named by VANTORELLE_TEST_POSTGRES (tests/server/with-postgres.sh).

#include <httplib.h>
#include <rapidjson/document.h>

#include <map>
#include <memory>
#include <string>
#include <thread>

#include "server/app/Server.h"
#include "server/app/Settings.h"

namespace vantorelle::server::testing {

const std::string& testKey();

// The connection string of the test database, empty when none was given.
std::string postgresConninfo();

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Settings for a server on 127.0.0.1 with a free port and the given storage.
Settings serverSettings(const std::string& storage, const std::string& dataDir);

class LiveServer {
public:
    explicit LiveServer(const Settings& settings);
    ~LiveServer();
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;
    int port() const { return server_->port(); }

private:
    std::unique_ptr<Server> server_;
    std::thread thread_;
};

struct Exchange {
    int httpStatus = 0;
    std::string json;  // decrypted answer
    rapidjson::Document document;
    std::string member(const char* name) const;  // a string member, "" when absent
};

class Client {
public:
    explicit Client(int port);

    // Posts the members as the game client does.
    Exchange call(const std::string& action, const std::map<std::string, std::string>& members);
    // Posts a body as it stands, with the content type the game client sends unless told.
    Exchange post(const std::string& path, const std::string& body,
                  const std::string& contentType = "text/plain");
    httplib::Result get(const std::string& path) { return http_.Get(path.c_str()); }

    // The IDCode for a device, with optional account ids.
    std::string me(const std::string& device, const std::string& gid = "",
                   const std::string& fid = "");
    std::string stamp(const std::string& idCode);
    Exchange sync(const std::string& idCode, const std::string& stamp,
                  std::map<std::string, std::string> changes);

private:
    httplib::Client http_;
};

// The JSON text the game client sends for these members.
std::string requestJson(const std::map<std::string, std::string>& members);

// A device id no other test uses.
std::string freshDevice();

}  // namespace vantorelle::server::testing
