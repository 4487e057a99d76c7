#pragma once

// The head of one HTTP/1.x request as the front reads it off a connection: parsed from the
// bytes received so far, without copying the body. Only what the channel needs is kept.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantorelle::server {

struct RequestHead {
    enum class Outcome {
        Incomplete,  // the head has not fully arrived
        Complete,    // method, path and length are known
        Malformed,   // refuse with `status` and close
    };
    Outcome outcome = Outcome::Incomplete;
    int status = 0;  // for Malformed: 400, 411, 413, 431, 505
    std::string method;
    std::string path;           // without a query
    std::size_t headBytes = 0;  // bytes up to and including the blank line
    std::uint64_t contentLength = 0;
    bool keepAlive = true;
    bool expectContinue = false;
};

// Heads larger than this are refused (431): the channel's own are a few hundred bytes.
inline constexpr std::size_t kMaxHeadBytes = 8 * 1024;

// Reads the head at the start of `received`. A declared body above `maxBody` is Malformed with
// 413 at once, before any of it is read.
RequestHead parseRequestHead(std::string_view received, std::uint64_t maxBody);

}  // namespace vantorelle::server
