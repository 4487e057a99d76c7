/*
 * Serves POSTs to "/<action>.do" on a background thread, recording each request before it is
 * answered. Handlers run on server threads while the test calls in from its own, so the records,
 * the answers and the hold state are shared under mutex_. A held handler sleeps on released_ until
 * a release or the destructor wakes it, and only then picks its answer.
 */
#include "ScriptedServer.h"

#include <rapidjson/document.h>

#include <chrono>
#include <stdexcept>

#include "game/common/CommonUtils.h"

namespace online_test {

namespace {

// A body without the prefix, or one that does not decrypt to a JSON object, comes back with
// wellFormed false and no members, its raw text kept.
Received decode(const std::string& action, const std::string& body) {
    Received request{action, body, {}, false, {}};
    if (body.rfind("data=", 0) != 0) {
        return request;
    }
    std::string json = vantorelle::CommonUtils::decrypt(body.substr(5).c_str());
    rapidjson::Document document;
    document.Parse(json.c_str());
    if (document.HasParseError() || !document.IsObject()) {
        return request;
    }
    request.wellFormed = true;
    for (const auto& member : document.GetObject()) {
        request.members[member.name.GetString()] =
            member.value.IsString() ? member.value.GetString() : "<not a string>";
    }
    return request;
}

}  // namespace

ScriptedServer::ScriptedServer() {
    server_.Post(R"(/(\w+)\.do)",
                 [this](const httplib::Request& request, httplib::Response& response) {
                     const std::string action = request.matches[1];
                     std::unique_lock lock(mutex_);
                     // The index this request is about to get; it stays valid because received_
                     // only grows.
                     const std::size_t position = received_.size();
                     received_.push_back(decode(action, request.body));
                     received_.back().contentType = request.get_header_value("Content-Type");
                     // Waiting gives up mutex_, so further requests can arrive and the test can
                     // count this one while it is held.
                     released_.wait(lock, [&] {
                         return stopping_ || !held_.count(action) || releasedOnes_.count(position);
                     });
                     // Looked up after the wait, so an answer set during the hold applies. Before
                     // setting another, a test has to see the released one arrive.
                     auto found = answers_.find(action);
                     if (found == answers_.end()) {
                         response.status = 404;
                         return;
                     }
                     response.status = found->second.status;
                     response.set_content(found->second.body, "text/plain");
                 });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        throw std::runtime_error("no loopback port");
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() before the accept loop runs would be missed, and the join would hang.
    while (!server_.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

ScriptedServer::~ScriptedServer() {
    {
        // Set under the lock, so a handler about to sleep cannot miss the wake-up. Held handlers
        // must finish, or the join would wait for them.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
}

std::string ScriptedServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

void ScriptedServer::answer(const std::string& action, const std::string& json) {
    answerRaw(action, vantorelle::CommonUtils::encrypt(json.c_str()));
}

void ScriptedServer::answerRaw(const std::string& action, const std::string& body, int status) {
    std::lock_guard lock(mutex_);
    answers_[action] = Answer{body, status};
}

void ScriptedServer::hold(const std::string& action) {
    std::lock_guard lock(mutex_);
    held_.insert(action);
}

void ScriptedServer::release(const std::string& action) {
    {
        std::lock_guard lock(mutex_);
        held_.erase(action);
    }
    released_.notify_all();
}

bool ScriptedServer::releaseOne(const std::string& action, std::size_t n) {
    {
        std::lock_guard lock(mutex_);
        std::size_t seen = 0;
        std::size_t position = 0;
        for (; position < received_.size(); ++position) {
            // `seen` advances only on a matching action: with syncinfo, loadinfo, loadinfo
            // recorded, n = 1 for "loadinfo" stops at position 2.
            if (received_[position].action == action && seen++ == n) {
                break;
            }
        }
        if (position == received_.size()) {
            return false;
        }
        releasedOnes_.insert(position);
    }
    released_.notify_all();
    return true;
}

std::vector<Received> ScriptedServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

// Filters the copy made by the other overload, which takes the lock itself; locking here too would
// deadlock, and moving elements out leaves received_ intact.
std::vector<Received> ScriptedServer::received(const std::string& action) const {
    std::vector<Received> matching;
    for (Received& request : received()) {
        if (request.action == action) {
            matching.push_back(std::move(request));
        }
    }
    return matching;
}

}  // namespace online_test
