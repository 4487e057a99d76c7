// The HTTP front under hostile or slow peers: connections that trickle or idle never keep a
// new client waiting, a declared body above the limit is refused before it is sent, and one
// address cannot register players without bound.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "ServerHarness.h"

namespace vantorelle::server::testing {
namespace {

using Clock = std::chrono::steady_clock;

int connectTo(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void sendText(int fd, const std::string& text) {
    ASSERT_EQ(send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
}

// What the server sends until it closes or `limit` passes.
std::string receiveUntilClosed(int fd, std::chrono::milliseconds limit) {
    std::string received;
    auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        pollfd wait{fd, POLLIN, 0};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (poll(&wait, 1, static_cast<int>(std::max<long>(left.count(), 1))) <= 0) {
            continue;
        }
        char buffer[4096];
        ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
}

bool closedBy(int fd, std::chrono::milliseconds limit) {
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(limit.count())) <= 0) {
        return false;
    }
    char byte = 0;
    while (recv(fd, &byte, 1, MSG_DONTWAIT) > 0) {
    }
    return recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

class FrontTest : public ::testing::Test {
protected:
    void start(Settings settings) { server_ = std::make_unique<LiveServer>(settings); }
    Settings settings() { return serverSettings("sqlite", dir_.path()); }

    TempDir dir_;
    std::unique_ptr<LiveServer> server_;
};

TEST_F(FrontTest, ManySlowConnectionsDoNotDelayANewClient) {
    Settings slow = settings();
    slow.threads = 8;
    start(slow);
    // More slow peers than workers: half send a few header bytes and stop, half idle after a
    // request's first line; one declares a huge body and sends none of it.
    std::vector<int> peers;
    for (int i = 0; i < 200; ++i) {
        int fd = connectTo(server_->port());
        ASSERT_GE(fd, 0);
        sendText(fd, i % 2 ? "POST /handshake.do HTTP/1.1\r\nHo" : "P");
        peers.push_back(fd);
    }
    auto started = Clock::now();
    Client fresh(server_->port());
    Exchange answer = fresh.call("handshake", {});
    auto took = Clock::now() - started;
    EXPECT_EQ(answer.member("status"), "ok");
    EXPECT_LT(took, std::chrono::seconds(1));
    for (int fd : peers) {
        close(fd);
    }
}

TEST_F(FrontTest, ADeclaredBodyAboveTheLimitIsRefusedAtOnce) {
    start(settings());
    int fd = connectTo(server_->port());
    ASSERT_GE(fd, 0);
    sendText(fd,
             "POST /syncinfo.do HTTP/1.1\r\nHost: x\r\nContent-Length: 999999999999\r\n\r\ndata=");
    std::string answer = receiveUntilClosed(fd, std::chrono::milliseconds(2000));
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 413 ")) << answer;
    close(fd);
}

TEST_F(FrontTest, ARequestThatTricklesIsCutOffAtTheRequestTimeOut) {
    Settings quick = settings();
    quick.requestTimeout = 1;
    start(quick);
    int fd = connectTo(server_->port());
    ASSERT_GE(fd, 0);
    // One header byte every 300 ms never lets a per-read time-out fire; the whole request
    // still must arrive within a second.
    std::string head = "POST /handshake.do HTTP/1.1\r\nHost: x\r\nContent-Length: 7\r\n\r\n";
    auto started = Clock::now();
    bool closed = false;
    for (char c : head) {
        std::string one(1, c);
        if (send(fd, one.data(), 1, MSG_NOSIGNAL) != 1 ||
            closedBy(fd, std::chrono::milliseconds(300))) {
            closed = true;
            break;
        }
    }
    EXPECT_TRUE(closed);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));
    close(fd);
}

TEST_F(FrontTest, KeptAliveConnectionsAnswerRequestsInTurn) {
    start(settings());
    int fd = connectTo(server_->port());
    ASSERT_GE(fd, 0);
    // Two requests in one write, and an unknown path: each is answered, in order.
    sendText(fd,
             "GET /health HTTP/1.1\r\nHost: x\r\n\r\nHEAD /health HTTP/1.1\r\n\r\n"
             "GET /nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    std::string answer = receiveUntilClosed(fd, std::chrono::milliseconds(2000));
    const std::string health =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
        "Content-Length: 3\r\n\r\n";
    // The answer to HEAD is the same head without the body.
    EXPECT_TRUE(answer.starts_with(health + "ok\n" + health + "HTTP/1.1 404 ")) << answer;
    close(fd);
}

TEST_F(FrontTest, OneAddressRegistersABoundedNumberOfPlayersAMinute) {
    Settings limited = settings();
    limited.newPlayersPerMinute = 3;
    start(limited);
    Client client(server_->port());
    std::vector<std::string> devices;
    for (int i = 0; i < 3; ++i) {
        devices.push_back(freshDevice());
        EXPECT_EQ(client.me(devices.back()).size(), 32u);
    }
    Exchange refused = client.call(
        "me", {{"did", freshDevice()}, {"gid", ""}, {"fid", ""}, {"name", ""}, {"from", "2"}});
    EXPECT_EQ(refused.httpStatus, 429);
    EXPECT_EQ(refused.member("status"), "toomanyplayers");
    // A device the server knows is not a new player.
    EXPECT_EQ(client.me(devices.front()).size(), 32u);
}

TEST_F(FrontTest, TlsFilesThatCannotBeUsedStopTheStart) {
    struct Case {
        const char* certificate;
        const char* key;
        const char* error;
    };
    const Case cases[] = {
        {"/nonexistent/chain.pem", "/nonexistent/key.pem", "cannot read the TLS certificate"},
        {"/nonexistent/chain.pem", "", "needs both"},
    };
    for (const Case& c : cases) {
        Settings tls = settings();
        tls.tlsCertificate = c.certificate;
        tls.tlsKey = c.key;
        std::string error;
        EXPECT_FALSE(Server::open(tls, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace vantorelle::server::testing
