#include "server/http/HttpServer.h"

// Sections: the loops and the server's shared state; a connection; accepting; the server.

#include <sys/resource.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <chrono>
#include <optional>
#include <thread>
#include <unordered_set>

#include "server/app/Log.h"
#include "server/http/RequestHead.h"
#include "server/http/Responder.h"
#include "server/http/TlsContext.h"
#include "server/http/WorkerPool.h"

namespace vantorelle::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// How long a kept-alive connection may wait for its next request.
constexpr auto kIdleTimeout = std::chrono::seconds(5);
// How long a stop waits for answers still being written.
constexpr auto kStopGrace = std::chrono::seconds(10);
// How long a refused peer has to take its refusal before it is closed.
constexpr auto kRefusalGrace = std::chrono::seconds(1);
// How long accepting pauses after a failure (out of descriptors), so the loop does not spin.
constexpr auto kAcceptRetry = std::chrono::milliseconds(50);
constexpr std::size_t kReadChunk = 16 * 1024;

// The address a per-address limit counts: IPv4 whole, IPv6 by its /64 (one subscriber).
std::string peerOf(const tcp::endpoint& endpoint) {
    asio::ip::address address = endpoint.address();
    if (address.is_v4()) {
        return address.to_v4().to_string();
    }
    asio::ip::address_v6 v6 = address.to_v6();
    if (v6.is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_string();
    }
    asio::ip::address_v6::bytes_type bytes = v6.to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return asio::ip::make_address_v6(bytes).to_string() + "/64";
}

// What every connection of a loop can be asked from outside its own handlers.
class Session {
public:
    virtual ~Session() = default;
    virtual void answer(Response response) = 0;
    // A stop: a connection without a request under way closes now.
    virtual void stopIfQuiet() = 0;
    virtual void close() = 0;
};

}  // namespace

// ---- the loops and the server's shared state

struct Loop {
    explicit Loop(HttpServer::Loops& server) : server(server) {}
    // Handlers the context still holds go with it, after the timer: they must not touch it.
    ~Loop() { ending = true; }

    // A read taken in this turn of the loop; the reads of one turn are answered together.
    void addRead(std::shared_ptr<Session> session, Request request);
    void answerReads();
    void beginStop();
    void forget(Session* session);

    HttpServer::Loops& server;
    bool ending = false;
    // Declared before the context, so handlers the context still holds when it goes can
    // leave it.
    std::unordered_set<Session*> sessions;
    std::vector<std::pair<std::shared_ptr<Session>, Request>> reads;
    bool answerPosted = false;
    asio::io_context io{1};
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
    std::optional<asio::steady_timer> grace;
    std::thread thread;
};

struct HttpServer::Loops {
    Loops(const Settings& settings, Responder& responder, TlsContext* tls)
        : settings(settings), responder(responder), tls(tls), workers(settings.threads) {}
    ~Loops() {
        acceptor.reset();
        retry.reset();
        workers.join();
        loops.clear();
    }

    void accept();
    void onAccepted(Loop& target, const beast::error_code& error, tcp::socket socket);

    const Settings& settings;
    Responder& responder;
    TlsContext* tls;
    std::atomic<int> connections = 0;
    int maxConnections = 0;  // the setting, within the descriptors the process may open
    std::atomic<bool> stopping = false;
    WorkerPool workers;
    std::vector<std::unique_ptr<Loop>> loops;  // the acceptor's is the first
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> retry;
    std::size_t nextLoop = 0;
};

void Loop::addRead(std::shared_ptr<Session> session, Request request) {
    reads.emplace_back(std::move(session), std::move(request));
    if (!answerPosted) {
        // Runs after the completions already queued in this turn, which may add theirs.
        answerPosted = true;
        asio::post(io, [this] { answerReads(); });
    }
}

void Loop::answerReads() {
    answerPosted = false;
    std::vector<std::pair<std::shared_ptr<Session>, Request>> batch;
    batch.swap(reads);
    std::vector<const Request*> requests;
    requests.reserve(batch.size());
    for (auto& [session, request] : batch) {
        requests.push_back(&request);
    }
    std::vector<Response> responses = server.responder.respondReads(requests);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        batch[i].first->answer(std::move(responses[i]));
    }
}

void Loop::beginStop() {
    keepRunning.reset();
    std::vector<Session*> open(sessions.begin(), sessions.end());
    for (Session* session : open) {
        session->stopIfQuiet();
    }
    if (sessions.empty()) {
        return;
    }
    grace.emplace(io);
    grace->expires_after(kStopGrace);
    grace->async_wait([this](const beast::error_code& error) {
        if (error) {
            return;
        }
        std::vector<Session*> left(sessions.begin(), sessions.end());
        for (Session* session : left) {
            session->close();
        }
    });
}

