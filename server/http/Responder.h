#pragma once

// What the server answers to one request, whatever carried it: the actions (POST
// /<action>.do into the endpoint), GET /health, the web build's files when a folder is set,
// and the cross-origin headers for the web pages of the allowed origins. The front only moves
// requests in and answers out.

#include <boost/beast/http/file_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <string>
#include <variant>
#include <vector>

#include "server/app/Settings.h"
#include "server/http/RequestHead.h"
#include "server/http/StaticFiles.h"
#include "server/protocol/Endpoint.h"
#include "server/storage/Store.h"

namespace vantorelle::server {

using TextResponse = boost::beast::http::response<boost::beast::http::string_body>;
using FileResponse = boost::beast::http::response<boost::beast::http::file_body>;
using Response = std::variant<TextResponse, FileResponse>;

class Responder {
public:
    Responder(const Settings& settings, Endpoint& endpoint, Store& store);

    // Whether the request only reads storage (or none), so it never waits for a write lock.
    static bool onlyReads(const Request& request);

    Response respond(const Request& request);
    // Reads taken together, each answered as respond() would; their loadinfo share one
    // storage read.
    std::vector<Response> respondReads(const std::vector<const Request*>& reads);

    // The answer to a request the front refuses on its head (`status` from the reader).
    TextResponse refusal(int status) const;

private:
    TextResponse text(const Request& request, int status, std::string body) const;
    Response file(const Request& request) const;
    TextResponse preflight(const Request& request) const;
    bool allowed(const std::string& origin) const;

    Endpoint& endpoint_;
    Store& store_;
    StaticFiles files_;
    std::vector<std::string> origins_;
};

// The action a path names ("/loadinfo.do" names "loadinfo", "/.do" the empty name), none for
// any other path.
std::optional<std::string_view> actionOf(std::string_view path);

}  // namespace vantorelle::server
