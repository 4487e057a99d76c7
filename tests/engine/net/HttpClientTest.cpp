/*
 * Runs the HTTP client against a loopback server in the same process. A request goes out through
 * the ordered queue or immediately, its transfer proceeds while the test thread carries on, and
 * the finished response waits until a director frame runs its callback. The callbacks append to
 * vectors in the fixture, so a test has to run frames before it can see a result. The client is a
 * singleton, destroyed after each test.
 */
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "tests/support/HeadlessDriver.h"

using engine::HttpClient;
using engine::HttpMethod;
using engine::HttpRequest;
using engine::HttpResponse;
using net_test::LoopbackServer;

namespace {

// A fresh director and server per test; the client is destroyed before the director.
class HttpClientTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed. The callbacks hold a pointer to the
    // fixture, so the client must drop undelivered ones while it still exists.
    void TearDown() override { HttpClient::destroyInstance(); }

    // Builds a request without sending it, so a test can still change the URL or headers. The tag
    // comes back in the response and tells which request it answers.
    HttpRequest post(const std::string& path, const std::string& body, const std::string& tag) {
        HttpRequest request;
        request.method = HttpMethod::Post;
        request.url = server_.url(path);
        request.body = body;
        request.tag = tag;
        // Appends without a lock, which relies on callbacks running on the thread that advances
        // the frames.
        request.callback = [this](const HttpResponse& response) {
            responses_.push_back(response);
            callbackThreads_.push_back(std::this_thread::get_id());
        };
        return request;
    }

    // Runs frames until `done` holds; the limit only keeps a broken client from hanging CI.
    bool pumpUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is tested before the first frame, so one that already holds returns true
        // without running any.
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) {
                return false;
            }
            // The frame delivers waiting responses; the short sleep gives the transfers time
            // instead of spinning.
            driver_.advanceFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool pumpUntilResponses(std::size_t count) {
        return pumpUntil([&] { return responses_.size() >= count; });
    }
    // Waits, without running frames, until every response has been handed over.
    bool waitUntilHandedOver() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // A pending count of zero means that the responses have reached the main thread's queue,
        // not that their callbacks have run.
        while (HttpClient::getInstance()->getPendingCount() != 0) {
            if (std::chrono::steady_clock::now() > limit) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    engine::test::HeadlessDriver driver_;
    LoopbackServer server_;
    std::vector<HttpResponse> responses_;
    std::vector<std::thread::id> callbackThreads_;
};

}  // namespace

TEST_F(HttpClientTest, PostBodyAndHeadersArriveIntact) {
    // The plus signs, the percent escape, the space and the non-ASCII bytes would all change if
    // the client encoded or decoded the body, even with a form content type.
    const std::string body = "data=ab+cd/ef==%2B\xE4\xB8\xAD&x=1 2";
    HttpRequest request = post("/echo", body, "sync");
    request.headers = {"Content-Type: application/x-www-form-urlencoded"};
    HttpClient::getInstance()->send(request);
    ASSERT_TRUE(pumpUntilResponses(1));

    const auto received = server_.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].target, "/echo");
    EXPECT_EQ(received[0].body, body);
    EXPECT_EQ(received[0].headers.at("content-type"), "application/x-www-form-urlencoded");
    // With an Expect header, a client may hold back the body until the server sends an interim
    // reply.
    EXPECT_EQ(received[0].headers.count("expect"), 0u);

    EXPECT_TRUE(responses_[0].succeeded);
    EXPECT_EQ(responses_[0].statusCode, 200);
    EXPECT_EQ(responses_[0].body, body);
    EXPECT_EQ(responses_[0].tag, "sync");
    EXPECT_TRUE(responses_[0].errorMessage.empty());
}

TEST_F(HttpClientTest, EmptyAndLargeBodiesArriveIntact) {
    std::string large(300000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) {
        // Since 7 and 251 share no factor, the pattern takes all 251 values before repeating:
        // index 0 gives 0, index 36 gives 252 % 251 = 1. The zero bytes expose code that treats
        // the body as a C string, and the period makes lost or shifted blocks show.
        large[i] = static_cast<char>(i * 7 % 251);
    }
    HttpClient::getInstance()->send(post("/echo", "", "empty"));
    HttpClient::getInstance()->send(post("/echo", large, "large"));
    ASSERT_TRUE(pumpUntilResponses(2));
    EXPECT_EQ(server_.received()[0].body, "");
    EXPECT_EQ(server_.received()[1].body, large);
    EXPECT_EQ(responses_[1].body, large);
}

TEST_F(HttpClientTest, ResponseIsDeliveredOnlyWhenTheMainThreadRunsItsQueue) {
    HttpClient::getInstance()->sendImmediate(post("/echo", "x", "a"));
    ASSERT_TRUE(server_.waitForRequests(1));
    // No frame runs up to here, so the response is complete but must still be undelivered. The
    // single frame below then has to be enough.
    ASSERT_TRUE(waitUntilHandedOver());
    EXPECT_TRUE(responses_.empty());

    driver_.advanceFrames(1);
    ASSERT_EQ(responses_.size(), 1u);
    EXPECT_EQ(callbackThreads_[0], std::this_thread::get_id());
}