void Loop::forget(Session* session) {
    if (ending) {
        return;
    }
    sessions.erase(session);
    --server.connections;
    if (sessions.empty() && grace) {
        grace->cancel();
    }
}

// ---- a connection

namespace {

// One connection over `Stream` (TCP, or TLS over TCP): reads a request, has it answered,
// writes the answer, and only then reads the next.
template <class Stream>
class Connection : public Session, public std::enable_shared_from_this<Connection<Stream>> {
public:
    template <class... StreamArguments>
    Connection(Loop& loop, std::string peer, StreamArguments&&... arguments)
        : loop_(loop),
          server_(loop.server),
          stream_(std::forward<StreamArguments>(arguments)...),
          reader_(server_.settings.maxBody),
          requestTimer_(loop.io),
          peer_(std::move(peer)) {}
    ~Connection() override { loop_.forget(this); }

    void start() {
        loop_.sessions.insert(this);
        if constexpr (kTls) {
            handshaking_ = true;
            tcp().expires_after(std::chrono::seconds(server_.settings.requestTimeout));
            stream_.async_handshake(asio::ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code error) {
                                        self->handshaking_ = false;
                                        if (error) {
                                            return self->close();  // not TLS, or it failed
                                        }
                                        self->readNext();
                                    });
        } else {
            readNext();
        }
    }

    void answer(Response response) override {
        if (closed_) {
            return;
        }
        response_ = std::move(response);
        keepAlive_ = std::visit([](auto& message) { return message.keep_alive(); }, response_);
        if (server_.stopping && keepAlive_) {
            keepAlive_ = false;
            std::visit([](auto& message) { message.keep_alive(false); }, response_);
        }
        tcp().expires_after(std::chrono::seconds(server_.settings.requestTimeout));
        std::visit(
            [this](auto& message) {
                http::async_write(
                    stream_, message,
                    [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                        self->written(error);
                    });
            },
            response_);
    }

    void stopIfQuiet() override {
        if (reading_ || handshaking_) {
            close();
        }
    }

    void close() override {
        if (closed_) {
            return;
        }
        closed_ = true;
        requestTimer_.cancel();
        beast::error_code ignored;
        tcp().socket().shutdown(tcp::socket::shutdown_both, ignored);
        tcp().socket().close(ignored);
    }

private:
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

    beast::tcp_stream& tcp() { return beast::get_lowest_layer(stream_); }

    void readNext() {
        if (server_.stopping) {
            return finish();
        }
        reader_.reset();
        inRequest_ = false;
        continuePending_ = false;
        if (buffer_.size() > 0) {
            beginRequest();  // a pipelined request is waiting in the buffer
            return process();
        }
        tcp().expires_after(kIdleTimeout);  // the stream closes an idle connection quietly
        readSome();
    }

    void readSome() {
        reading_ = true;
        stream_.async_read_some(
            buffer_.prepare(kReadChunk),
            [self = this->shared_from_this()](beast::error_code error, std::size_t got) {
                self->received(error, got);
            });
    }

    // The whole request must arrive within the request time-out of its first byte. The
    // stream's own deadline would close the socket; this one lets the 408 out first. It is
    // armed only when a request does not come whole with its first bytes, as most do.
    void beginRequest() {
        inRequest_ = true;
        timedOut_ = false;
        requestStarted_ = std::chrono::steady_clock::now();
        tcp().expires_never();
    }

    void awaitRestOfRequest() {
        if (deadlineArmed_) {
            return;
        }
        deadlineArmed_ = true;
        requestTimer_.expires_at(requestStarted_ +
                                 std::chrono::seconds(server_.settings.requestTimeout));
        // A wait that had already fired when its request came whole must not cut the next.
        requestTimer_.async_wait(
            [self = this->shared_from_this(), started = requestStarted_](beast::error_code error) {
                if (!error && self->inRequest_ && self->requestStarted_ == started) {
                    self->timedOut_ = true;
                    beast::error_code ignored;
                    self->tcp().socket().cancel(ignored);
                }
            });
    }

    void endRequest() {
        inRequest_ = false;
        if (deadlineArmed_) {
            deadlineArmed_ = false;
            requestTimer_.cancel();
        }
    }

    void received(beast::error_code error, std::size_t got) {
        reading_ = false;
        if (closed_) {
            return;
        }
        if (error) {
            // A read cut by the request deadline is refused; anything else (the peer went,
            // the idle deadline) closes.
            return timedOut_ ? refuse(408) : close();
        }
        buffer_.commit(got);
        if (!inRequest_) {
            beginRequest();
        }
        process();
    }

