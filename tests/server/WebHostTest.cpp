// The server's side of the game in a browser: the web build's files from a folder, only under
// it, with the content types browsers insist on; and the actions open to the pages of the
// allowed origins. Both are off unless set.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ServerHarness.h"

namespace vantorelle::server::testing {
namespace {

// Sends `request` on a new connection and returns all the server sends until it closes.
std::string exchangeRaw(int port, const std::string& request) {
    // Writes to a plain socket so that the server gets exactly these bytes, including paths that a
    // client library might tidy up. Callers send `Connection: close`; on a connection that stays
    // open, the read loop would end only at the time limit.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return {};
    }
    // Ten seconds for each recv(), not for the whole exchange. When it runs out, recv() returns -1
    // and what has arrived so far is returned.
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // MSG_NOSIGNAL turns a write to a connection the server has already closed into an error,
    // where SIGPIPE would end the whole test process.
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string received;
    char buffer[4096];
    for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        received.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return received;
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    // Creates the missing folders first, since opening an ofstream does not.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class WebHostTest : public ::testing::Test {
protected:
    // Only `web/` is used as the web root. `secret.txt` lies beside it, one level up, and
    // `link.txt` lies inside but points to it, so both a path that climbs and a link that is
    // followed would reveal its text.
    WebHostTest() {
        std::filesystem::path root = web_.path();
        writeFile(root / "web/index.html", "<!doctype html>page");
        // The length is given because the content starts with a NUL, at which a plain C string
        // would end.
        writeFile(root / "web/vantorelle.wasm", std::string("\0asm\1\0\0\0", 8));
        writeFile(root / "web/vantorelle.js", "run()");
        writeFile(root / "web/manifest.webmanifest", "{}");
        writeFile(root / "web/icons/icon 192.png", "png");
        writeFile(root / "web/.hidden", "hidden");
        writeFile(root / "secret.txt", "secret");
        std::filesystem::create_symlink(root / "secret.txt", root / "web/link.txt");
        std::filesystem::create_directories(root / "web/empty");
    }
    // The server is kept in the fixture so that it runs until the test ends.
    void start(Settings settings) { server_ = std::make_unique<LiveServer>(settings); }
    Settings settings() { return serverSettings("sqlite", dir_.path()); }
    std::string webRoot() const { return web_.path() + "/web"; }

