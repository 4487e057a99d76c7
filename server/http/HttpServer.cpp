/*
 * Serves HTTP/1.1, plain or over TLS, on a few epoll event loops backed by a pool of worker
 * threads. Each loop owns the connections it accepted; a whole request becomes a Work that is
 * answered on the loop if it only reads, or goes to a worker and comes back through the loop's
 * mailbox. A connection has one request under way at a time, so answers keep the order of the
 * requests. bind must succeed before run, which blocks until a stop is asked for and the loops
 * have drained. The loops share the listening socket, the connection count and the stop flag.
 */
#include "server/http/HttpServer.h"

// Sections: the worker pool; connections and their event loop; the server.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "server/app/Log.h"
#include "server/http/RequestHead.h"
#include "server/http/TlsContext.h"

namespace vantorelle::server {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kAnswerType = "text/plain";
// How long a kept-alive connection may wait for its next request.
constexpr auto kIdleTimeout = std::chrono::seconds(5);
// How often deadlines are looked at.
constexpr int kSweepMilliseconds = 100;
// How long a stop waits for answers still being written.
constexpr auto kStopGrace = std::chrono::seconds(10);
// Size of one read, and also the slack granted beyond the largest request, since bytes of a
// following request may arrive along with it.
constexpr std::size_t kReadChunk = 16 * 1024;

// A code without a case still gives a well-formed status line; clients go by the number.
const char* reasonOf(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return "Error";
    }
}

// The action a path names ("/loadinfo.do"), empty for any other path.
std::string_view actionOf(std::string_view path) {
    // Wants one path segment with at least one character before the suffix. The 4 counts the
    // leading slash and `.do`: `/loadinfo.do` has 12 characters, so substr(1, 8) gives `loadinfo`.
    // The result points into `path`, which has to outlive it.
    if (path.size() > 4 && path.ends_with(".do") && path.find('/', 1) == std::string_view::npos) {
        return path.substr(1, path.size() - 4);
    }
    return {};
}

// Content-Length lets the client find the end of the body on a connection that stays open, so it
// is written even for an empty body. HTTP/1.1 connections persist by default, so only closing
// needs a header.
std::string responseText(int status, const std::string& body, bool keepAlive) {
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) + "\r\n";
    text += "Content-Type: ";
    text += kAnswerType;
    text += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    if (!keepAlive) {
        text += "Connection: close\r\n";
    }
    text += "\r\n";
    text += body;
    return text;
}

// The address a per-address limit counts: IPv4 whole, IPv6 by its /64 (one subscriber).
std::string peerOf(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        return text;
    }
    if (address.ss_family == AF_INET6) {
        auto v6 = reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr;
        // An IPv4 client on an IPv6 socket shows up as a mapped address whose last 4 of 16 bytes
        // are the IPv4 one. Without this case the /64 cut below would lump all such clients
        // together.
        if (IN6_IS_ADDR_V4MAPPED(&v6)) {
            inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text);
            return text;
        }
        // Clears the lower 8 bytes, so every address of one /64 yields the same text.
        std::fill(v6.s6_addr + 8, v6.s6_addr + 16, 0);
        inet_ntop(AF_INET6, &v6, text, sizeof text);
        return std::string(text) + "/64";
    }
    return {};
}

}  // namespace

// ---- the worker pool

// One request read whole, and its answer once a worker has made it.
struct HttpServer::Work {
    // Where the answer goes back to. The loop must outlive the work, which is why run ends the
    // pool before it destroys the loops.
    HttpServer::Loop* loop = nullptr;
    // An id rather than a pointer: the loop looks it up again, and an answer whose connection is
    // gone is dropped.
    std::uint64_t connection = 0;
    std::string method;
    std::string path;
    std::string body;
    std::string peer;
    bool keepAlive = true;
    std::string answer;  // the whole HTTP response
};