TEST_F(HttpClientTest, QueuedRequestsAreSentAndAnsweredInOrder) {
    for (int i = 0; i < 5; ++i) {
        HttpClient::getInstance()->send(post("/echo", std::to_string(i), std::to_string(i)));
    }
    ASSERT_TRUE(pumpUntilResponses(5));
    // Checks the order at both ends: arrival at the server and delivery to the callbacks.
    const auto received = server_.received();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(received[i].body, std::to_string(i));
        EXPECT_EQ(responses_[i].tag, std::to_string(i));
        EXPECT_EQ(responses_[i].body, std::to_string(i));
    }
}

TEST_F(HttpClientTest, ImmediateSendOvertakesASlowQueuedRequest) {
    HttpClient::getInstance()->send(post("/slow", "", "queued-slow"));
    HttpClient::getInstance()->send(post("/echo", "", "queued-after"));
    // Makes sure that the slow request already occupies the queue. Otherwise the immediate one
    // could win merely by starting first.
    ASSERT_TRUE(server_.waitForRequests(1));

    HttpClient::getInstance()->sendImmediate(post("/echo", "now", "immediate"));
    ASSERT_TRUE(pumpUntilResponses(1));
    EXPECT_EQ(responses_[0].tag, "immediate");

    // Until this release the slow reply is held back, and the request queued behind it waits too.
    server_.release();
    ASSERT_TRUE(pumpUntilResponses(3));
    EXPECT_EQ(responses_[1].tag, "queued-slow");
    EXPECT_EQ(responses_[1].body, "slow");
    EXPECT_EQ(responses_[2].tag, "queued-after");
}

TEST_F(HttpClientTest, FailuresAreReportedAsFailures) {
    struct Case {
        std::string url;
        long status;
        std::string body;
    };
    // Status 0 means that no HTTP status was obtained: nothing listens on the closed port, and the
    // file scheme is refused. Replies of 404 and 500 count as failures too, but keep their status
    // and body.
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/x", 0, ""},
        {server_.url("/status/404"), 404, "status 404"},
        {server_.url("/status/500"), 500, "status 500"},
        {"file:///etc/hostname", 0, ""},
    };
    for (const auto& c : cases) {
        HttpRequest request = post("/", "", c.url);
        request.url = c.url;
        HttpClient::getInstance()->send(request);
    }
    ASSERT_TRUE(pumpUntilResponses(std::size(cases)));
    // Responses can be matched to cases by index because queued requests are answered in order.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].url);
        EXPECT_FALSE(responses_[i].succeeded);
        EXPECT_EQ(responses_[i].statusCode, cases[i].status);
        EXPECT_EQ(responses_[i].body, cases[i].body);
        EXPECT_FALSE(responses_[i].errorMessage.empty());
    }
}

TEST_F(HttpClientTest, ReadTimeOutEndsAStalledTransfer) {
    // The server accepts the request and then withholds its reply, so the read limit ends the
    // transfer, not the connect limit. It must expire before pumpUntil gives up after 20 seconds.
    HttpClient::getInstance()->setTimeoutForRead(1);
    HttpClient::getInstance()->setTimeoutForConnect(10);
    HttpClient::getInstance()->sendImmediate(post("/slow", "", "stalled"));
    ASSERT_TRUE(pumpUntilResponses(1));
    EXPECT_FALSE(responses_[0].succeeded);
    EXPECT_EQ(responses_[0].statusCode, 0);
}

TEST_F(HttpClientTest, ShutdownWithTransfersInFlightCancelsThemAndCallsNothing) {
    HttpClient::getInstance()->send(post("/slow", "", "queued"));
    HttpClient::getInstance()->send(post("/echo", "", "waiting"));
    HttpClient::getInstance()->sendImmediate(post("/slow", "", "immediate"));
    // Only the two slow requests can arrive: the queued echo waits behind the first of them. The
    // count is still two after shutdown, so the waiting request was never sent.
    ASSERT_TRUE(server_.waitForRequests(2));

    HttpClient::destroyInstance();
    // Gives any callback left in the main thread's queue a chance to run, so the empty list below
    // means something.
    driver_.advanceFrames(3);
    EXPECT_TRUE(responses_.empty());
    EXPECT_EQ(server_.received().size(), 2u);

    // A new client starts afresh.
    HttpClient::getInstance()->send(post("/echo", "again", "again"));
    ASSERT_TRUE(pumpUntilResponses(1));
    EXPECT_EQ(responses_[0].body, "again");
}

TEST_F(HttpClientTest, ResponseAlreadyHandedOverIsDroppedWhenTheClientIsDestroyed) {
    HttpClient::getInstance()->send(post("/echo", "late", "late"));
    ASSERT_TRUE(server_.waitForRequests(1));
    // The response now sits in the main thread's queue, past the point where cancelling a transfer
    // could stop it. Destroying the client must still keep its callback from running.
    ASSERT_TRUE(waitUntilHandedOver());
    HttpClient::destroyInstance();
    driver_.advanceFrames(2);
    EXPECT_TRUE(responses_.empty());
}

// The client shuts itself down at exit: the process ends instead of waiting on the transfer.
TEST_F(HttpClientTest, ExitWithATransferInFlightDoesNotHang) {
    // The threadsafe style starts the test binary afresh for the child process. A plain fork would
    // copy only the calling thread, while the client and server depend on others.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Calling std::exit does not unwind the stack, so TearDown never runs in the child and cleanup
    // is left to the exit handlers. Exit code 3 shows that they finished with the transfer still
    // open.
    EXPECT_EXIT(
        {
            HttpClient::getInstance()->send(post("/slow", "", "exit"));
            server_.waitForRequests(1);
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}
