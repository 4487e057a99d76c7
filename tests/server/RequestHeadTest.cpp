// The front's reading of a request head: what is taken, what waits for more bytes, and what is
// refused with which status before any body is read.

#include <gtest/gtest.h>

#include "server/http/RequestHead.h"

namespace vantorelle::server {
namespace {

using Outcome = RequestHead::Outcome;

// Each row is parsed on its own under a body limit of 65536 bytes. Status 0 goes with both
// Complete and Incomplete, so the outcome must be checked as well. Only Malformed rows carry an
// HTTP status.
TEST(RequestHeadTest, HeadsAreTakenRefusedOrAwaited) {
    struct Case {
        const char* name;
        std::string received;
        Outcome outcome;
        int status;
    };
    // Ends after a finished header line but without the blank line that closes a head. A row
    // therefore adds its own headers and the closing empty line, or leaves that line out to stay
    // Incomplete.
    const std::string post = "POST /syncinfo.do HTTP/1.1\r\nHost: x\r\n";
    // The length rows sit on both sides of the limit: 65536 is taken, 65537 gets 413. A number too
    // long for 64 bits is still a number, so it gets 413 like any other excess, while "12x" gets
    // 400. The two 9000-byte rows differ only in the closing blank line. Both must give 431, or a
    // peer that never ends its head would be awaited without bound.
    const Case cases[] = {
        {"whole", post + "Content-Length: 5\r\n\r\ndata=", Outcome::Complete, 0},
        {"body still coming", post + "Content-Length: 500\r\n\r\ndata=", Outcome::Complete, 0},
        {"head still coming", post + "Content-Len", Outcome::Incomplete, 0},
        {"nothing yet", "", Outcome::Incomplete, 0},
        {"length at the limit", post + "Content-Length: 65536\r\n\r\n", Outcome::Complete, 0},
        {"length above the limit", post + "Content-Length: 65537\r\n\r\n", Outcome::Malformed, 413},
        {"length beyond 64 bits", post + "Content-Length: 99999999999999999999999\r\n\r\n",
         Outcome::Malformed, 413},
        {"length not a number", post + "Content-Length: 12x\r\n\r\n", Outcome::Malformed, 400},
        {"two lengths", post + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n", Outcome::Malformed,
         400},
        {"chunked", post + "Transfer-Encoding: chunked\r\n\r\n", Outcome::Malformed, 411},
        {"not HTTP", "HELLO\r\n\r\n", Outcome::Malformed, 400},
        {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\n", Outcome::Malformed, 400},
        {"other version", "GET /health HTTP/3.0\r\n\r\n", Outcome::Malformed, 505},
        {"header without colon", post + "Broken\r\n\r\n", Outcome::Malformed, 400},
        {"head too large", post + "X: " + std::string(9000, 'a') + "\r\n\r\n", Outcome::Malformed,
         431},
        {"endless head", post + "X: " + std::string(9000, 'a'), Outcome::Malformed, 431},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument bounds the declared body, not the head: a head of about 9000 bytes
        // is refused although it is far below 65536.
        RequestHead head = parseRequestHead(c.received, 64 * 1024);
        EXPECT_EQ(head.outcome, c.outcome);
        EXPECT_EQ(head.status, c.status);
    }
}

TEST(RequestHeadTest, PathLengthAndKeepAliveAreRead) {
    struct Case {
        std::string received;
        const char* path;
        std::uint64_t length;
        bool keepAlive;
    };
    // HTTP/1.1 keeps the connection unless told to close, HTTP/1.0 closes it unless told to keep
    // it. "upgrade, close" shows that Connection is read as a list, and "Keep-Alive" that case
    // does not matter. The first row also drops the query from the path and the spaces around 12.
    const Case cases[] = {
        {"POST /me.do?x=1 HTTP/1.1\r\ncontent-length:  12 \r\n\r\n", "/me.do", 12, true},
        {"GET /health HTTP/1.1\r\nConnection: close\r\n\r\n", "/health", 0, false},
        {"GET /health HTTP/1.0\r\n\r\n", "/health", 0, false},
        {"GET /health HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", "/health", 0, true},
        {"GET /health HTTP/1.1\r\nConnection: upgrade, close\r\n\r\n", "/health", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.received);
        RequestHead head = parseRequestHead(c.received, 64 * 1024);
        ASSERT_EQ(head.outcome, Outcome::Complete);
        EXPECT_EQ(head.path, c.path);
        EXPECT_EQ(head.contentLength, c.length);
        EXPECT_EQ(head.keepAlive, c.keepAlive);
        // No row sends body bytes, so the head spans the whole text. The first row declares 12
        // bytes, and these must not be counted in headBytes.
        EXPECT_EQ(head.headBytes, c.received.size());
    }
}

}  // namespace
}  // namespace vantorelle::server
