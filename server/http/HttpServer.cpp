#include "server/http/HttpServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include "server/app/Log.h"

namespace vantorelle::server {

namespace {

constexpr const char* kAnswerType = "text/plain";
// Requests on one kept-alive connection before it is closed (clients reconnect at no cost).
constexpr std::size_t kKeepAliveRequests = 10000;
constexpr time_t kKeepAliveSeconds = 2;

}  // namespace

HttpServer::HttpServer(const Settings& settings, Endpoint& endpoint, Store& store)
    : settings_(settings),
      endpoint_(endpoint),
      store_(store),
      http_(std::make_unique<httplib::Server>()) {
    int threads = settings_.threads;
    http_->new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<std::size_t>(threads));
    };
    // Plain SO_REUSEADDR instead of the library's SO_REUSEPORT, so a second server on a port in
    // use fails to start instead of silently sharing it.
    http_->set_socket_options([this](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenSocket_ = sock;
    });
    http_->set_payload_max_length(settings_.maxBody);
    // Answers are small: send them at once rather than wait for the peer's delayed ACK.
    http_->set_tcp_nodelay(true);
    http_->set_keep_alive_max_count(kKeepAliveRequests);
    // Short idle keep-alive: a stop waits for idle connections to time out.
    http_->set_keep_alive_timeout(kKeepAliveSeconds);

    // The action is whatever names the .do path; the endpoint refuses names it does not know.
    http_->Post(R"(/([^/]*)\.do)",
                [this](const httplib::Request& request, httplib::Response& response) {
                    Reply reply = endpoint_.respond(request.matches[1].str(), request.body);
                    response.status = reply.httpStatus;
                    response.set_content(reply.body, kAnswerType);
                });
    http_->Get("/health", [this](const httplib::Request&, httplib::Response& response) {
        bool healthy = store_.healthy();
        response.status = healthy ? 200 : 503;
        response.set_content(healthy ? "ok\n" : "storage unavailable\n", kAnswerType);
    });
    // Refusals made before a handler runs (an oversized body) still answer in the cipher.
    httplib::Server::HandlerWithResponse onError = [this](const httplib::Request& request,
                                                          httplib::Response& response) {
        if (!response.body.empty()) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        if (response.status == 413) {
            logLine("refused a request: body larger than " + std::to_string(settings_.maxBody) +
                    " bytes");
            Reply reply = endpoint_.refusal(Answer::Kind::BadRequest, 413);
            response.set_content(reply.body, kAnswerType);
        } else if (request.path.ends_with(".do")) {
            Reply reply = endpoint_.refusal(Answer::Kind::UnknownAction, response.status);
            response.set_content(reply.body, kAnswerType);
        }
        return httplib::Server::HandlerResponse::Handled;
    };
    http_->set_error_handler(onError);
    http_->set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            logLine("a request failed inside the server");
            response.status = 500;
        });
}

HttpServer::~HttpServer() = default;

bool HttpServer::bind() {
    bool bound = false;
    if (settings_.port == 0) {
        port_ = http_->bind_to_any_port(settings_.host);
        bound = port_ > 0;
    } else {
        port_ = settings_.port;
        bound = http_->bind_to_port(settings_.host, settings_.port);
    }
    // The library listens with a backlog of 5; a burst of clients connecting at once would wait
    // out SYN retries. Listening again on the bound socket only raises the backlog.
    if (bound && listenSocket_ >= 0) {
        ::listen(listenSocket_, SOMAXCONN);
    }
    return bound;
}

bool HttpServer::run() {
    return http_->listen_after_bind();
}

bool HttpServer::running() const {
    return http_->is_running();
}

void HttpServer::stop() {
    http_->stop();
}

}  // namespace vantorelle::server