namespace {

// A first-in, first-out queue served by a fixed number of threads. The queue has no bound of its
// own, but a connection has one request under way at a time, so it holds at most one entry per
// open connection.
class WorkerPool {
public:
    WorkerPool(int threads, std::function<void(HttpServer::Work&)> run) : run_(std::move(run)) {
        for (int i = 0; i < threads; ++i) {
            threads_.emplace_back([this] { serve(); });
        }
    }
    // Work already queued is still done, as a thread leaves only when the queue is empty. The flag
    // is set under the mutex so that a thread cannot miss it between checking and falling asleep.
    ~WorkerPool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& thread : threads_) {
            thread.join();
        }
    }
    void add(std::unique_ptr<HttpServer::Work> work) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(work));
        }
        wake_.notify_one();
    }

private:
    void serve();

    std::function<void(HttpServer::Work&)> run_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<HttpServer::Work>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace

// ---- connections and their event loop

struct Connection {
    // Handshake (TLS only) leads to Reading, then Working while a request is being answered, then
    // Writing, and from there back to Reading or to the close. A refusal goes straight from
    // Reading to Writing. Bytes are taken from the socket only in the first two states.
    enum class State { Handshake, Reading, Working, Writing };
    int fd = -1;
    SSL* ssl = nullptr;
    State state = State::Reading;
    std::string peer;
    // May hold more than one request when a client does not wait for its answers; the rest stays
    // here until the current one is answered.
    std::string in;
    std::string out;
    std::size_t sent = 0;
    bool closeAfterWrite = false;
    // Reset when a request is taken whole, so the next one on the connection can get its own
    // interim response.
    bool continueSent = false;
    bool tlsWantsWrite = false;  // a TLS read needs the socket writable
    // The end of the current phase: handshake, idle wait, arrival of a request or writing of an
    // answer. It is set when the phase begins and not moved by progress, so a peer that trickles
    // bytes cannot stretch it. It is ignored while Working.
    Clock::time_point deadline;
};

// One thread's share of the server: an epoll instance, its connections and an eventfd to wake it.
// Workers touch only the mailbox, under its mutex, and the eventfd; the connections are used
// without a lock and so belong to the loop's own thread.
struct HttpServer::Loop {
    Loop(HttpServer& server, int index) : server(server), index(index) {
        epoll = epoll_create1(EPOLL_CLOEXEC);
        wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = kWakeId;
        epoll_ctl(epoll, EPOLL_CTL_ADD, wakeFd, &event);
    }
    // Must run after the loop's thread has ended, as it closes the connections without a lock.
    ~Loop() {
        for (auto& [id, connection] : connections) {
            drop(*connection);
        }
        close(epoll);
        close(wakeFd);
    }

    // Called by a worker: the answer goes back to the loop that owns the connection.
    void answered(std::unique_ptr<Work> work) {
        {
            std::lock_guard lock(mailboxMutex);
            mailbox.push_back(std::move(work));
        }
        wake();
    }
    void wake() {
        // Adds to the eventfd's counter, so several wakes before the loop reads it collapse into
        // one.
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t written = write(wakeFd, &one, sizeof one);
    }

    void run(WorkerPool& workers);

    // Epoll events carry an id, not a pointer. 0 and 1 stand for the listening socket and the
    // eventfd, so connections count from 2. Ids are not reused, so a late event for a closed
    // connection finds nothing in the map.
    static constexpr std::uint64_t kListenId = 0;
    static constexpr std::uint64_t kWakeId = 1;

    HttpServer& server;
    int index;
    int epoll = -1;
    int wakeFd = -1;
    WorkerPool* pool = nullptr;
    std::uint64_t nextId = 2;
    std::map<std::uint64_t, std::unique_ptr<Connection>> connections;
    std::mutex mailboxMutex;
    std::vector<std::unique_ptr<Work>> mailbox;
    std::vector<std::unique_ptr<Work>> reads;  // taken in this turn of the loop, not answered
    std::thread thread;

private:
    void acceptAll();
    void onEvent(std::uint64_t id, std::uint32_t events);
    void deliverAnswers();
    void answer(Work& work);
    void answerReads();
    void sweep(Clock::time_point now, bool stopping);
    // Each returns false when the connection was closed.
    bool readSome(std::uint64_t id, Connection& connection);
    bool advance(std::uint64_t id, Connection& connection);
    bool flush(std::uint64_t id, Connection& connection);
    void refuse(std::uint64_t id, Connection& connection, int status, const std::string& body);
    void watch(std::uint64_t id, Connection& connection);
    void finish(std::uint64_t id);
    void drop(Connection& connection);
};

