// The game and the server over TLS: the server serves HTTPS with a certificate of a private
// authority made for the test, and the game verifies it through the CA-file setting. Without
// that authority the game must refuse the server.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "OnlineFixture.h"
#include "RealServer.h"

namespace online_test {
namespace {

using vantorelle::LevelInfo;
using vantorelle::Player;

// A throwaway authority and a server certificate for 127.0.0.1 signed by it.
class TestAuthority {
public:
    // Makes a self-signed authority, then a server key with a signing request, then the
    // certificate signed by that authority. The && chain stops at the first command that fails and
    // leaves ok_ false, as does a failed mkdtemp.
    TestAuthority() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tls-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            return;
        }
        dir_ = pattern;
        // The game connects to an IP address, which TLS clients look for in subjectAltName. The
        // temporary stream closes at the end of this statement, so the file is complete before
        // openssl reads it.
        std::ofstream(dir_ + "/ext.cnf") << "subjectAltName=IP:127.0.0.1\n"
                                            "basicConstraints=CA:FALSE\n";
        const std::string key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        const std::string in = " 2>>'" + dir_ + "/openssl.log' >/dev/null";
        // Opens a single quote that each use closes after the file name, as in
        // '/tmp/tls-a1B2c3/ca.key', so a space in the temporary path does no harm.
        const std::string d = "'" + dir_ + "/";
        ok_ = run("openssl req -x509 " + key + " -keyout " + d + "ca.key' -out " + d +
                  "ca.pem' -days 2 -subj /CN=Vantorelle-test-CA" + in) &&
              run("openssl req " + key + " -keyout " + d + "server.key' -out " + d +
                  "server.csr' -subj /CN=127.0.0.1" + in) &&
              run("openssl x509 -req -in " + d + "server.csr' -CA " + d + "ca.pem' -CAkey " + d +
                  "ca.key' -CAcreateserial -out " + d + "server.pem' -days 2 -extfile " + d +
                  "ext.cnf'" + in);
    }
    ~TestAuthority() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    bool ok() const { return ok_; }
    std::string file(const char* name) const { return dir_ + "/" + name; }

private:
    static bool run(const std::string& command) { return std::system(command.c_str()) == 0; }
    std::string dir_;
    bool ok_ = false;
};

// The authority and the server are made once for the suite. server_ stays null when the
// certificates could not be made, so SetUp has to check authority_ before it touches server_.
class TlsTest : public OnlineTest {
protected:
    static void SetUpTestSuite() {
        authority_ = std::make_unique<TestAuthority>();
        if (authority_->ok()) {
            server_ = std::make_unique<RealServer>(
                std::vector<std::string>{"--tls-cert", authority_->file("server.pem"), "--tls-key",
                                         authority_->file("server.key")});
        }
    }
    static void TearDownTestSuite() {
        // The server goes first, since its certificate and key files vanish with the authority.
        server_.reset();
        authority_.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(authority_->ok()) << "openssl could not make the test certificates";
        ASSERT_FALSE(server_->baseUrl().empty()) << server_->why();
        ASSERT_TRUE(server_->baseUrl().starts_with("https://127.0.0.1:")) << server_->baseUrl();
        OnlineTest::SetUp();
        useDevice(::testing::UnitTest::GetInstance()->current_test_info()->name());
        Player::setServerUrl(server_->baseUrl());
    }
    void TearDown() override {
        // The setting would otherwise carry over into the next test, and the refusal test depends
        // on it being empty.
        Player::setServerCaFile("");
        OnlineTest::TearDown();
    }

    static std::unique_ptr<TestAuthority> authority_;
    static std::unique_ptr<RealServer> server_;
};

std::unique_ptr<TestAuthority> TlsTest::authority_;
std::unique_ptr<RealServer> TlsTest::server_;

TEST_F(TlsTest, TheGameTrustsTheServerThroughTheCaFileSetting) {
    Player::setServerCaFile(authority_->file("ca.pem"));
    Player::serverHandshake();
    ASSERT_TRUE(settle());
    EXPECT_GT(Player::getServerTime(), 1600000000);
    EXPECT_EQ(Player::getIDCode().size(), 32u);
    LevelInfo::getInstance()->pass(0, 95);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(LevelInfo::getInstance()->getPassedNeedSync().empty());
}

// Does the same handshake as the test before but sets no CA file. The zero time and the empty
// IDCode show that no answer was accepted.
TEST_F(TlsTest, AServerOutsideTheTrustedAuthoritiesIsRefused) {
    // The system's authorities do not know the test's.
    Player::serverHandshake();
    ASSERT_TRUE(settle());
    EXPECT_EQ(Player::getServerTime(), 0);
    EXPECT_TRUE(Player::getIDCode().empty());
}

// Opens 100 connections that never finish their handshake, far more than the 8 that RealServer
// passes as --threads. If each held a thread, none would be left for the game and the one-second
// limit would be missed.
TEST_F(TlsTest, PeersStuckInTheTlsHandshakeDoNotDelayTheGame) {
    // The port of the base URL "https://127.0.0.1:PORT/".
    const std::string& url = server_->baseUrl();
    int port = std::stoi(url.substr(url.rfind(':') + 1));
    std::vector<int> stuck;
    for (int i = 0; i < 100; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // The first bytes of a TLS record, and then nothing.
        ASSERT_EQ(send(fd, "\x16\x03\x01", 3, MSG_NOSIGNAL), 3);
        stuck.push_back(fd);
    }
    Player::setServerCaFile(authority_->file("ca.pem"));
    auto started = std::chrono::steady_clock::now();
    Player::serverHandshake();
    // Returns as soon as the server time is known, so the measured span does not include requests
    // that follow.
    ASSERT_TRUE(pumpUntil([] { return Player::getServerTime() > 0; }));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    // Closed only after the measurement: the peers must stay connected while the game makes its
    // handshake.
    for (int fd : stuck) {
        close(fd);
    }
}

}  // namespace
}  // namespace online_test
