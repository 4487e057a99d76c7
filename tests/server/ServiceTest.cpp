// The actions over a storage that fails: a failure is answered as one, never as success.

#include <gtest/gtest.h>

#include "game/common/Cipher.h"
#include "server/protocol/Endpoint.h"
#include "server/protocol/Service.h"

namespace vantorelle::server {
namespace {

// Every operation on players throws StoreError, so whatever action reaches the storage meets a
// failure. healthy() and schemaVersion() return plain values instead of throwing.
class FailingStore : public Store {
public:
    std::string playerForDevice(const std::string&, const NewPlayer&) override { fail(); }
    LinkOutcome linkAccount(const std::string&, AccountKind, const std::string&,
                            const std::string&) override {
        fail();
    }
    std::optional<std::string> knownDevice(const std::string&) override { fail(); }
    std::optional<PlayerState> load(const std::string&) override { fail(); }
    std::optional<std::vector<std::int64_t>> loadPassed(const std::string&) override { fail(); }
    PushOutcome push(const std::string&, const Push&) override { fail(); }
    bool healthy() override { return false; }
    int schemaVersion() override { return 0; }

private:
    // Being noreturn lets the overrides above promise a value yet contain no return statement.
    [[noreturn]] static void fail() { throw StoreError("database is locked"); }
};

TEST(ServiceTest, AStorageFailureIsAnsweredAsAnError) {
    constexpr const char* kKey = "Ab3dEf6hIj9kLm2nOp5qRs";
    const std::string idCode = "0123456789abcdef0123456789abcdef";
    // One row for each action that needs the storage, with the members complete. A missing member
    // could be refused before the store is called, and the row would then no longer test a storage
    // failure.
    const std::pair<const char*, Members> requests[] = {
        {"me", {{"did", "d"}, {"gid", ""}, {"fid", ""}, {"name", ""}, {"from", "2"}}},
        {"gamecenter", {{"me", idCode}, {"gid", "g"}, {"name", ""}}},
        {"facebook", {{"me", idCode}, {"fid", "f"}, {"name", ""}}},
        {"loadinfo", {{"me", idCode}}},
        {"loadpassed", {{"me", idCode}}},
        {"syncinfo",
         {{"me", idCode},
          {"coin", ""},
          {"lottery", ""},
          {"rate", ""},
          {"sharever", ""},
          {"share", ""},
          {"fb", ""},
          {"pass", ""},
          {"update", "s"}}},
    };
    FailingStore store;
    Service service(store);
    Endpoint endpoint(kKey, service);
    for (const auto& [action, members] : requests) {
        // Each request is made twice: first straight to the service, to see the kind and the plain
        // JSON, then through the endpoint, to see the HTTP status and the encrypted body.
        Answer answer = service.handle(action, members);
        EXPECT_EQ(answer.kind, Answer::Kind::StorageFailure) << action;
        EXPECT_EQ(answer.json, R"({"status":"error"})") << action;

        std::string json = "{";
        for (const auto& [name, value] : members) {
            // A size above 1 means that a member already follows the opening brace, so a comma is
            // needed. Two members give {"a":"1","b":"2"}. Nothing is escaped, so the values in the
            // table must not contain quotes or backslashes.
            json += (json.size() > 1 ? ",\"" : "\"") + name + "\":\"" + value + "\"";
        }
        json += "}";
        Reply reply = endpoint.respond(action, "data=" + cipher::encrypt(kKey, json));
        // The failure shows in the status as well as in the body, which stays encrypted and holds
        // the same JSON as the direct call.
        EXPECT_EQ(reply.httpStatus, 503) << action;
        EXPECT_EQ(cipher::decrypt(kKey, reply.body), R"({"status":"error"})") << action;
    }
    // The handshake needs no storage.
    EXPECT_EQ(service.handle("handshake", {}).kind, Answer::Kind::Ok);
}

TEST(ServiceTest, HandshakeTellsTheClockInWholeSeconds) {
    FailingStore store;
    // The clock is passed in, so the expected answer can be exact. The number is sent as a JSON
    // string, not as a JSON number.
    Service service(store, [] { return std::int64_t{1767000000}; });
    EXPECT_EQ(service.handle("handshake", {}).json, R"({"status":"ok","time":"1767000000"})");
}

}  // namespace
}  // namespace vantorelle::server