namespace {

void WorkerPool::serve() {
    for (;;) {
        std::unique_ptr<HttpServer::Work> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs without the lock, so that workers can answer side by side.
        run_(*work);
        // Taken out first, since the move leaves `work` empty.
        HttpServer::Loop* loop = work->loop;
        loop->answered(std::move(work));
    }
}

}  // namespace

// Releases the handles but leaves the entry in the map. They are reset as well, so a second call
// does nothing and the shared count goes down once per connection.
void HttpServer::Loop::drop(Connection& connection) {
    if (connection.ssl) {
        SSL_free(connection.ssl);
        connection.ssl = nullptr;
    }
    if (connection.fd >= 0) {
        close(connection.fd);
        connection.fd = -1;
        --server.connections_;
    }
}

// Destroys the connection, so a reference to it is dead afterwards; the false returned by
// readSome, advance and flush passes that on to their callers.
void HttpServer::Loop::finish(std::uint64_t id) {
    auto it = connections.find(id);
    if (it == connections.end()) {
        return;
    }
    Connection& connection = *it->second;
    // OpenSSL allows no shutdown while the handshake is unfinished.
    if (connection.ssl && connection.state != Connection::State::Handshake) {
        SSL_shutdown(connection.ssl);  // best effort close_notify, never waited for
    }
    drop(connection);
    connections.erase(it);
}

// Interest follows the state: a working connection is not read (its next request waits in the
// socket), a writing one waits for room.
void HttpServer::Loop::watch(std::uint64_t id, Connection& connection) {
    epoll_event event{};
    event.data.u64 = id;
    // Room to write is asked for only when it is needed. A socket is writable most of the time, so
    // a standing interest would wake the loop on turn after turn.
    bool wantWrite = connection.sent < connection.out.size() || connection.tlsWantsWrite;
    event.events = connection.state == Connection::State::Working ? 0u : EPOLLIN | EPOLLRDHUP;
    if (wantWrite) {
        event.events |= EPOLLOUT;
    }
    epoll_ctl(epoll, EPOLL_CTL_MOD, connection.fd, &event);
}

// Takes clients until accept4 has none left, which relies on the listening socket being
// non-blocking, as bind makes it.
void HttpServer::Loop::acceptAll() {
    for (;;) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        int fd = accept4(server.listenSocket_, reinterpret_cast<sockaddr*>(&address), &length,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;  // EAGAIN, or a connection that went away before we took it
        }
        // The client is accepted and closed at once; left in the queue, it would keep the
        // listening socket readable and the loops waking.
        if (server.stopping_ || server.connections_ >= server.maxConnections_) {
            close(fd);
            continue;
        }
        // Paired with the decrement in drop, through which a failed TLS set-up below also gives
        // its place back.
        ++server.connections_;
        int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->peer = peerOf(address);
        connection->deadline = Clock::now() + kIdleTimeout;
        if (server.tls_) {
            connection->ssl = server.tls_->accept(fd);
            if (!connection->ssl) {
                drop(*connection);
                continue;
            }
            // The handshake gets the request time-out; the idle time starts only once it is done.
            connection->state = Connection::State::Handshake;
            connection->deadline =
                Clock::now() + std::chrono::seconds(server.settings_.requestTimeout);
        }
        std::uint64_t id = nextId++;
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.u64 = id;
        epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event);
        connections.emplace(id, std::move(connection));
    }
}

