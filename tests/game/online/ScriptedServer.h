#pragma once

// A loopback game server with answers set by the test, for the client's edge cases. It reads
// each request the way the real server does (the cipher after "data=") and records it.
//   answer(action, json)     200 with the cipher over `json`
//   answerRaw(action, body)  the body as it stands, with an HTTP status
//   hold(action)             holds that action's answers until release(action)
//   releaseOne(action, n)    lets the held answer to that action's n-th request (from 0) go,
//                            the others staying held: answers in an order the test chooses
// An action without an answer gets 404 with an empty body.

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace online_test {

struct Received {
    std::string action;
    std::string body;
    // The decrypted JSON members; empty when the body was not our cipher over an object.
    std::map<std::string, std::string> members;
    bool wellFormed = false;
    std::string contentType;
};

class ScriptedServer {
public:
    ScriptedServer();
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    std::string baseUrl() const;

    void answer(const std::string& action, const std::string& json);
    void answerRaw(const std::string& action, const std::string& body, int status = 200);
    void hold(const std::string& action);
    void release(const std::string& action);
    // False when that request has not arrived.
    bool releaseOne(const std::string& action, std::size_t n);

    std::vector<Received> received() const;
    std::vector<Received> received(const std::string& action) const;
    std::size_t count(const std::string& action) const { return received(action).size(); }

private:
    struct Answer {
        std::string body;
        int status = 200;
    };

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::map<std::string, Answer> answers_;
    std::set<std::string> held_;
    // Positions in received_ of requests let go one by one.
    std::set<std::size_t> releasedOnes_;
    bool stopping_ = false;
    std::vector<Received> received_;
};

}  // namespace online_test
