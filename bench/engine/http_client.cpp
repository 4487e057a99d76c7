// The main thread's share of an HTTP exchange: running the frame that delivers a batch of
// responses already handed over by the workers (the queue, the liveness check, the callback).
// The transfers themselves run against a loopback server outside the timed part.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/director/Director.h"
#include "engine/net/HttpClient.h"

namespace {

using namespace engine;

// Answers every connection with a small 200 response, one at a time.
class TinyServer {
public:
    TinyServer() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(listener_, 64);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~TinyServer() {
        stopping_ = true;
        thread_.join();
        close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    void serve() {
        static const std::string kReply =
            "HTTP/1.1 200 OK\r\nContent-Length: 24\r\nConnection: close\r\n\r\n"
            "{\"status\":\"ok\",\"x\":\"1\"}\n";
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (poll(&waiting, 1, 20) <= 0) {
                continue;
            }
            const int connection = accept(listener_, nullptr, nullptr);
            std::string data;
            char buffer[4096];
            // The request is small: headers and body arrive before the end of the headers plus
            // the body length, which this server does not need to check.
            while (data.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
                if (got <= 0) {
                    break;
                }
                data.append(buffer, static_cast<std::size_t>(got));
            }
            send(connection, kReply.data(), kReply.size(), MSG_NOSIGNAL);
            close(connection);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

void BM_DeliverResponses(benchmark::State& state) {
    const int batch = static_cast<int>(state.range(0));
    TinyServer server;
    Director::destroyInstance();
    Director& director = Director::getInstance();
    HttpClient* client = HttpClient::getInstance();
    long delivered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < batch; ++i) {
            HttpRequest request;
            request.method = HttpMethod::Post;
            request.url = server.url();
            request.body = "data=abc+def/ghi==";
            request.callback = [&delivered](const HttpResponse& response) {
                delivered += static_cast<long>(response.body.size() > 0);
            };
            client->send(std::move(request));
        }
        while (client->getPendingCount() != 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.ResumeTiming();
        director.runFrame(1.0f / 60);
    }
    state.SetItemsProcessed(state.iterations() * batch);
    benchmark::DoNotOptimize(delivered);
    HttpClient::destroyInstance();
    Director::destroyInstance();
}
BENCHMARK(BM_DeliverResponses)
    ->Arg(1)
    ->Arg(32)
    ->Iterations(200)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
