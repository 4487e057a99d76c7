#include "server/http/RequestHead.h"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <charconv>

namespace vantorelle::server {

namespace http = boost::beast::http;

namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
    return boost::beast::iequals(boost::beast::string_view(a.data(), a.size()),
                                 boost::beast::string_view(b.data(), b.size()));
}

std::string_view standard(boost::beast::string_view text) {
    return {text.data(), text.size()};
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

// The request line, once it has arrived: a target of printable characters from the root, and
// a version this front speaks. 0 when it is fine or not here yet.
int screenRequestLine(std::string_view bytes) {
    std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
        return 0;
    }
    std::string_view line = bytes.substr(0, end);
    if (line.empty() || line.back() != '\r') {
        return 400;  // a bare LF
    }
    line.remove_suffix(1);
    std::size_t firstSpace = line.find(' ');
    std::size_t lastSpace = line.rfind(' ');
    if (firstSpace == std::string_view::npos || firstSpace == lastSpace) {
        return 400;
    }
    std::string_view target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    if (target.empty() || target.front() != '/') {
        return 400;
    }
    for (char c : target) {
        // No CR, NUL, space or byte above ASCII: a peer's path goes into files and logs.
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
            return 400;
        }
    }
    std::string_view version = line.substr(lastSpace + 1);
    if (version == "HTTP/1.1" || version == "HTTP/1.0") {
        return 0;
    }
    return version.starts_with("HTTP/") ? 505 : 400;
}

// The header lines, once the whole head has arrived: a CR or LF that does not end a line is
// refused (a proxy in front could read the lines otherwise than we do); a body coded in
// transfer chunks gets 411, a length beyond 64 bits 413. 0 when the parser may take it.
int screenHeaderLines(std::string_view bytes) {
    std::size_t end = bytes.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        return 0;
    }
    std::string_view lines = bytes.substr(0, end + 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        bool lineEnd = lines[i] == '\r' && i + 1 < lines.size() && lines[i + 1] == '\n';
        if (lineEnd) {
            ++i;
        } else if (lines[i] == '\r' || lines[i] == '\n') {
            return 400;
        }
    }
    lines.remove_prefix(lines.find("\r\n") + 2);  // the request line, screened already
    int status = 0;
    while (!lines.empty()) {
        std::size_t lineEnd = lines.find("\r\n");
        std::string_view line = lines.substr(0, lineEnd);
        lines.remove_prefix(lineEnd + 2);
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;  // the parser refuses it
        }
        std::string_view name = line.substr(0, colon);
        std::string_view value = trimmed(line.substr(colon + 1));
        if (equalsNoCase(name, "transfer-encoding")) {
            // Every client of the channel knows its body's length up front.
            return 411;
        }
        if (equalsNoCase(name, "content-length") && !value.empty() &&
            value.find_first_not_of("0123456789") == std::string_view::npos) {
            std::uint64_t length = 0;
            auto parsed = std::from_chars(value.data(), value.data() + value.size(), length);
            if (parsed.ec == std::errc::result_out_of_range) {
                status = 413;  // still a number: refused for its size
            }
        }
    }
    return status;
}

int statusOf(const boost::beast::error_code& error) {
    if (error == http::error::body_limit) {
        return 413;
    }
    if (error == http::error::header_limit) {
        return 431;
    }
    return 400;
}

}  // namespace

void RequestReader::reset() {
    parser_.emplace();
    parser_->header_limit(kMaxHeadBytes);
    parser_->body_limit(maxBody_);
    headSeen_ = false;
    expectsContinue_ = false;
    refusal_ = 0;
    request_ = {};
}

RequestReader::Step RequestReader::refuse(int status) {
    refusal_ = status;
    return Step::Refused;
}

RequestReader::Step RequestReader::take(std::string_view bytes, std::size_t& used) {
    used = 0;
    if (refusal_ != 0) {
        return Step::Refused;
    }
    if (!parser_->is_header_done()) {
        if (int status = screenRequestLine(bytes)) {
            return refuse(status);
        }
        // The parser gets the head whole, once screened: it would take a part of it.
        std::size_t end = bytes.find("\r\n\r\n");
        if (end == std::string_view::npos) {
            return bytes.size() > kMaxHeadBytes ? refuse(431) : Step::More;
        }
        if (end + 4 > kMaxHeadBytes) {
            return refuse(431);
        }
        if (int status = screenHeaderLines(bytes)) {
            return refuse(status);
        }
    }
    if (!parser_->is_done() && !bytes.empty()) {
        boost::beast::error_code error;
        used = parser_->put(boost::asio::buffer(bytes.data(), bytes.size()), error);
        if (error == http::error::need_more) {
            error = {};
        }
        if (error) {
            return refuse(statusOf(error));
        }
    }
    if (!parser_->is_header_done()) {
        return Step::More;
    }
    if (!headSeen_) {
        headSeen_ = true;
        const auto& head = parser_->get();
        request_.method = std::string(standard(head.method_string()));
        std::string_view target = standard(head.target());
        request_.path = std::string(target.substr(0, target.find('?')));
        request_.keepAlive = head.keep_alive();
        request_.origin = std::string(standard(head[http::field::origin]));
        request_.preflight = head.method() == http::verb::options &&
                             head.find(http::field::access_control_request_method) != head.end();
        expectsContinue_ = boost::beast::iequals(head[http::field::expect], "100-continue");
        parser_->eager(true);  // from here on a call takes all of the body it is given
        return Step::Head;
    }
    return parser_->is_done() ? Step::Whole : Step::More;
}

Request RequestReader::release() {
    request_.body = std::move(parser_->get().body());
    return std::move(request_);
}

}  // namespace vantorelle::server