    TempDir dir_;
    TempDir web_;
    // Declared last and so destroyed first: the server is gone before the directories it reads and
    // writes are.
    std::unique_ptr<LiveServer> server_;
};

TEST_F(WebHostTest, TheWebBuildIsServedWithItsContentTypes) {
    Settings web = settings();
    web.webRoot = webRoot();
    start(web);
    Client client(server_->port());
    struct Case {
        const char* path;
        const char* type;
        std::string body;
    };
    // The root path stands for `index.html`. In the last row `%20` is decoded to the space in the
    // file name and the query is ignored. Browsers compile WebAssembly while it streams in only
    // when its type is exactly `application/wasm`.
    const Case cases[] = {
        {"/", "text/html; charset=utf-8", "<!doctype html>page"},
        {"/index.html", "text/html; charset=utf-8", "<!doctype html>page"},
        {"/vantorelle.wasm", "application/wasm", std::string("\0asm\1\0\0\0", 8)},
        {"/vantorelle.js", "text/javascript; charset=utf-8", "run()"},
        {"/manifest.webmanifest", "application/manifest+json", "{}"},
        {"/icons/icon%20192.png?v=2", "image/png", "png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto result = client.get(c.path);
        // Without an answer there is no response to dereference, so the test has to stop here.
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->get_header_value("Content-Type"), c.type);
        EXPECT_EQ(result->body, c.body);
    }
    // The channel and the health check are not files.
    EXPECT_EQ(client.call("handshake", {}).member("status"), "ok");
    EXPECT_EQ(client.get("/health")->body, "ok\n");
    // HEAD tells the length without the body.
    std::string head =
        exchangeRaw(server_->port(), "HEAD /vantorelle.js HTTP/1.1\r\nConnection: close\r\n\r\n");
    // The 5 is the size of the file's text, `run()`.
    EXPECT_NE(head.find("Content-Length: 5\r\n"), std::string::npos) << head;
    // The answer ends with the blank line after the headers, so no byte of the file was sent.
    EXPECT_TRUE(head.ends_with("\r\n\r\n")) << head;
}

TEST_F(WebHostTest, NothingOutsideTheFolderOrHiddenInItIsServed) {
    Settings web = settings();
    web.webRoot = webRoot();
    start(web);
    // From `web/icons`, two steps up lead to the folder that holds `secret.txt`; the encoded rows
    // spell dots and slashes as `%2e` and `%2f`, so checking the path only before decoding would
    // miss them. `%00` would cut the name down to the existing `vantorelle.js` if it were treated
    // as a C string, and `%zz` is no valid escape. `/empty` is a folder without an index page.
    const char* paths[] = {
        "/../secret.txt",
        "/%2e%2e/secret.txt",
        "/icons/../../secret.txt",
        "/link.txt",
        "/.hidden",
        "/%2ehidden",
        "/empty",
        "/empty/",
        "/nothing.js",
        "//etc/passwd",
        "/%2fetc/passwd",
        "/icons%2f..%2f..%2fsecret.txt",
        "/vantorelle.js%00.png",
        "/%zz",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        std::string answer = exchangeRaw(
            server_->port(), std::string("GET ") + path + " HTTP/1.1\r\nConnection: close\r\n\r\n");
        // The same 404 as for a file that does not exist, so the answer does not tell which of
        // these paths lead to something.
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 404 ")) << answer;
        // This is the file's whole text and also part of several requested paths, so the answer
        // may not repeat the path either.
        EXPECT_EQ(answer.find("secret"), std::string::npos);
    }
    // Files are for reading only.
    std::string post = exchangeRaw(server_->port(),
                                   "POST /index.html HTTP/1.1\r\nContent-Length: 0\r\n"
                                   "Connection: close\r\n\r\n");
    EXPECT_TRUE(post.starts_with("HTTP/1.1 404 ")) << post;
}

TEST_F(WebHostTest, WithoutTheSettingNoFileIsServed) {
    // The fixture has written the files, but the settings do not name their folder, so even the
    // root path gives 404.
    start(settings());
    Client client(server_->port());
    EXPECT_EQ(client.get("/index.html")->status, 404);
    EXPECT_EQ(client.get("/")->status, 404);
}

TEST_F(WebHostTest, PagesOfAllowedOriginsMayCallTheActions) {
    Settings cors = settings();
    cors.allowedOrigins = {"https://play.example", "http://127.0.0.1:8080"};
    start(cors);
    Client client(server_->port());
    const std::string body = "data=x";
    // Only the CORS headers of the answer are checked, so it does not matter here what the action
    // makes of this body.
    auto post = [&](const std::string& origin) {
        return exchangeRaw(server_->port(), "POST /handshake.do HTTP/1.1\r\nOrigin: " + origin +
                                                "\r\nContent-Type: text/plain\r\nContent-Length: " +
                                                std::to_string(body.size()) +
                                                "\r\nConnection: close\r\n\r\n" + body);
    };
    std::string allowed = post("https://play.example");
    EXPECT_NE(allowed.find("Access-Control-Allow-Origin: https://play.example\r\n"),
              std::string::npos)
        << allowed;
    // The answer depends on the Origin header, so a shared cache must not hand one origin's copy
    // to another.
    EXPECT_NE(allowed.find("Vary: Origin\r\n"), std::string::npos) << allowed;
    std::string other = post("https://elsewhere.example");
    // Without this header the browser keeps the answer from the page that asked.
    EXPECT_EQ(other.find("Access-Control-Allow-Origin"), std::string::npos) << other;

    // The question a browser asks before a cross-origin request that is not a simple one; the real
    // request follows only if the answer allows it.
    auto preflight = [&](const std::string& origin) {
        return exchangeRaw(server_->port(), "OPTIONS /syncinfo.do HTTP/1.1\r\nOrigin: " + origin +
                                                "\r\nAccess-Control-Request-Method: POST\r\n"
                                                "Access-Control-Request-Headers: content-type\r\n"
                                                "Connection: close\r\n\r\n");
    };
    std::string asked = preflight("http://127.0.0.1:8080");
    EXPECT_TRUE(asked.starts_with("HTTP/1.1 204 ")) << asked;
    // Names the one origin that asked, here the second in the list, since the header can carry
    // only a single origin.
    EXPECT_NE(asked.find("Access-Control-Allow-Origin: http://127.0.0.1:8080\r\n"),
              std::string::npos);
    EXPECT_NE(asked.find("Access-Control-Allow-Methods: POST\r\n"), std::string::npos);
    EXPECT_NE(asked.find("Access-Control-Allow-Headers: Content-Type\r\n"), std::string::npos);
    std::string refused = preflight("https://elsewhere.example");
    // With a list set, an origin that is not on it gets 403; with no list, as the next test shows,
    // a preflight gets 404.
    EXPECT_TRUE(refused.starts_with("HTTP/1.1 403 ")) << refused;
    EXPECT_EQ(refused.find("Access-Control-Allow-Origin"), std::string::npos);
}

TEST_F(WebHostTest, WithoutAllowedOriginsNoPageMayCallTheActions) {
    start(settings());
    std::string answer = exchangeRaw(server_->port(),
                                     "POST /handshake.do HTTP/1.1\r\nOrigin: https://play.example"
                                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(answer.find("Access-Control-Allow-Origin"), std::string::npos) << answer;
    std::string preflight =
        exchangeRaw(server_->port(),
                    "OPTIONS /handshake.do HTTP/1.1\r\nOrigin: https://play.example\r\n"
                    "Access-Control-Request-Method: POST\r\nConnection: close\r\n\r\n");
    // With no origins set the server does not treat OPTIONS as a preflight at all and answers as
    // for an unknown path.
    EXPECT_TRUE(preflight.starts_with("HTTP/1.1 404 ")) << preflight;
}

}  // namespace
}  // namespace vantorelle::server::testing
