// The HTTP front under hostile or slow peers: connections that trickle or idle never keep a
// new client waiting, a declared body above the limit is refused before it is sent, and one
// address cannot register players without bound.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ServerHarness.h"
#include "game/common/Cipher.h"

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

// A POST of the channel as raw bytes.
std::string channelRequest(const std::string& path,
                           const std::map<std::string, std::string>& members) {
    std::string body = "data=" + cipher::encrypt(testKey(), requestJson(members));
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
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

TEST_F(FrontTest, ARequestFollowedByAHalfCloseIsAnswered) {
    start(settings());
    Client client(server_->port());
    std::string idCode = client.me(freshDevice());
    std::string stamp = client.stamp(idCode);
    struct Case {
        const char* action;
        std::function<std::map<std::string, std::string>()> members;
    };
    const Case cases[] = {
        {"me",
         [] {
             return std::map<std::string, std::string>{
                 {"did", freshDevice()}, {"gid", ""}, {"fid", ""}, {"name", ""}, {"from", "2"}};
         }},
        {"syncinfo",
         [&] {
             return std::map<std::string, std::string>{
                 {"me", idCode}, {"coin", "7"},    {"lottery", ""},
                 {"rate", ""},   {"sharever", ""}, {"share", ""},
                 {"fb", ""},     {"pass", "0,9|"}, {"update", stamp}};
         }},
        {"handshake", [] { return std::map<std::string, std::string>{}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        int answered = 0;
        for (int i = 0; i < 20; ++i) {
            int fd = connectTo(server_->port());
            ASSERT_GE(fd, 0);
            // The request and the end of what the peer sends arrive together.
            sendText(fd, channelRequest(std::string("/") + c.action + ".do", c.members()));
            shutdown(fd, SHUT_WR);
            std::string answer = receiveUntilClosed(fd, std::chrono::milliseconds(10000));
            answered += answer.starts_with("HTTP/1.1 200 ") ? 1 : 0;
            close(fd);
        }
        std::printf("half-closing peers, %s: %d of 20 answered\n", c.action, answered);
        EXPECT_EQ(answered, 20);
    }
    // What the half-closed pushes carried was stored.
    Exchange loaded = client.call("loadinfo", {{"me", idCode}});
    EXPECT_EQ(loaded.member("coin"), "7");
    EXPECT_EQ(loaded.member("passed"), "1");
}

TEST_F(FrontTest, PeersThatPipelineAndNeverReadCostNoBusyCpu) {
    Settings patient = settings();
    patient.requestTimeout = 120;  // the stuck answers must outlast the measuring
    start(patient);
    // Eight peers send request after request and never read: the answers fill their
    // receiving buffers and the server's sending ones.
    const std::string request = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
    std::string burst;
    for (int i = 0; i < 256; ++i) {
        burst += request;
    }
    // Each peer connects (so none idles past the keep-alive time first) and sends until the
    // server has not taken a byte for a while.
    std::vector<int> peers;
    for (int i = 0; i < 8; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        int small = 4096;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(server_->port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        peers.push_back(fd);
        std::size_t offset = 0;
        for (;;) {
            ssize_t put = send(fd, burst.data() + offset, burst.size() - offset, MSG_NOSIGNAL);
            if (put > 0) {
                offset = (offset + static_cast<std::size_t>(put)) % burst.size();
                continue;
            }
            ASSERT_TRUE(put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                << "the server closed a peer that only does not read: " << strerror(errno);
            pollfd room{fd, POLLOUT, 0};
            if (poll(&room, 1, 500) == 0) {
                break;
            }
        }
    }
    // Stuck peers cost nothing: some second of the next ten uses (nearly) no CPU. A server
    // that spins on them never has such a second.
    double quietest = 1e9;
    for (int second = 0; second < 10 && quietest >= 0.2; ++second) {
        double before = processCpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        quietest = std::min(quietest, processCpuSeconds() - before);
    }
    std::printf("8 peers that never read: the quietest second used %.3f s of CPU\n", quietest);
    EXPECT_LT(quietest, 0.2);
    // And the server still answers others.
    Client fresh(server_->port());
    EXPECT_EQ(fresh.call("handshake", {}).member("status"), "ok");
    for (int fd : peers) {
        close(fd);
    }
}

TEST_F(FrontTest, LineEndsAndTargetsThatCouldBeReadTwoWaysAreRefused) {
    start(settings());
    // A handshake the server would answer 200 but for the one header line given.
    const std::string body = "data=" + cipher::encrypt(testKey(), requestJson({}));
    auto handshakeWith = [&](const std::string& line) {
        return "POST /handshake.do HTTP/1.1\r\nHost: x\r\n" + line +
               "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    struct Case {
        const char* name;
        std::string request;
    };
    const Case cases[] = {
        {"a bare LF hides a header", handshakeWith("X-Note: a\nTransfer-Encoding: chunked")},
        {"a bare CR in a header", handshakeWith("X-Note: a\rb")},
        {"a CR in the target", "GET /hea\rlth HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"a NUL in the target", std::string("GET /hea\0lth HTTP/1.1\r\nHost: x\r\n\r\n", 34)},
        {"0xFF in the target", "GET /hea\xfflth HTTP/1.1\r\nHost: x\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fd = connectTo(server_->port());
        ASSERT_GE(fd, 0);
        sendText(fd, c.request);
        std::string answer = receiveUntilClosed(fd, std::chrono::milliseconds(5000));
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 400 ")) << answer;
        close(fd);
    }
}

TEST_F(FrontTest, AnEmptyActionNameIsAnUnknownAction) {
    start(settings());
    Client client(server_->port());
    Exchange answer = client.call("", {});
    EXPECT_EQ(answer.httpStatus, 404);
    EXPECT_EQ(answer.member("status"), "unknownaction") << answer.json;
}

TEST_F(FrontTest, ARequestNotWholeInTimeIsAnswered408) {
    Settings quick = settings();
    quick.requestTimeout = 1;
    start(quick);
    int fd = connectTo(server_->port());
    ASSERT_GE(fd, 0);
    sendText(fd, "POST /handshake.do HTTP/1.1\r\nHost: x\r\nContent-Length: 70\r\n\r\ndata=");
    std::string answer = receiveUntilClosed(fd, std::chrono::milliseconds(5000));
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 408 ")) << answer;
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