// Moves what the socket holds into `in`, completing the TLS handshake on the way. True means that
// the connection still exists, not that bytes came.
bool HttpServer::Loop::readSome(std::uint64_t id, Connection& connection) {
    char buffer[kReadChunk];
    // Bounds the memory a connection can take. With the default maxBody of 65536 and a chunk of
    // 16384, it is 81920 bytes on top of kMaxHeadBytes.
    const std::size_t limit = kMaxHeadBytes + server.settings_.maxBody + kReadChunk;
    for (;;) {
        ssize_t got = 0;
        if (connection.ssl) {
            connection.tlsWantsWrite = false;
            if (connection.state == Connection::State::Handshake) {
                int done = SSL_do_handshake(connection.ssl);
                if (done != 1) {
                    // SSL_get_error also looks at the thread's error queue, so it comes first and
                    // the queue is emptied right after. An entry left behind could be blamed on
                    // the next connection this thread serves.
                    int error = SSL_get_error(connection.ssl, done);
                    ERR_clear_error();
                    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
                        connection.tlsWantsWrite = error == SSL_ERROR_WANT_WRITE;
                        watch(id, connection);
                        return true;
                    }
                    finish(id);  // not TLS, or a failed handshake
                    return false;
                }
                // Goes on to read in the same call: request bytes may have come with the end of
                // the handshake and sit inside OpenSSL already, where epoll does not see them.
                connection.state = Connection::State::Reading;
                connection.deadline = Clock::now() + kIdleTimeout;
            }
            int n = SSL_read(connection.ssl, buffer, sizeof buffer);
            if (n <= 0) {
                int error = SSL_get_error(connection.ssl, n);
                ERR_clear_error();
                if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
                    // Also drops a wish to write left from the handshake, which would wake
                    // the loop for nothing.
                    connection.tlsWantsWrite = error == SSL_ERROR_WANT_WRITE;
                    watch(id, connection);
                    return true;
                }
                finish(id);
                return false;
            }
            got = n;
        } else {
            got = recv(connection.fd, buffer, sizeof buffer, 0);
            // Nothing more for now. The watch is level-triggered, so bytes that are still waiting
            // raise the event again.
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                return true;
            }
            if (got <= 0) {
                finish(id);
                return false;
            }
        }
        if (connection.in.empty() && connection.state == Connection::State::Reading) {
            // A request has begun: it must be whole within the request time-out.
            connection.deadline =
                Clock::now() + std::chrono::seconds(server.settings_.requestTimeout);
        }
        connection.in.append(buffer, static_cast<std::size_t>(got));
        if (connection.in.size() > limit) {
            return true;  // more than any request can hold: advance() refuses it
        }
    }
}

void HttpServer::Loop::refuse(std::uint64_t id, Connection& connection, int status,
                              const std::string& body) {
    // The rest of the input is thrown away and the connection ends after this answer, as it is no
    // longer certain where a next request would start. The flush below may destroy the connection,
    // so callers must not use it afterwards.
    connection.in.clear();
    connection.out = responseText(status, body, false);
    connection.sent = 0;
    connection.closeAfterWrite = true;
    connection.state = Connection::State::Writing;
    connection.deadline = Clock::now() + std::chrono::seconds(server.settings_.requestTimeout);
    flush(id, connection);
}