    void process() {
        for (;;) {
            std::size_t used = 0;
            std::string_view bytes(static_cast<const char*>(buffer_.data().data()), buffer_.size());
            RequestReader::Step step = reader_.take(bytes, used);
            buffer_.consume(used);
            switch (step) {
                case RequestReader::Step::Refused:
                    return refuse(reader_.refusal());
                case RequestReader::Step::Head:
                    continuePending_ = reader_.expectsContinue();
                    continue;
                case RequestReader::Step::Whole:
                    endRequest();
                    return dispatch(reader_.release());
                case RequestReader::Step::More:
                    if (used > 0 && buffer_.size() > 0) {
                        continue;
                    }
                    awaitRestOfRequest();
                    if (continuePending_) {
                        continuePending_ = false;
                        return sendContinue();
                    }
                    return readSome();
            }
        }
    }

    // A client that asked waits for this before it sends the body.
    void sendContinue() {
        static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        asio::async_write(stream_, asio::buffer(kContinue),
                          [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                              if (error) {
                                  return self->close();
                              }
                              self->readSome();
                          });
    }

    void dispatch(Request request) {
        request.peer = peer_;
        if (server_.stopping) {
            request.keepAlive = false;
        }
        if (Responder::onlyReads(request)) {
            // A read is quick: answered on this loop, it costs no hand-over between threads,
            // and the reads that arrived together are answered together (one storage round
            // trip for their loadinfo).
            return loop_.addRead(this->shared_from_this(), std::move(request));
        }
        // Writes may wait for a commit, which would hold up the loop. The guard keeps the
        // loop running until the answer is back.
        server_.workers.post([self = this->shared_from_this(), request = std::move(request),
                              guard = asio::make_work_guard(loop_.io)]() mutable {
            Response response = self->server_.responder.respond(request);
            asio::io_context& io = self->loop_.io;
            asio::post(io,
                       [self = std::move(self), response = std::move(response),
                        guard = std::move(guard)]() mutable { self->answer(std::move(response)); });
        });
    }

    void written(beast::error_code error) {
        response_ = TextResponse();  // lets go of a file at once
        if (error || !keepAlive_ || server_.stopping) {
            return error ? close() : finish();
        }
        readNext();
    }

    void refuse(int status) {
        if (status == 413) {
            logLine("refused a request: body larger than " +
                    std::to_string(server_.settings.maxBody) + " bytes");
        }
        reading_ = false;
        endRequest();
        response_ = server_.responder.refusal(status);
        tcp().expires_after(kRefusalGrace);
        http::async_write(stream_, std::get<TextResponse>(response_),
                          [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                              return error ? self->close() : self->finish();
                          });
    }

    // The end after a last answer: TLS says so (close_notify, not waited for long), then the
    // socket closes.
    void finish() {
        if constexpr (kTls) {
            if (!closed_) {
                tcp().expires_after(kRefusalGrace);
                stream_.async_shutdown(
                    [self = this->shared_from_this()](beast::error_code) { self->close(); });
                return;
            }
        }
        close();
    }

    Loop& loop_;
    HttpServer::Loops& server_;
    Stream stream_;
    beast::flat_buffer buffer_;
    RequestReader reader_;
    asio::steady_timer requestTimer_;
    std::string peer_;
    Response response_;
    bool keepAlive_ = true;
    bool reading_ = false;    // a read is under way (idle, or within a request)
    bool inRequest_ = false;  // the first byte of a request is here, not all of it
    std::chrono::steady_clock::time_point requestStarted_;
    bool deadlineArmed_ = false;
    bool timedOut_ = false;     // the request deadline cut the read
    bool handshaking_ = false;  // TLS
    bool continuePending_ = false;
    bool closed_ = false;
};

}  // namespace

// ---- accepting

void HttpServer::Loops::accept() {
    Loop& target = *loops[nextLoop++ % loops.size()];
    acceptor->async_accept(target.io, [this, &target](beast::error_code error, tcp::socket socket) {
        onAccepted(target, error, std::move(socket));
    });
}

void HttpServer::Loops::onAccepted(Loop& target, const beast::error_code& error,
                                   tcp::socket socket) {
    if (error == asio::error::operation_aborted || !acceptor || !acceptor->is_open()) {
        return;
    }
    if (error) {
        // Out of descriptors, say: wait a little instead of failing again at once.
        retry->expires_after(kAcceptRetry);
        retry->async_wait([this](beast::error_code waited) {
            if (!waited && !stopping) {
                accept();
            }
        });
        return;
    }
    if (stopping || connections >= maxConnections) {
        beast::error_code ignored;
        socket.close(ignored);
        return accept();
    }
    ++connections;
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    tcp::endpoint remote = socket.remote_endpoint(ignored);
    // The connection lives on its own loop's thread from the start.
    asio::post(target.io,
               [this, &target, peer = peerOf(remote), socket = std::move(socket)]() mutable {
                   if (tls) {
                       using TlsStream = beast::ssl_stream<beast::tcp_stream>;
                       std::make_shared<Connection<TlsStream>>(target, std::move(peer),
                                                               std::move(socket), tls->context())
                           ->start();
                   } else {
                       std::make_shared<Connection<beast::tcp_stream>>(target, std::move(peer),
                                                                       std::move(socket))
                           ->start();
                   }
               });
    accept();
}

