// The front's reading of a request: what is taken, what waits for more bytes, and what is
// refused with which status before any body is read.

#include <gtest/gtest.h>

#include "server/http/RequestHead.h"

namespace vantorelle::server {
namespace {

using Step = RequestReader::Step;

// What one reader makes of `received` arriving at once: the step at which it stops (Head
// counts as whole when the body is here too), the refusal, the head's length.
struct Reading {
    Step step = Step::More;
    // Stays 0 unless the reader refuses, so a case that expects 0 also checks that nothing was
    // refused.
    int status = 0;
    // Counted from the start of `received`; stays 0 when the head never became complete.
    std::size_t headBytes = 0;
    // Filled only at Step::Whole; at the other steps it keeps its default values.
    Request request;
};

Reading readAll(const std::string& received) {
    // 65536 is the largest body this reader accepts: the cases below announce exactly that length
    // and one byte more.
    RequestReader reader(64 * 1024);
    Reading reading;
    std::string_view left = received;
    // Each take() reports in `used` how many bytes it consumed, and the caller has to drop them
    // before the next call. One call may stop partway through the input, so the loop goes on for
    // as long as there is progress.
    for (;;) {
        std::size_t used = 0;
        reading.step = reader.take(left, used);
        left.remove_prefix(used);
        if (reading.step == Step::Head) {
            reading.headBytes = received.size() - left.size();
            // Goes round again even when no bytes are left. A request without a body has nothing
            // more to arrive, and it takes this further call, with empty input, to get from Head
            // to Whole.
            continue;
        }
        if (reading.step == Step::Refused) {
            reading.status = reader.refusal();
        }
        if (reading.step == Step::Whole) {
            reading.request = reader.release();
        }
        // More ends the loop only when the reader consumed nothing or everything. If it consumed
        // some bytes and others remain, it can still get further without new input.
        if (reading.step != Step::More || used == 0 || left.empty()) {
            return reading;
        }
    }
}

TEST(RequestHeadTest, RequestsAreTakenRefusedOrAwaited) {
    struct Case {
        const char* name;
        std::string received;
        Step step;
        int status;
    };
    // Ends after a complete header line but without the blank line that closes a head, so each
    // case can add its own headers and decide whether the head ends.
    const std::string post = "POST /syncinfo.do HTTP/1.1\r\nHost: x\r\n";
    // Among the less obvious rows, a length of 23 digits does not fit 64 bits and must give 413
    // like any other excessive length, not wrap round to a small number. The 9000-byte header is
    // refused with 431 whether or not its end has arrived, so a sender cannot make the reader
    // buffer without bound. The NUL row passes its length, 25, because a string built from the
    // bare literal would stop at the NUL.
    const Case cases[] = {
        {"whole", post + "Content-Length: 5\r\n\r\ndata=", Step::Whole, 0},
        {"body still coming", post + "Content-Length: 500\r\n\r\ndata=", Step::More, 0},
        {"head still coming", post + "Content-Len", Step::More, 0},
        {"nothing yet", "", Step::More, 0},
        {"length at the limit", post + "Content-Length: 65536\r\n\r\n", Step::More, 0},
        {"length above the limit", post + "Content-Length: 65537\r\n\r\n", Step::Refused, 413},
        {"length beyond 64 bits", post + "Content-Length: 99999999999999999999999\r\n\r\n",
         Step::Refused, 413},
        {"length not a number", post + "Content-Length: 12x\r\n\r\n", Step::Refused, 400},
        {"two lengths", post + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n", Step::Refused,
         400},
        {"chunked", post + "Transfer-Encoding: chunked\r\n\r\n", Step::Refused, 411},
        {"chunked after a length", post + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n",
         Step::Refused, 411},
        {"not HTTP", "HELLO\r\n\r\n", Step::Refused, 400},
        {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\n", Step::Refused, 400},
        {"other version", "GET /health HTTP/3.0\r\n\r\n", Step::Refused, 505},
        {"header without colon", post + "Broken\r\n\r\n", Step::Refused, 400},
        {"head too large", post + "X: " + std::string(9000, 'a') + "\r\n\r\n", Step::Refused, 431},
        {"endless head", post + "X: " + std::string(9000, 'a'), Step::Refused, 431},
        // A line end that is not CR LF would let a proxy and this front read different heads.
        {"bare LF hiding a header",
         post + "X: a\nTransfer-Encoding: chunked\r\n"
                "Content-Length: 5\r\n\r\ndata=",
         Step::Refused, 400},
        {"bare LF ending a header",
         post + "X: a\n\r\nContent-Length: 5\r\n\r\ndata=", Step::Refused, 400},
        {"bare CR in a header", post + "X: a\rContent-Length: 5\r\n\r\ndata=", Step::Refused, 400},
        {"bare LF ending the request line", "GET /health HTTP/1.1\nX: a\r\n\r\n", Step::Refused,
         400},
        {"CR in the target", "GET /hea\rlth HTTP/1.1\r\n\r\n", Step::Refused, 400},
        {"NUL in the target", std::string("GET /hea\0lth HTTP/1.1\r\n\r\n", 25), Step::Refused,
         400},
        {"0xFF in the target", "GET /hea\xfflth HTTP/1.1\r\n\r\n", Step::Refused, 400},
        {"tab in the target", "GET /hea\tlth HTTP/1.1\r\n\r\n", Step::Refused, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reading reading = readAll(c.received);
        EXPECT_EQ(reading.step, c.step);
        EXPECT_EQ(reading.status, c.status);
    }
}

TEST(RequestHeadTest, PathBodyAndKeepAliveAreRead) {
    struct Case {
        std::string head;
        std::string body;
        const char* path;
        bool keepAlive;
    };
    // The first row covers a lower-case header name, spaces around the value and a query that is
    // left out of the path; its body is exactly the 12 bytes announced. The others cover the
    // default for each version, open for 1.1 and closed for 1.0, and a Connection header that
    // overrides it, also as one item of a list.
    const Case cases[] = {
        {"POST /me.do?x=1 HTTP/1.1\r\ncontent-length:  12 \r\n\r\n", "data=abcdefg", "/me.do",
         true},
        {"GET /health HTTP/1.1\r\nConnection: close\r\n\r\n", "", "/health", false},
        {"GET /health HTTP/1.0\r\n\r\n", "", "/health", false},
        {"GET /health HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", "", "/health", true},
        {"GET /health HTTP/1.1\r\nConnection: upgrade, close\r\n\r\n", "", "/health", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        // A second request follows directly, so a reader that took too many bytes would show it in
        // the body or in the head's length.
        Reading reading = readAll(c.head + c.body + "GET /next HTTP/1.1\r\n\r\n");
        ASSERT_EQ(reading.step, Step::Whole);
        EXPECT_EQ(reading.request.path, c.path);
        EXPECT_EQ(reading.request.body, c.body);
        EXPECT_EQ(reading.request.keepAlive, c.keepAlive);
        EXPECT_EQ(reading.headBytes, c.head.size());
    }
}

TEST(RequestHeadTest, ARequestArrivingInPiecesIsTheSameRequest) {
    const std::string whole =
        "POST /syncinfo.do HTTP/1.1\r\nOrigin: https://play.example\r\nExpect: 100-continue\r\n"
        "Content-Length: 11\r\n\r\ndata=abcdef";
    // A single reader is kept for all the bytes, since it has to remember between calls how far it
    // got.
    RequestReader reader(64 * 1024);
    std::string pending;
    bool head = false;
    Step step = Step::More;
    for (char c : whole) {
        pending += c;
        std::size_t used = 0;
        // Head is reported once and says nothing yet about the body, so the reader is asked again
        // at once with what remains. After the loop `step` is More, Whole or Refused.
        do {
            step = reader.take(pending, used);
            pending.erase(0, used);
            // Recorded inside the loop because the next take() overwrites `step`.
            head |= step == Step::Head;
        } while (step == Step::Head);
        ASSERT_NE(step, Step::Refused);
    }
    ASSERT_EQ(step, Step::Whole);
    EXPECT_TRUE(head);
    EXPECT_TRUE(reader.expectsContinue());
    Request request = reader.release();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.origin, "https://play.example");
    EXPECT_EQ(request.body, "data=abcdef");
}

TEST(RequestHeadTest, PipelinedRequestsInAnyPiecesAreEachTaken) {
    const std::string one = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
    std::string all;
    for (int i = 0; i < 20; ++i) {
        all += one;
    }
    // One request is 33 bytes, so the pieces run from 1 to 67 bytes. The cuts thus fall at many
    // different places in a request, and the largest piece holds two whole requests and the start
    // of a third.
    for (std::size_t piece = 1; piece <= 2 * one.size() + 1; ++piece) {
        SCOPED_TRACE(piece);
        RequestReader reader(64 * 1024);
        std::string pending;
        int whole = 0;
        for (std::size_t sent = 0; sent < all.size(); sent += piece) {
            // substr() shortens the last piece when fewer than `piece` bytes remain.
            pending += all.substr(sent, piece);
            for (;;) {
                std::size_t used = 0;
                Step step = reader.take(pending, used);
                pending.erase(0, used);
                ASSERT_NE(step, Step::Refused) << reader.refusal();
                if (step == Step::Whole) {
                    EXPECT_EQ(reader.release().path, "/health");
                    // The reader serves one request at a time: release() hands over the finished
                    // one, and reset() readies the reader for the bytes of the next.
                    reader.reset();
                    ++whole;
                } else if (step == Step::More && (used == 0 || pending.empty())) {
                    break;
                }
            }
        }
        EXPECT_EQ(whole, 20);
    }
}

}  // namespace
}  // namespace vantorelle::server