// Takes the next request off the received bytes when it is whole and hands it to a worker.
bool HttpServer::Loop::advance(std::uint64_t id, Connection& connection) {
    // One request at a time: later bytes wait in `in`, and flush comes back here once the answer
    // is out.
    if (connection.state != Connection::State::Reading || connection.in.empty()) {
        return true;
    }
    const std::size_t maxBody = server.settings_.maxBody;
    // Parsed from the start on each call, as nothing is kept of an incomplete head.
    RequestHead head = parseRequestHead(connection.in, maxBody);
    if (head.outcome == RequestHead::Outcome::Incomplete) {
        return true;
    }
    if (head.outcome == RequestHead::Outcome::Malformed) {
        std::string body;
        if (head.status == 413) {
            logLine("refused a request: body larger than " + std::to_string(maxBody) + " bytes");
            body = server.endpoint_.refusal(Answer::Kind::BadRequest, 413).body;
        }
        refuse(id, connection, head.status, body);
        // False although the connection may still be open and writing its refusal; either way the
        // caller has to leave it alone.
        return false;
    }
    // With headBytes 180 and contentLength 40 the request ends at 220. If 250 bytes have arrived,
    // the last 30 stay behind as the start of the next request.
    std::size_t whole = head.headBytes + static_cast<std::size_t>(head.contentLength);
    if (connection.in.size() < whole) {
        // A client that sent `Expect: 100-continue` may hold its body back until it is told to go
        // on. The flag keeps this to once per request and also ends the recursion, since flush
        // calls advance again.
        if (head.expectContinue && !connection.continueSent) {
            connection.continueSent = true;
            connection.out = "HTTP/1.1 100 Continue\r\n\r\n";
            connection.sent = 0;
            return flush(id, connection);
        }
        return true;
    }
    auto work = std::make_unique<Work>();
    work->loop = this;
    work->connection = id;
    work->method = std::move(head.method);
    work->path = std::move(head.path);
    work->body = connection.in.substr(head.headBytes, head.contentLength);
    work->peer = connection.peer;
    // During a stop the answer announces the close, and the connection ends with it.
    work->keepAlive = head.keepAlive && !server.stopping_;
    connection.in.erase(0, whole);
    connection.continueSent = false;
    connection.state = Connection::State::Working;
    watch(id, connection);
    if (server.endpoint_.onlyReads(actionOf(work->path)) || work->path == "/health") {
        // A read is quick: answered on this loop, it costs no hand-over between threads, and
        // the reads that arrived together are answered together (one storage round trip for
        // their loadinfo). Writes may wait for a commit, which would hold up the loop.
        reads.push_back(std::move(work));
        return true;
    }
    pool->add(std::move(work));
    return true;
}

// Both paths end here, reads answered on the loop and writes brought back from a worker. It runs
// on the loop's own thread, so it may touch the connection.
void HttpServer::Loop::answer(Work& work) {
    auto it = connections.find(work.connection);
    if (it == connections.end()) {
        return;
    }
    Connection& connection = *it->second;
    connection.out = std::move(work.answer);
    connection.sent = 0;
    connection.closeAfterWrite = !work.keepAlive;
    connection.state = Connection::State::Writing;
    connection.deadline = Clock::now() + std::chrono::seconds(server.settings_.requestTimeout);
    flush(work.connection, connection);
}

void HttpServer::Loop::answerReads() {
    // Answering lets a connection take its next request, which may be another read.
    while (!reads.empty()) {
        std::vector<std::unique_ptr<Work>> batch;
        // Swapped out first, because answer can reach advance, which adds to `reads` while this
        // batch is still being walked.
        batch.swap(reads);
        server.handleReads(batch);
        for (auto& work : batch) {
            answer(*work);
        }
    }
}

