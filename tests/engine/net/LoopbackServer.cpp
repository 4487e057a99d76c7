/*
 * Serves HTTP inside the test process. An accept thread polls the listening socket and gives each
 * connection its own thread, which gathers one complete request, records it and sends one
 * response. The recorded requests and the release flag share one mutex, and one condition variable
 * announces changes to either. A separate atomic flag ends the polling loops, which look at it
 * again after waits of at most 20 ms.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <stdexcept>

namespace net_test {

namespace {

// Bounds waitForRequests, so a request that never comes makes it return false instead of hanging
// the test run.
constexpr auto kWaitLimit = std::chrono::seconds(20);

int listenOnLoopback(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one it chose.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return fd;
}

std::string lower(std::string text) {
    for (char& c : text) {
        // The cast to unsigned char matters: std::tolower is undefined for negative values, which
        // a plain char can hold.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Parses the request line and headers; false when they are not all there yet.
bool parseHead(const std::string& data, ReceivedRequest& request, std::size_t& bodyStart) {
    const std::size_t end = data.find("\r\n\r\n");
    if (end == std::string::npos) {
        return false;
    }
    bodyStart = end + 4;
    std::size_t lineEnd = data.find("\r\n");
    const std::string line = data.substr(0, lineEnd);
    const std::size_t space = line.find(' ');
    request.method = line.substr(0, space);
    // The target lies between the first two spaces. In "GET /echo HTTP/1.1" they are at 3 and 9,
    // so this takes 9 - 3 - 1 = 5 characters from index 4: "/echo".
    request.target = line.substr(space + 1, line.find(' ', space + 1) - space - 1);
    std::size_t pos = lineEnd + 2;
    // The last header line ends exactly at `end`, so the step past its line break puts pos at end
    // + 2 and stops the loop. A request without headers starts there and never enters it.
    while (pos < end) {
        lineEnd = data.find("\r\n", pos);
        const std::string header = data.substr(pos, lineEnd - pos);
        const std::size_t colon = header.find(':');
        if (colon != std::string::npos) {
            std::size_t valueStart = colon + 1;
            while (valueStart < header.size() && header[valueStart] == ' ') {
                ++valueStart;
            }
            // Lower-case keys let serve() find "content-length" however the client wrote it. A
            // repeated header keeps its last value.
            request.headers[lower(header.substr(0, colon))] = header.substr(valueStart);
        }
        pos = lineEnd + 2;
    }
    return true;
}

}  // namespace

LoopbackServer::LoopbackServer() {
    listener_ = listenOnLoopback(port_);
    // Started last, because the thread reads listener_. The socket is already listening, so a
    // client may connect before the first poll.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    stopping_ = true;
    {
        // Set under the mutex so that a "/slow" thread cannot check the flag, miss the
        // notification and then wait forever.
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
    // The accept thread is joined first because it appends to connections_; after that the list
    // can be walked without a lock.
    acceptor_.join();
    for (auto& connection : connections_) {
        connection.join();
    }
    close(listener_);
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::release() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

bool LoopbackServer::waitForRequests(std::size_t count) {
    std::unique_lock lock(mutex_);
    // Returns at once if enough requests are already recorded, and false if the limit passes
    // first.
    return changed_.wait_for(lock, kWaitLimit, [&] { return received_.size() >= count; });
}

std::vector<ReceivedRequest> LoopbackServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

int LoopbackServer::closedPort() {
    int port = 0;
    close(listenOnLoopback(port));
    return port;
}

void LoopbackServer::acceptLoop() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, 20) <= 0) {
            continue;
        }
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            connections_.emplace_back([this, connection] { serve(connection); });
        }
    }
}

void LoopbackServer::serve(int connection) {
    std::string data;
    ReceivedRequest request;
    std::size_t bodyStart = 0;
    bool complete = false;
    char buffer[4096];
    while (!stopping_ && !complete) {
        pollfd waiting{connection, POLLIN, 0};
        if (poll(&waiting, 1, 20) <= 0) {
            continue;
        }
        const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            break;
        }
        data.append(buffer, static_cast<std::size_t>(got));
        // The head is parsed again from the start after every read, until the declared body length
        // has arrived too. Without a Content-Length header the body counts as empty.
        if (parseHead(data, request, bodyStart)) {
            const auto length = request.headers.count("content-length")
                                    ? std::stoul(request.headers["content-length"])
                                    : 0;
            complete = data.size() >= bodyStart + length;
            if (complete) {
                request.body = data.substr(bodyStart, length);
            }
        }
    }
    if (complete) {
        {
            // Recorded before respond() is called, so waitForRequests() can see a "/slow" request
            // while its answer is still held back.
            std::lock_guard lock(mutex_);
            received_.push_back(request);
        }
        changed_.notify_all();
        const std::string reply = respond(request);
        // MSG_NOSIGNAL turns a client that has already hung up into a failed send instead of a
        // SIGPIPE that would end the test process.
        send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
    close(connection);
}

std::string LoopbackServer::respond(const ReceivedRequest& request) {
    int status = 404;
    std::string body = "not found";
    if (request.target == "/echo") {
        status = 200;
        body = request.body;
    } else if (request.target == "/slow") {
        std::unique_lock lock(mutex_);
        // The wait gives up the mutex while it sleeps, so other connections can still record their
        // requests.
        changed_.wait(lock, [this] { return released_; });
        status = 200;
        body = "slow";
    } else if (request.target.rfind("/status/", 0) == 0) {
        // The prefix "/status/" is 8 characters long, so "/status/503" leaves "503".
        status = std::stoi(request.target.substr(8));
        body = "status " + std::to_string(status);
    }
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace net_test
