#pragma once

// One HTTP/1.x request as the front reads it off a connection, through Beast's parser: the
// head first (so a body that is too large, or has no length, is refused before any of it is
// read), then the body. Only what the channel needs is kept.

#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantorelle::server {

struct Request {
    std::string method;
    std::string path;        // without a query
    std::string origin;      // the Origin header, empty when none
    bool preflight = false;  // OPTIONS asking which methods a web page may use
    bool keepAlive = true;
    std::string body;
    std::string peer;  // set by the front: the caller's address as the limits count it
};

// Heads larger than this are refused (431): the channel's own are a few hundred bytes.
inline constexpr std::size_t kMaxHeadBytes = 8 * 1024;

class RequestReader {
public:
    enum class Step {
        More,     // every byte given was taken; the request needs more
        Head,     // the head has just been read whole (once per request)
        Whole,    // the request is whole: take it
        Refused,  // answer refusal() and close
    };

    explicit RequestReader(std::uint64_t maxBody) : maxBody_(maxBody) { reset(); }

    // Starts on the next request of the connection.
    void reset();
    // Reads from the front of `bytes`; `used` is how many it took (the rest is the next
    // request's, or awaits a later call).
    Step take(std::string_view bytes, std::size_t& used);

    int refusal() const { return refusal_; }  // 400, 411, 413, 431 or 505
    bool expectsContinue() const { return expectsContinue_; }
    // The head as read; valid from Head on.
    const Request& request() const { return request_; }
    // The request once Whole; the reader then waits for reset().
    Request release();

private:
    Step refuse(int status);

    std::uint64_t maxBody_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
    bool headSeen_ = false;
    bool expectsContinue_ = false;
    int refusal_ = 0;
    Request request_;
};

}  // namespace vantorelle::server