// Writes what the socket takes and, once all is out, moves the connection on: to its close, or
// back to Reading and straight to the next request. The interim 100 response also goes through
// here and leaves the state at Reading.
bool HttpServer::Loop::flush(std::uint64_t id, Connection& connection) {
    while (connection.sent < connection.out.size()) {
        const char* data = connection.out.data() + connection.sent;
        std::size_t left = connection.out.size() - connection.sent;
        ssize_t put = 0;
        if (connection.ssl) {
            int n = SSL_write(connection.ssl, data, static_cast<int>(left));
            if (n <= 0) {
                int error = SSL_get_error(connection.ssl, n);
                ERR_clear_error();
                // `out` and `sent` stay as they are, so the retry passes the same bytes, as
                // SSL_write requires.
                if (error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ) {
                    watch(id, connection);
                    return true;
                }
                finish(id);
                return false;
            }
            put = n;
        } else {
            // MSG_NOSIGNAL makes a write to a closed peer fail with an error here; otherwise it
            // would raise SIGPIPE, which by default ends the process.
            put = send(connection.fd, data, left, MSG_NOSIGNAL);
            if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                watch(id, connection);
                return true;
            }
            if (put < 0) {
                finish(id);
                return false;
            }
        }
        connection.sent += static_cast<std::size_t>(put);
    }
    connection.out.clear();
    connection.sent = 0;
    if (connection.state == Connection::State::Writing) {
        if (connection.closeAfterWrite) {
            finish(id);
            return false;
        }
        connection.state = Connection::State::Reading;
        // If bytes of the next request are already here, its time-out starts now; readSome would
        // not set it, as it does so only when `in` is empty.
        connection.deadline =
            Clock::now() + (connection.in.empty()
                                ? std::chrono::duration_cast<Clock::duration>(kIdleTimeout)
                                : std::chrono::seconds(server.settings_.requestTimeout));
    }
    watch(id, connection);
    // No socket event would announce a request that already lies in `in`, so it is looked for
    // here.
    return advance(id, connection);
}

void HttpServer::Loop::onEvent(std::uint64_t id, std::uint32_t events) {
    auto it = connections.find(id);
    if (it == connections.end()) {
        return;
    }
    Connection& connection = *it->second;
    // Output goes first: completing an answer may move the state back to Reading, or on to Working
    // if the next request was waiting, and the checks below go by the new state.
    if ((events & EPOLLOUT) && connection.sent < connection.out.size()) {
        if (!flush(id, connection)) {
            return;
        }
    }
    // EPOLLOUT is also a reason to read, since a TLS handshake or read may have been waiting for
    // the socket to become writable.
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR | EPOLLOUT)) {
        if (connection.state == Connection::State::Working ||
            connection.state == Connection::State::Writing) {
            return;
        }
        if (!readSome(id, connection)) {
            return;
        }
        if (!advance(id, connection)) {
            return;
        }
        // More has arrived than the largest request can hold and still none could be taken, so
        // waiting for further bytes would not help.
        if (connection.state == Connection::State::Reading &&
            connection.in.size() > kMaxHeadBytes + server.settings_.maxBody + kReadChunk) {
            refuse(id, connection, 400, {});
        }
    }
}

void HttpServer::Loop::deliverAnswers() {
    std::uint64_t count = 0;
    // The counter is reset before the mailbox is emptied. The other way round, an answer added in
    // between would have its wake wiped out and lie there until the next one.
    [[maybe_unused]] ssize_t got = read(wakeFd, &count, sizeof count);
    std::vector<std::unique_ptr<Work>> answers;
    {
        std::lock_guard lock(mailboxMutex);
        answers.swap(mailbox);
    }
    for (auto& work : answers) {
        answer(*work);
    }
}

// Closes connections past their deadline: idle ones quietly, half-sent requests with 408. A
// stop closes every connection that has no request under way.
void HttpServer::Loop::sweep(Clock::time_point now, bool stopping) {
    // Ids are collected first, since refusing or finishing can erase from the map being walked.
    std::vector<std::uint64_t> expired;
    for (auto& [id, connection] : connections) {
        bool quiet = connection->state == Connection::State::Reading ||
                     connection->state == Connection::State::Handshake;
        if (now >= connection->deadline || (stopping && quiet)) {
            // A Working connection is left alone however old it is, as its answer is still to
            // come.
            if (connection->state != Connection::State::Working) {
                expired.push_back(id);
            }
        }
    }
    for (std::uint64_t id : expired) {
        Connection& connection = *connections.at(id);
        if (connection.state == Connection::State::Reading && !connection.in.empty() && !stopping) {
            refuse(id, connection, 408, {});
            // A peer that does not even take the refusal is closed at the next sweep.
            if (auto it = connections.find(id); it != connections.end()) {
                it->second->deadline = now + std::chrono::seconds(1);
            }
        } else {
            finish(id);
        }
    }
}

