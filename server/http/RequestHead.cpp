/*
 * Turns the bytes received so far into a request head, working on views of the caller's buffer
 * until method and path are copied into the result. It first looks for the blank line that ends
 * the head, then splits the request line, then walks the header lines, acting on four header names
 * and ignoring the rest. The first fault ends parsing through malformed() with an HTTP status. No
 * state survives a call, so an Incomplete head is parsed again from its first byte once more data
 * is there.
 */
#include "server/http/RequestHead.h"

#include <charconv>

namespace vantorelle::server {

namespace {

// Starts from a fresh head, so a refusal carries nothing of what was parsed before the fault;
// headBytes stays 0.
RequestHead malformed(int status) {
    RequestHead head;
    head.outcome = RequestHead::Outcome::Malformed;
    head.status = status;
    return head;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Whether the comma-separated header value lists `token`.
bool listsToken(std::string_view value, std::string_view token) {
    // Each pass compares one element and drops it with its comma. Without a comma, substr takes
    // the rest and value becomes empty, which ends the loop: "keep-alive, Close" matches "close"
    // on the second pass.
    while (!value.empty()) {
        std::size_t comma = value.find(',');
        if (equalsNoCase(trimmed(value.substr(0, comma)), token)) {
            return true;
        }
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    }
    return false;
}

bool isToken(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        // Where char is signed, bytes from 128 up are negative and caught by the first test; where
        // it is unsigned, by the second.
        if (c <= ' ' || c >= 127 || c == ':') {
            return false;
        }
    }
    return true;
}

}  // namespace

RequestHead parseRequestHead(std::string_view received, std::uint64_t maxBody) {
    std::size_t end = received.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        // Without a blank line the head can still grow, but only up to the limit; past it, waiting
        // longer could not help.
        return received.size() > kMaxHeadBytes ? malformed(431) : RequestHead{};
    }
    // One large read may bring an oversized head together with its end, so the limit is checked
    // here too.
    if (end + 4 > kMaxHeadBytes) {
        return malformed(431);
    }
    RequestHead head;
    head.headBytes = end + 4;
    // Keeps the CRLF of the last line and drops only the blank one, so every find("\r\n") below
    // succeeds and `lines` ends up exactly empty.
    std::string_view lines = received.substr(0, end + 2);

    std::size_t lineEnd = lines.find("\r\n");
    std::string_view requestLine = lines.substr(0, lineEnd);
    lines.remove_prefix(lineEnd + 2);
    std::size_t firstSpace = requestLine.find(' ');
    std::size_t lastSpace = requestLine.rfind(' ');
    if (firstSpace == std::string_view::npos || firstSpace == lastSpace) {
        return malformed(400);
    }
    std::string_view method = requestLine.substr(0, firstSpace);
    std::string_view target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    std::string_view version = requestLine.substr(lastSpace + 1);
    // The target runs from the first space to the last, so "GET /a b HTTP/1.1" yields "/a b" and
    // is refused for its inner space.
    if (!isToken(method) || target.empty() || target.front() != '/' ||
        target.find(' ') != std::string_view::npos) {
        return malformed(400);
    }
    if (version == "HTTP/1.1") {
        head.keepAlive = true;
    } else if (version == "HTTP/1.0") {
        head.keepAlive = false;
    } else {
        return malformed(version.starts_with("HTTP/") ? 505 : 400);
    }
    head.method = method;
    head.path = target.substr(0, target.find('?'));

    bool haveLength = false;
    while (!lines.empty()) {
        lineEnd = lines.find("\r\n");
        std::string_view line = lines.substr(0, lineEnd);
        lines.remove_prefix(lineEnd + 2);
        std::size_t colon = line.find(':');
        // A name must touch its colon: "Host : x" is refused, and so is a continuation line that
        // starts with a space.
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) {
            return malformed(400);
        }
        std::string_view name = line.substr(0, colon);
        std::string_view value = trimmed(line.substr(colon + 1));
        if (equalsNoCase(name, "content-length")) {
            std::uint64_t length = 0;
            bool digits =
                !value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos;
            if (!digits) {
                return malformed(400);
            }
            auto parsed = std::from_chars(value.data(), value.data() + value.size(), length);
            // from_chars leaves `length` at 0 on overflow, which would pass for an empty body.
            if (parsed.ec == std::errc::result_out_of_range) {
                length = UINT64_MAX;  // still a number: refused for its size below
            }
            // A repeated length is accepted only if it is equal; two different ones would leave
            // the end of the body in doubt.
            if (haveLength && length != head.contentLength) {
                return malformed(400);
            }
            haveLength = true;
            head.contentLength = length;
        } else if (equalsNoCase(name, "transfer-encoding")) {
            // Every client of the channel knows its body's length up front.
            return malformed(411);
        } else if (equalsNoCase(name, "connection")) {
            if (listsToken(value, "close")) {
                head.keepAlive = false;
            } else if (listsToken(value, "keep-alive")) {
                head.keepAlive = true;
            }
        } else if (equalsNoCase(name, "expect")) {
            head.expectContinue = equalsNoCase(value, "100-continue");
        }
    }
    // Checked after the loop, so a malformed later header gives 400 rather than 413.
    if (head.contentLength > maxBody) {
        return malformed(413);
    }
    head.outcome = RequestHead::Outcome::Complete;
    return head;
}

}  // namespace vantorelle::server
