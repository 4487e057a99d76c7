/*
 * Runs a real server on a thread of the test process and talks to it over HTTP as a game client
 * would. A test takes a TempDir, builds Settings from it, starts a LiveServer and gives its port
 * to a Client. The Client's named requests all go through call(), which turns the members into
 * JSON, encrypts them and hands the body to post(). The answer is decrypted and parsed there into
 * an Exchange. Both sides share testKey(), without which neither could read the other.
 */
#include "ServerHarness.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <filesystem>

#include "game/common/Cipher.h"
#include "server/app/SecureRandom.h"
#include "vantorelle/BuildSettings.h"

namespace vantorelle::server::testing {

const std::string& testKey() {
    static const std::string key = vantorelle::settings::kCipherKey;
    return key;
}

std::string postgresConninfo() {
    const char* value = std::getenv("VANTORELLE_TEST_POSTGRES");
    return value ? value : "";
}

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vantorelle-server-XXXXXX").string();
    // mkdtemp replaces the X characters in place with a unique ending, so the pattern must be a
    // writable string and holds the real path only after the call.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code is used because a destructor must not throw. A directory
    // that cannot be removed is left behind silently.
    std::filesystem::remove_all(path_, ignored);
}

Settings serverSettings(const std::string& storage, const std::string& dataDir) {
    Settings settings;
    settings.host = "127.0.0.1";
    // Port 0 lets the system pick a free port, so servers in parallel runs do not collide. Ask
    // LiveServer::port() for the real one.
    settings.port = 0;
    settings.dataDir = dataDir;
    settings.key = testKey();
    settings.threads = 16;
    settings.connections = 4;
    if (storage == "postgres") {
        settings.postgres = postgresConninfo();
    }
    return settings;
}

LiveServer::LiveServer(const Settings& settings) {
    std::string error;
    server_ = Server::open(settings, error);
    if (!server_) {
        throw std::runtime_error("the server did not start: " + error);
    }
    thread_ = std::thread([this] { server_->run(); });
    // run() blocks, so it has a thread of its own, and the constructor returns only once the
    // server reports that it is running. Without this wait a test could connect too early.
    while (!server_->running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LiveServer::~LiveServer() {
    // stop() makes run() return, and only then can join() finish. Both must come before the
    // members are destroyed: the thread still uses server_, and destroying a joinable std::thread
    // ends the process.
    server_->stop();
    thread_.join();
}

std::string Exchange::member(const char* name) const {
    // RapidJSON asserts when a member is looked up in something that is not an object. An exchange
    // without an answer, or with text that did not parse, holds a null document and gives "" here.
    if (!document.IsObject()) {
        return "";
    }
    auto it = document.FindMember(name);
    return it != document.MemberEnd() && it->value.IsString() ? it->value.GetString() : "";
}

std::string requestJson(const std::map<std::string, std::string>& members) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [name, value] : members) {
        writer.Key(name.c_str());
        writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    }
    writer.EndObject();
    return buffer.GetString();
}

std::string freshDevice() {
    // The prefix has seven characters, and the copy test cuts off exactly seven to name a schema.
    // Change both together.
    return "device-" + secureRandomHex(8);
}

Client::Client(int port) : http_("127.0.0.1", port) {
    http_.set_keep_alive(true);
    http_.set_tcp_nodelay(true);
    http_.set_read_timeout(30, 0);
}

Exchange Client::post(const std::string& path, const std::string& body,
                      const std::string& contentType) {
    Exchange exchange;
    auto result = http_.Post(path.c_str(), body, contentType.c_str());
    if (!result) {
        // Marks the test as failed but lets it go on. The caller gets an exchange with status 0
        // and no members.
        ADD_FAILURE() << "no answer for " << path;
        return exchange;
    }
    exchange.httpStatus = result->status;
    exchange.json = cipher::decrypt(testKey(), result->body);
    exchange.document.Parse(exchange.json.c_str());
    return exchange;
}

Exchange Client::call(const std::string& action,
                      const std::map<std::string, std::string>& members) {
    return post("/" + action + ".do", "data=" + cipher::encrypt(testKey(), requestJson(members)));
}

std::string Client::me(const std::string& device, const std::string& gid, const std::string& fid) {
    Exchange answer =
        call("me", {{"did", device}, {"gid", gid}, {"fid", fid}, {"name", ""}, {"from", "2"}});
    EXPECT_EQ(answer.member("status"), "ok") << answer.json;
    return answer.member("me");
}

std::string Client::stamp(const std::string& idCode) {
    return call("loadinfo", {{"me", idCode}}).member("update");
}

Exchange Client::sync(const std::string& idCode, const std::string& stamp,
                      std::map<std::string, std::string> changes) {
    // Every member of the request is always present, and empty ones stand for no change. The
    // entries of changes then overwrite them by name, so {"coin", "55"} replaces only the coin,
    // and even "update" can be replaced.
    std::map<std::string, std::string> members = {
        {"me", idCode}, {"coin", ""}, {"lottery", ""}, {"rate", ""},     {"sharever", ""},
        {"share", ""},  {"fb", ""},   {"pass", ""},    {"update", stamp}};
    for (auto& [name, value] : changes) {
        members[name] = value;
    }
    return call("syncinfo", members);
}

}  // namespace vantorelle::server::testing