void HttpServer::Loop::run(WorkerPool& workers) {
    pool = &workers;
    epoll_event listenEvent{};
    // Every loop waits on the one listening socket; the kernel wakes one of them per client.
    listenEvent.events = EPOLLIN | EPOLLEXCLUSIVE;
    listenEvent.data.u64 = kListenId;
    epoll_ctl(epoll, EPOLL_CTL_ADD, server.listenSocket_, &listenEvent);
    bool listening = true;
    Clock::time_point stopBy{};
    Clock::time_point nextSweep = Clock::now();
    epoll_event events[256];
    for (;;) {
        // The time-out makes sure that deadlines and the stop flag are looked at even when no
        // event comes.
        int ready = epoll_wait(epoll, events, 256, kSweepMilliseconds);
        for (int i = 0; i < ready; ++i) {
            std::uint64_t id = events[i].data.u64;
            if (id == kListenId) {
                acceptAll();
            } else if (id == kWakeId) {
                deliverAnswers();
            } else {
                onEvent(id, events[i].events);
            }
        }
        // Placed after all events of the turn, so that reads from different connections fall into
        // one batch.
        answerReads();
        bool stopping = server.stopping_;
        if (stopping && listening) {
            epoll_ctl(epoll, EPOLL_CTL_DEL, server.listenSocket_, nullptr);
            listening = false;
            stopBy = Clock::now() + kStopGrace;
        }
        Clock::time_point now = Clock::now();
        if (now >= nextSweep || stopping) {
            sweep(now, stopping);
            nextSweep = now + std::chrono::milliseconds(kSweepMilliseconds);
        }
        if (stopping && (connections.empty() || now >= stopBy)) {
            // Even past the grace time the loop stays while one of its requests is with a worker,
            // because that worker will still call answered on it.
            bool working = false;
            for (auto& [id, connection] : connections) {
                working |= connection->state == Connection::State::Working;
            }
            if (!working) {
                return;  // the destructor closes what is left
            }
        }
    }
}

// ---- the server

HttpServer::HttpServer(const Settings& settings, Endpoint& endpoint, Store& store)
    : settings_(settings), endpoint_(endpoint), store_(store) {}