// ---- the server

HttpServer::HttpServer(const Settings& settings, Endpoint& endpoint, Store& store)
    : settings_(settings), responder_(std::make_unique<Responder>(settings_, endpoint, store)) {}

HttpServer::~HttpServer() {
    loops_.reset();
}

bool HttpServer::loadTls(std::string& error) {
    // With neither file tls_ stays null, and acceptAll then treats connections as plain HTTP. One
    // file without the other is an error.
    if (settings_.tlsCertificate.empty() && settings_.tlsKey.empty()) {
        return true;
    }
    if (settings_.tlsCertificate.empty() || settings_.tlsKey.empty()) {
        error = "TLS needs both --tls-cert and --tls-key";
        return false;
    }
    tls_ = TlsContext::load(settings_.tlsCertificate, settings_.tlsKey, error);
    return tls_ != nullptr;
}

bool HttpServer::bind() {
    // The loops answer reads too; loops beyond half the cores only split the reads that
    // could share one storage read.
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    int count = std::clamp(cores / 2, 1, settings_.threads);
    loops_ = std::make_unique<Loops>(settings_, *responder_, tls_.get());
    for (int i = 0; i < count; ++i) {
        loops_->loops.push_back(std::make_unique<Loop>(*loops_));
    }
    asio::io_context& first = loops_->loops.front()->io;
    loops_->retry.emplace(first);
    beast::error_code error;
    tcp::resolver resolver(first);
    auto found = resolver.resolve(settings_.host, std::to_string(settings_.port),
                                  tcp::resolver::passive | tcp::resolver::numeric_service, error);
    if (error) {
        return false;
    }
    for (const auto& candidate : found) {
        tcp::acceptor acceptor(first);
        // Plain SO_REUSEADDR, never SO_REUSEPORT: a second server on a port in use fails to
        // start instead of silently sharing it.
        acceptor.open(candidate.endpoint().protocol(), error);
        if (!error) {
            acceptor.set_option(tcp::acceptor::reuse_address(true), error);
        }
        if (!error) {
            acceptor.bind(candidate.endpoint(), error);
        }
        if (!error) {
            acceptor.listen(asio::socket_base::max_listen_connections, error);
        }
        if (!error) {
            port_ = acceptor.local_endpoint().port();
            loops_->acceptor.emplace(std::move(acceptor));
            return true;
        }
    }
    return false;
}

bool HttpServer::run() {
    if (!loops_ || !loops_->acceptor) {
        return false;
    }
    // Out of descriptors, accepting fails; keep the cap below what the process may open (the
    // storage, the loops' own descriptors and the log need some).
    loops_->maxConnections = settings_.maxConnections;
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        long spare = static_cast<long>(files.rlim_cur) -
                     4L * static_cast<long>(loops_->loops.size()) - 2L * settings_.connections - 64;
        loops_->maxConnections =
            static_cast<int>(std::clamp<long>(spare, 1, settings_.maxConnections));
    }
    for (auto& loop : loops_->loops) {
        loop->keepRunning.emplace(loop->io.get_executor());
    }
    loops_->accept();
    for (auto& loop : loops_->loops) {
        loop->thread = std::thread([&loop] {
            for (;;) {
                try {
                    loop->io.run();
                    return;
                } catch (const std::exception& failure) {
                    logLine(std::string("a connection failed: ") + failure.what());
                }
            }
        });
    }
    running_ = true;
    for (auto& loop : loops_->loops) {
        loop->thread.join();
    }
    running_ = false;
    loops_->workers.join();
    return true;
}

void HttpServer::stop() {
    if (!loops_) {
        return;
    }
    loops_->stopping = true;
    Loops& loops = *loops_;
    asio::post(loops.loops.front()->io, [&loops] {
        beast::error_code ignored;
        if (loops.acceptor) {
            loops.acceptor->close(ignored);
        }
        if (loops.retry) {
            loops.retry->cancel();
        }
    });
    for (auto& loop : loops.loops) {
        asio::post(loop->io, [raw = loop.get()] { raw->beginStop(); });
    }
}

}  // namespace vantorelle::server