HttpServer::~HttpServer() {
    // The loops go first, as closing their connections still counts down connections_ in this
    // object.
    loops_.clear();
    if (listenSocket_ >= 0) {
        close(listenSocket_);
    }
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

// Tries the addresses the host resolves to in their order and keeps the first that can be both
// bound and listened on.
bool HttpServer::bind() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(settings_.port);
    if (getaddrinfo(settings_.host.c_str(), service.c_str(), &hints, &found) != 0) {
        return false;
    }
    for (addrinfo* candidate = found; candidate && listenSocket_ < 0;
         candidate = candidate->ai_next) {
        int fd = socket(candidate->ai_family, candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                        candidate->ai_protocol);
        if (fd < 0) {
            continue;
        }
        // Plain SO_REUSEADDR, never SO_REUSEPORT: a second server on a port in use fails to
        // start instead of silently sharing it.
        int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, candidate->ai_addr, candidate->ai_addrlen) == 0 &&
            ::listen(fd, SOMAXCONN) == 0) {
            listenSocket_ = fd;
        } else {
            close(fd);
        }
    }
    freeaddrinfo(found);
    if (listenSocket_ < 0) {
        return false;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    // The port is read back from the socket, since with port 0 the kernel has picked one.
    getsockname(listenSocket_, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return true;
}

// Runs on workers and loops at the same time, so the endpoint and the store are called from
// several threads at once. The status stays 404 unless a branch below sets another.
void HttpServer::handle(Work& work) {
    int status = 404;
    std::string body;
    const std::string& path = work.path;
    if (std::string_view action = actionOf(path); !action.empty()) {
        if (work.method == "POST") {
            Reply reply = endpoint_.respond(action, work.body, work.peer);
            status = reply.httpStatus;
            body = std::move(reply.body);
        } else {
            body = endpoint_.refusal(Answer::Kind::UnknownAction, 404).body;
        }
    } else if (path == "/health" && (work.method == "GET" || work.method == "HEAD")) {
        bool healthy = store_.healthy();
        status = healthy ? 200 : 503;
        body = healthy ? "ok\n" : "storage unavailable\n";
    } else {
        body = "not found\n";
    }
    work.answer = responseText(status, body, work.keepAlive);
    if (work.method == "HEAD") {
        // The head stays as it would be for a GET, Content-Length included: a healthy answer still
        // says 3 but leaves those 3 bytes out.
        work.answer.resize(work.answer.size() - body.size());  // the head alone
    }
}

// Gives each Work its answer. POST requests for loadinfo are gathered into one endpoint call; the
// others go through handle one by one.
void HttpServer::handleReads(std::vector<std::unique_ptr<Work>>& reads) {
    std::vector<Work*> loadInfo;
    for (auto& work : reads) {
        if (work->method == "POST" && actionOf(work->path) == "loadinfo") {
            loadInfo.push_back(work.get());
        } else {
            handle(*work);
        }
    }
    if (loadInfo.empty()) {
        return;
    }
    // Views into the bodies the Works own, so these must stay unchanged until the call below is
    // done.
    std::vector<std::string_view> bodies;
    bodies.reserve(loadInfo.size());
    for (Work* work : loadInfo) {
        bodies.emplace_back(work->body);
    }
    // Replies are matched by position, which needs one per body in the same order.
    std::vector<Reply> replies = endpoint_.respondLoadInfo(bodies);
    for (std::size_t i = 0; i < loadInfo.size(); ++i) {
        loadInfo[i]->answer =
            responseText(replies[i].httpStatus, replies[i].body, loadInfo[i]->keepAlive);
    }
}

bool HttpServer::run() {
    if (listenSocket_ < 0) {
        return false;
    }
    // The loops read and write every connection and answer reads; the workers run writes.
    // Loops beyond half the cores only split the reads that could share one storage read.
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    // 16 cores and 64 threads give 8 loops; 16 cores and 4 threads give 4. hardware_concurrency
    // may return 0, which the lower bound turns into 1.
    int loops = std::clamp(cores / 2, 1, settings_.threads);
    // Out of descriptors, accept would fail on a listening socket that stays readable, and the
    // loops would spin: keep the cap below what the process may open (the storage, the loops'
    // own descriptors and the log need some).
    maxConnections_ = settings_.maxConnections;
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        // With a limit of 1024, 8 loops and 8 storage connections, 1024 - 32 - 16 - 64 leaves 912,
        // which replaces a configured 10000. A very low limit makes this negative, and the clamp
        // then allows 1 connection.
        long spare =
            static_cast<long>(files.rlim_cur) - 4L * loops - 2L * settings_.connections - 64;
        maxConnections_ = static_cast<int>(std::clamp<long>(spare, 1, maxConnections_));
    }
    {
        // The pool lives in this block so that it ends after the loops' threads and before the
        // loops are destroyed; a worker may still be returning from answered on one of them.
        WorkerPool workers(settings_.threads, [this](Work& work) { handle(work); });
        for (int i = 0; i < loops; ++i) {
            loops_.push_back(std::make_unique<Loop>(*this, i));
        }
        // A separate pass, because each thread holds a reference to its slot in loops_, which a
        // later push_back could move.
        for (auto& loop : loops_) {
            loop->thread = std::thread([&workers, &loop] { loop->run(workers); });
        }
        running_ = true;
        for (auto& loop : loops_) {
            loop->thread.join();
        }
        running_ = false;
    }
    loops_.clear();
    return true;
}

// Only asks for the stop; run returns once the loops have drained. The flag is set before the
// wakes, so that a woken loop finds it.
void HttpServer::stop() {
    stopping_ = true;
    for (auto& loop : loops_) {
        loop->wake();
    }
}

}  // namespace vantorelle::server
